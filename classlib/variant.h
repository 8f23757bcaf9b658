// Variant: one value of a changing kind, as datasets, fields and parameters
// pass it around (Value, Lookup, Locate's key values, query parameters).
//
// Kinds: Empty (never assigned), Null (no value), Integer (32-bit; also holds
// small and word values), Double, Currency (int64 scaled by 10'000),
// DateTime (TDateTime), Boolean, String, Array (of variants).
//
// Conversions (As...) follow the format settings of the platform; a value
// that cannot become the kind asked for raises EConvertError ("Could not
// convert variant of type (Null) into type (Integer)", or the platform's text
// conversion error). Empty converts to 0, "" and False; Null converts to
// nothing. Booleans count True as -1 when they become numbers.
//
// Equality (==) holds when kind and value are the same, element by element
// for arrays; Integer 1 and Double 1.0 are not equal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/conversions.h"
#include "platform/date_time.h"

enum class TVarType { varEmpty, varNull, varInteger, varDouble, varCurrency, varDate, varBoolean, varString, varArray };

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(int32_t value) : type_(TVarType::varInteger), int_(value) {}
  Variant(double value) : type_(TVarType::varDouble), double_(value) {}
  Variant(bool value) : type_(TVarType::varBoolean), int_(value ? 1 : 0) {}
  Variant(const char* value) : type_(TVarType::varString), string_(value) {}
  Variant(std::string value) : type_(TVarType::varString), string_(std::move(value)) {}
  Variant(std::vector<Variant> items) : type_(TVarType::varArray), array_(std::move(items)) {}

  static Variant Null();
  static Variant FromCurrency(Currency value);
  static Variant FromDateTime(TDateTime value);

  TVarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == TVarType::varEmpty; }
  bool IsNull() const { return type_ == TVarType::varNull; }
  // Empty or Null: no value.
  bool IsClear() const { return IsEmpty() || IsNull(); }
  bool IsArray() const { return type_ == TVarType::varArray; }

  int32_t AsInteger() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  std::string AsString() const;

  // Arrays: the elements. Requires IsArray() (else EConvertError).
  int ArrayCount() const;
  const Variant& operator[](int index) const;

  friend bool operator==(const Variant& a, const Variant& b);

  // The kind's name used in messages ("Integer", "Null", ...).
  static const char* TypeName(TVarType type);

 private:
  [[noreturn]] void CastError(TVarType to) const;

  TVarType type_ = TVarType::varEmpty;
  int64_t int_ = 0;        // Integer, Currency, Boolean (0/1)
  double double_ = 0;      // Double, DateTime
  std::string string_;     // String
  std::vector<Variant> array_;
};
