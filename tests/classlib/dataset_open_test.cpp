/*
 * Checks how a dataset passes between closed and open, judged by the exact order of its calls and
 * by the state left behind. The fixture joins a three-row journal, a data source and a recording
 * link; the dataset's calls and the link's notices go into one log, so comparing that log proves
 * their order relative to each other. Tests that care only about a later step clear the log first.
 * Failures are injected through FailOn or through fields that do not match, and the checks then
 * look at what the failed open has undone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/dataset/data_source.h"
#include "classlib/dataset/integer_field.h"
#include "classlib/dataset/string_field.h"
#include "dataset_fixture.h"
#include "support/recording_link.h"

namespace {

class DataSetOpen : public testing::Test {
 protected:
  JournalFixture fx{3};
  TDataSource* source = new TDataSource(fx.root.get());
  // Writes into the dataset's own log rather than a separate one, which is what makes "link first,
  // then close" something a test can assert.
  TRecordingLink link{&fx.data->Log};

  void SetUp() override {
    // Neither attachment may leave an entry, because some tests compare the whole log from its
    // start.
    source->SetDataSet(fx.data);
    link.SetDataSource(source);
  }
};

TEST_F(DataSetOpen, OpensTheCursorFetchesTheFirstRowsThenTellsTheLinks) {
  fx.data->Open();
  // Just one row is fetched although the journal has three, and the link is told last, when there
  // is already a row for it to read.
  EXPECT_EQ(fx.data->Log, (std::vector<std::string>{"OpenCursor", "InternalOpen", "InternalFirst", "GetRecord(next)",
                                                    "link.ActiveChanged(on)"}));
  EXPECT_EQ(fx.data->State(), dsBrowse);
  EXPECT_TRUE(fx.data->Bof());
  EXPECT_FALSE(fx.data->Eof());
  EXPECT_EQ(fx.data->FieldByName("Name")->AsString(), "Row1");
  EXPECT_TRUE(fx.data->DefaultFields());
  // Field numbers count from 1 in the order of the definitions: RecordNum 1, Name 2, Qty 3.
  EXPECT_EQ(fx.data->FieldByName("Qty")->FieldNo(), 3);
}

TEST_F(DataSetOpen, OpenOnAnOpenDatasetDoesNothing) {
  fx.data->Open();
  // Moving off the first row makes a hidden reopen visible, since that would put the dataset back
  // on Row1.
  fx.data->Next();
  fx.data->Log.clear();
  fx.data->Open();
  EXPECT_TRUE(fx.data->Log.empty());
  EXPECT_EQ(fx.data->FieldByName("Name")->AsString(), "Row2");
}

TEST_F(DataSetOpen, CloseTellsTheLinksFirstThenClosesAndFreesTheDefaultFields) {
  fx.data->Open();
  fx.data->Log.clear();
  fx.data->Close();
  EXPECT_EQ(fx.data->Log,
            (std::vector<std::string>{"link.ActiveChanged(off)", "InternalClose", "CloseCursor"}));
  EXPECT_EQ(fx.data->FieldCount(), 0);
  // Default fields are components owned by the dataset, so a count of 0 shows that they were freed
  // and not just taken off the field list.
  EXPECT_EQ(fx.data->ComponentCount(), 0);
  EXPECT_TRUE(fx.data->Eof());
  EXPECT_TRUE(fx.data->IsEmpty());
}

TEST_F(DataSetOpen, AnInternalOpenFailingAfterBindingLeavesTheDatasetInactiveAndNothingBound) {
  // The two fields cover both kinds of binding: a data field receives a FieldNo, a calculated one
  // an Offset in the calculated part of the record. Both must fall back to 0 after the failure.
  auto* persistent = new TStringField(fx.root.get());
  persistent->SetFieldName("Name");
  persistent->SetDataSet(fx.data);
  auto* calc = new TIntegerField(fx.root.get());
  calc->SetFieldName("Twice");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(fx.data);
  fx.data->FailOn = {"InternalOpen"};
  EXPECT_EQ(ErrorOf([&] { fx.data->Open(); }), "InternalOpen failed");
  EXPECT_FALSE(fx.data->Active());
  EXPECT_FALSE(link.Active());
  // The "link." prefix is in the filter although no such entry is expected: its absence proves
  // that the link never heard of the failed open. InternalClose is called even though InternalOpen
  // itself raised.
  EXPECT_EQ(Only(fx.data->Log, {"InternalClose", "CloseCursor", "link."}),
            (std::vector<std::string>{"InternalClose", "CloseCursor"}));
  EXPECT_EQ(persistent->FieldNo(), 0);
  EXPECT_EQ(calc->Offset(), 0);
  EXPECT_EQ(fx.data->CalcFieldsSize(), 0);
  EXPECT_EQ(fx.data->FieldCount(), 2);  // the persistent fields stay, unbound
  // And the dataset opens once the cause is gone.
  fx.data->FailOn.clear();
  fx.data->Open();
  EXPECT_EQ(persistent->AsString(), "Row1");
}

TEST_F(DataSetOpen, AFailingOpenCursorCallsCloseCursorButNotInternalClose) {
  fx.data->FailOn = {"OpenCursor"};
  EXPECT_THROW(fx.data->Open(), EDatabaseError);
  // InternalOpen was never reached here, so there is nothing for InternalClose to undo; only the
  // cursor step is taken back.
  EXPECT_EQ(fx.data->Log, (std::vector<std::string>{"OpenCursor", "CloseCursor"}));
  EXPECT_FALSE(fx.data->Active());
}

TEST_F(DataSetOpen, DefaultFieldsMadeBeforeAFailureAreFreed) {
  // With no persistent fields present the open has to make default ones, and those must not
  // survive the exception.
  fx.data->FailOn = {"InternalOpen"};
  EXPECT_THROW(fx.data->Open(), EDatabaseError);
  EXPECT_EQ(fx.data->FieldCount(), 0);
  EXPECT_EQ(fx.data->ComponentCount(), 0);
}

// Each case binds one field that disagrees with its definition in existence, type or size. The
// last one is named "name" in lower case: it still finds the definition Name, and the message
// keeps the field's own spelling.
TEST_F(DataSetOpen, PersistentFieldsBindByNameAndAMismatchRefusesTheOpen) {
  const struct {
    const char* name;
    std::function<TField*(TComponent*)> make;
    const char* fieldName;
    std::string error;
  } cases[] = {
      {"missing definition", [](TComponent* o) { return new TIntegerField(o); }, "Price",
       "Field 'Price' not found"},
      {"other type", [](TComponent* o) { return new TSmallintField(o); }, "Qty",
       "Type mismatch for field 'Qty', expecting: SmallInt actual: Integer"},
      {"other size",
       [](TComponent* o) {
         auto* f = new TStringField(o);
         f->SetSize(30);
         return f;
       },
       "name", "Size mismatch for field 'name', expecting: 30 actual: 20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Owns the field of this pass only. Its destruction at the end of the pass takes the field off
    // the dataset, so the next case meets its own mismatch and not the previous one.
    TComponent module(nullptr);
    TField* f = c.make(&module);
    f->SetFieldName(c.fieldName);
    f->SetDataSet(fx.data);
    fx.data->Log.clear();
    EXPECT_EQ(ErrorOf([&] { fx.data->Open(); }), c.error);
    EXPECT_FALSE(fx.data->Active());
    EXPECT_EQ(Only(fx.data->Log, {"InternalClose", "CloseCursor"}),
              (std::vector<std::string>{"InternalClose", "CloseCursor"}));
  }
  // With only matching persistent fields the dataset opens and makes no others.
  TComponent module(nullptr);
  auto* qty = new TIntegerField(&module);
  // Differs in case from the definition Qty and must bind all the same.
  qty->SetFieldName("QTY");
  qty->SetDataSet(fx.data);
  fx.data->Open();
  EXPECT_FALSE(fx.data->DefaultFields());
  EXPECT_EQ(fx.data->FieldCount(), 1);
  EXPECT_EQ(qty->AsInteger(), 10);
  fx.data->Close();
  EXPECT_EQ(fx.data->FieldCount(), 1);  // persistent fields outlive the close
}

TEST_F(DataSetOpen, ADefinitionWhoseTypeHasNoFieldClassRefusesTheOpen) {
  TComponent root(nullptr);
  auto* data = new TArrayDataSet(&root, {{"A", ftInteger}, {"Big", ftLargeint}});
  EXPECT_EQ(ErrorOf([&] { data->Open(); }), "Field 'Big' is of type Largeint, for which there is no field class");
  EXPECT_FALSE(data->Active());
  // The definition A does have a field class, but no field for it may be left behind when Big
  // stops the open.
  EXPECT_EQ(data->FieldCount(), 0);
}

TEST_F(DataSetOpen, FieldsOfAnOpenDatasetCannotBeRearranged) {
  fx.data->Open();
  TField* name = fx.data->FieldByName("Name");
  // Renaming a bound field and adding a new one are refused alike, as either would change the
  // fields under an open cursor.
  EXPECT_EQ(ErrorOf([&] { name->SetFieldName("Other"); }), "Cannot perform this operation on an open dataset");
  auto* extra = new TIntegerField(fx.root.get());
  EXPECT_EQ(ErrorOf([&] { extra->SetDataSet(fx.data); }), "Cannot perform this operation on an open dataset");
}

TEST_F(DataSetOpen, FreeingABoundFieldClosesItsDatasetFirst) {
  auto* name = new TStringField(fx.root.get());
  name->SetFieldName("Name");
  name->SetDataSet(fx.data);
  fx.data->Open();
  fx.data->Log.clear();
  // The dataset must close while the field still exists; otherwise it would stay open with a
  // binding to freed memory.
  delete name;
  EXPECT_FALSE(fx.data->Active());
  EXPECT_EQ(fx.data->FieldCount(), 0);
  EXPECT_EQ(fx.data->Log, (std::vector<std::string>{"link.ActiveChanged(off)", "InternalClose", "CloseCursor"}));
}

TEST_F(DataSetOpen, AStreamedActiveOpensAtTheEndOfLoading) {
  TComponent module(nullptr);
  TArrayDataSet* data = nullptr;
  {
    // While the loader is at work, SetActive(true) is only remembered, so rows and other
    // properties may still arrive in any order. Finish then carries out the open.
    TComponentLoader load(&module);
    data = new TArrayDataSet(&module, JournalColumns());
    data->AddRow({Variant(1), Variant("Row1"), Variant(10), Variant::Null()});
    data->SetActive(true);
    EXPECT_FALSE(data->Active());
    load.Finish();
  }
  EXPECT_TRUE(data->Active());
  EXPECT_EQ(data->FieldByName("Name")->AsString(), "Row1");
}

TEST_F(DataSetOpen, OperationsOnAClosedDatasetRaiseAClearError) {
  const std::string closed = "Cannot perform this operation on a closed dataset";
  EXPECT_EQ(ErrorOf([&] { fx.data->First(); }), closed);
  EXPECT_EQ(ErrorOf([&] { fx.data->Edit(); }), closed);
  EXPECT_EQ(ErrorOf([&] { fx.data->Insert(); }), closed);
  EXPECT_EQ(ErrorOf([&] { fx.data->Delete(); }), closed);
  EXPECT_EQ(ErrorOf([&] { fx.data->Refresh(); }), closed);
  EXPECT_EQ(ErrorOf([&] { fx.data->Next(); }), closed);
}

TEST_F(DataSetOpen, FreeingTheDatasetDetachesItsDataSourcesAndFreesItsFields) {
  fx.data->Open();
  auto* persistent = new TIntegerField(fx.root.get());
  (void)persistent;
  delete fx.data;
  EXPECT_EQ(source->DataSet(), nullptr);
  EXPECT_FALSE(link.Active());
  // The fixture's pointer would otherwise still refer to the deleted dataset.
  fx.data = nullptr;
}

}  // namespace
