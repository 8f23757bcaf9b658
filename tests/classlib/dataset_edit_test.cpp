/*
 * Checks the order in which a dataset calls its Internal methods and tells its links during
 * Insert, Edit, Post, Cancel, Delete and Refresh, and what is left after a failure. The link
 * writes into the dataset's own log, so both sides appear in one sequence. SetUp leaves the
 * internal cursor on a different row from the active one, which makes a missing positioning step
 * visible. Tests usually clear the log just before the step of interest and compare it through
 * Calls or Only; others check values, states and error texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/dataset/blob_field.h"
#include "classlib/dataset/data_source.h"
#include "dataset_fixture.h"
#include "support/recording_link.h"

namespace {

// Three rows, a grid-like link of 5 rows, open: the cursor stands on the
// last row fetched (Row3), the active row is Row1.
class DataSetEdit : public testing::Test {
 protected:
  void SetUp() override {
    source->SetDataSet(fx.data);
    link.SetBufferCount(5);
    link.SetDataSource(source);
    fx.data->Open();
    // The entries from opening are dropped, but the cursor stays where the fetch left it.
    fx.data->Log.clear();
  }

  // The protocol calls, each reload of the window as "Resync".
  std::vector<std::string> Calls() const {
    // CollapseResync must run before Only, because the "Resync" entry that Only lets through is
    // made by it.
    return Only(CollapseResync(fx.data->Log),
                {"Internal", "DoOnNewRecord", "CloseBlob", "Resync", "link.UpdateData", "link.EditingChanged"});
  }
  std::string Name() const { return fx.data->FieldByName("Name")->AsString(); }
  TField* Field(const char* name) const { return fx.data->FieldByName(name); }

  JournalFixture fx{3};
  TDataSource* source = new TDataSource(fx.root.get());
  // Given the dataset's log instead of one of its own, so the order between link events and
  // Internal calls can be checked.
  TRecordingLink link{&fx.data->Log};
};

TEST_F(DataSetEdit, InsertOpensABufferAtTheActiveRowAndPostInsertsWithoutPositioningOnIt) {
  fx.data->Next();  // Row2 active, the cursor still on Row3
  fx.data->Log.clear();
  fx.data->Insert();
  Field("Name")->SetAsString("New");
  fx.data->Post();
  // Insert positions on Row2 because the cursor stood on Row3. Post then has no positioning call,
  // since the new buffer stands for no stored row. The links hear that editing is on before
  // DoOnNewRecord runs, and are asked for pending input before InternalPost.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"InternalSetToRecord(2)", "InternalInitRecord",
                                               "link.EditingChanged(on)", "DoOnNewRecord", "link.UpdateData",
                                               "InternalPost", "link.EditingChanged(off)", "Resync"}));
  EXPECT_EQ(fx.data->State(), dsBrowse);
  EXPECT_EQ(Name(), "New");
  EXPECT_EQ(fx.data->RowCount(), 4);
  // The stored rows count from 0, so 3 is the fourth one: the test dataset puts the new row last,
  // although the buffer was opened at Row2.
  EXPECT_EQ(fx.data->RowString(3, "Name"), "New");
  EXPECT_EQ(link.Rows("Name"), (std::vector<std::string>{"Row1", "Row2", "Row3", "New"}));
}

TEST_F(DataSetEdit, AnInsertedBufferIsNeverPositionedOnEvenWhenTheCursorIsMarkedChanged) {
  for (const bool post : {true, false}) {
    fx.data->Insert();
    // For an edit this mark makes Post and Cancel position first; for an insert neither may do so.
    fx.data->CursorPosChanged();
    fx.data->Log.clear();
    if (post) {
      fx.data->Post();
    } else {
      fx.data->Cancel();
    }
    EXPECT_EQ(Only(CollapseResync(fx.data->Log), {"InternalSetToRecord", "InternalGotoBookmark"}),
              std::vector<std::string>{});
  }
}

TEST_F(DataSetEdit, CancelOfAnInsertComesBackToTheRowThatWasActive) {
  fx.data->Next();
  fx.data->Insert();
  // The empty buffer takes slot 1 and pushes Row2 down. Cancel removes it, so Row2 is back in slot
  // 1.
  EXPECT_EQ(link.Rows("Name"), (std::vector<std::string>{"Row1", "", "Row2", "Row3"}));
  fx.data->Cancel();
  EXPECT_EQ(Name(), "Row2");
  EXPECT_EQ(link.ActiveRecord(), 1);
  EXPECT_EQ(fx.data->RowCount(), 3);
}

TEST_F(DataSetEdit, DoOnNewRecordWritesAFieldInInsertStateWithoutCountingAsAChange) {
  TDataSetState seen = dsInactive;
  fx.data->OnNewRecord = [&](TDataSet* d) {
    seen = d->State();
    // A write from this handler still reaches the links as a changed Qty, but leaves Modified
    // false, so default values alone do not get a row posted.
    d->FieldByName("Qty")->SetAsInteger(5);
  };
  fx.data->Insert();
  EXPECT_EQ(seen, dsInsert);
  EXPECT_EQ(Field("Qty")->AsInteger(), 5);
  EXPECT_FALSE(fx.data->Modified());
  EXPECT_EQ(Only(fx.data->Log, {"link.RecordChanged"}), (std::vector<std::string>{"link.RecordChanged(Qty)"}));
  // Unmodified, a browse-mode check cancels the insert instead of posting it.
  fx.data->CheckBrowseMode();
  EXPECT_EQ(fx.data->RowCount(), 3);
}

TEST_F(DataSetEdit, ARaisingInternalPostLeavesInsertStateWithTheTypedValues) {
  fx.data->Insert();
  Field("Name")->SetAsString("Typed");
  Field("Details")->SetAsString("memo text");
  fx.data->FailOn = {"InternalPost"};
  EXPECT_EQ(ErrorOf([&] { fx.data->Post(); }), "InternalPost failed");
  EXPECT_EQ(fx.data->State(), dsInsert);
  EXPECT_EQ(Name(), "Typed");
  EXPECT_EQ(Field("Details")->AsString(), "memo text");
  EXPECT_TRUE(static_cast<TBlobField*>(Field("Details"))->Modified());
  // Blobs are not closed when the post fails, so the memo text is still there for the second Post
  // to store.
  EXPECT_EQ(Only(fx.data->Log, {"CloseBlob"}), std::vector<std::string>{});
  fx.data->FailOn.clear();
  fx.data->Post();  // the next post tries again
  EXPECT_EQ(fx.data->RowString(3, "Name"), "Typed");
  EXPECT_EQ(fx.data->RowBlob(3, "Details"), "memo text");
}

TEST_F(DataSetEdit, EditPositionsRefillsAndEntersEditState) {
  fx.data->Edit();
  // The active row is Row1 but the cursor is on Row3; without the first call InternalEdit would
  // work on the wrong row.
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"InternalSetToRecord(1)", "InternalEdit", "link.EditingChanged(on)"}));
  EXPECT_EQ(fx.data->State(), dsEdit);
  // Here the log shows nil in place of a field name, unlike the entry that a write to Qty leaves.
  EXPECT_EQ(Only(fx.data->Log, {"link.RecordChanged"}), (std::vector<std::string>{"link.RecordChanged(nil)"}));
}

TEST_F(DataSetEdit, ARaisingInternalEditStaysInBrowseState) {
  fx.data->FailOn = {"InternalEdit"};
  EXPECT_THROW(fx.data->Edit(), EDatabaseError);
  // InternalEdit comes before the change of state, so when it raises there is nothing to undo and
  // the link never hears that editing began.
  EXPECT_EQ(fx.data->State(), dsBrowse);
  EXPECT_FALSE(link.Editing());
}

TEST_F(DataSetEdit, PostAndCancelOfAnEditPositionFirstWhenTheCursorWasMarkedChanged) {
  fx.data->Edit();
  Field("Qty")->SetAsInteger(11);
  // Tells the dataset that its cursor can no longer be relied on, so it has to find Row1 again
  // before it posts or cancels.
  fx.data->CursorPosChanged();
  fx.data->Log.clear();
  fx.data->Post();
  // Pending input is collected before the dataset positions and posts. The Cancel below has no
  // UpdateData, because the input is being thrown away.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"link.UpdateData", "InternalSetToRecord(1)", "InternalPost",
                                               "link.EditingChanged(off)", "Resync"}));
  EXPECT_EQ(fx.data->RowInteger(0, "Qty"), 11);

  fx.data->Edit();
  Field("Qty")->SetAsInteger(12);
  fx.data->CursorPosChanged();
  fx.data->Log.clear();
  fx.data->Cancel();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"InternalSetToRecord(1)", "InternalCancel",
                                               "link.EditingChanged(off)", "Resync"}));
  EXPECT_EQ(Field("Qty")->AsInteger(), 11);
}

TEST_F(DataSetEdit, DeleteInEditStateCancelsTheEditFirst) {
  fx.data->Next();
  fx.data->Edit();
  fx.data->Log.clear();
  fx.data->Delete();
  // The cancel runs to its end, reload included. The reload moves the cursor, so Delete has to
  // position on Row2 again before it removes the row.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"InternalCancel", "link.EditingChanged(off)", "Resync",
                                               "InternalSetToRecord(2)", "InternalDelete", "Resync"}));
  EXPECT_EQ(Name(), "Row3");
  EXPECT_EQ(fx.data->RowCount(), 2);
}

TEST_F(DataSetEdit, DeletePositionsOnTheActiveRowThenDeletesIt) {
  fx.data->Next();  // Row2 active, cursor on Row3
  fx.data->Log.clear();
  fx.data->Delete();
  // The cursor stood on Row3, so without the positioning call the wrong row would go. Row3 then
  // moves up and becomes active.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"InternalSetToRecord(2)", "InternalDelete", "Resync"}));
  EXPECT_EQ(link.Rows("Name"), (std::vector<std::string>{"Row1", "Row3"}));
  EXPECT_EQ(Name(), "Row3");
}

TEST_F(DataSetEdit, DeleteInInsertStateOnlyCancels) {
  fx.data->Insert();
  fx.data->Log.clear();
  fx.data->Delete();
  // There is no InternalDelete: the new row was never stored, so dropping its buffer is enough and
  // the three rows remain.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"InternalCancel", "link.EditingChanged(off)", "Resync"}));
  EXPECT_EQ(fx.data->RowCount(), 3);
}

TEST_F(DataSetEdit, RefreshPositionsThenRefreshesAndResyncs) {
  // Changes the stored row directly, without the dataset noticing, so 99 can show up only if
  // Refresh fetches the row again.
  fx.data->SetRowBytes(0, "Qty", {1, 99, 0, 0, 0});
  fx.data->Refresh();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"InternalSetToRecord(1)", "InternalRefresh", "Resync"}));
  EXPECT_EQ(Field("Qty")->AsInteger(), 99);
}

TEST_F(DataSetEdit, ModifiedBlobsAreClosedAfterPostAndAfterCancel) {
  fx.data->Edit();
  Field("Details")->SetAsString("kept");
  fx.data->Post();
  // CloseBlob comes after InternalPost, so the changed memo is still open while the row is stored,
  // and before the links hear that editing is off.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"InternalSetToRecord(1)", "InternalEdit",
                                               "link.EditingChanged(on)", "link.UpdateData", "InternalPost",
                                               "CloseBlob(Details)", "link.EditingChanged(off)", "Resync"}));
  fx.data->Edit();
  Field("Details")->SetAsString("dropped");
  fx.data->Log.clear();
  fx.data->Cancel();
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{"InternalCancel", "CloseBlob(Details)", "link.EditingChanged(off)", "Resync"}));
  EXPECT_EQ(Field("Details")->AsString(), "kept");
}

TEST_F(DataSetEdit, WritesInTheWrongStateOrOnAReadOnlyFieldAreRefusedAndChangeNothing) {
  EXPECT_EQ(ErrorOf([&] { Field("Name")->SetAsString("x"); }), "Dataset not in edit or insert mode");
  EXPECT_EQ(ErrorOf([&] { Field("Details")->SetAsString("x"); }), "Dataset not in edit or insert mode");
  // The field is locked, not the dataset: Edit still succeeds and the write itself is refused,
  // with a message that names the field.
  Field("Name")->SetReadOnly(true);
  fx.data->Edit();
  EXPECT_EQ(ErrorOf([&] { Field("Name")->SetAsString("x"); }), "Field 'Name' cannot be modified");
  EXPECT_EQ(Name(), "Row1");
  EXPECT_FALSE(fx.data->Modified());
}

TEST_F(DataSetEdit, AReadOnlyDatasetRefusesEveryChange) {
  fx.data->ReadOnlyData = true;
  const std::string readOnly = "Cannot modify a read-only dataset";
  EXPECT_EQ(ErrorOf([&] { fx.data->Edit(); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { fx.data->Insert(); }), readOnly);
  EXPECT_EQ(ErrorOf([&] { fx.data->Delete(); }), readOnly);
  EXPECT_EQ(fx.data->State(), dsBrowse);
  EXPECT_EQ(fx.data->RowCount(), 3);
}

TEST_F(DataSetEdit, DeletingFromAnEmptyDatasetIsRefusedAndEditInserts) {
  while (!fx.data->IsEmpty()) fx.data->Delete();
  EXPECT_TRUE(fx.data->Eof());
  EXPECT_EQ(ErrorOf([&] { fx.data->Delete(); }), "Cannot perform this operation on an empty dataset");
  // With no row to edit, Edit goes over to an insert instead of raising an error as Delete does.
  fx.data->Edit();
  EXPECT_EQ(fx.data->State(), dsInsert);
}

TEST_F(DataSetEdit, CheckBrowseModePostsAModifiedEditAndCancelsAnUnmodifiedOne) {
  fx.data->Edit();
  fx.data->CheckBrowseMode();
  EXPECT_EQ(Only(fx.data->Log, {"InternalPost", "InternalCancel"}), (std::vector<std::string>{"InternalCancel"}));
  fx.data->Edit();
  Field("Qty")->SetAsInteger(77);
  fx.data->Log.clear();
  // The changed Qty makes this check post, so 77 is stored before the cursor moves.
  fx.data->First();  // navigation checks browse mode first
  EXPECT_EQ(Only(fx.data->Log, {"InternalPost", "InternalCancel"}), (std::vector<std::string>{"InternalPost"}));
  EXPECT_EQ(fx.data->RowInteger(0, "Qty"), 77);
}

TEST_F(DataSetEdit, AFieldWriteValidatesThenMarksModifiedTellsTheLinksThenFiresOnChange) {
  std::vector<std::string>& log = fx.data->Log;
  TField* qty = Field("Qty");
  qty->OnValidate = [&](TField* f) {
    // While OnValidate runs, the field already reads as the value being written, but Modified is
    // not yet set.
    log.push_back("validate sees " + f->AsString() + ", modified " + (f->DataSet()->Modified() ? "yes" : "no"));
    if (f->AsInteger() < 0) throw EDatabaseError("Qty must not be negative");
  };
  qty->OnChange = [&](TField* f) {
    log.push_back("change, modified " + std::string(f->DataSet()->Modified() ? "yes" : "no"));
  };
  fx.data->Edit();
  log.clear();
  qty->SetAsInteger(3);
  EXPECT_EQ(Only(log, {"validate", "link.RecordChanged", "change"}),
            (std::vector<std::string>{"validate sees 3, modified no", "link.RecordChanged(Qty)", "change, modified yes"}));
  // Raising from OnValidate drops the new value: the field reads 3 again, not -1.
  EXPECT_EQ(ErrorOf([&] { qty->SetAsInteger(-1); }), "Qty must not be negative");
  EXPECT_EQ(qty->AsInteger(), 3);
}

TEST_F(DataSetEdit, ATemporaryStateIsLeftWithoutEventsWhateverHappensInside) {
  fx.data->Edit();
  fx.data->Log.clear();
  // The write of 4 goes through in the temporary state, yet it sets no Modified flag and sends the
  // links nothing.
  fx.data->InTempState(dsSetKey, [&] {
    EXPECT_EQ(fx.data->State(), dsSetKey);
    Field("Qty")->SetAsInteger(4);
  });
  EXPECT_EQ(fx.data->State(), dsEdit);
  EXPECT_FALSE(fx.data->Modified());
  // "x" is not a number, so the write raises inside the temporary state; the dataset must be back
  // in dsEdit even so.
  EXPECT_THROW(fx.data->InTempState(dsNewValue, [&] { Field("Qty")->SetAsString("x"); }), EConvertError);
  EXPECT_EQ(fx.data->State(), dsEdit);
  EXPECT_EQ(Only(fx.data->Log, {"link."}), std::vector<std::string>{});
  EXPECT_EQ(Field("Qty")->AsInteger(), 4);
}

}  // namespace
