/*
 * Converts a boolean to and from its two-byte native form and its text; the text methods go
 * through the boolean ones, so only those touch the bytes.
 */
#include "classlib/dataset/boolean_field.h"

#include "classlib/dataset/native_codec.h"
#include "classlib/db_consts.h"
#include "classlib/format.h"
#include "platform/exceptions.h"
#include "platform/win1252.h"

bool TBooleanField::AsBoolean() {
  uint8_t buffer[2] = {};
  // When GetData answers false the buffer is ignored and the result is false, so only IsNull tells
  // a null from a stored 0.
  return GetData(buffer) && native::GetU16(buffer) != 0;
}

void TBooleanField::SetAsBoolean(bool Value) {
  uint8_t buffer[2];
  native::PutU16(buffer, Value ? 1 : 0);
  SetData(buffer);
}

std::string TBooleanField::AsString() {
  if (IsNull()) return "";
  return AsBoolean() ? dbconsts::STextTrue : dbconsts::STextFalse;
}

void TBooleanField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    // Empty text makes the field null, mirroring AsString, which gives "" for a null.
    Clear();
  } else if (AnsiSameText(Value, dbconsts::STextTrue)) {
    SetAsBoolean(true);
  } else if (AnsiSameText(Value, dbconsts::STextFalse)) {
    SetAsBoolean(false);
  } else {
    throw EConvertError(Format(dbconsts::SInvalidBoolValue, {Value}));
  }
}
