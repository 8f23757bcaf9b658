// CriticalSection is header-only; this unit anchors it in the library.
#include "platform/critical_section.h"
