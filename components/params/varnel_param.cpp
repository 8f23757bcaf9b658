/*
 * Implements a single query parameter: its typed setters, range-checked readers, and copying from
 * other parameters and from dataset fields. The typed setters go through SetValue, which changes
 * type, value and both flags together, while Clear and SetDataType put the integer 0 back as the
 * value. A parameter and its list point at each other; AddParam makes that link and Detach cuts
 * it, also on destruction.
 */
#include "components/params/varnel_param.h"

#include "classlib/database_error.h"
#include "classlib/dataset/field.h"
#include "components/params/params_messages.h"
#include "components/params/varnel_params.h"

TVarnelParam::TVarnelParam(TVarnelParams* AParamList, TParamType AParamType)
    : paramType_(AParamType) {
  if (AParamList) AParamList->AddParam(this);
}

TVarnelParam::~TVarnelParam() {
  // Without this the list would keep a dangling pointer; TVarnelParams::Clear also relies on it to
  // shorten the list.
  if (paramList_) paramList_->Detach(this);
}

// Leaves the null and bound flags alone, so a null parameter is still null after a change of type.
void TVarnelParam::SetDataType(TFieldType Value) {
  dataType_ = Value;
  value_ = Variant(int32_t{0});
}

// The old data type does not survive: an ftString parameter given SetAsInteger becomes ftInteger.
void TVarnelParam::SetValue(TFieldType Type, Variant Value) {
  bound_ = true;
  isNull_ = false;
  dataType_ = Type;
  value_ = std::move(Value);
}

void TVarnelParam::SetAsString(const std::string& Value) { SetValue(ftString, Variant(Value)); }
// Small integers and words are both held as 32-bit integers; just the data type tells them apart.
void TVarnelParam::SetAsSmallInt(int16_t Value) { SetValue(ftSmallint, Variant(int32_t{Value})); }
void TVarnelParam::SetAsInteger(int32_t Value) { SetValue(ftInteger, Variant(Value)); }
void TVarnelParam::SetAsWord(uint16_t Value) { SetValue(ftWord, Variant(int32_t{Value})); }
void TVarnelParam::SetAsBoolean(bool Value) { SetValue(ftBoolean, Variant(Value)); }
void TVarnelParam::SetAsFloat(double Value) { SetValue(ftFloat, Variant(Value)); }
void TVarnelParam::SetAsCurrency(double Value) { SetValue(ftCurrency, Variant(Value)); }
void TVarnelParam::SetAsBCD(Currency Value) { SetValue(ftBCD, Variant::FromCurrency(Value)); }
void TVarnelParam::SetAsDate(TDateTime Value) { SetValue(ftDate, Variant::FromDateTime(Value)); }
void TVarnelParam::SetAsTime(TDateTime Value) { SetValue(ftTime, Variant::FromDateTime(Value)); }
void TVarnelParam::SetAsDateTime(TDateTime Value) { SetValue(ftDateTime, Variant::FromDateTime(Value)); }

int16_t TVarnelParam::AsSmallInt() const {
  const int32_t v = AsInteger();
  // Tested before the cast, so 40000 raises instead of wrapping to -25536.
  if (v < -32768 || v > 32767) DatabaseErrorFmt(params_messages::SParamOutOfRange, {name_});
  return static_cast<int16_t>(v);
}

uint16_t TVarnelParam::AsWord() const {
  const int32_t v = AsInteger();
  if (v < 0 || v > 65535) DatabaseErrorFmt(params_messages::SParamOutOfRange, {name_});
  return static_cast<uint16_t>(v);
}

// Data type, name and bound flag stay as they are.
void TVarnelParam::Clear() {
  isNull_ = true;
  value_ = Variant(int32_t{0});
}

void TVarnelParam::Assign(TPersistent* Source) {
  if (auto* param = dynamic_cast<TVarnelParam*>(Source)) {
    AssignParam(*param);
  } else if (auto* field = dynamic_cast<TField*>(Source)) {
    AssignField(*field);
  } else {
    TPersistent::Assign(Source);
  }
}

void TVarnelParam::AssignTo(TPersistent* Dest) {
  if (auto* field = dynamic_cast<TField*>(Dest)) {
    // A null parameter's value is the integer 0; the field stays null.
    if (isNull_)
      field->Clear();
    else
      field->SetValue(value_);
    return;
  }
  TPersistent::AssignTo(Dest);
}

void TVarnelParam::AssignParam(const TVarnelParam& Param) {
  if (&Param == this) return;
  dataType_ = Param.dataType_;
  if (!Param.isNull_) {
    bound_ = true;
    isNull_ = false;
    value_ = Param.value_;
  } else {
    Clear();
  }
  // Copied after the value, so a source that has a value but is not bound gives an unbound copy.
  bound_ = Param.bound_;
  name_ = Param.name_;
  // A type already chosen here wins: ptInput stays ptInput even when the source is ptOutput.
  if (paramType_ == ptUnknown) paramType_ = Param.paramType_;
}

void TVarnelParam::AssignField(TField& Field) {
  // A memo of Size 300 becomes ftString, while one of Size 255 stays ftMemo.
  dataType_ = Field.DataType() == ftMemo && Field.Size() > 255 ? ftString : Field.DataType();
  if (Field.IsNull()) {
    Clear();
  } else {
    isNull_ = false;
    value_ = Field.Value();
  }
  // Holds for a null field too: NULL counts as a bound value.
  bound_ = true;
  name_ = Field.FieldName();
}

bool TVarnelParam::IsEqual(const TVarnelParam& Other) const {
  // The variant kinds are compared as well as the values, so an integer 1 and a float 1.0 differ.
  // Names must match in case here, unlike in FindParam.
  return value_.Type() == Other.value_.Type() && value_ == Other.value_ && name_ == Other.name_ &&
         dataType_ == Other.dataType_ && isNull_ == Other.isNull_ && bound_ == Other.bound_ &&
         paramType_ == Other.paramType_;
}
