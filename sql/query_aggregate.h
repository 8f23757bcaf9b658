// The running state of one aggregate column over one group: kept beside the
// result rows (never in them), so counts and 64-bit sums survive anything
// the result cursor's cache does.
#pragma once

#include <cstdint>

#include "engine/expr/expression_node.h"

struct TAggregateState {
  int64_t count = 0;        // rows (COUNT(*)) or non-NULL values seen
  int64_t integerSum = 0;   // SUM of integers
  int64_t currencySum = 0;  // SUM of decimals, scaled by 10000
  double floatSum = 0;      // SUM of floats, AVG of anything
  ExpressionValue best;     // MIN or MAX so far (valid once count > 0)
};
