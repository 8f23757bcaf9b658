/*
 * Stores a value under a kind tag and converts it on request. The tag decides which member holds
 * the value and how to read it, since several kinds share int_ or double_. Each As... method
 * switches on the tag, returns from the kinds it supports and leaves the switch for the others,
 * ending in CastError, which throws. Null and arrays end there in all six conversions. Strings go
 * to the platform's text conversions instead, which report bad text themselves.
 */
#include "classlib/variant.h"

#include <cmath>

#include "classlib/db_consts.h"
#include "classlib/format.h"
#include "platform/exceptions.h"
#include "platform/win1252.h"

namespace {

// Rounds half to even and range-checks: no undefined float-to-int conversion.
bool RoundToInt32(double value, int32_t& out) {
  if (!std::isfinite(value)) return false;
  // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(value);
  // The range is checked after rounding: 2147483647.4 becomes 2147483647 and passes, while
  // 2147483647.5 becomes 2147483648 and is refused.
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  out = static_cast<int32_t>(r);
  return true;
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.type_ = TVarType::varNull;
  return v;
}

Variant Variant::FromCurrency(Currency value) {
  Variant v;
  v.type_ = TVarType::varCurrency;
  // The value arrives already scaled and is stored as it is: 12.5 comes in as 125000.
  v.int_ = value;
  return v;
}

Variant Variant::FromDateTime(TDateTime value) {
  Variant v;
  v.type_ = TVarType::varDate;
  v.double_ = value;
  return v;
}

const char* Variant::TypeName(TVarType type) {
  switch (type) {
    case TVarType::varEmpty: return "Empty";
    case TVarType::varNull: return "Null";
    case TVarType::varInteger: return "Integer";
    case TVarType::varDouble: return "Double";
    case TVarType::varCurrency: return "Currency";
    case TVarType::varDate: return "Date";
    case TVarType::varBoolean: return "Boolean";
    case TVarType::varString: return "String";
    case TVarType::varArray: return "Array";
  }
  // Reached just for a value outside the enumeration, as the switch covers each kind.
  return "Unknown";
}

// Declared [[noreturn]], so the conversions can end with this call and need no return value after
// it.
void Variant::CastError(TVarType to) const {
  throw EConvertError(Format(dbconsts::SVarTypeCast, {TypeName(type_), TypeName(to)}));
}

int32_t Variant::AsInteger() const {
  int32_t out = 0;
  switch (type_) {
    case TVarType::varEmpty: return 0;
    case TVarType::varInteger: return static_cast<int32_t>(int_);
    case TVarType::varBoolean: return int_ != 0 ? -1 : 0;
    case TVarType::varString: return StrToInt(string_);
    case TVarType::varDouble:
    case TVarType::varDate:
      if (RoundToInt32(double_, out)) return out;
      break;
    case TVarType::varCurrency:
      // The scaling is taken off before rounding, so a stored 25000 is 2.5 and gives 2.
      if (RoundToInt32(static_cast<double>(CurrToFloat(int_)), out)) return out;
      break;
    default: break;
  }
  CastError(TVarType::varInteger);
}

double Variant::AsDouble() const {
  switch (type_) {
    case TVarType::varEmpty: return 0;
    case TVarType::varInteger: return static_cast<double>(int_);
    case TVarType::varBoolean: return int_ != 0 ? -1 : 0;
    case TVarType::varDouble:
    case TVarType::varDate: return double_;
    case TVarType::varCurrency: return static_cast<double>(CurrToFloat(int_));
    case TVarType::varString: return StrToFloat(string_);
    default: break;
  }
  CastError(TVarType::varDouble);
}

Currency Variant::AsCurrency() const {
  switch (type_) {
    case TVarType::varEmpty: return 0;
    case TVarType::varCurrency: return int_;
    case TVarType::varString: return StrToCurr(string_);
    // These kinds take the route over AsDouble, so True becomes -1 here too. A number
    // TryFloatToCurr refuses ends in the cast error.
    case TVarType::varInteger:
    case TVarType::varBoolean:
    case TVarType::varDouble:
    case TVarType::varDate: {
      Currency out = 0;
      if (TryFloatToCurr(AsDouble(), out)) return out;
      break;
    }
    default: break;
  }
  CastError(TVarType::varCurrency);
}

TDateTime Variant::AsDateTime() const {
  switch (type_) {
    case TVarType::varEmpty: return 0;
    case TVarType::varString: return StrToDateTime(string_);
    // Numbers are taken directly as the TDateTime value, so Integer 2 becomes 2.0. Boolean is left
    // to the cast error, although AsDouble would accept it.
    case TVarType::varInteger:
    case TVarType::varDouble:
    case TVarType::varDate:
    case TVarType::varCurrency: return AsDouble();
    default: break;
  }
  CastError(TVarType::varDate);
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case TVarType::varEmpty: return false;
    case TVarType::varBoolean:
    case TVarType::varInteger:
    // Currency needs no unscaling for a test against zero: 0.0001 is stored as 1 and counts as
    // true.
    case TVarType::varCurrency: return int_ != 0;
    case TVarType::varDouble:
    case TVarType::varDate: return double_ != 0;
    case TVarType::varString: {
      // Text is tried as the word for true, then the word for false, then as a number, so "0" is
      // false and "2" is true. Text that is none of these raises an error quoting it.
      if (AnsiSameText(string_, dbconsts::STextTrue)) return true;
      if (AnsiSameText(string_, dbconsts::STextFalse)) return false;
      double number = 0;
      if (TryStrToFloat(string_, number)) return number != 0;
      throw EConvertError(Format(dbconsts::SInvalidBoolValue, {string_}));
    }
    default: break;
  }
  CastError(TVarType::varBoolean);
}

