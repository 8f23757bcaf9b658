#include "platform/exceptions.h"

// Out of line so the vtables live in one object file.
Exception::~Exception() = default;
