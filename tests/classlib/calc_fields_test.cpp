/*
 * Checks how a dataset fills a calculated and a lookup field for the rows it fetches, and again
 * when a data field changes in an edit. SetUp builds the fields, the lookup rows and the
 * OnCalcFields handler but leaves the main dataset closed, so a test can attach a link or spoil
 * the lookup settings before it calls Open. The handler writes to the dataset's log, which the
 * order check reads.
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

// Journal rows with persistent fields, a calculated field Twice = Qty * 2 and
// a lookup field Kind: the Label of the Kinds row whose Code is Qty.
class CalcFields : public testing::Test {
 protected:
  void SetUp() override {
    auto* recordNum = new TAutoIncField(fx.root.get());
    recordNum->SetFieldName("RecordNum");
    recordNum->SetDataSet(fx.data);
    name = new TStringField(fx.root.get());
    name->SetFieldName("Name");
    name->SetDataSet(fx.data);
    qty = new TIntegerField(fx.root.get());
    qty->SetFieldName("Qty");
    qty->SetDataSet(fx.data);
    twice = new TIntegerField(fx.root.get());
    twice->SetFieldName("Twice");
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(fx.data);
    kind = new TStringField(fx.root.get());
    kind->SetFieldName("Kind");
    kind->SetSize(10);
    kind->SetFieldKind(fkLookup);
    kind->SetKeyFields("Qty");
    kind->SetLookupDataSet(kinds);
    kind->SetLookupKeyFields("Code");
    kind->SetLookupResultField("Label");
    kind->SetDataSet(fx.data);

    kinds->AddRow({Variant(10), Variant("ten")});
    kinds->AddRow({Variant(30), Variant("thirty")});
    kinds->Open();
    // Kind is logged before Twice is written, which shows that the lookup value is in place when
    // the handler runs.
    fx.data->OnCalcFields = [this](TDataSet* d) {
      fx.data->Log.push_back("OnCalcFields in state " + std::to_string(d->State()) + ", kind '" +
                             kind->AsString() + "'");
      twice->SetAsInteger(qty->AsInteger() * 2);
    };
  }

  JournalFixture fx{3};
  // Must stay below fx, because members are initialized in declaration order and this one needs
  // fx.root as its owner.
  TArrayDataSet* kinds = new TArrayDataSet(fx.root.get(), {{"Code", ftInteger}, {"Label", ftString, 10}});
  TStringField* name = nullptr;
  TIntegerField* qty = nullptr;
  TIntegerField* twice = nullptr;
  TStringField* kind = nullptr;
};

TEST_F(CalcFields, EachFetchedRowClearsTheCalculationAreaLooksUpThenRunsOnCalcFields) {
  fx.data->Open();
  // Twice takes 1 + 4 = 5 bytes, so Kind starts at offset 5; its 1 + 11 = 12 bytes bring the area
  // to 17.
  EXPECT_EQ(fx.data->CalcFieldsSize(), (1 + 4) + (1 + 11));
  EXPECT_EQ(twice->Offset(), 0);
  EXPECT_EQ(kind->Offset(), 5);
  EXPECT_LE(twice->FieldNo(), 0);
  EXPECT_EQ(Only(fx.data->Log, {"GetRecord", "ClearCalcFields", "OnCalcFields"}),
            (std::vector<std::string>{"GetRecord(next)", "ClearCalcFields",
                                      "OnCalcFields in state " + std::to_string(dsCalcFields) + ", kind 'ten'"}));
  EXPECT_EQ(fx.data->State(), dsBrowse);
  EXPECT_FALSE(fx.data->Modified());
}

TEST_F(CalcFields, CalculatedAndLookupValuesFollowEveryRow) {
  auto* source = new TDataSource(fx.root.get());
  source->SetDataSet(fx.data);
  TRecordingLink grid;
  // Three buffers let the grid show the three rows at once, so one read covers Qty 10, 20 and 30.
  grid.SetBufferCount(3);
  grid.SetDataSource(source);
  fx.data->Open();
  EXPECT_EQ(grid.Rows("Twice"), (std::vector<std::string>{"20", "40", "60"}));
  EXPECT_EQ(grid.Rows("Kind"), (std::vector<std::string>{"ten", "", "thirty"}));
  fx.data->Next();
  EXPECT_TRUE(kind->IsNull());  // no Kinds row for 20
  fx.data->Last();
  EXPECT_EQ(kind->AsString(), "thirty");
  EXPECT_EQ(kinds->FieldByName("Label")->AsString(), "ten");  // the lookup never moved it
}

TEST_F(CalcFields, ChangingADataFieldInAnEditRecalculates) {
  fx.data->Open();
  fx.data->Edit();
  // No recalculation is asked for: the write alone takes Twice from 20 to 60 and Kind from 'ten'
  // to 'thirty'. Cancel brings back Qty 10 and with it Twice 20.
  qty->SetAsInteger(30);
  EXPECT_EQ(twice->AsInteger(), 60);
  EXPECT_EQ(kind->AsString(), "thirty");
  EXPECT_TRUE(fx.data->Modified());
  EXPECT_FALSE(twice->CanModify());
  EXPECT_FALSE(kind->CanModify());
  EXPECT_TRUE(qty->CanModify());
  fx.data->Cancel();
  EXPECT_EQ(twice->AsInteger(), 20);
}

TEST_F(CalcFields, ALookupFieldWithIncompleteInformationRefusesTheOpen) {
  kind->SetLookupResultField("");
  EXPECT_EQ(ErrorOf([&] { fx.data->Open(); }), "Lookup information for field 'Kind' is incomplete");
  // Puts the result field right again, so that the next error can come from the key field alone.
  kind->SetLookupResultField("Label");
  kind->SetKeyFields("Missing");
  EXPECT_EQ(ErrorOf([&] { fx.data->Open(); }), "Field 'Missing' not found");
  EXPECT_FALSE(fx.data->Active());
}

TEST_F(CalcFields, ALookupDatasetThatGoesIsForgottenByItsFields) {
  delete kinds;
  kinds = nullptr;
  EXPECT_EQ(kind->LookupDataSet(), nullptr);
}

}  // namespace
