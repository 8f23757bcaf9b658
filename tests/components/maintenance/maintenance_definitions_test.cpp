// Field sizes, type codes, restructure definitions and the descriptors built
// from them, before anything reaches the engine.
#include <gtest/gtest.h>

#include <string>

#include "classlib/dataset/field_def.h"
#include "classlib/dataset/index_def.h"
#include "components/maintenance/descriptor_encoding.h"
#include "components/maintenance/field_type_codes.h"
#include "components/maintenance/restructure_field_defs.h"
#include "platform/exceptions.h"

namespace {

// Checks how field and index definitions are validated and turned into engine descriptors, with no
// table involved. Definitions go into a list first, and the index encoders then look up key field
// names in that list, so it must be filled beforehand. The helper runs a body and returns the
// message of the database error it raises, or an empty text if it raises none, so one comparison
// covers both accepted and refused input. Exceptions of other types pass through and fail the
// test.
template <typename Body>
std::string ErrorOf(Body&& body) {
  try {
    body();
  } catch (const EDatabaseError& e) {
    return e.Message;
  }
  return "";
}

TEST(FieldSize, EachTypeAcceptsOnlyItsSizes) {
  // The cases sit on the edges of each range: strings take 1 to 250, BCD takes 0 to 8, and types
  // without a size of their own take only 0.
  const struct {
    TFieldType type;
    int size;
    bool valid;
  } cases[] = {
      {ftString, 0, false},  {ftString, 1, true},    {ftString, 250, true}, {ftString, 251, false},
      {ftBytes, 250, true},  {ftVarBytes, 0, false}, {ftBCD, 0, true},      {ftBCD, 8, true},
      {ftBCD, 9, false},     {ftBCD, -1, false},     {ftInteger, 0, true},  {ftInteger, 4, false},
      {ftMemo, 0, true},     {ftMemo, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(FieldTypeName(c.type)) + " " + std::to_string(c.size));
    EXPECT_EQ(ErrorOf([&] { CheckFieldSize(c.type, c.size); }), c.valid ? "" : "Invalid field size");
  }
}

TEST(FieldTypeCodes, FrameworkTypesMapToTheEnginesCodes) {
  // Several types share a code and differ only in the subtype: ftFloat and ftCurrency are both 7,
  // with subtypes 0 and 21. Both numbers are needed to tell them apart.
  const struct {
    TFieldType type;
    FieldTypeCode code;
    FieldSubtypeCode subtype;
  } cases[] = {
      {ftString, 1, 0},    {ftSmallint, 5, 0},  {ftInteger, 6, 0},    {ftWord, 12, 0},
      {ftBoolean, 4, 0},   {ftFloat, 7, 0},     {ftCurrency, 7, 21},  {ftBCD, 8, 0},
      {ftDate, 2, 0},      {ftTime, 10, 0},     {ftDateTime, 11, 0},  {ftBytes, 9, 0},
      {ftVarBytes, 15, 0}, {ftAutoInc, 6, 29},  {ftBlob, 3, 23},      {ftMemo, 3, 22},
      {ftGraphic, 3, 26},  {ftFmtMemo, 3, 24},  {ftTypedBinary, 3, 28}, {ftParadoxOle, 3, 0},
      {ftCursor, 17, 0},   {ftLargeint, 18, 0}, {ftDataSet, 23, 0},   {ftUnknown, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FieldTypeName(c.type));
    EXPECT_EQ(FieldTypeCodeOf(c.type), c.code);
    EXPECT_EQ(FieldSubtypeCodeOf(c.type), c.subtype);
  }
}

TEST(RestructureFieldDefs, AddRefusesBadDefinitionsAndKeepsNone) {
  TRestructureFieldDefs defs;
  // The one valid entry gives the duplicate case something to collide with, in different letter
  // case, and is the one that must remain at the end.
  defs.Add("JournalName", ftString, 250, false, "", "", "", "", 2);
  // All the lambdas work on the same list, so an entry wrongly kept by one case would show in the
  // final count. The 51-character default goes with a field of size 60, so only the limit of 50 on
  // default texts can refuse it.
  const struct {
    const char* what;
    std::function<void()> add;
    const char* message;
  } cases[] = {
      {"no name", [&] { defs.Add("", ftInteger, 0, false, "", "", "", "", 3); }, "Field name missing"},
      {"duplicate", [&] { defs.Add("JOURNALNAME", ftInteger, 0, false, "", "", "", "", 3); },
       "Duplicate field name 'JOURNALNAME'"},
      {"size 251", [&] { defs.Add("S", ftString, 251, false, "", "", "", "", 3); }, "Invalid field size"},
      {"integer size 4", [&] { defs.Add("I", ftInteger, 4, false, "", "", "", "", 3); }, "Invalid field size"},
      {"fixed char", [&] { defs.Add("F", ftFixedChar, 10, false, "", "", "", "", 3); },
       "Field 'F' of type FixedChar cannot be stored in a table"},
      {"wide string", [&] { defs.Add("W", ftWideString, 10, false, "", "", "", "", 3); },
       "Field 'W' of type WideString cannot be stored in a table"},
      {"field number 65537", [&] { defs.Add("N", ftInteger, 0, false, "", "", "", "", 65537); },
       "Field 'N' has field number 65537, outside 0 to 65535"},
      {"long default", [&] { defs.Add("D", ftString, 60, false, std::string(51, 'd'), "", "", "", 3); },
       "The default text of field 'D' is longer than 50 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.add), c.message);
  }
  EXPECT_EQ(defs.Count(), 1);
}

TEST(RestructureFieldDefs, FindsByNameWithoutRegardToCaseAndInsertsInPlace) {
  TRestructureFieldDefs defs;
  defs.Add("RecordNum", ftAutoInc, 0, true, "", "", "", "", 1);
  defs.Add("Notes", ftMemo, 0, false, "", "", "", "", 3);
  // Inserting at position 1 moves "Notes" from 1 to 2, which the IndexOf check below confirms.
  // Positions count from 0 and are separate from the field numbers in the last argument.
  TRestructureFieldDef* name = defs.Insert(1, "JournalName", ftString, 250, false, "", "", "", "", 2);
  EXPECT_EQ(defs.GetItem(1), name);
  EXPECT_EQ(name->Owner(), &defs);
  EXPECT_EQ(defs.IndexOf("notes"), 2);
  EXPECT_EQ(defs.Find("JOURNALNAME"), name);
  EXPECT_EQ(ErrorOf([&] { defs.Find("Missing"); }), "Field 'Missing' not found");
  defs.Clear();
  EXPECT_EQ(defs.Count(), 0);
}

TEST(IndexDescriptor, KeyFieldsAreNumberedInOrderWithTheOptionFlags) {
  TFieldDefs fields(nullptr);
  fields.Add("A", ftInteger);
  fields.Add("B", ftString, 10);
  fields.Add("C", ftDate);
  // Key fields are numbered by their place in the field list, counted from 1, and kept in key
  // order: C gives 3 and A gives 1. The blank after the semicolon is not part of the name, and
  // unused slots stay 0.
  IndexDescriptor d = EncodeIndexDesc("ByCA", {ixUnique, ixCaseInsensitive}, "C; A", fields);
  EXPECT_EQ(d.name, "ByCA");
  EXPECT_EQ(d.fieldCount, 2);
  EXPECT_EQ(d.fieldNumbers[0], 3);
  EXPECT_EQ(d.fieldNumbers[1], 1);
  EXPECT_EQ(d.fieldNumbers[2], 0);
  EXPECT_EQ(d.unique, 1);
  EXPECT_EQ(d.caseInsensitive, 1);
  EXPECT_EQ(d.descending, 0);
  EXPECT_EQ(d.fieldDescending, (std::array<uint8_t, 16>{}));

  // A descending index sets the flag in all sixteen slots, not just in the two that A and B use.
  d = EncodeIndexDesc("", {ixPrimary, ixDescending}, "A;B", fields);
  EXPECT_EQ(d.descending, 1);
  std::array<uint8_t, 16> ones;
  ones.fill(1);
  EXPECT_EQ(d.fieldDescending, ones);
  // ixPrimary alone does not set the unique flag; it has to be asked for with ixUnique.
  EXPECT_EQ(d.unique, 0);

  EXPECT_EQ(ErrorOf([&] { EncodeIndexDesc("X", {}, "A;Nope", fields); }), "Field 'Nope' not found");
}

TEST(IndexDescriptor, MoreThanSixteenKeyFieldsAreRefusedByIndexName) {
  TFieldDefs fields(nullptr);
  std::string names;
  for (int i = 1; i <= 17; ++i) {
    fields.Add("F" + std::to_string(i), ftInteger);
    // Builds "F1;F2;...;F17", with no separator before the first name. Every field exists, so the
    // number of keys is all that can be refused.
    names += (i > 1 ? ";F" : "F") + std::to_string(i);
  }
  EXPECT_EQ(ErrorOf([&] { EncodeIndexDesc("Wide", {}, names, fields); }),
            "Index 'Wide' has more than 16 key fields");
}

TEST(IndexDescriptor, RestructureKeysNameTheDefinitionsFieldNumbers) {
  TRestructureFieldDefs defs;
  // The numbers 4 and 7 differ from the positions 1 and 2 on purpose. A key encoded by position
  // would give 2 and 1 here instead of 7 and 4.
  defs.Add("Id", ftInteger, 0, true, "", "", "", "", 4);
  defs.Add("Name", ftString, 20, false, "", "", "", "", 7);
  const IndexDescriptor d = EncodeRestructureIndexDesc("ByName", {}, "Name;Id", defs);
  EXPECT_EQ(d.fieldNumbers[0], 7);
  EXPECT_EQ(d.fieldNumbers[1], 4);
}

TEST(FieldDescriptor, CarriesSizesOnlyForSizedTypesAndTheRestructureTexts) {
  // A name of 40 characters is cut to 30 without an error, unlike an invalid size, which raises.
  const FieldDescriptor s = EncodeFieldDesc(std::string(40, 'n'), ftString, 25);
  EXPECT_EQ(s.name, std::string(30, 'n'));
  EXPECT_EQ(s.declaredSize, 25);
  // For BCD the size is the number of decimals, so it goes into a different descriptor field than
  // a string's length.
  EXPECT_EQ(EncodeFieldDesc("P", ftBCD, 2).declaredDecimals, 2);
  // CheckFieldSize refuses size 4 for an integer, but the encoder drops it and writes 0.
  EXPECT_EQ(EncodeFieldDesc("I", ftInteger, 4).declaredSize, 0);  // ignored
  EXPECT_EQ(ErrorOf([] { EncodeFieldDesc("S", ftString, 300); }), "Invalid field size");

  // Built directly and not through a list, so the texts and the number reach the encoder without
  // the checks of Add.
  TRestructureFieldDef def("Qty", ftInteger, 0, true, "1", "0", "99", "how many", 5);
  const FieldDescriptor r = EncodeRestructureFieldDesc(def);
  EXPECT_EQ(r.fieldNumber, 5);
  EXPECT_TRUE(r.required);
  EXPECT_EQ(r.defaultValue, "1");
  EXPECT_EQ(r.minimum, "0");
  EXPECT_EQ(r.maximum, "99");
  EXPECT_EQ(r.description, "how many");
  // The field can be changed at any time, so the encoder has to check the range again. Cut to
  // sixteen bits, 65537 would become 1 and point at another field.
  def.FieldNo = 65537;  // changed after the checks of Add
  EXPECT_EQ(ErrorOf([&] { EncodeRestructureFieldDesc(def); }),
            "Field 'Qty' has field number 65537, outside 0 to 65535");
}

}  // namespace
