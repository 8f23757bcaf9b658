// libFuzzer target: mutations of a small table's three files, then open and
// scan, repair, and audit of the repaired table (see table_fuzz.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/file_session.h"
#include "fuzz/table_fuzz.h"
#include "support/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (InitializeEngine(), true);
  static testing_support::TempDir dir;
  (void)started;
  const std::string fault = table_fuzz::RunOne(data, size, dir.Path(""));
  if (!fault.empty()) {
    std::fprintf(stderr, "repaired table is not sound: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
