/*
 * Stored field values go through ConvertStoredValue, and the tests compare the returned status,
 * the bytes written and the byte just behind the target. Small builders make the field descriptors
 * and the little-endian stored forms, and Check runs one Case row made of them. PairTable fixes
 * which types convert at all, the tables after it fix what happens to single values, and the last
 * test crosses awkward values with all types and repeats each conversion in place. Tests that
 * compare formatted text hold a FormatSettingsGuard while they run.
 */
#include "engine/expr/value_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/format/le_codec.h"
#include "platform/date_time.h"
#include "platform/format_settings.h"

namespace {

using Bytes = std::vector<uint8_t>;
using VC = ValueConversion;

// The codes stand in rising order without gaps, because PairTable uses the index of a code here as
// the column in its pairs strings.
constexpr FieldTypeCode kAllTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// A timestamp is the day number times this plus the milliseconds of the day. Being a double, it
// keeps the product out of int32_t, which 737790 days in milliseconds would far exceed.
constexpr double kDay = 86400000.0;
constexpr int32_t kDec31st2020 = 737790;  // day number of 2020-12-31
constexpr int32_t kLastDay = 3652059;     // 9999-12-31
constexpr int32_t k1330 = 48600000;       // 13:30 in milliseconds

FieldDescriptor Field(FieldTypeCode type, int size = 0, int decimals = 0) {
  FieldDescriptor f;
  f.type = type;
  f.declaredSize = static_cast<uint8_t>(size);
  f.declaredDecimals = f.storageDecimals = static_cast<uint8_t>(decimals);
  // A negative answer means the type has no storage size of its own to offer, and the declared
  // size is taken instead.
  const int storage = StorageSizeOf(type, size);
  f.storageSize = static_cast<uint8_t>(storage < 0 ? size : storage);
  return f;
}

const FieldDescriptor kStr10 = Field(fcString, 10);
const FieldDescriptor kDate = Field(fcDate);
const FieldDescriptor kBool = Field(fcBoolean);
const FieldDescriptor kSmall = Field(fcSmallInt);
const FieldDescriptor kInt = Field(fcInteger);
const FieldDescriptor kFloat = Field(fcFloat);
const FieldDescriptor kTime = Field(fcTime);
const FieldDescriptor kStamp = Field(fcTimestamp);
const FieldDescriptor kWord = Field(fcWord);
FieldDescriptor Str(int size) { return Field(fcString, size); }
FieldDescriptor Bcd(int decimals) { return Field(fcBCD, 0, decimals); }
FieldDescriptor Raw(int size) { return Field(fcBytes, size); }
FieldDescriptor VarRaw(int size) { return Field(fcVarBytes, size); }

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Serves small ints and booleans as well as words. A negative small int is given by its two's
// complement bits, so 0xFFFB is -5.
Bytes U16(uint16_t v) { Bytes b(2); le::PutU16(b.data(), v); return b; }
Bytes I32(int32_t v) { Bytes b(4); le::PutI32(b.data(), v); return b; }
// Decimals are written in this form: the digits without the point, then one more digit for the
// number of places. 12.35 at 2 places is 1235 followed by 2, so 12352, and -12.35 is -12352. Zero
// at 2 places is therefore 2, not 0.
Bytes I64(int64_t v) { Bytes b(8); le::PutU64(b.data(), static_cast<uint64_t>(v)); return b; }
Bytes F64(double v) { Bytes b(8); le::PutF64(b.data(), v); return b; }
Bytes Stamp(int32_t day, int32_t ms) { return F64(day * kDay + ms); }

// The stored form of a value of `field`: the given bytes, zero-padded.
Bytes Stored(const FieldDescriptor& field, Bytes bytes) {
  // Text adds no terminator of its own and relies on this padding for it. Bytes beyond the storage
  // size are cut off.
  bytes.resize(field.storageSize, 0);
  return bytes;
}

struct Case {
  const char* what;
  FieldDescriptor from;
  Bytes value;
  FieldDescriptor to;
  VC expect;
  Bytes result;  // zero-padded to the target's size; none unless Converted
};

std::string Show(const Bytes& b) {
  std::string s;
  // Two hex digits, a blank and the terminator fill this exactly.
  char hex[4];
  for (uint8_t c : b) {
    std::snprintf(hex, sizeof hex, "%02X ", c);
    s += hex;
  }
  return s;
}

void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  const Bytes in = Stored(c.from, c.value);
  // The filler shows up wherever the conversion leaves a byte unwritten, so padding counts as part
  // of the result. With 256 bytes, index storageSize exists even for the largest uint8_t value,
  // 255, and serves as the guard byte checked last.
  Bytes out(256, 0xAA);
  EXPECT_EQ(ConvertStoredValue(c.from, in.data(), c.to, out.data()), c.expect);
  // A refused value must still leave a zeroed target, not old or half-written bytes.
  const Bytes want = Stored(c.to, c.expect == VC::Converted ? c.result : Bytes{});
  EXPECT_EQ(Show(Bytes(out.begin(), out.begin() + c.to.storageSize)), Show(want));
  EXPECT_EQ(out[c.to.storageSize], 0xAA) << "wrote past the target's size";
}

