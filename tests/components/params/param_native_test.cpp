// A parameter's value in native form (the engine's stored form) and back.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "components/params/varnel_params.h"
#include "platform/date_time.h"
#include "platform/exceptions.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the bytes a parameter gives for each type and that reading them back yields the same
// bytes. The caller asks GetDataSize first and then has GetData fill a buffer of that size;
// SetData goes the other way and needs the data type set beforehand. Types without a native form
// are refused with the parameter's name in the message.
Bytes Native(const TVarnelParam& p) {
  Bytes b(static_cast<size_t>(p.GetDataSize()));
  p.GetData(b.data());
  return b;
}

TEST(ParamNative, EachTypeWritesItsStoredFormAndReadsItBack) {
  const TDateTime jan2 = EncodeDate(2000, 1, 2);
  const struct {
    const char* what;
    std::function<void(TVarnelParam&)> set;
    TFieldType type;
    // Numbers are stored low byte first: -2 in 16 bits is 0xFFFE, written FE FF. A time counts
    // milliseconds, so one second is 1000, or 0x3E8. A datetime is a double of milliseconds: day
    // 730121 times 86400000 gives 63082454400000. The BCD 12345 is followed by a last digit 4 for
    // its four decimals, giving 123454.
    Bytes bytes;
  } cases[] = {
      {"string", [](TVarnelParam& p) { p.SetAsString("ab"); }, ftString, {'a', 'b', 0}},
      {"smallint", [](TVarnelParam& p) { p.SetAsSmallInt(-2); }, ftSmallint, {0xFE, 0xFF}},
      {"word", [](TVarnelParam& p) { p.SetAsWord(65535); }, ftWord, {0xFF, 0xFF}},
      {"boolean", [](TVarnelParam& p) { p.SetAsBoolean(true); }, ftBoolean, {1, 0}},
      {"integer", [](TVarnelParam& p) { p.SetAsInteger(-1); }, ftInteger, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"date", [&](TVarnelParam& p) { p.SetAsDate(jan2); }, ftDate, {0x09, 0x24, 0x0B, 0x00}},  // 730121
      {"time", [](TVarnelParam& p) { p.SetAsTime(EncodeTime(0, 0, 1, 0)); }, ftTime, {0xE8, 0x03, 0, 0}},
      {"float", [](TVarnelParam& p) { p.SetAsFloat(1.5); }, ftFloat, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
      {"currency", [](TVarnelParam& p) { p.SetAsCurrency(-2); }, ftCurrency, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
      {"bcd", [](TVarnelParam& p) { p.SetAsBCD(12345); }, ftBCD, {0x3E, 0xE2, 0x01, 0, 0, 0, 0, 0}},  // 1.2345 -> 123454
      {"datetime", [&](TVarnelParam& p) { p.SetAsDateTime(jan2); }, ftDateTime,
       {0x00, 0x00, 0x9E, 0xA4, 0xC3, 0xAF, 0xCC, 0x42}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TVarnelParam p;
    p.SetName("P");
    c.set(p);
    EXPECT_EQ(p.DataType(), c.type);
    EXPECT_EQ(Native(p), c.bytes);
    // The bytes are read into a fresh parameter and written again, so one comparison serves every
    // type.
    TVarnelParam back;
    back.SetDataType(c.type);
    back.SetData(c.bytes.data(), static_cast<int>(c.bytes.size()));
    EXPECT_TRUE(back.Bound());
    EXPECT_EQ(Native(back), c.bytes);
  }
}

TEST(ParamNative, AStringIsReadNoFurtherThanItsBytes) {
  TVarnelParam p;
  p.SetDataType(ftString);
  const char bytes[] = {'a', 'b', 'c', 'd'};
  // The array has no closing zero and the size stops before 'd', so the text can end only by the
  // given length.
  p.SetData(bytes, 3);
  EXPECT_EQ(p.AsString(), "abc");
}

TEST(ParamNative, UnknownAndUnsupportedTypesAreRefusedByName) {
  TVarnelParam p;
  p.SetName("X");
  // The inner handler checks the message and throws again, so that the outer check still sees the
  // exception.
  EXPECT_THROW(
      try { p.GetDataSize(); } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Field 'X' is of unknown type");
        throw;
      },
      EDatabaseError);
  p.SetDataType(ftMemo);
  p.SetAsString("memo");
  // SetAsString turns the parameter into a string, so the memo type has to be set again after it.
  p.SetDataType(ftMemo);
  EXPECT_EQ(p.GetDataSize(), 2);  // "0" + zero: the size is known
  uint8_t buffer[8];
  EXPECT_THROW(p.GetData(buffer), EDatabaseError);
  p.SetDataType(ftBlob);
  try {
    p.GetDataSize();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'X' is of an unsupported type");
  }
}

}  // namespace
