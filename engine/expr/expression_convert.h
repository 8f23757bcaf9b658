// Moves a value between numeric, date and timestamp representations; the SQL
// engine uses it to bring a constant to the type of the column it meets.
// Every conversion says whether it was exact, so that a caller never mistakes
// qty = 5.5 on an integer column for qty = 5.
#pragma once

#include <cstdint>

#include "engine/expr/expression_node.h"

enum class ConvertStatus : uint8_t {
  Exact,         // the written value equals the source
  RoundedDown,   // a fraction was dropped: the written value is below the source
  RoundedUp,     // the written value is above the source (a negative fraction dropped)
  AboveRange,    // the source lies above the target's range: the maximum is written
  BelowRange,    // the source lies below the target's range: the minimum is written
  NotConverted,  // a pair not handled, or a float that is not a number: nothing written
};

// Reads the value at sourceValue as source.DataType and writes it at
// targetValue as target.DataType (with target.Scale places for a decimal).
// Fractions are dropped towards zero. Pairs handled (target <- source):
//   fcDate <- fcTimestamp (the day)          fcTimestamp <- fcDate (midnight)
//   fcSmallInt, fcInteger, fcWord <- each other, fcFloat, fcBCD
//   fcFloat <- fcSmallInt, fcInteger, fcWord, fcBCD
//   fcBCD <- fcSmallInt, fcInteger, fcWord, fcFloat
// The value areas hold the little-endian storage forms.
[[nodiscard]] ConvertStatus ConvertValue(const ExpressionValue& source, const uint8_t* sourceValue,
                           const ExpressionValue& target, uint8_t* targetValue);