// Rows: from each type of kAllTypes, columns: to each; '-' never converts.
TEST(ValueConversion, PairTable) {
  struct Row {
    FieldDescriptor from;
    Bytes value;  // an ordinary value of the type
    const char* pairs;
  };
  // Character i of a string belongs to type code i + 1. The boolean row, for example, has Y at 1,
  // 4, 5, 6, 8, 9 and 12, so a boolean becomes a decimal but not a float. Small int and word
  // convert to boolean while integer does not. Column 3 and row 3 hold no Y: a blob converts to
  // nothing, not even to a blob.
  const Row rows[] = {
      // to type 1..15:                        123456789012345
      {kStr10, Text("1"),                     "YY-YYYYYYYYY---"},
      {kDate, I32(kDec31st2020),              "YY------Y-Y----"},
      {Field(fcBlob), I32(512),               "---------------"},
      {kBool, U16(1),                         "Y--YYY-YY--Y---"},
      {kSmall, U16(7),                        "Y--YYYYYY--Y---"},
      {kInt, I32(7),                          "Y---YYYYY--Y---"},
      {kFloat, F64(7.5),                      "Y---YYYYY--Y---"},
      {Bcd(2), I64(7502),                     "Y---YYYYY--Y---"},
      {Raw(4), Text("abcd"),                  "Y-------Y-----Y"},
      {kTime, I32(k1330),                     "Y-------YYY----"},
      {kStamp, Stamp(kDec31st2020, k1330),    "YY------YYY----"},
      {kWord, U16(7),                         "Y--YYYYYY--Y---"},
      {Field(13), I32(7),                     "Y-------Y---Y-Y"},
      {Field(14), Text("0123456789"),         "Y-------Y----YY"},
      {VarRaw(4), Text("abcd"),               "Y-------Y-----Y"},
  };
  for (const Row& row : rows) {
    for (size_t i = 0; i < std::size(kAllTypes); ++i) {
      // A declared size of 30 leaves room for the texts of these values, so a lack of space cannot
      // be mistaken for a refused pair.
      const FieldDescriptor to = Field(kAllTypes[i], 30, 2);
      SCOPED_TRACE(testing::Message() << "from " << int{row.from.type} << " to " << int{to.type});
      const bool pair = row.pairs[i] == 'Y';
      EXPECT_EQ(HasValueConversion(row.from.type, to.type), pair);
      const Bytes in = Stored(row.from, row.value);
      Bytes out(256, 0xAA);
      const VC got = ConvertStoredValue(row.from, in.data(), to, out.data());
      // PairNotConvertible speaks about the two types only. A value that fails within an allowed
      // pair gives ValueNotConvertible, so this status must agree with HasValueConversion for any
      // value.
      EXPECT_EQ(got == VC::PairNotConvertible, !pair);
      // Ordinary values of a pair convert, except text that names no date or boolean.
      if (pair && row.from.type != fcString) {
        EXPECT_EQ(got, VC::Converted);
      }
    }
  }
}

