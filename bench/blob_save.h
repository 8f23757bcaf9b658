// The time to save one memo written in 1 MiB pieces, for the "info" lines
// that show BLOB saves growing linearly with the BLOB's size.
#pragma once

#include <string>

namespace bench {

// Milliseconds from the first piece written to the inserted row on disk,
// for a memo of megabytes MiB in a fresh shared table under directory.
double BlobSaveMillis(const std::string& directory, int megabytes);

}  // namespace bench
