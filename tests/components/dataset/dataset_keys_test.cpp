/*
 * Tests index keys, ranges and bookmarks on a table of nine lines that a master dataset can narrow
 * to one group. SetLinkRanges turns the master's current values into range bounds, SetCursorRange
 * applies them to the cursor and ResetCursorRange lifts them. Other tests switch the index and
 * check what survives: a failed switch keeps index and range, while a successful one makes old
 * bookmarks useless. SetUp opens both datasets, so each test starts on ByGrpSeq with no range.
 */
#include <gtest/gtest.h>

#include "classlib/dataset/field.h"
#include "dataset_fixture.h"
#include "support/array_dataset.h"

using testing_support::EngineRows;

// Nine lines: groups 1 to 3, Seq 1 to 3 each, named "g<grp>s<seq>"; a master
// of two groups (2, 3) with a text column that is no number.
class LinesDataSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::LinesTableSpec().Create(path_);
    EngineRows rows(path_);
    for (int g = 1; g <= 3; ++g) {
      // Seq is inserted from 3 down to 1, so reading 1, 2, 3 later proves that the index set the
      // order.
      for (int s = 3; s >= 1; --s) {
        rows.Insert({{2, g}, {3, s}, {4, "g" + std::to_string(g) + "s" + std::to_string(s)}});
      }
    }
    // The master stays on this first row after Open, which is why the link tests see group 2.
    master_->AddRow({Variant(2), Variant("abc")});
    master_->AddRow({Variant(3), Variant("def")});
    master_->Open();
    data_->IndexName = "ByGrpSeq";
    data_->Open();
  }

  // Moves the dataset and leaves it at the end, so tests call First or Last before reading fields
  // afterwards.
  std::vector<int> Seqs() {
    std::vector<int> seqs;
    for (data_->First(); !data_->Eof(); data_->Next()) seqs.push_back(data_->FieldByName("Seq")->AsInteger());
    return seqs;
  }
  std::vector<TField*> Fields(std::initializer_list<const char*> names) {
    std::vector<TField*> fields;
    for (const char* n : names) fields.push_back(data_->FieldByName(n));
    return fields;
  }

  FormatSettingsGuard settings_;
  EngineRunning engine_;
  testing_support::TempDir dir_;
  // Members are initialised in this order: the path needs dir_, and the datasets need root_ and
  // path_. They are destroyed in reverse, so root_ goes with its datasets while the folder and the
  // engine still exist.
  std::string path_ = dir_.Path("lines.DAT");
  std::unique_ptr<TComponent> root_ = std::make_unique<TComponent>(nullptr);
  TArrayDataSet* master_ = new TArrayDataSet(root_.get(), {{"Grp", ftInteger}, {"Code", ftString, 5}});
  TFileDataSet* data_ = new TFileDataSet(root_.get(), path_);
};