TEST(ValueConversion, FromText) {
  FormatSettingsGuard settings;
  // If copying ran past the terminator, xyz would turn up in the 8 target bytes, where Check
  // expects zeros after 42.
  const Bytes stale = {'4', '2', 0, 'x', 'y', 'z'};  // left-overs behind the terminator
  // A number must take up the whole text and fit the target: 1.5 is no integer, and 70000 is
  // refused by a small int instead of wrapping, while -32768 still fits as 0x8000. Decimals round
  // half away from zero, so -12.345 at 2 places becomes -12.35, stored as -12352. Text going into
  // a shorter string or byte field is cut without a failure: Hello becomes Hell in 4 bytes.
  const Case cases[] = {
      {"letters to integer", kStr10, Text("abc"), kInt, VC::ValueNotConvertible, {}},
      {"blanks to float", kStr10, Text("   "), kFloat, VC::ValueNotConvertible, {}},
      {"empty to integer", kStr10, {}, kInt, VC::ValueNotConvertible, {}},
      {"integer", kStr10, Text("-42"), kInt, VC::Converted, I32(-42)},
      {"70000 to small int", kStr10, Text("70000"), kSmall, VC::ValueNotConvertible, {}},
      {"-32768 to small int", kStr10, Text("-32768"), kSmall, VC::Converted, U16(0x8000)},
      {"65535 to word", kStr10, Text("65535"), kWord, VC::Converted, U16(65535)},
      {"-1 to word", kStr10, Text("-1"), kWord, VC::ValueNotConvertible, {}},
      {"beyond 32 bits", Str(30), Text("9223372036854775807"), kInt, VC::ValueNotConvertible, {}},
      {"beyond 64 bits", Str(30), Text("99999999999999999999"), kSmall, VC::ValueNotConvertible, {}},
      {"fraction to integer", kStr10, Text("1.5"), kInt, VC::ValueNotConvertible, {}},
      {"float", kStr10, Text("1.5"), kFloat, VC::Converted, F64(1.5)},
      {"float out of range", kStr10, Text("1e999"), kFloat, VC::ValueNotConvertible, {}},
      {"nan to float", kStr10, Text("nan"), kFloat, VC::ValueNotConvertible, {}},
      {"decimal", kStr10, Text("0.1"), Bcd(2), VC::Converted, I64(102)},
      {"decimal keeps six places", kStr10, Text("1.234567"), Bcd(6), VC::Converted, I64(12345676)},
      {"decimal rounds half away", kStr10, Text("-12.345"), Bcd(2), VC::Converted, I64(-12352)},
      {"decimal too large", Str(30), Text("1e20"), Bcd(0), VC::ValueNotConvertible, {}},
      {"true", kStr10, Text("true"), kBool, VC::Converted, U16(1)},
      {"FALSE", kStr10, Text("FALSE"), kBool, VC::Converted, U16(0)},
      {"yes", kStr10, Text("yes"), kBool, VC::ValueNotConvertible, {}},
      {"date", kStr10, Text("12/31/2020"), kDate, VC::Converted, I32(kDec31st2020)},
      {"last date", kStr10, Text("12/31/9999"), kDate, VC::Converted, I32(kLastDay)},
      {"no date", kStr10, Text("not a date"), kDate, VC::ValueNotConvertible, {}},
      {"31 February", kStr10, Text("2/31/2020"), kDate, VC::ValueNotConvertible, {}},
      {"time", kStr10, Text("13:30"), kTime, VC::Converted, I32(k1330)},
      {"no time", kStr10, Text("25:00"), kTime, VC::ValueNotConvertible, {}},
      {"timestamp", Str(30), Text("12/31/2020 13:30"), kStamp, VC::Converted,
       Stamp(kDec31st2020, k1330)},
      {"no timestamp", kStr10, Text("x"), kStamp, VC::ValueNotConvertible, {}},
      {"5 letters to 4 bytes", kStr10, Text("Hello"), Raw(4), VC::Converted, Text("Hell")},
      {"5 letters to 20 bytes", kStr10, Text("Hello"), Raw(20), VC::Converted, Text("Hello")},
      {"no left-overs into bytes", kStr10, stale, Raw(8), VC::Converted, Text("42")},
      {"no left-overs into a number", kStr10, stale, kInt, VC::Converted, I32(42)},
      {"30 to 10 characters", Str(30), Text("abcdefghijklmnopqrstuvwxyz0123"), kStr10,
       VC::Converted, Text("abcdefghij")},
      {"to a longer string", kStr10, Text("abc"), Str(20), VC::Converted, Text("abc")},
      {"empty string", kStr10, {}, Str(5), VC::Converted, {}},
      {"to varbytes", kStr10, Text("abc"), VarRaw(5), VC::PairNotConvertible, {}},
  };
  for (const Case& c : cases) Check(c);
}