std::string Variant::AsString() const {
  switch (type_) {
    case TVarType::varEmpty: return "";
    case TVarType::varString: return string_;
    case TVarType::varInteger: return IntToStr(int_);
    // A Boolean gives its word, not -1 or 0, and AsBoolean accepts that word again.
    case TVarType::varBoolean: return int_ != 0 ? dbconsts::STextTrue : dbconsts::STextFalse;
    case TVarType::varDouble: return FloatToStr(double_);
    case TVarType::varCurrency: return CurrToStr(int_);
    case TVarType::varDate: return DateTimeToStr(double_);
    default: break;
  }
  CastError(TVarType::varString);
}

int Variant::ArrayCount() const {
  if (!IsArray()) CastError(TVarType::varArray);
  return static_cast<int>(array_.size());
}

// The reference points into this variant's own array, so it must not be used after the variant is
// destroyed or assigned anew.
const Variant& Variant::operator[](int index) const {
  if (!IsArray()) CastError(TVarType::varArray);
  if (index < 0 || index >= static_cast<int>(array_.size())) {
    throw EConvertError(Format(dbconsts::SVarArrayIndex, {index}));
  }
  return array_[static_cast<size_t>(index)];
}

bool operator==(const Variant& a, const Variant& b) {
  // Boolean True and Integer 1 both hold 1 in int_, so the kinds must be compared before the
  // values.
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case TVarType::varEmpty:
    // Two Nulls are equal here, unlike in SQL comparisons.
    case TVarType::varNull: return true;
    case TVarType::varInteger:
    case TVarType::varCurrency:
    case TVarType::varBoolean: return a.int_ == b.int_;
    case TVarType::varDouble:
    case TVarType::varDate: return a.double_ == b.double_;
    case TVarType::varString: return a.string_ == b.string_;
    // The vectors compare their sizes and then call this operator for the elements, so nested
    // arrays are compared in depth.
    case TVarType::varArray: return a.array_ == b.array_;
  }
  return false;
}
