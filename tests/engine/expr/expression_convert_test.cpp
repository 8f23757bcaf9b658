/*
 * Feeds ConvertValue the stored bytes of one field type and checks both the bytes it writes for
 * another type and the status it reports. Write encodes the source number, the conversion runs
 * between two 8-byte buffers, and Read decodes the target, so cases can be written as plain
 * numbers. The ExpressionValue objects carry just the types and the scale; the data is in the
 * buffers.
 */
#include "engine/expr/expression_convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/format/le_codec.h"

namespace {

struct Source {
  FieldTypeCode type;
  // The stored form of a decimal is its digits followed by one more digit for the number of
  // places: 12.34 is 1234 and 2, so 12342, and 5 without places is 50.
  double number;  // integers and floats; decimals give their stored form
};

struct Case {
  Source from;
  FieldTypeCode to;
  // Number of places wanted in a decimal target. It changes the result: 5 becomes 5002 with scale
  // 2, but 50 with scale 0.
  uint8_t scale;
  ConvertStatus status;
  double written;  // read back as the target type (decimals: stored form)
};

void Write(const Source& s, uint8_t* out) {
  switch (s.type) {
    case fcSmallInt:
    case fcWord:
      // The cast goes through a signed integer because converting a negative double straight to an
      // unsigned type is undefined. This way -1 becomes 0xFFFF.
      le::PutU16(out, static_cast<uint16_t>(static_cast<int32_t>(s.number)));
      break;
    case fcInteger:
    case fcDate:
      le::PutI32(out, static_cast<int32_t>(s.number));
      break;
    case fcBCD:
      le::PutU64(out, static_cast<uint64_t>(static_cast<int64_t>(s.number)));
      break;
    default:
      le::PutF64(out, s.number);
  }
}

// Counterpart of Write. The decimals used here stay below 2^53, so a double holds their stored
// form exactly and can be compared with ==.
double Read(FieldTypeCode type, const uint8_t* p) {
  switch (type) {
    case fcSmallInt:
      // The bytes are fetched unsigned; the cast brings back the sign, so 0x8000 reads as -32768.
      return static_cast<int16_t>(le::GetU16(p));
    case fcWord:
      return le::GetU16(p);
    case fcInteger:
    case fcDate:
      return le::GetI32(p);
    case fcBCD:
      return static_cast<double>(static_cast<int64_t>(le::GetU64(p)));
    default:
      return le::GetF64(p);
  }
}

// The status says where the written value lies relative to the source. Conversion to an integer
// cuts off the fraction, so 5.5 is RoundedDown to 5 and -5.5 is RoundedUp to -5. Conversion to a
// decimal rounds to the nearest: 5.555 gives 5.56. Values out of range are replaced by the nearest
// limit of the target, which for decimals is 14 nines.
TEST(ExpressionConvert, ReportsHowExactEachConversionIs) {
  using S = ConvertStatus;
  constexpr double kDay = 86'400'000.0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {{fcInteger, 5}, fcSmallInt, 0, S::Exact, 5},
      {{fcInteger, 70000}, fcSmallInt, 0, S::AboveRange, 32767},
      {{fcInteger, -70000}, fcSmallInt, 0, S::BelowRange, -32768},
      {{fcInteger, -1}, fcWord, 0, S::BelowRange, 0},
      {{fcSmallInt, -1}, fcInteger, 0, S::Exact, -1},
      {{fcWord, 65535}, fcInteger, 0, S::Exact, 65535},
      {{fcWord, 65535}, fcSmallInt, 0, S::AboveRange, 32767},
      {{fcFloat, 5.5}, fcInteger, 0, S::RoundedDown, 5},
      {{fcFloat, -5.5}, fcInteger, 0, S::RoundedUp, -5},
      {{fcFloat, -0.5}, fcWord, 0, S::RoundedUp, 0},
      {{fcFloat, 70000.0}, fcSmallInt, 0, S::AboveRange, 32767},
      {{fcFloat, 1e20}, fcInteger, 0, S::AboveRange, 2147483647},
      {{fcFloat, -1e300}, fcInteger, 0, S::BelowRange, -2147483648.0},
      {{fcFloat, 7.0}, fcWord, 0, S::Exact, 7},
      {{fcBCD, 12342}, fcInteger, 0, S::RoundedDown, 12},   // 12.34
      {{fcBCD, -12342}, fcSmallInt, 0, S::RoundedUp, -12},  // -12.34
      {{fcBCD, 50}, fcWord, 0, S::Exact, 5},
      {{fcInteger, 7}, fcFloat, 0, S::Exact, 7},
      {{fcBCD, 12342}, fcFloat, 0, S::Exact, 12.34},
      {{fcInteger, 5}, fcBCD, 2, S::Exact, 5002},
      {{fcInteger, -5}, fcBCD, 0, S::Exact, -50},
      {{fcFloat, 5.555}, fcBCD, 2, S::RoundedUp, 5562},
      {{fcFloat, 5.554}, fcBCD, 2, S::RoundedDown, 5552},
      {{fcFloat, 1e20}, fcBCD, 2, S::AboveRange, 999999999999992},
      {{fcFloat, -1e20}, fcBCD, 0, S::BelowRange, -999999999999990},
      {{fcDate, 730121}, fcTimestamp, 0, S::Exact, 730121 * kDay},
      {{fcTimestamp, 730121 * kDay + 1}, fcDate, 0, S::RoundedDown, 730121},
      {{fcTimestamp, 730121 * kDay}, fcDate, 0, S::Exact, 730121},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.from.type} << " " << c.from.number << " -> "
                                    << int{c.to});
    // Eight bytes hold the widest type used. Narrower types use the front of the buffer.
    uint8_t in[8] = {}, out[8] = {};
    Write(c.from, in);
    ExpressionValue source, target;
    source.DataType = c.from.type;
    target.DataType = c.to;
    target.Scale = c.scale;
    EXPECT_EQ(ConvertValue(source, in, target, out), c.status);
    EXPECT_EQ(Read(c.to, out), c.written);
  }

  // Pairs not handled and NaN write nothing.
  const Case untouched[] = {
      {{fcFloat, nan}, fcInteger, 0, S::NotConverted, 0},
      {{fcFloat, nan}, fcBCD, 2, S::NotConverted, 0},
      {{fcInteger, 5}, fcString, 0, S::NotConverted, 0},
      {{fcDate, 5}, fcInteger, 0, S::NotConverted, 0},
  };
  for (const auto& c : untouched) {
    uint8_t in[8] = {}, out[8] = {};
    Write(c.from, in);
    ExpressionValue source, target;
    source.DataType = c.from.type;
    target.DataType = c.to;
    EXPECT_EQ(ConvertValue(source, in, target, out), c.status);
    // All eight bytes are compared, so even a partial write shows up.
    for (uint8_t b : out) EXPECT_EQ(b, 0);
  }
}

}  // namespace
