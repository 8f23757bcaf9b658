/*
 * Keeps the process-wide observer pointer and its setter.
 */
#include "platform/file_observer.h"

namespace platform {

namespace detail {
// Constant-initialised: null before any static constructor runs.
FileObserver* fileObserver = nullptr;
}  // namespace detail

void InstallFileObserver(FileObserver* observer) { detail::fileObserver = observer; }

}  // namespace platform
