/*
 * Checks a decimal packed into one integer: the last digit holds the number of decimals and the
 * digits before it hold the rounded value, so 12.35 with two decimals is 12352. Encoding, decoding
 * and the round trip run twice, under point and comma settings, because the result must not depend
 * on the locale. The remaining tests run once and cover the limits of the format, the rounding and
 * power helpers and the format mask.
 */
#include "engine/format/scaled_decimal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "platform/format_settings.h"

namespace {

// Runs a test under the default settings, or under a comma decimal separator
// with a comma locale put in force when the machine has one.
class CommaLocale {
 public:
  explicit CommaLocale(bool on) : guard_(Settings(on)) {
    if (!on) return;
    // A null name only queries the locale. The text is copied because a later setlocale call may
    // overwrite it, and a saved_ left empty tells the destructor that there is nothing to restore.
    saved_ = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null and changes nothing for a name the machine lacks. If all of them
    // fail, the test still runs with the comma settings.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "de_DE"})
      if (std::setlocale(LC_ALL, name)) break;
  }
  ~CommaLocale() {
    if (!saved_.empty()) std::setlocale(LC_ALL, saved_.c_str());
  }

 private:
  static TFormatSettings Settings(bool comma) {
    TFormatSettings s = DefaultFormatSettings();
    if (comma) {
      s.DecimalSeparator = ',';
      s.ThousandSeparator = '.';
    }
    return s;
  }
  FormatSettingsGuard guard_;
  std::string saved_;
};

class ScaledDecimalTest : public ::testing::TestWithParam<bool> {
 protected:
  CommaLocale locale_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Locales, ScaledDecimalTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Comma" : "Point"; });

// A Currency counts ten-thousandths of a unit. The half added away from zero makes the truncating
// cast round: -0.0004 gives -4.5 and then -4.
constexpr Currency C(double units) { return static_cast<Currency>(units * 10000 + (units < 0 ? -0.5 : 0.5)); }

TEST_P(ScaledDecimalTest, EncodeCurrency) {
  struct Case {
    uint8_t decimals;
    Currency value;
    ScaledDecimal expected;
  };
  // C(12.345) is 123450; two decimals drop two digits, 1234.5 rounds away from zero to 1235, and
  // the count 2 is appended. A value that rounds to zero loses its sign, so -0.0004 with three
  // decimals is plain 3.
  const Case cases[] = {
      {2, C(12.345), 12352},   {2, C(-12.345), -12352}, {2, C(12.34), 12342},     {0, C(5), 50},
      {1, C(0.5), 51},         {2, 0, 2},               {6, 12346, 12346006},     {0, C(2.5), 30},
      {0, C(-2.5), -30},       {3, C(-0.0004), 3},      {4, C(-0.0001), -14},     {1, C(0.05), 11},
      {9, C(1), 10000000009},  {2, C(-0.004), 2},       {0, C(99999999999999.4), 999999999999990},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeCurrencyDecimal(c.decimals, c.value), c.expected)
        << int(c.decimals) << " / " << c.value;
  }
}

TEST_P(ScaledDecimalTest, EncodeFloat) {
  struct Case {
    uint8_t decimals;
    double value;
    ScaledDecimal expected;
  };
  // 1.005 is stored in binary as slightly less than 1.005, yet two decimals must give 1.01 and so
  // 1012: rounding follows the decimal reading of the double.
  const Case cases[] = {
      {2, 12.345, 12352},  {2, -12.345, -12352}, {0, 2.5, 30},        {0, -2.5, -30},   {2, 0.0, 2},
      {2, -0.0, 2},        {1, 0.5, 51},         {2, 1.005, 1012},    {2, 0.285, 292},  {3, 1e-20, 3},
      {2, 0.1 + 0.2, 302}, {9, 0.123456789, 1234567899},              {0, 1e13, 100000000000000},
      {4, -1234567890.1234, -123456789012344},    {2, 99999999999999e-2, 999999999999992},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeFloatDecimal(c.decimals, c.value), c.expected) << int(c.decimals) << " / " << c.value;
  }
}

TEST_P(ScaledDecimalTest, Decode) {
  struct Case {
    ScaledDecimal value;
    double asFloat;
    Currency asCurrency;
  };
  // 12345556 splits into 1234555 and six decimals, so 1.234555; a currency keeps four places and
  // rounds that to 12346. With 7 no digits are left before the count, which means zero.
  const Case cases[] = {
      {2, 0.0, 0},           {51, 0.5, 5000},          {50, 5.0, 50000},           {12342, 12.34, 123400},
      {-12342, -12.34, -123400}, {12346006, 1.2346, 12346}, {12345556, 1.234555, 12346},
      {-12345556, -1.234555, -12346}, {7, 0.0, 0},       {999999999999990, 99999999999999.0, 999999999999990000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeFloatDecimal(c.value), c.asFloat) << c.value;
    EXPECT_EQ(DecodeCurrencyDecimal(c.value), c.asCurrency) << c.value;
  }
}

