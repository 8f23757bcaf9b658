/*
 * Covers the file dataset from end to end: field definitions, navigation, calculated fields,
 * edits, bookmarks, and rows changed by a second cursor. Most tests use the four-row journal
 * fixture and open the dataset themselves, because index names, fields and events have to be set
 * first. The tests about other cursors change or lock the table through EngineRows and then check
 * that the dataset notices, reports the error and keeps no lock. The last test builds its own
 * table to try very large records.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "classlib/dataset/field.h"
#include "classlib/dataset/integer_field.h"
#include "dataset_fixture.h"

using testing_support::EngineRows;

// --- Field definitions --------------------------------------------------------------

struct TypeCase {
  FieldTypeCode type;
  // The subtype picks among field types that share one engine type, as with plain integer and
  // auto-increment.
  FieldSubtypeCode subtype;
  uint8_t size;
  uint8_t decimals;
  // False means that AddFieldDesc must add no definition at all, in which case the expected values
  // after it are not looked at.
  bool defined;
  TFieldType expected;
  int expectedSize;
  int expectedPrecision;
};

TEST_F(JournalDataSetTest, FieldDefinitionsFollowTheEngineTypeTable) {
  // Size is carried over for strings and bytes. For BCD it holds the decimals instead, so 2
  // decimals give size 2 with precision 20. A BLOB subtype without a mapping of its own, here 40,
  // falls back to ftBlob.
  const TypeCase cases[] = {
      {fcString, fsNone, 30, 0, true, ftString, 30, 0},
      {fcInteger, fsAutoInc, 0, 0, true, ftAutoInc, 0, 0},
      {fcInteger, fsNone, 0, 0, true, ftInteger, 0, 0},
      {fcFloat, fsMoney, 0, 0, true, ftCurrency, 0, 0},
      {fcBlob, fsGraphic, 0, 0, true, ftGraphic, 0, 0},
      {fcBlob, fsMemo, 0, 0, true, ftMemo, 0, 0},
      {fcBlob, 40, 0, 0, true, ftBlob, 0, 0},
      {fcBCD, fsNone, 0, 2, true, ftBCD, 2, 20},
      {fcBytes, fsNone, 12, 0, true, ftBytes, 12, 0},
      {fcWord, fsNone, 0, 0, true, ftWord, 0, 0},
      {13, fsNone, 0, 0, true, ftInteger, 0, 0},
      {14, fsNone, 0, 0, false, ftUnknown, 0, 0},
      {24, fsNone, 0, 0, false, ftUnknown, 0, 0},
  };
  for (const TypeCase& c : cases) {
    // Definitions pile up across AddFieldDesc calls, so the list is emptied to keep Count at 0 or
    // 1 for each case.
    data_->FieldDefs().Clear();
    FieldDescriptor d = Def(7, "F", c.type, c.size, c.subtype);
    d.declaredDecimals = c.decimals;
    d.required = true;
    data_->AddFieldDesc(d);
    SCOPED_TRACE(testing::Message() << "type " << int{c.type} << " subtype " << int{c.subtype});
    ASSERT_EQ(data_->FieldDefs().Count(), c.defined ? 1 : 0);
    if (!c.defined) continue;
    const TFieldDef* def = data_->FieldDefs().Items(0);
    EXPECT_EQ(def->DataType, c.expected);
    EXPECT_EQ(def->Size, c.expectedSize);
    EXPECT_EQ(def->Precision, c.expectedPrecision);
    EXPECT_EQ(def->FieldNo, 7);
    EXPECT_TRUE(def->Required);
    EXPECT_FALSE(def->InternalCalcField);
  }
}

TEST_F(JournalDataSetTest, RepeatedFieldNamesGetACounter) {
  // The first X keeps its name and the counter starts with the second, giving X, X_1 and X_2.
  for (uint16_t n = 1; n <= 3; ++n) data_->AddFieldDesc(Def(n, "X", fcInteger));
  ASSERT_EQ(data_->FieldDefs().Count(), 3);
  EXPECT_EQ(data_->FieldDefs().Items(0)->Name, "X");
  EXPECT_EQ(data_->FieldDefs().Items(1)->Name, "X_1");
  EXPECT_EQ(data_->FieldDefs().Items(2)->Name, "X_2");
}

// --- Reading --------------------------------------------------------------------------

TEST_F(JournalDataSetTest, OpensAndReadsTheRowsInIndexOrder) {
  data_->Open();
  EXPECT_EQ(data_->RecordCount(), 4);
  EXPECT_EQ(data_->FieldByName("JNum")->DataType(), ftAutoInc);
  EXPECT_EQ(data_->FieldByName("Notes")->DataType(), ftMemo);
  std::vector<std::string> texts;
  // First runs before the Eof check, so the walk does not depend on where the cursor was.
  for (data_->First(); !data_->Eof(); data_->Next()) texts.push_back(data_->FieldByName("JText")->AsString());
  EXPECT_EQ(texts, (std::vector<std::string>{"Entry 1", "Entry 2", "Entry 3", "Entry 4"}));
  data_->Next();  // past the end: no exception
  EXPECT_TRUE(data_->Eof());
  data_->Close();
  EXPECT_EQ(data_->Handle(), nullptr);
}

TEST_F(JournalDataSetTest, RecNoIsTheSequenceNumberAndMinusOneForANewRow) {
  data_->Open();
  GoToRow(*data_, 3);
  EXPECT_EQ(data_->RecNo(), 3);
  data_->SetRecNo(2);
  EXPECT_EQ(data_->FieldByName("JNum")->AsInteger(), 2);
  data_->Insert();
  // A new row has no sequence number until it is posted.
  EXPECT_EQ(data_->RecNo(), -1);
  data_->Cancel();
}

TEST_F(JournalDataSetTest, CalculatedFieldsLiveBehindTheRecordImage) {
  // The fields are created by hand and attached before Open, because the dataset is to use these
  // objects and one of them, Twice, has no column in the table.
  auto* number = new TAutoIncField(root_.get());
  number->SetFieldName("JNum");
  number->SetDataSet(data_);
  auto* rating = new TIntegerField(root_.get());
  rating->SetFieldName("Rating");
  rating->SetDataSet(data_);
  auto* twice = new TIntegerField(root_.get());
  twice->SetFieldName("Twice");
  twice->SetFieldKind(fkCalculated);
  twice->SetDataSet(data_);
  // Runs whenever a row's calculated values are needed and may read only fields of that row here.
  // Rating is 10 to 40 in the four rows, hence 20 to 80.
  data_->OnCalcFields = [&](TDataSet*) { twice->SetAsInteger(rating->AsInteger() * 2); };
  data_->Open();
  // The calculated values sit between the record image and the record info, so the info offset
  // must grow by exactly their size.
  EXPECT_EQ(data_->Layout().RecInfoOfs, data_->Layout().RecordSize + data_->CalcFieldsSize());
  std::vector<int> values;
  for (data_->First(); !data_->Eof(); data_->Next()) values.push_back(twice->AsInteger());
  EXPECT_EQ(values, (std::vector<int>{20, 40, 60, 80}));
  data_->Last();
  EXPECT_EQ(data_->RecNo(), 4);
  data_->Edit();
  rating->SetAsInteger(7);
  data_->Post();
  // Posting a rating of 7 must refresh the calculated value too; 80 here would be the stale one.
  EXPECT_EQ(twice->AsInteger(), 14);
}

// --- Writing ---------------------------------------------------------------------------

TEST_F(JournalDataSetTest, InsertAndEditReachTheTable) {
  data_->Open();
  data_->Insert();
  data_->FieldByName("JText")->SetAsString("Fifth");
  data_->FieldByName("Rating")->SetAsInteger(50);
  data_->Post();
  // JNum was not assigned; the engine supplies the next number after the four existing rows, and
  // the dataset must show it right after Post.
  EXPECT_EQ(data_->FieldByName("JNum")->AsInteger(), 5);
  GoToRow(*data_, 2);
  data_->Edit();
  data_->FieldByName("JText")->SetAsString("Second");
  data_->FieldByName("Category")->Clear();
  data_->Post();
  // Closing and reopening makes the checks below read from the table and not from buffers left
  // over from the edit.
  data_->Close();

  data_->Open();
  GoToRow(*data_, 2);
  EXPECT_EQ(data_->FieldByName("JText")->AsString(), "Second");
  EXPECT_TRUE(data_->FieldByName("Category")->IsNull());
  GoToRow(*data_, 5);
  EXPECT_EQ(data_->FieldByName("Rating")->AsInteger(), 50);
  EXPECT_EQ(data_->RecordCount(), 5);
}

TEST_F(JournalDataSetTest, FieldWritesInTheWrongStateOrOnAReadOnlyFieldAreRefused) {
  data_->Open();
  GoToRow(*data_, 1);
  EXPECT_EQ(DatabaseErrorOf([&] { data_->FieldByName("JText")->SetAsString("x"); }),
            "Dataset not in edit or insert mode");
  data_->FieldByName("Category")->SetReadOnly(true);
  data_->Edit();
  EXPECT_EQ(DatabaseErrorOf([&] { data_->FieldByName("Category")->SetAsString("x"); }),
            "Field 'Category' cannot be modified");
  // The refused assignment must leave the old value in the edit buffer.
  EXPECT_EQ(data_->FieldByName("Category")->AsString(), "Cat1");
  data_->Cancel();
  // Edit locked the row, and Cancel has to release it even though a write was refused in between.
  EXPECT_TRUE(data_->Handle()->LockedRecords().empty());
}

TEST_F(JournalDataSetTest, DecimalsCrossAsCurrencyAndAreStoredScaled) {
  uint8_t bcd[8] = {};
  // Currency has four decimals but the BCD keeps two, so 12.3456 is rounded to 12.35 and returns
  // as 123500, not 123400.
  ASSERT_TRUE(data_->CurrToBCD(123456, bcd, 20, 2));  // 12.3456 with 2 decimals
  Currency back = 0;
  ASSERT_TRUE(data_->BCDToCurr(bcd, back));
  EXPECT_EQ(back, 123500);
}

// --- Bookmarks -------------------------------------------------------------------------

TEST_F(JournalDataSetTest, BookmarksCompareByKeyWithEmptyOnesFirstOrLast) {
  data_->Open();
  GoToRow(*data_, 1);
  const TBookmark one = data_->GetBookmark();
  const TBookmark oneAgain = data_->GetBookmark();
  GoToRow(*data_, 3);
  const TBookmark three = data_->GetBookmark();
  const TBookmark none;
  // An empty bookmark sorts after a filled one, and two empty ones are equal. Filled ones compare
  // by key, so two separate bookmarks on the same row give 0.
  const std::tuple<const TBookmark*, const TBookmark*, int> cases[] = {
      {&none, &none, 0}, {&one, &none, -1}, {&none, &one, 1},
      {&one, &oneAgain, 0}, {&one, &three, -1}, {&three, &one, 1},
  };
  for (const auto& [a, b, expected] : cases) EXPECT_EQ(data_->CompareBookmarks(*a, *b), expected);
  data_->GotoBookmark(one);
  EXPECT_EQ(data_->FieldByName("JNum")->AsInteger(), 1);
  EXPECT_TRUE(data_->BookmarkValid(three));
}

// --- Rows that another cursor changed ------------------------------------------------------

TEST_F(JournalDataSetTest, EditAndDeleteOfARowDeletedElsewhereRaise8710AndTouchNothing) {
  data_->Open();
  GoToRow(*data_, 3);
  const TBookmark stale = data_->GetBookmark();
  {
    // The second cursor lives only in this scope; the dataset still shows row 3 from its buffer
    // and learns of the deletion when Edit goes back to the table.
    EngineRows other(path_);
    other.Table().GotoPosition(3);
    other.Table().DeleteRecord();
  }
  const EVarnelEngineError onEdit = CatchEngineError([&] { data_->Edit(); });
  EXPECT_EQ(onEdit.ErrorCode(), 8710);
  EXPECT_NE(onEdit.Message.find("type1.DAT"), std::string::npos) << onEdit.Message;
  // A failed Edit must leave the dataset browsing and the row unlocked, or other cursors would
  // stay shut out of it.
  EXPECT_EQ(data_->State(), dsBrowse);
  EXPECT_TRUE(data_->Handle()->LockedRecords().empty());
  EXPECT_EQ(CatchEngineError([&] { data_->Delete(); }).ErrorCode(), 8710);
  EXPECT_FALSE(data_->BookmarkValid(stale));

  // The deleted row leaves the dataset's view through Refresh, after which the walk finds three
  // rows.
  data_->Refresh();
  std::vector<int> left;
  for (data_->First(); !data_->Eof(); data_->Next()) left.push_back(data_->FieldByName("JNum")->AsInteger());
  EXPECT_EQ(left, (std::vector<int>{1, 2, 4}));
}

TEST_F(JournalDataSetTest, EditOfARowReKeyedElsewhereRaises8710) {
  // The journal date is the key here, so changing it moves the row within the active index. The
  // row still exists, but no longer under the key that the dataset remembers.
  data_->IndexName = "JDate";
  data_->Open();
  GoToRow(*data_, 2);
  {
    EngineRows other(path_);
    other.Table().SelectIndexByName("JDate");
    other.Table().First();
    std::vector<uint8_t> record(static_cast<size_t>(other.Table().GetRecordSize()));
    // Stops on the record with ID 2, or on the first result other than 0 at the end of the index.
    // The assertion after it then fetches that row again, locked, for the change.
    while (other.Table().GetNextRecord(record.data()) == 0 && TDataFile::GetRecordIDOf(record.data()) != 2) {
    }
    ASSERT_EQ(other.Table().GetCurrentRecord(record.data(), true), 0);
    uint8_t day[4];
    // The fixture dates lie between 739001 and 739004, so 700000 moves row 2 to the front of the
    // JDate order.
    le::PutI32(day, 700000);
    other.Table().SetFieldValue(true, 3, record.data(), day, false);
    other.Table().ModifyRecord(record.data(), true);
  }
  EXPECT_EQ(CatchEngineError([&] { data_->Edit(); }).ErrorCode(), 8710);
  EXPECT_TRUE(data_->Handle()->LockedRecords().empty());
}

TEST_F(JournalDataSetTest, EditOfARowLockedElsewhereRaisesTheLockError) {
  // This cursor must outlive the first Edit, because its lock on row 2 is what makes that attempt
  // fail.
  EngineRows other(path_);
  other.Table().GotoPosition(2);
  std::vector<uint8_t> record(static_cast<size_t>(other.Table().GetRecordSize()));
  ASSERT_EQ(other.Table().GetCurrentRecord(record.data(), true), 0);
  data_->Open();
  GoToRow(*data_, 2);
  const EVarnelEngineError e = CatchEngineError([&] { data_->Edit(); });
  EXPECT_EQ(e.Message.rfind("Varnel Engine Error # 10258 ", 0), 0u) << e.Message;
  EXPECT_EQ(data_->State(), dsBrowse);
  other.Table().UnlockRecord(0);
  // The same row can be edited as soon as the lock is gone, without reopening or refreshing the
  // dataset.
  data_->Edit();
  EXPECT_EQ(data_->State(), dsEdit);
  data_->Cancel();
}

// --- Large records ------------------------------------------------------------------------

TEST(LargeRecordDataSet, ARecordOf65000BytesWithALongKeyOpensAndNavigates) {
  FormatSettingsGuard settings;
  EngineRunning engine;
  testing_support::TempDir dir;
  testing_support::TableSchema spec;
  // 258 fields of 250 characters make 64500 bytes of text alone, and the four-field index key
  // makes 1000. The layout checks below therefore need record and bookmark offsets that hold such
  // sizes.
  for (int n = 1; n <= 258; ++n) spec.Field("S" + std::to_string(n), fcString, 250);
  spec.Primary({1, 2, 3, 4}).Index("Back", {258, 257, 256, 255}, kDuplicates);
  const std::string path = dir.Path("big.DAT");
  spec.Create(path);
  {
    EngineRows rows(path);
    // Rows go in as 3, 2, 1, so finding row1 first and row3 last shows index order and not
    // insertion order.
    for (int i = 3; i >= 1; --i) {
      rows.Insert({{1, std::string(250, static_cast<char>('a' + i))}, {258, "row" + std::to_string(i)}});
    }
  }
  TComponent root(nullptr);
  auto* data = new TFileDataSet(&root, path);
  data->IndexName = "Back";
  data->Open();
  EXPECT_GT(data->Layout().RecordSize, 65000);
  EXPECT_GT(data->Layout().BookmarkSize, 1000);
  // The bookmark is the last part of the record buffer, so its offset plus its size must be the
  // whole buffer.
  EXPECT_EQ(data->Layout().RecBufSize, data->Layout().BookmarkOfs + data->Layout().BookmarkSize);
  data->Last();
  EXPECT_EQ(data->FieldByName("S258")->AsString(), "row3");
  const TBookmark last = data->GetBookmark();
  data->First();
  EXPECT_EQ(data->FieldByName("S258")->AsString(), "row1");
  data->Edit();
  // S2 belongs to the primary key, so this edit changes a key field of row1. The bookmark on row3
  // must still find its row afterwards.
  data->FieldByName("S2")->SetAsString(std::string(250, 'z'));
  data->Post();
  data->GotoBookmark(last);
  EXPECT_EQ(data->FieldByName("S258")->AsString(), "row3");
  data->First();
  EXPECT_EQ(data->FieldByName("S2")->AsString(), std::string(250, 'z'));
}
