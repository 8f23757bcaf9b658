// TVarnelParam: one parameter of a query: a name, a data type of the
// framework's field types, a value and its null, bound and parameter-type
// flags. Its value reaches the SQL engine in native form: the engine's
// stored form of the matching field type (GetData / SetData).
//
// Ownership: a parameter in a TVarnelParams is owned by that list and
// leaves it when destroyed; a free parameter belongs to its creator.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/dataset/field_type.h"
#include "classlib/persistent.h"
#include "classlib/variant.h"

class TField;
class TVarnelParams;

enum TParamType : uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TVarnelParam : public TPersistent {
 public:
  // Joins AParamList (which then owns it) when given. Data type ftUnknown,
  // value the integer 0, not bound, not null.
  explicit TVarnelParam(TVarnelParams* AParamList = nullptr, TParamType AParamType = ptUnknown);
  ~TVarnelParam() override;  // leaves its list

  TVarnelParams* ParamList() const { return paramList_; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value) { name_ = Value; }
  TFieldType DataType() const { return dataType_; }
  // Data type := Value and the value becomes the integer 0.
  void SetDataType(TFieldType Value);
  TParamType ParamType() const { return paramType_; }
  void SetParamType(TParamType Value) { paramType_ = Value; }
  bool IsNull() const { return isNull_; }
  bool Bound() const { return bound_; }
  void SetBound(bool Value) { bound_ = Value; }
  const Variant& Value() const { return value_; }

  // Each setter marks the parameter bound and not null and gives it the
  // setter's data type (AsCurrency keeps a float, AsBCD a currency value).
  void SetAsString(const std::string& Value);
  void SetAsSmallInt(int16_t Value);
  void SetAsInteger(int32_t Value);
  void SetAsWord(uint16_t Value);
  void SetAsBoolean(bool Value);
  void SetAsFloat(double Value);
  void SetAsCurrency(double Value);
  void SetAsBCD(Currency Value);
  void SetAsDate(TDateTime Value);
  void SetAsTime(TDateTime Value);
  void SetAsDateTime(TDateTime Value);
  // Readers convert the value; AsDateTime of a null parameter is 0.
  std::string AsString() const { return value_.AsString(); }
  int32_t AsInteger() const { return value_.AsInteger(); }
  bool AsBoolean() const { return value_.AsBoolean(); }
  double AsFloat() const { return value_.AsDouble(); }
  Currency AsBCD() const { return value_.AsCurrency(); }
  TDateTime AsDateTime() const { return isNull_ ? 0 : value_.AsDateTime(); }
  // The narrower readers: a value outside the kind raises "Value of
  // parameter '%s' is out of range for its type".
  int16_t AsSmallInt() const;
  uint16_t AsWord() const;
  double AsCurrency() const { return AsFloat(); }
  TDateTime AsDate() const { return AsDateTime(); }
  TDateTime AsTime() const { return AsDateTime(); }

  // Null, value the integer 0.
  void Clear();

  // From a TVarnelParam (AssignParam) or a TField (AssignField); otherwise
  // the class library's rule.
  void Assign(TPersistent* Source) override;
  // Data type and value (or Clear), bound and name from Param; its parameter
  // type only while this one's is ptUnknown.
  void AssignParam(const TVarnelParam& Param);
  // Data type (a memo of Size above 255 becomes ftString), value or Clear,
  // bound, name from Field.
  void AssignField(TField& Field);
  // Same value kind and value, name (exactly), data type, null, bound and
  // parameter type.
  bool IsEqual(const TVarnelParam& Other) const;

  // --- Native form -----------------------------------------------------------
  // Bytes of the native value: strings and memos length + 1, the fixed types
  // their stored size. ftUnknown raises "Field '%s' is of unknown type", types
  // without a native form "Field '%s' is of an unsupported type".
  int GetDataSize() const;
  // Writes GetDataSize() bytes into Buffer. A value that does not fit its
  // type's native form raises (a memo: the unsupported-type error).
  void GetData(void* Buffer) const;
  // Takes the value from Size bytes of native form (a string up to its zero
  // or the end of the bytes); marks bound and not null. A fixed type given
  // fewer bytes than its size, or bytes that are no value of the type,
  // raise; unknown and unsupported types as GetDataSize.
  void SetData(const void* Buffer, int Size);
  // Native bytes of a fixed-size type; 0 for strings, memos and the types
  // without a native form.
  static int FixedDataSize(TFieldType Type);

 protected:
  // A TField destination takes the value (a null parameter clears it).
  void AssignTo(TPersistent* Dest) override;

 private:
  friend class TVarnelParams;
  void SetValue(TFieldType Type, Variant Value);

  TVarnelParams* paramList_ = nullptr;  // not owned; owns this parameter
  Variant value_{int32_t{0}};
  std::string name_;
  TFieldType dataType_ = ftUnknown;
  bool isNull_ = false;
  bool bound_ = false;
  TParamType paramType_ = ptUnknown;
};
