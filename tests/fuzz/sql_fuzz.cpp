// libFuzzer target: arbitrary statement text through the SQL lexer and
// parsers (see sql_fuzz.h). The first input byte picks the permissions.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/file_session.h"
#include "fuzz/sql_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (InitializeEngine(), true);
  (void)started;
  if (size == 0) return 0;
  const uint8_t permissions = static_cast<uint8_t>(data[0] & 15);
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string problem = sql_fuzz::Consume(input, permissions);
  if (!problem.empty()) {
    std::fprintf(stderr, "SQL input not handled: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