TEST_F(LinesDataSetTest, ARangeOnTheLeadingKeyFieldShowsThatGroupInIndexOrder) {
  data_->SetLinkRanges({master_->FieldByName("Grp")});
  // Only Grp is bound. Seq stays open in both bounds, so equal start and end keys cover the whole
  // group and not a single row.
  EXPECT_EQ(data_->KeyBuffers(kiRangeStart).FieldCount, 1);
  EXPECT_EQ(data_->KeyBuffers(kiRangeEnd), data_->KeyBuffers(kiRangeStart));
  EXPECT_TRUE(data_->SetCursorRange());
  EXPECT_EQ(Seqs(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(data_->RecordCount(), 3);
  data_->First();
  EXPECT_EQ(data_->FieldByName("Grp")->AsInteger(), 2);
  EXPECT_TRUE(data_->ResetCursorRange());
  // The return value tells whether a range was lifted; the second call finds none.
  EXPECT_FALSE(data_->ResetCursorRange());
  EXPECT_EQ(data_->RecordCount(), 9);
}

TEST_F(LinesDataSetTest, TheSameBoundsAgainMakeNoCursorCall) {
  data_->SetLinkRanges({master_->FieldByName("Grp")});
  ASSERT_TRUE(data_->SetCursorRange());
  // Moves to the second row of the group, so an unwanted reset of the range would show as a
  // changed position.
  data_->First();
  data_->Next();
  const int32_t position = data_->Handle()->GetSequenceNumber();
  data_->SetLinkRanges({master_->FieldByName("Grp")});
  // Bounds equal to those already applied give false and leave the cursor alone, which keeps the
  // user's place when the master did not really change.
  EXPECT_FALSE(data_->SetCursorRange());
  EXPECT_EQ(data_->Handle()->GetSequenceNumber(), position);
  EXPECT_EQ(data_->FieldByName("Seq")->AsInteger(), 2);
}

TEST_F(LinesDataSetTest, AMasterValueThatDoesNotConvertLeavesBrowseStateAndTheBounds) {
  data_->SetLinkRanges({master_->FieldByName("Grp")});
  const TKeyBuffer before = data_->KeyBuffers(kiRangeStart);
  // The code "abc" cannot become the integer that Grp needs. The failure comes while the key is
  // being built, so the dataset must leave that state and put the earlier bounds back.
  EXPECT_ANY_THROW(data_->SetLinkRanges({master_->FieldByName("Code")}));
  EXPECT_EQ(data_->State(), dsBrowse);
  EXPECT_EQ(data_->KeyBuffer(), nullptr);
  EXPECT_EQ(data_->KeyBuffers(kiRangeStart), before);
}

TEST_F(LinesDataSetTest, AnUnknownIndexLeavesTheOldIndexAndItsRange) {
  data_->SetLinkRanges({master_->FieldByName("Grp")});
  ASSERT_TRUE(data_->SetCursorRange());
  data_->First();
  const int keySize = data_->KeySize();
  EXPECT_EQ(CatchEngineError([&] { data_->SwitchToIndex("Nope"); }).ErrorCode(), 10022);
  EXPECT_TRUE(data_->Active());
  EXPECT_EQ(data_->KeySize(), keySize);
  EXPECT_EQ(data_->Handle()->GetCurrentIndexName(), "ByGrpSeq");
  // Three rows and not nine show that the range on group 2 is still in force after the refused
  // switch.
  EXPECT_EQ(data_->RecordCount(), 3);
  EXPECT_EQ(Seqs(), (std::vector<int>{1, 2, 3}));
  data_->Last();
  EXPECT_TRUE(data_->BookmarkValid(data_->GetBookmark()));
}

TEST_F(LinesDataSetTest, ABookmarkFromBeforeAnIndexSwitchIsRefused) {
  data_->First();
  const TBookmark old = data_->GetBookmark();
  data_->SwitchToIndex("ByName");
  data_->First();
  // A bookmark's size depends on the index key. The sizes must differ here, as that is a visible
  // sign that the old bookmark was made for another order.
  ASSERT_NE(data_->BookmarkSize(), old.Size());
  EXPECT_FALSE(data_->BookmarkValid(old));
  EXPECT_EQ(DatabaseErrorOf([&] { data_->GotoBookmark(old); }), "Bookmark does not belong to the dataset's current order");
  EXPECT_EQ(DatabaseErrorOf([&] { data_->CompareBookmarks(old, data_->GetBookmark()); }),
            "Bookmark does not belong to the dataset's current order");
  // The refused jump must not move the cursor from the first row by name.
  EXPECT_EQ(data_->FieldByName("Name")->AsString(), "g1s1");
}

TEST_F(LinesDataSetTest, MapsToIndexNeedsTheLeadingKeyFieldsAndASuitableCaseRule) {
  EXPECT_TRUE(data_->MapsToIndex(Fields({"Grp", "Seq"}), false));
  EXPECT_TRUE(data_->MapsToIndex(Fields({"Grp"}), false));
  EXPECT_TRUE(data_->MapsToIndex({}, false));
  // The same two fields in the wrong order do not fit, because a search needs the leading key
  // fields in sequence. An empty list does fit, as it asks for nothing.
  EXPECT_FALSE(data_->MapsToIndex(Fields({"Seq", "Grp"}), false));
  // ByGrpSeq is not a case-insensitive index, so a case-insensitive search is refused even though
  // Grp is an integer.
  EXPECT_FALSE(data_->MapsToIndex(Fields({"Grp"}), true));
  data_->SwitchToIndex("ByName");
  EXPECT_TRUE(data_->MapsToIndex(Fields({"Name"}), true));
  // A case-sensitive search must not use the case-insensitive index.
  EXPECT_FALSE(data_->MapsToIndex(Fields({"Name"}), false));
}

TEST_F(LinesDataSetTest, IndexFieldsAreTheKeyFieldsInKeyOrder) {
  EXPECT_EQ(data_->GetIndexField(1), data_->FieldByName("Seq"));
  EXPECT_TRUE(data_->GetIsIndexField(data_->FieldByName("Seq")));
  EXPECT_FALSE(data_->GetIsIndexField(data_->FieldByName("Name")));
  // Positions count from 0 and the key has two fields, so 2 is the first one past the end.
  EXPECT_EQ(DatabaseErrorOf([&] { data_->GetIndexField(2); }), "Field index out of range");
  EXPECT_EQ(DatabaseErrorOf([&] { data_->GetIndexField(-1); }), "Field index out of range");
}
