/*
 * Pins down how a variant of each kind converts to the other kinds, which conversions are refused
 * and with what message, and when two variants are equal. The conversion test is a table: each row
 * holds one value and the text expected from five accessors, with a refusal shown as "error".
 * Equality is stricter than conversion, since values that convert to the same number still differ
 * when their kinds differ.
 */
#include <gtest/gtest.h>

#include <string>

#include "classlib/variant.h"
#include "dataset_fixture.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"

namespace {

class VariantTest : public testing::Test {
 protected:
  // Expected texts such as "2.5" and "1/1/2000 12:00:00 PM" depend on the separators and date
  // format in force.
  FormatSettingsGuard settings_;
};

// What each kind becomes; "error" where the conversion is refused.
struct Conversion {
  const char* name;
  Variant value;
  // asCurrency is the raw scaled integer with four implied decimals, so 42 is expected as 420000
  // and 1.2345 as 12345.
  std::string asInteger, asDouble, asCurrency, asBoolean, asString;
};

TEST_F(VariantTest, ConvertsEachKindToEachOtherOrRefusesClearly) {
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. 1e12 is refused as an
  // integer but still fits as currency, scaled to 1e16. True counts as -1, and an empty variant
  // converts to zero, False or "" where Null is refused.
  const Conversion cases[] = {
      {"empty", Variant(), "0", "0", "0", "False", ""},
      {"null", Variant::Null(), "error", "error", "error", "error", "error"},
      {"integer", Variant(42), "42", "42", "420000", "True", "42"},
      {"double", Variant(2.5), "2", "2.5", "25000", "True", "2.5"},
      {"double rounds half even", Variant(3.5), "4", "3.5", "35000", "True", "3.5"},
      {"double too big", Variant(1e12), "error", "1000000000000", "10000000000000000", "True", "1000000000000"},
      {"currency", Variant::FromCurrency(12345), "1", "1.2345", "12345", "True", "1.2345"},
      {"date", Variant::FromDateTime(36526.5), "36526", "36526.5", "365265000", "True", "1/1/2000 12:00:00 PM"},
      {"true", Variant(true), "-1", "-1", "-10000", "True", "True"},
      {"false", Variant(false), "0", "0", "0", "False", "False"},
      {"numeric text", Variant("17"), "17", "17", "170000", "True", "17"},
      {"word text", Variant("true"), "error", "error", "error", "True", "true"},
      {"bad text", Variant("abc"), "error", "error", "error", "error", "abc"},
      {"array", Variant(std::vector<Variant>{Variant(1)}), "error", "error", "error", "error", "error"},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(c.name);
    // Each accessor gets its own wrapper, so a refusal by one still lets the other four be checked
    // for the same row.
    EXPECT_EQ(ShownOrError([&] { return std::to_string(c.value.AsInteger()); }), c.asInteger);
    EXPECT_EQ(ShownOrError([&] { return FloatToStr(c.value.AsDouble()); }), c.asDouble);
    EXPECT_EQ(ShownOrError([&] { return std::to_string(c.value.AsCurrency()); }), c.asCurrency);
    EXPECT_EQ(ShownOrError([&] { return std::string(c.value.AsBoolean() ? "True" : "False"); }), c.asBoolean);
    EXPECT_EQ(ShownOrError([&] { return c.value.AsString(); }), c.asString);
  }
}

TEST_F(VariantTest, ARefusedConversionNamesBothKinds) {
  EXPECT_EQ(ErrorOf([] { Variant::Null().AsInteger(); }), "Could not convert variant of type (Null) into type (Integer)");
  EXPECT_EQ(ErrorOf([] { Variant("abc").AsInteger(); }), "'abc' is not a valid integer value");
  // An empty array has no valid index, so even 0 is out of bounds.
  EXPECT_EQ(ErrorOf([] { Variant(std::vector<Variant>{})[0]; }), "Variant array index 0 out of bounds");
}

TEST_F(VariantTest, TextBecomesADateByTheShortDateFormat) {
  EXPECT_EQ(Variant("2/29/2024").AsDateTime(), EncodeDate(2024, 2, 29));
  // The month comes first in this format, so 29 is read as a month and refused; the parts are not
  // swapped to make the text fit.
  EXPECT_THROW(Variant("29/2/2024").AsDateTime(), EConvertError);
}

TEST_F(VariantTest, EqualityNeedsTheSameKindAndValue) {
  const Variant array{std::vector<Variant>{Variant(1), Variant("a")}};
  const struct {
    Variant a, b;
    bool equal;
  } cases[] = {
      {Variant(1), Variant(1), true},
      {Variant(1), Variant(1.0), false},
      {Variant(1), Variant(true), false},
      {Variant("a"), Variant("a"), true},
      {Variant("a"), Variant("A"), false},
      {Variant::Null(), Variant::Null(), true},
      {Variant::Null(), Variant(), false},
      {Variant::FromCurrency(10000), Variant(1), false},
      {Variant::FromDateTime(2.0), Variant(2.0), false},
      {array, Variant(std::vector<Variant>{Variant(1), Variant("a")}), true},
      {array, Variant(std::vector<Variant>{Variant(1), Variant("b")}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << Variant::TypeName(c.a.Type()) << " / " << Variant::TypeName(c.b.Type());
  }
}

}  // namespace