// Going to an integer type cuts the fraction toward zero, so 3.99 gives 3 and -3.99 gives -3,
// whereas going to fewer decimal places rounds half away from zero: 12.35 at 1 place is 12.4,
// stored as 1241. More places append zeros before the last digit: 12342 at 2 places becomes
// 1234004 at 4.
TEST(ValueConversion, Numbers) {
  FormatSettingsGuard settings;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A number whose text is too long is refused, unlike text, which is cut: 123456 fits 6
  // characters but not 5, since a shortened number would be a wrong one. Decimals stop well short
  // of 64 bits: INT32_MAX at 6 places would be stored as 21474836470000006, which an int64_t could
  // hold, yet it is refused. Ten places are refused as well, because the stored form has one digit
  // for them. A small int other than 0 becomes the boolean 1, so 0xFFFB is not passed on as it is.
  const Case cases[] = {
      {"3.99 truncated", kFloat, F64(3.99), kInt, VC::Converted, I32(3)},
      {"-3.99 truncated", kFloat, F64(-3.99), kInt, VC::Converted, I32(-3)},
      {"-0.0 to integer", kFloat, F64(-0.0), kInt, VC::Converted, I32(0)},
      {"-0.0 to text", kFloat, F64(-0.0), kStr10, VC::Converted, Text("0")},
      {"12.345 to 2 places", kFloat, F64(12.345), Bcd(2), VC::Converted, I64(12352)},
      {"1e300 to integer", kFloat, F64(1e300), kInt, VC::ValueNotConvertible, {}},
      {"1e300 to decimal", kFloat, F64(1e300), Bcd(0), VC::ValueNotConvertible, {}},
      {"1e300 to text", kFloat, F64(1e300), kStr10, VC::Converted, Text("1E300")},
      {"nan to integer", kFloat, F64(nan), kWord, VC::ValueNotConvertible, {}},
      {"nan to decimal", kFloat, F64(nan), Bcd(2), VC::ValueNotConvertible, {}},
      {"nan to text", kFloat, F64(nan), kStr10, VC::ValueNotConvertible, {}},
      {"inf to integer", kFloat, F64(inf), kSmall, VC::ValueNotConvertible, {}},
      {"-inf to text", kFloat, F64(-inf), kStr10, VC::ValueNotConvertible, {}},
      {"2^31 to integer", kFloat, F64(2147483648.0), kInt, VC::ValueNotConvertible, {}},
      {"integer 70000 to small int", kInt, I32(70000), kSmall, VC::ValueNotConvertible, {}},
      {"integer -1 to word", kInt, I32(-1), kWord, VC::ValueNotConvertible, {}},
      {"integer to float", kInt, I32(INT32_MIN), kFloat, VC::Converted, F64(-2147483648.0)},
      {"integer to decimal", kInt, I32(5), Bcd(2), VC::Converted, I64(5002)},
      {"integer too large for decimal", kInt, I32(INT32_MAX), Bcd(6), VC::ValueNotConvertible, {}},
      {"integer to text", kInt, I32(INT32_MIN), Str(11), VC::Converted, Text("-2147483648")},
      {"text too long", kInt, I32(123456), Str(5), VC::ValueNotConvertible, {}},
      {"text just fits", kInt, I32(123456), Str(6), VC::Converted, Text("123456")},
      {"small int sign-extended", kSmall, U16(0xFFFB), kInt, VC::Converted, I32(-5)},
      {"small int -1 to word", kSmall, U16(0xFFFF), kWord, VC::ValueNotConvertible, {}},
      {"small int to text", kSmall, U16(0xFFFB), kStr10, VC::Converted, Text("-5")},
      {"small int to boolean", kSmall, U16(0xFFFB), kBool, VC::Converted, U16(1)},
      {"word zero-extended", kWord, U16(65535), kInt, VC::Converted, I32(65535)},
      {"word 40000 to small int", kWord, U16(40000), kSmall, VC::ValueNotConvertible, {}},
      {"word 0 to boolean", kWord, U16(0), kBool, VC::Converted, U16(0)},
      {"true to decimal", kBool, U16(1), Bcd(2), VC::Converted, I64(1002)},
      {"false to decimal", kBool, U16(0), Bcd(2), VC::Converted, I64(2)},
      {"true to integer", kBool, U16(1), kInt, VC::Converted, I32(1)},
      {"true to word", kBool, U16(1), kWord, VC::Converted, U16(1)},
      {"true to text", kBool, U16(1), kStr10, VC::Converted, Text("True")},
      {"false to short text", kBool, U16(0), Str(4), VC::ValueNotConvertible, {}},
      {"decimal 12.99 to integer", Bcd(2), I64(12992), kInt, VC::Converted, I32(12)},
      {"decimal to float", Bcd(1), I64(51), kFloat, VC::Converted, F64(0.5)},
      {"decimal to text", Bcd(2), I64(12502), kStr10, VC::Converted, Text("12.5")},
      {"decimal -0.5 to text", Bcd(1), I64(-51), kStr10, VC::Converted, Text("-0.5")},
      {"six places to text", Bcd(6), I64(16), kStr10, VC::Converted, Text("0.000001")},
      {"decimal 0 to text", Bcd(2), I64(2), kStr10, VC::Converted, Text("0")},
      {"decimal to more places", Bcd(2), I64(12342), Bcd(4), VC::Converted, I64(1234004)},
      {"decimal to fewer places", Bcd(2), I64(12352), Bcd(1), VC::Converted, I64(1241)},
      {"negative half away", Bcd(2), I64(-12352), Bcd(1), VC::Converted, I64(-1241)},
      {"decimal to no places", Bcd(2), I64(12342), Bcd(0), VC::Converted, I64(120)},
      {"decimal overflows more places", Bcd(0), I64(999999999999990), Bcd(2),
       VC::ValueNotConvertible, {}},
      {"decimal to 10 places", Bcd(2), I64(12342), Bcd(10), VC::ValueNotConvertible, {}},
      {"decimal beyond 32 bits", Bcd(0), I64(99999999990), kInt, VC::ValueNotConvertible, {}},
      // No number is made up for a NaN or an infinity, not even of its own type;
      // its bytes go along only where bytes mean nothing.
      {"nan to float", kFloat, F64(nan), kFloat, VC::ValueNotConvertible, {}},
      {"-inf to float", kFloat, F64(-inf), kFloat, VC::ValueNotConvertible, {}},
      {"nan to timestamp", kStamp, F64(nan), kStamp, VC::ValueNotConvertible, {}},
      {"inf to timestamp", kStamp, F64(inf), kStamp, VC::ValueNotConvertible, {}},
      {"nan to bytes", kFloat, F64(nan), Raw(8), VC::Converted, F64(nan)},
      {"float to float", kFloat, F64(-2.5), kFloat, VC::Converted, F64(-2.5)},
  };
  for (const Case& c : cases) Check(c);
}

