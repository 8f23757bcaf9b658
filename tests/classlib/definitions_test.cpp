/*
 * Checks the descriptions a dataset works from: field definitions, lists of field names and index
 * definitions, and at the end the lookup of real fields by such names. Collections built with a
 * null dataset are filled by hand, while the Update tests use one tied to a dataset, which is
 * asked to supply the content. Names are matched without regard to case throughout. Refusals are
 * compared by their full message, since that names the field at fault.
 */
#include <gtest/gtest.h>

#include <string>

#include "classlib/dataset/field_def.h"
#include "classlib/dataset/field_list.h"
#include "classlib/dataset/index_def.h"
#include "dataset_fixture.h"

namespace {

TEST(FieldDefs, AddNumbersFindsWithoutCaseAndRefusesBadNames) {
  TFieldDefs defs(nullptr);
  defs.Add("RecordNum", ftAutoInc, 0, true);
  defs.Add("JournalName", ftString, 250);
  // FieldNo counts from 1 but IndexOf from 0, so the second definition has number 2 while the
  // first has index 0.
  EXPECT_EQ(defs.Find("journalname")->FieldNo, 2);
  EXPECT_EQ(defs.IndexOf("RECORDNUM"), 0);
  EXPECT_EQ(defs.IndexOf("Missing"), -1);
  EXPECT_EQ(ErrorOf([&] { defs.Find("Missing"); }), "Field 'Missing' not found");
  EXPECT_EQ(ErrorOf([&] { defs.Add("", ftString, 1); }), "Field name missing");
  EXPECT_EQ(ErrorOf([&] { defs.Add("JOURNALNAME", ftString, 1); }), "Duplicate field name 'JOURNALNAME'");
  // The two refused calls to Add must not leave a half-made definition behind.
  EXPECT_EQ(defs.Count(), 2);
}

TEST(FieldDefs, UpdateAsksTheDatasetForItsDefinitionsWithoutOpeningIt) {
  JournalFixture fx;
  fx.data->FieldDefs().Update();
  EXPECT_EQ(fx.data->FieldDefs().Count(), 4);
  EXPECT_EQ(fx.data->FieldDefs().Find("Details")->DataType, ftMemo);
  EXPECT_FALSE(fx.data->Active());
  // InternalOpen is in the filter only to prove that it is absent: the cursor is opened and closed
  // just to read the definitions.
  EXPECT_EQ(Only(fx.data->Log, {"OpenCursor", "CloseCursor", "InternalOpen"}),
            (std::vector<std::string>{"OpenCursor", "CloseCursor"}));
}

TEST(FieldDefs, ATypeWithoutFieldClassCannotMakeAField) {
  TComponent owner(nullptr);
  const TFieldDef def("Big", ftLargeint, 0, false, 1);
  EXPECT_EQ(ErrorOf([&] { def.CreateField(&owner); }),
            "Field 'Big' is of type Largeint, for which there is no field class");
  // The refusal must come before anything is handed to the owner.
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(FieldList, NamesAreSplitAtSemicolonsAndTrimmed) {
  EXPECT_EQ(SplitFieldNames(""), std::vector<std::string>{});
  EXPECT_EQ(SplitFieldNames("A"), std::vector<std::string>{"A"});
  // A semicolon at the end closes the last name and adds no empty one, whereas two in a row do
  // enclose an empty name.
  EXPECT_EQ(SplitFieldNames(" A ; B;"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(SplitFieldNames("A;;B"), (std::vector<std::string>{"A", "", "B"}));
}

// The order of the additions matters. For "CATEGORY" both CatCI and Cat match exactly and CatCI
// wins as the earlier one; CatDate was added before both but merely begins with Category, so it
// ranks lower.
TEST(IndexDefs, GetIndexForFieldsPrefersAnExactListThenALeadingOne) {
  TIndexDefs defs(nullptr);
  defs.Add("", "RecordNum", {ixPrimary, ixUnique});
  defs.Add("CatDate", "Category;JournalDate", {});
  defs.Add("CatCI", "Category", {ixCaseInsensitive});
  defs.Add("Names", "JournalNameLong", {ixCaseInsensitive});
  defs.Add("Cat", "category", {});
  const struct {
    const char* fields;
    bool caseInsensitive;
    const char* found;  // index name, or "none"
  } cases[] = {
      {"RecordNum", false, ""},
      {"CATEGORY", false, "CatCI"},          // exact lists come before leading ones
      {"Category", true, "CatCI"},
      {"Category;JournalDate", false, "CatDate"},
      {"Category ; journaldate", false, "CatDate"},
      {"Category;JournalDate", true, "none"},  // only case-insensitive indexes count
      {"JournalDate", false, "none"},          // a field that is not the first
      {"JournalName", true, "none"},           // whole names, not text prefixes
      {"Category;JournalDate;RecordNum", false, "none"},
      {"", false, "none"},
  };
  for (const auto& c : cases) {
    const TIndexDef* def = defs.GetIndexForFields(c.fields, c.caseInsensitive);
    // A null result is shown as "none" and not as an empty text, because the first index really
    // has an empty name and must remain distinguishable.
    EXPECT_EQ(def ? def->Name : std::string("none"), c.found) << c.fields << " " << c.caseInsensitive;
  }
}

TEST(IndexDefs, AnIndexThatOnlyBeginsWithTheFieldsIsFoundWhenNoExactOneExists) {
  TIndexDefs defs(nullptr);
  defs.Add("CatDate", "Category;JournalDate", {});
  EXPECT_EQ(defs.GetIndexForFields("Category", false)->Name, "CatDate");
  EXPECT_EQ(defs.FindIndexForFields("category")->Name, "CatDate");
  // When nothing matches, GetIndexForFields returns null but FindIndexForFields raises, so only
  // the former's result needs a null check.
  EXPECT_EQ(ErrorOf([&] { defs.FindIndexForFields("Done"); }), "No index for fields 'Done'");
}

TEST(IndexDefs, UpdateAsksTheDatasetAndUpdatedIsTheOutOfDateFlag) {
  // Its index collection is constructed with the dataset itself, so Update on the collection comes
  // back to UpdateIndexDefs here. The override replaces the content, marks it as current and
  // counts how often it was asked.
  struct TIndexedSet : TArrayDataSet {
    TIndexedSet() : TArrayDataSet(nullptr, {{"A", ftInteger}}), Indexes(this) {}
    void UpdateIndexDefs() override {
      ++asked;
      Indexes.Clear();
      Indexes.Add("", "A", {ixPrimary});
      Indexes.SetUpdated(true);
    }
    TIndexDefs Indexes;
    int asked = 0;
  } data;
  EXPECT_FALSE(data.Indexes.Updated());
  data.Indexes.Update();
  EXPECT_EQ(data.asked, 1);
  EXPECT_TRUE(data.Indexes.Updated());
  EXPECT_EQ(data.Indexes.Count(), 1);
}

TEST(DataSetFields, FieldByNameAndGetFieldListNameTheMissingField) {
  JournalFixture fx;
  fx.data->Open();
  EXPECT_EQ(fx.data->FieldByName("qty"), fx.data->FindField("Qty"));
  EXPECT_EQ(fx.data->FindField("Price"), nullptr);
  EXPECT_EQ(ErrorOf([&] { fx.data->FieldByName("Price"); }), "Field 'Price' not found");
  const std::vector<TField*> list = fx.data->GetFieldList("Qty;Name");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->FieldName(), "Qty");
  EXPECT_EQ(list[1]->FieldName(), "Name");
  // Names are resolved from left to right and the first missing one ends the search, so Nope is
  // never mentioned.
  EXPECT_EQ(ErrorOf([&] { fx.data->GetFieldList("Qty;Price;Nope"); }), "Field 'Price' not found");
  EXPECT_EQ(ErrorOf([&] { fx.data->GetFieldList("Qty;"); }), "no error");
}

}  // namespace
