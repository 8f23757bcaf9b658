/*
 * Converts between std::string and a zero-padded buffer of DataSize bytes. The numeric, boolean
 * and date accessors build on the two text methods here.
 */
#include "classlib/dataset/string_field.h"

#include <algorithm>
#include <cstring>
#include <vector>

TStringField::TStringField(TComponent* AOwner) : TField(AOwner, ftString) { InitSize(20); }

std::string TStringField::AsString() {
  std::vector<char> buffer(static_cast<size_t>(DataSize()), '\0');
  if (!GetData(buffer.data())) return "";
  // Bounded: a buffer without its zero still gives at most Size characters.
  const size_t n = strnlen(buffer.data(), static_cast<size_t>(Size()));
  return std::string(buffer.data(), n);
}

void TStringField::SetAsString(const std::string& Value) {
  std::vector<char> buffer(static_cast<size_t>(DataSize()), '\0');
  // At most Size bytes are copied into Size + 1, so the final zero survives. An empty text is
  // stored as zeros, not cleared.
  const size_t n = std::min(Value.size(), static_cast<size_t>(Size()));
  std::memcpy(buffer.data(), Value.data(), n);
  SetData(buffer.data());
}

Variant TStringField::TextValue() {
  std::string text = AsString();
  // Empty rather than "", which would raise a conversion error when read as a number.
  return text.empty() ? Variant() : Variant(std::move(text));
}
