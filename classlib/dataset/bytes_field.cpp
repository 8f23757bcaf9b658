/*
 * Moves a block of exactly Size() bytes between the record and text or an array; the Variant
 * methods go through the text ones, which pad and cut.
 */
#include "classlib/dataset/bytes_field.h"

#include <vector>

#include "platform/conversions.h"

TBytesField::TBytesField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) { InitSize(16); }

std::string TBytesField::AsString() {
  std::string bytes(static_cast<size_t>(Size()), '\0');
  return GetData(bytes.data()) ? bytes : std::string();
}

void TBytesField::SetAsString(const std::string& Value) {
  std::string bytes(static_cast<size_t>(Size()), '\0');
  // With Size() 4, "AB" is stored as 41 42 00 00 and "ABCDEF" as 41 42 43 44.
  bytes.replace(0, std::min(Value.size(), bytes.size()), Value.substr(0, bytes.size()));
  SetData(bytes.data());
}

Variant TBytesField::GetVarValue() {
  std::vector<Variant> items;
  // The step through uint8_t keeps high bytes positive: FF becomes 255, not -1.
  for (const char c : AsString()) items.emplace_back(static_cast<int32_t>(static_cast<uint8_t>(c)));
  return Variant(std::move(items));
}

void TBytesField::SetVarValue(const Variant& Value) {
  if (!Value.IsArray()) {
    SetAsString(Value.AsString());
    return;
  }
  std::string bytes;
  for (int i = 0; i < Value.ArrayCount(); ++i) {
    const int32_t b = Value[i].AsInteger();
    if (b < 0 || b > 255) RangeError(IntToStr(b), "0", "255");
    bytes += static_cast<char>(b);
  }
  SetAsString(bytes);
}
