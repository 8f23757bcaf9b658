/*
 * Translates field and index definitions into the descriptors used to create or restructure a
 * table. The single-item encoders check and convert one definition each, and
 * EncodeCreateDescriptors and EncodeRestructureDescriptors run them over whole lists, keeping the
 * list order. Both routes share EncodeFieldDesc and the general EncodeIndexDesc, which takes a
 * callback for turning a field name into a number. That callback has to agree with the numbers
 * given to the field descriptors, because an index refers to its fields by number only.
 */
#include "components/maintenance/descriptor_encoding.h"

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "classlib/dataset/field.h"
#include "classlib/dataset/field_list.h"
#include "classlib/dataset/fields.h"
#include "components/maintenance/field_type_codes.h"
#include "components/maintenance/maintenance_messages.h"
#include "components/maintenance/restructure_field_defs.h"

namespace {

constexpr size_t kNameMax = 30;
constexpr size_t kDescriptionMax = 50;

}  // namespace

FieldDescriptor EncodeFieldDesc(const std::string& Name, TFieldType DataType, int Size) {
  CheckStorableType(Name, DataType);
  FieldDescriptor d;
  // A name over 30 characters is cut without an error, so two long names that differ only after
  // that point end up equal.
  d.name = Name.substr(0, kNameMax);
  d.type = FieldTypeCodeOf(DataType);
  d.subtype = FieldSubtypeCodeOf(DataType);
  switch (DataType) {
    case ftString:
    case ftBytes:
    case ftVarBytes:
      // Checked before the cast, which keeps only the low eight bits of the size.
      CheckFieldSize(DataType, Size);
      d.declaredSize = static_cast<uint8_t>(Size);
      break;
    case ftBCD:
      CheckFieldSize(DataType, Size);
      // For a BCD field the definition's size means decimals, so it goes to declaredDecimals and
      // declaredSize keeps its default.
      d.declaredDecimals = static_cast<uint8_t>(Size);
      break;
    default:
      break;
  }
  return d;
}

FieldDescriptor EncodeRestructureFieldDesc(const TRestructureFieldDef& Definition) {
  // The definition is checked as a whole before anything is encoded from it.
  CheckRestructureFieldDef(Definition);
  FieldDescriptor d = EncodeFieldDesc(Definition.Name, Definition.DataType, Definition.Size);
  d.fieldNumber = static_cast<uint16_t>(Definition.FieldNo);
  d.required = Definition.Required;
  d.defaultValue = Definition.DefaultValue;
  d.minimum = Definition.MinValue;
  d.maximum = Definition.MaxValue;
  d.description = Definition.Description.substr(0, kDescriptionMax);
  return d;
}

IndexDescriptor EncodeIndexDesc(const std::string& Name, TIndexOptions Options,
                                const std::string& Fields, const TFieldNumberOf& FieldNumberOf) {
  IndexDescriptor d;
  d.name = Name.substr(0, kNameMax);
  const bool descending = Options.Contains(ixDescending);
  d.descending = descending ? 1 : 0;
  // The option applies to the index as a whole, so all fields get the same direction.
  d.fieldDescending.fill(descending ? 1 : 0);
  d.caseInsensitive = Options.Contains(ixCaseInsensitive) ? 1 : 0;
  d.unique = Options.Contains(ixUnique) ? 1 : 0;
  const std::vector<std::string> names = SplitFieldNames(Fields);
  // Refused before the loop, which advances fieldCount once per name without a test of its own.
  if (names.size() > static_cast<size_t>(kMaxIndexKeyFields))
    DatabaseErrorFmt(maintenance_messages::STooManyIndexFields, {Name});
  for (const std::string& name : names) {
    const int number = FieldNumberOf(name);
    d.fieldNumbers[d.fieldCount++] = static_cast<uint16_t>(number);
  }
  return d;
}

IndexDescriptor EncodeIndexDesc(const std::string& Name, TIndexOptions Options,
                                const std::string& Fields, const TFieldDefs& FieldDefs) {
  // The number is the position in FieldDefs plus one, the same rule EncodeCreateDescriptors uses:
  // the third definition is field 3 in both places.
  return EncodeIndexDesc(Name, Options, Fields, [&FieldDefs](const std::string& field) {
    const int i = FieldDefs.IndexOf(field);
    if (i < 0) DatabaseErrorFmt(dbconsts::SFieldNotFound, {field});
    return i + 1;
  });
}

IndexDescriptor EncodeRestructureIndexDesc(const std::string& Name, TIndexOptions Options,
                                           const std::string& Fields,
                                           const TRestructureFieldDefs& Definitions) {
  // Here the number is the definition's own FieldNo, as in EncodeRestructureFieldDesc, and not its
  // place in the list.
  return EncodeIndexDesc(Name, Options, Fields, [&Definitions](const std::string& field) {
    return Definitions.Find(field)->FieldNo;
  });
}

TTableDescriptors EncodeCreateDescriptors(const TFieldDefs& FieldDefs, const TIndexDefs& IndexDefs) {
  TTableDescriptors result;
  for (int i = 0; i < FieldDefs.Count(); ++i) {
    const TFieldDef* def = FieldDefs.Items(i);
    FieldDescriptor d = EncodeFieldDesc(def->Name, def->DataType, def->Size);
    // Numbered by position from 1; a FieldNo held by the definition is not consulted.
    d.fieldNumber = static_cast<uint16_t>(i + 1);
    d.required = def->Required;
    result.Fields.push_back(std::move(d));
  }
  for (int i = 0; i < IndexDefs.Count(); ++i) {
    const TIndexDef* def = IndexDefs.Items(i);
    result.Indexes.push_back(EncodeIndexDesc(def->Name, def->Options, def->Fields, FieldDefs));
  }
  return result;
}

TTableDescriptors EncodeRestructureDescriptors(const TRestructureFieldDefs& Definitions,
                                               const TIndexDefs& IndexDefs) {
  TTableDescriptors result;
  for (int i = 0; i < Definitions.Count(); ++i)
    result.Fields.push_back(EncodeRestructureFieldDesc(*Definitions.GetItem(i)));
  for (int i = 0; i < IndexDefs.Count(); ++i) {
    const TIndexDef* def = IndexDefs.Items(i);
    result.Indexes.push_back(
        EncodeRestructureIndexDesc(def->Name, def->Options, def->Fields, Definitions));
  }
  return result;
}

// Only data fields are taken over, so calculated and lookup fields get no column. The definitions
// are added to those already in FieldDefs, which is not cleared first.
void AddFieldDefsFromFields(TFieldDefs& FieldDefs, const TFields& Fields) {
  for (TField* field : Fields) {
    if (field->FieldKind() != fkData) continue;
    FieldDefs.Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
  }
}