TEST_P(ScaledDecimalTest, RoundTripsEveryDecimalCount) {
  const double values[] = {0.0, 1.0, -1.0, 0.1, 123.456789, -98765.4321, 1e-9, 31415.9265358979};
  for (uint8_t d = 0; d <= 9; ++d) {
    for (double v : values) {
      const double rounded = RoundFloatDecimals(d, v);
      // Encoding must round exactly as RoundFloatDecimals does, and the next check shows that an
      // already rounded value is not moved again.
      EXPECT_EQ(DecodeFloatDecimal(EncodeFloatDecimal(d, v)), rounded) << int(d) << " / " << v;
      EXPECT_EQ(DecodeFloatDecimal(EncodeFloatDecimal(d, rounded)), rounded) << int(d) << " / " << v;
    }
  }
}

TEST(ScaledDecimal, OverflowIsReported) {
  const double inf = std::numeric_limits<double>::infinity();
  ScaledDecimal out = 0;
  struct FloatCase {
    uint8_t decimals;
    double value;
  };
  // Fourteen digits fit before the count digit, and the count itself is at most 9. The limit
  // applies after rounding: -999999999999.995 with two decimals becomes -1000000000000.00, one
  // digit too many.
  for (const FloatCase& c : {FloatCase{0, 1e14}, {2, 1e12}, {9, 100000.0}, {10, 1.0}, {0, inf},
                             {0, std::nan("")}, {0, -1e300}, {2, -999999999999.995}}) {
    EXPECT_FALSE(TryEncodeFloatDecimal(c.decimals, c.value, out)) << int(c.decimals) << " / " << c.value;
    EXPECT_THROW(EncodeFloatDecimal(c.decimals, c.value), EScaledDecimalOverflow);
  }
  struct CurrencyCase {
    uint8_t decimals;
    Currency value;
  };
  for (const CurrencyCase& c : {CurrencyCase{0, 999999999999995000}, {9, C(100000)}, {5, C(1e13)}, {12, 0},
                                {0, std::numeric_limits<Currency>::min()},
                                {4, std::numeric_limits<Currency>::max()}}) {
    EXPECT_FALSE(TryEncodeCurrencyDecimal(c.decimals, c.value, out)) << int(c.decimals) << " / " << c.value;
    EXPECT_THROW(EncodeCurrencyDecimal(c.decimals, c.value), EScaledDecimalOverflow);
  }
  // The largest values that fit.
  EXPECT_EQ(EncodeFloatDecimal(9, 99999.999999999), 999999999999999);
  EXPECT_EQ(EncodeCurrencyDecimal(9, C(99999.9999)), 999999999000009);
  // A stored integer far out of range cannot become a currency.
  Currency c = 0;
  // The last digit 0 means no decimals, and 922337203685477580 units times 10000 does not fit in
  // 64 bits.
  EXPECT_FALSE(TryDecodeCurrencyDecimal(-9223372036854775800, c));
  EXPECT_THROW(DecodeCurrencyDecimal(9223372036854775802), EScaledDecimalOverflow);
  EXPECT_LT(DecodeFloatDecimal(std::numeric_limits<int64_t>::min()), -9.2e9);
}

TEST(ScaledDecimal, Rounding) {
  EXPECT_EQ(RoundFloatDecimals(2, 12.345), 12.35);
  EXPECT_EQ(RoundFloatDecimals(2, -12.345), -12.35);
  EXPECT_EQ(RoundFloatDecimals(0, 0.5), 1.0);
  EXPECT_EQ(RoundFloatDecimals(0, -0.49), 0.0);
  EXPECT_EQ(RoundFloatDecimals(30, 1.5e-30), 2e-30);
  EXPECT_EQ(RoundFloatDecimals(3, 1e300), 1e300);
  EXPECT_EQ(RoundFloatDecimals(9, 123456789.123456789), 123456789.123456789);

  struct Case {
    uint8_t decimals;
    Currency value, expected;
  };
  const Case cases[] = {{0, C(2.5), C(3)},       {0, C(-2.5), C(-3)},     {1, C(1.25), C(1.3)},
                        {3, C(-1.2345), C(-1.235)}, {4, 12345, 12345},     {7, 12345, 12345},
                        {2, C(0.004), 0}};
  for (const Case& c : cases) EXPECT_EQ(RoundCurrencyDecimals(c.decimals, c.value), c.expected);
  // 922337203685477.5807 would round up to a whole unit above the largest Currency.
  EXPECT_THROW(RoundCurrencyDecimals(0, std::numeric_limits<Currency>::max()), EScaledDecimalOverflow);

  EXPECT_EQ(TruncFloat(-2.7), -2.0);
  EXPECT_EQ(TruncCurrency(C(-2.7)), C(-2));
  EXPECT_EQ(TruncCurrency(C(2.9999)), C(2));
  EXPECT_EQ(PowerFloat(0, 0.1L), 1.0L);
  // The exponent comes first: 2 to the power 3 is 8, while the reverse would be 9.
  EXPECT_EQ(PowerFloat(3, 2.0L), 8.0L);
  EXPECT_EQ(PowerCurrency(0, C(0.1)), C(1));
  EXPECT_EQ(PowerCurrency(4, C(0.1)), 1);
  EXPECT_EQ(PowerCurrency(5, C(0.1)), 0);  // 0.00001 rounds away at 4 places
  EXPECT_THROW(PowerCurrency(20, C(10)), EScaledDecimalOverflow);
}

TEST(ScaledDecimal, FormatMask) {
  EXPECT_EQ(DecimalFormatMask(0), "##############0");
  EXPECT_EQ(DecimalFormatMask(3), "##############0.000");
}

}  // namespace
