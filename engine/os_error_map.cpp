/*
 * Turns an errno value into an engine status code by scanning a constant table from the top. Zero
 * and values without an entry are answered outside the table.
 */
#include "engine/os_error_map.h"

#include <cerrno>

namespace {

struct OsErrorEntry {
  int error;
  EngineErrorCode code;
};

// Several errno values share a code, so the original error cannot be recovered from the result.
constexpr OsErrorEntry kOsErrors[] = {
    {ENOENT, ec::InvalidPath},      {ENOTDIR, ec::InvalidPath},      {ENAMETOOLONG, ec::InvalidPath},
    {EMFILE, ec::TooManyFiles},     {ENFILE, ec::TooManyFiles},      {EACCES, ec::AccessDenied},
    {EPERM, ec::AccessDenied},      {EROFS, ec::AccessDenied},       {EWOULDBLOCK, ec::AccessDenied},
    {EBADF, ec::InvalidFileHandle}, {ENOMEM, ec::OutOfMemory},       {EXDEV, ec::FileMoved},
};

}  // namespace

[[nodiscard]] EngineErrorCode MapOsError(int error) {
  if (error == 0) return ec::None;
  for (const OsErrorEntry& e : kOsErrors) {
    if (e.error == error) return e.code;
  }
  return ec::UnknownError;
}
