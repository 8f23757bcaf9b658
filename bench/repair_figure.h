// The repair of a table whose rows each carry a large memo: what a program
// that repairs its tables at every start waits for.
#pragma once

#include <string>

namespace bench {

// Builds a table of rows rows with a memo of memoBytes bytes each in
// directory, then times its repair; the best of trials, in milliseconds.
double RepairMilliseconds(const std::string& directory, int rows, int memoBytes, int trials);

}  // namespace bench
