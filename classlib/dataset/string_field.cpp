#include "classlib/dataset/string_field.h"

#include <cstring>
#include <vector>

#include "platform/conversions.h"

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
  const size_t n = std::min(Value.size(), static_cast<size_t>(Size()));
  std::memcpy(buffer.data(), Value.data(), n);
  SetData(buffer.data());
}

int32_t TStringField::AsInteger() {
  const std::string s = AsString();
  return s.empty() ? 0 : StrToInt(s);
}
void TStringField::SetAsInteger(int32_t Value) { SetAsString(IntToStr(Value)); }

double TStringField::AsFloat() {
  const std::string s = AsString();
  return s.empty() ? 0 : StrToFloat(s);
}
void TStringField::SetAsFloat(double Value) { SetAsString(FloatToStr(Value)); }

Currency TStringField::AsCurrency() {
  const std::string s = AsString();
  return s.empty() ? 0 : StrToCurr(s);
}
void TStringField::SetAsCurrency(Currency Value) { SetAsString(CurrToStr(Value)); }

bool TStringField::AsBoolean() {
  const std::string s = AsString();
  return s.empty() ? false : Variant(s).AsBoolean();
}
void TStringField::SetAsBoolean(bool Value) { SetAsString(Variant(Value).AsString()); }

TDateTime TStringField::AsDateTime() {
  const std::string s = AsString();
  return s.empty() ? 0 : StrToDateTime(s);
}
void TStringField::SetAsDateTime(TDateTime Value) { SetAsString(DateTimeToStr(Value)); }
