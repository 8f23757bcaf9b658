/*
 * Tests BLOB streams on the Notes memo of a file dataset: reading, appending, seeking and the
 * cases that must be refused. Writes go through a stream obtained from CreateBlobStream while the
 * dataset is in edit or insert state, and reach the table on Post or are dropped on Cancel. What
 * was really stored is checked through StoredNotes, which opens a separate cursor, so the
 * dataset's own buffers cannot hide a missing write.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "classlib/dataset/blob_field.h"
#include "classlib/stream.h"
#include "components/blob/varnel_blob_stream.h"
#include "components/dataset/dataset_fixture.h"

using testing_support::EngineRows;

// The journal table with a memo "0123456789" on row 1.
class BlobStreamTest : public JournalDataSetTest {
 protected:
  // Writes the memo through an engine cursor before the dataset opens. The inner scope ends that
  // cursor first, so neither it nor its hold on row 1 is still around when the dataset reads the
  // table.
  void SetUp() override {
    JournalDataSetTest::SetUp();
    {
      EngineRows rows(path_);
      rows.Table().GotoPosition(1);
      std::vector<uint8_t> record(static_cast<size_t>(rows.Table().GetRecordSize()));
      // The record buffer is fetched with the lock flag set and then passed to each later call.
      // ModifyRecord has to come last, because it stores the record that the BLOB calls worked on.
      ASSERT_EQ(rows.Table().GetCurrentRecord(record.data(), true), 0);
      ASSERT_EQ(rows.Table().OpenBlob(true, 5, record.data()), 0);
      ASSERT_EQ(rows.Table().WriteBlob(true, 5, record.data(), 0, "0123456789", 10), 0);
      rows.Table().ModifyRecord(record.data(), true);
    }
    data_->Open();
    notes_ = data_->FieldByName("Notes");
  }

  // The memo of the row at position n as the table files hold it, read by a
  // cursor of its own.
  std::string StoredNotes(int n) {
    // Failures come back as marker texts such as "<no row>", so a comparison with the expected
    // memo fails with a readable reason instead of matching an empty value.
    EngineRows rows(path_);
    rows.Table().GotoPosition(n);
    std::vector<uint8_t> record(static_cast<size_t>(rows.Table().GetRecordSize()));
    if (rows.Table().GetCurrentRecord(record.data(), false) != 0) return "<no row>";
    if (rows.Table().OpenBlob(true, 5, record.data()) != 0) return "<no blob>";
    int32_t size = 0;
    (void)rows.Table().GetBlobSize(true, 5, record.data(), size);
    std::string value(static_cast<size_t>(size), '\0');
    int32_t read = 0;
    (void)rows.Table().ReadBlob(true, 5, record.data(), 0, value.data(), size, read);
    (void)rows.Table().CloseBlob(true, 5, record.data());
    return value;
  }

  // Reads from the current position without rewinding, at most 64 bytes, and shrinks the result to
  // the count that Read returned. At the end of the BLOB it gives an empty string.
  static std::string ReadAll(TStream& s) {
    std::string out(64, '\0');
    out.resize(static_cast<size_t>(s.Read(out.data(), 64)));
    return out;
  }

  TField* notes_ = nullptr;
};

TEST_F(BlobStreamTest, APictureSavedInInsertStateIsInTheBlobFileAfterPost) {
  std::string picture(5000, '\0');
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7);
  data_->Insert();
  data_->FieldByName("JText")->SetAsString("with picture");
  {
    auto s = data_->CreateBlobStream(notes_, TBlobStreamMode::bmWrite);
    // Two writes in a row must join up: the second continues at 3000, where the first left the
    // position.
    EXPECT_EQ(s->Write(picture.data(), 3000), 3000);
    EXPECT_EQ(s->Write(picture.data() + 3000, 2000), 2000);
  }
  // The stream is already gone here, as its scope has closed, yet the field must still count as
  // modified so that Post has something to store.
  EXPECT_TRUE(static_cast<TBlobField*>(notes_)->Modified());
  data_->Post();
  // The fixture made four rows, so the inserted one is row 5.
  EXPECT_EQ(StoredNotes(5), picture);
}

TEST_F(BlobStreamTest, CancelAfterAPasteLeavesTheStoredValue) {
  data_->First();
  data_->Edit();
  notes_->SetAsString("pasted over");
  data_->Cancel();
  EXPECT_EQ(StoredNotes(1), "0123456789");
  EXPECT_EQ(notes_->AsString(), "0123456789");
}

TEST_F(BlobStreamTest, ReadingPastTheEndReturnsWhatRemained) {
  data_->First();
  auto s = data_->CreateBlobStream(notes_, TBlobStreamMode::bmRead);
  s->Seek(6, TSeekOrigin::soBeginning);
  EXPECT_EQ(ReadAll(*s), "6789");
  EXPECT_EQ(s->Position(), 10);
  EXPECT_EQ(ReadAll(*s), "");
  // Seeking beyond the 10 bytes is allowed; the read then returns nothing and leaves the position
  // at 20 instead of pulling it back to the end.
  s->Seek(20, TSeekOrigin::soBeginning);
  EXPECT_EQ(ReadAll(*s), "");
  EXPECT_EQ(s->Position(), 20);
}

TEST_F(BlobStreamTest, SeekingToTheEndAndWritingAppends) {
  data_->First();
  data_->Edit();
  {
    auto s = data_->CreateBlobStream(notes_, TBlobStreamMode::bmReadWrite);
    EXPECT_EQ(s->Seek(0, TSeekOrigin::soEnd), 10);
    EXPECT_EQ(s->Write("XY", 2), 2);
  }
  // A second stream of the same edit finds the written value.
  {
    auto s = data_->CreateBlobStream(notes_, TBlobStreamMode::bmRead);
    EXPECT_EQ(ReadAll(*s), "0123456789XY");
  }
  data_->Post();
  EXPECT_EQ(StoredNotes(1), "0123456789XY");
}

TEST_F(BlobStreamTest, AStreamThatMayWriteIsRefusedOutsideAnEdit) {
  data_->First();
  EXPECT_EQ(DatabaseErrorOf([&] { data_->CreateBlobStream(notes_, TBlobStreamMode::bmWrite); }),
            "Dataset not in edit or insert mode");
  // The refused call must leave no BLOB open on the row, or the failed attempt would affect later
  // work on it.
  EXPECT_FALSE(data_->Handle()->IsBlobOpen(true, 5, data_->ActiveBuffer()));
  notes_->SetReadOnly(true);
  data_->Edit();
  EXPECT_EQ(DatabaseErrorOf([&] { data_->CreateBlobStream(notes_, TBlobStreamMode::bmReadWrite); }),
            "Field 'Notes' cannot be modified");
  data_->Cancel();
}

TEST_F(BlobStreamTest, APositionOutsideTheBlobRangeIsRefusedAndKept) {
  data_->First();
  auto s = data_->CreateBlobStream(notes_, TBlobStreamMode::bmRead);
  s->Seek(4, TSeekOrigin::soBeginning);
  const int64_t tooFar = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  // Each case starts from position 4 on a 10-byte memo. Moving by -5 would give -1, while the
  // largest int32_t from the end would give 2147483657, beyond the 32-bit range that positions are
  // held to.
  const std::pair<int64_t, TSeekOrigin> cases[] = {
      {-5, TSeekOrigin::soCurrent}, {-1, TSeekOrigin::soBeginning}, {tooFar, TSeekOrigin::soBeginning},
      {std::numeric_limits<int32_t>::max(), TSeekOrigin::soEnd}};
  for (const auto& [offset, origin] : cases) {
    EXPECT_THROW(s->Seek(offset, origin), EStreamError) << offset;
    EXPECT_EQ(s->Position(), 4);
  }
}

TEST_F(BlobStreamTest, AWriteTheEngineRefusesIsRaisedNamingTheTable) {
  data_->First();
  data_->Edit();
  auto s = data_->CreateBlobStream(notes_, TBlobStreamMode::bmReadWrite);
  data_->CloseBlob(notes_);  // the BLOB closed through another path
  const EVarnelEngineError e = CatchEngineError([&] { s->Write("lost", 4); });
  EXPECT_EQ(e.ErrorCode(), 10030);
  EXPECT_NE(e.Message.find("type1.DAT"), std::string::npos) << e.Message;
  // A failed write must not advance the position, since nothing was stored.
  EXPECT_EQ(s->Position(), 0);
  // The stream goes before Cancel, so it does not outlive the edit it was created for.
  s.reset();
  data_->Cancel();
  EXPECT_EQ(StoredNotes(1), "0123456789");
}