// Days are valid from 1, which is 1/1/0001, to kLastDay, and times from 0 to 86399999 ms. Values
// outside are refused even when the target would not show the bad part: a timestamp of 5 ms lies
// on day 0 and so gives no time either.
TEST(ValueConversion, DatesAndTimes) {
  FormatSettingsGuard settings;
  // A timestamp is rounded to whole milliseconds before it is split, so 999.6 ms into the day
  // gives the time 1000. A time alone has no day and gets DateDelta as its day number. The text
  // 12/31/2020 needs exactly 10 characters, so 9 are refused. To raw bytes the stored form is
  // copied low byte first and cut: 0x04030201 gives 1, 2, 3.
  const Case cases[] = {
      {"date to text", kDate, I32(kDec31st2020), kStr10, VC::Converted, Text("12/31/2020")},
      {"first date to text", kDate, I32(1), kStr10, VC::Converted, Text("1/1/0001")},
      {"date to short text", kDate, I32(kDec31st2020), Str(9), VC::ValueNotConvertible, {}},
      {"day 0 to text", kDate, I32(0), kStr10, VC::ValueNotConvertible, {}},
      {"date to timestamp", kDate, I32(kLastDay), kStamp, VC::Converted, Stamp(kLastDay, 0)},
      {"day after the last", kDate, I32(kLastDay + 1), kStamp, VC::ValueNotConvertible, {}},
      {"negative day", kDate, I32(INT32_MIN), kStamp, VC::ValueNotConvertible, {}},
      {"13:30 to timestamp", kTime, I32(k1330), kStamp, VC::Converted, Stamp(DateDelta, k1330)},
      {"13:30 to text", kTime, I32(k1330), kStr10, VC::Converted, Text("1:30:00 PM")},
      {"time past the day", kTime, I32(86400000), kStamp, VC::ValueNotConvertible, {}},
      {"negative time", kTime, I32(-1), kStr10, VC::ValueNotConvertible, {}},
      {"timestamp to time", kStamp, Stamp(kDec31st2020, k1330), kTime, VC::Converted, I32(k1330)},
      {"timestamp to date", kStamp, Stamp(kDec31st2020, k1330), kDate, VC::Converted,
       I32(kDec31st2020)},
      {"last millisecond", kStamp, Stamp(kLastDay, 86399999), kDate, VC::Converted, I32(kLastDay)},
      {"rounded to the ms", kStamp, F64(kDec31st2020 * kDay + 999.6), kTime, VC::Converted, I32(1000)},
      {"timestamp to text", kStamp, Stamp(kDec31st2020, k1330), Str(30), VC::Converted,
       Text("12/31/2020 1:30:00 PM")},
      {"timestamp 1e300", kStamp, F64(1e300), kDate, VC::ValueNotConvertible, {}},
      {"timestamp -1", kStamp, F64(-1), kTime, VC::ValueNotConvertible, {}},
      {"timestamp nan", kStamp, F64(std::nan("")), Str(30), VC::ValueNotConvertible, {}},
      {"timestamp on day 0", kStamp, F64(5), kTime, VC::ValueNotConvertible, {}},
      {"date to integer", kDate, I32(kDec31st2020), kInt, VC::PairNotConvertible, {}},
      {"date to bytes", kDate, I32(0x04030201), Raw(3), VC::Converted, Bytes{1, 2, 3}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ValueConversion, RawBytes) {
  // Bytes are copied from the front, cut for a shorter target and filled with zeros for a longer
  // one. They are not read as a number even when the length would fit, so 4 bytes holding 7 do not
  // become an integer, while an integer may be laid out as bytes.
  const Case cases[] = {
      {"bytes to shorter bytes", Raw(6), Text("abcdef"), Raw(4), VC::Converted, Text("abcd")},
      {"varbytes to longer", VarRaw(3), Text("abc"), VarRaw(5), VC::Converted, Text("abc")},
      {"bytes to string", Raw(6), Text("abcdef"), Str(3), VC::Converted, Text("abc")},
      {"bytes to integer", Raw(4), I32(7), kInt, VC::PairNotConvertible, {}},
      {"varbytes to float", VarRaw(8), F64(1.5), kFloat, VC::PairNotConvertible, {}},
      {"other code to string", Field(14), Text("0123456789"), Str(4), VC::Converted, Text("0123")},
      {"other code to date", Field(13), I32(7), kDate, VC::PairNotConvertible, {}},
      {"integer to bytes", kInt, I32(0x04030201), Raw(6), VC::Converted, Bytes{1, 2, 3, 4}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(ValueConversion, FollowsTheDecimalSeparator) {
  TFormatSettings comma = DefaultFormatSettings();
  comma.DecimalSeparator = ',';
  // The point becomes the thousand separator so that it differs from the comma now used for
  // decimals.
  comma.ThousandSeparator = '.';
  FormatSettingsGuard settings(comma);
  // Both directions must use the comma: 12502 is 12.50 and loses its trailing zero on the way to
  // 12,5, and 12,34 is read back as 12342.
  const Case cases[] = {
      {"decimal to text", Bcd(2), I64(12502), kStr10, VC::Converted, Text("12,5")},
      {"float to text", kFloat, F64(1.5), kStr10, VC::Converted, Text("1,5")},
      {"text to decimal", kStr10, Text("12,34"), Bcd(2), VC::Converted, I64(12342)},
  };
  for (const Case& c : cases) Check(c);
}

// Every awkward value to every type, separately and in place: a sane status,
// zeros when not converted, nothing written past the target.
TEST(ValueConversion, EdgeValuesToEveryType) {
  FormatSettingsGuard settings;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // 250 letters and a terminator, so a string field declared with 250 is full to its last
  // character.
  Bytes full(251, 'x');
  full.back() = 0;
  // Each value strains one step of a conversion. INT64_MIN has no positive counterpart in 64 bits,
  // and the last digits of the two Bcd(9) values, 8 and 7, disagree with the 9 places of their
  // field. 9.3e18 lies just beyond the int64_t range of about 9.22e18, and 5e-324 is the smallest
  // double above zero. The 20 characters for a 10-character field are cut by Stored and so come
  // without a terminator.
  const std::pair<FieldDescriptor, Bytes> values[] = {
      {kFloat, F64(nan)},       {kFloat, F64(inf)},          {kFloat, F64(-inf)},
      {kFloat, F64(1e300)},     {kFloat, F64(-1e300)},       {kFloat, F64(-0.0)},
      {kFloat, F64(5e-324)},    {kStamp, F64(nan)},          {kStamp, F64(-inf)},
      {kStamp, F64(1e300)},     {kStamp, F64(-1e18)},        {kStamp, F64(9.3e18)},
      {Bcd(9), I64(INT64_MIN)}, {Bcd(9), I64(INT64_MAX)},    {Bcd(0), I64(-1)},
      {kInt, I32(INT32_MIN)},   {kInt, I32(INT32_MAX)},      {kDate, I32(INT32_MIN)},
      {kDate, I32(INT32_MAX)},  {kTime, I32(INT32_MIN)},     {kTime, I32(INT32_MAX)},
      {kSmall, U16(0x8000)},    {kWord, U16(0xFFFF)},        {kBool, U16(0xFFFF)},
      {Str(250), full},         {kStr10, Text("-9223372036854775809")},
      {kStr10, Text("1e-400")}, {kStr10, Text("0x7FFFFFFF")}, {kStr10, {}},
      {Str(0), {}},             {Raw(1), Bytes{0xFF}},
  };
  for (const auto& [from, value] : values) {
    for (FieldTypeCode type : kAllTypes) {
      // No room at all, room for a single character, and plenty.
      for (int size : {0, 1, 250}) {
        // The remainder gives 0, 1 and 0 decimals, so a decimal target is tried with and without
        // places.
        const FieldDescriptor to = Field(type, size, size % 10);
        SCOPED_TRACE(testing::Message() << "from " << int{from.type} << " " << Show(value) << "to "
                                        << int{type} << " size " << size);
        const Bytes in = Stored(from, value);
        Bytes out(256, 0xAA);
        const VC got = ConvertStoredValue(from, in.data(), to, out.data());
        EXPECT_EQ(got == VC::PairNotConvertible, !HasValueConversion(from.type, type));
        if (got != VC::Converted) {
          EXPECT_EQ(Show(Bytes(out.begin(), out.begin() + to.storageSize)), Show(Stored(to, {})));
        }
        EXPECT_EQ(out[to.storageSize], 0xAA);
        // Source and target are now one buffer. A conversion that cleared or wrote the target
        // before it had finished reading the source would destroy its own input, and status or
        // bytes would then differ from the run with separate buffers.
        Bytes same(256, 0);
        std::memcpy(same.data(), in.data(), in.size());
        EXPECT_EQ(ConvertStoredValue(from, same.data(), to, same.data()), got);
        EXPECT_EQ(Bytes(same.begin(), same.begin() + to.storageSize),
                  Bytes(out.begin(), out.begin() + to.storageSize));
      }
    }
  }
}

}  // namespace
