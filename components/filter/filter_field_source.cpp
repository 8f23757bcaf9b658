/*
 * Gives the filter compiler its view of fields, either from a live dataset or from field
 * definitions alone, by copying name, number, type and size into a TFilterFieldInfo.
 */
#include "components/filter/filter_field_source.h"

#include <vector>

#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"
#include "classlib/dataset/field_def.h"

TFilterFieldInfo TDataSetFilterFields::FieldByName(const std::string& Name) const {
  TField* field = dataSet_.FieldByName(Name);
  TFilterFieldInfo info;
  info.Name = field->FieldName();
  info.FieldNo = field->FieldNo();
  info.DataType = field->DataType();
  info.Size = field->Size();
  // Fields of other kinds are still returned, marked unusable; FieldFromNode then refuses them by
  // name.
  info.Usable = field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
  return info;
}

std::string TDataSetFilterFields::TranslateText(const std::string& Text) const {
  std::vector<char> buffer(Text.begin(), Text.end());
  buffer.push_back('\0');
  const int length = dataSet_.Translate(buffer.data(), buffer.data(), true);
  // A length outside the buffer's text is not used; the untranslated text is returned instead.
  if (length < 0 || static_cast<size_t>(length) > Text.size()) return Text;
  return std::string(buffer.data(), static_cast<size_t>(length));
}

TFilterFieldInfo TFieldDefsFilterFields::FieldByName(const std::string& Name) const {
  const TFieldDef* def = fieldDefs_.Find(Name);
  TFilterFieldInfo info;
  info.Name = def->Name;
  info.FieldNo = def->FieldNo;
  info.DataType = def->DataType;
  info.Size = def->Size;
  return info;
}
