// The index file on disk: format, definitions, key maintenance with the write
// scope, the cursor over ranges, and refusal of damaged files.
#include "engine/index/index_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/engine_error.h"
#include "engine/format/field_descriptor.h"
#include "engine/format/key_encoding.h"
#include "engine/format/le_codec.h"
#include "engine/engine_fixture.h"
#include "support/index_tree_checker.h"
#include "support/temp_dir.h"

namespace {

// A table of three fields: 1 integer, 2 string, 3 BLOB.
class FakeTable : public TIndexFileOwner {
 public:
  FakeTable() {
    fields_[0].type = fcInteger;
    fields_[1].type = fcString;
    fields_[2].type = fcBlob;
  }
  bool IsEncrypted() const override { return encrypted; }
  void GetRecordKeyPair(uint8_t& low, uint8_t& high) const override { low = 0x6B, high = 0xD2; }
  bool IsRepairing() const override { return repairing; }
  const FieldDescriptor& GetIndexFieldDesc(uint16_t n) const override {
    // Field numbers start at 1 and the array at 0. A number outside 1 to 3 raises an error before
    // fields_ is indexed.
    if (n < 1 || n > 3) RaiseEngineError(ec::InvalidField);
    return fields_[n - 1];
  }
  bool HasIndexField(uint16_t n) const override { return n >= 1 && n <= 3; }
  uint32_t GetPhysicalRecordCount() const override { return physicalCount; }
  // The record is nothing but its own number in four bytes, which lets a filter callback such as
  // EvenOnly decide by record number.
  void CopyRecordForFilter(uint32_t n, std::vector<uint8_t>& record) override {
    record.assign(4, 0);
    le::PutU32(record.data(), n);
  }
  void ResetCursor() override { ++resets; }
  void ResyncCursor() override {}

  bool encrypted = false, repairing = false;
  uint32_t physicalCount = 0;
  // Counts the cursor resets, so a test can tell that the index file noticed a change made
  // elsewhere.
  int resets = 0;

 private:
  FieldDescriptor fields_[3];
};

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Unique key of one integer field: presence byte and the value.
std::vector<uint8_t> IntKey(int32_t v) {
  // All five bytes start as 1 and the last four are overwritten, so the presence byte stays 1:
  // IntKey(10) is 01 80 00 00 0A.
  std::vector<uint8_t> k(5, 1);
  auto b = Int32ToKey(v);
  std::copy(b.begin(), b.end(), k.begin() + 1);
  return k;
}

// The definition calls take sixteen-entry arrays together with a field count; entries beyond the
// count stay zero.
const uint16_t kFieldOne[16] = {1};
const uint16_t kFieldTwo[16] = {2};
const uint8_t kNoFlags[16] = {};

class IndexFileTest : public EngineTest {
 protected:
  void SetUp() override { path_ = dir_.Path("table.IDX"); }

  // A new exclusive file with a primary index on field 1 holding keys.
  TIndexFile& Create(std::initializer_list<int32_t> keys = {}) {
    file_ = std::make_unique<TIndexFile>(&table_);
    // The name of the data file is given; the index file itself appears beside it as table.IDX,
    // the path kept in path_.
    file_->SetFileName(dir_.Path("table.dat"));
    file_->SetExclusive(true);
    file_->CreateFile();
    file_->DefinePrimaryIndex(5, 1, false, false, true, kFieldOne, kNoFlags);
    // Each record number equals its key value, so GetRecordNumber tells a test directly which key
    // the cursor is on.
    for (int32_t v : keys) file_->InsertKey(IntKey(v).data(), static_cast<uint32_t>(v));
    return *file_;
  }
  void Save() {
    // The count is taken first because the header stores it, and the header is written last, after
    // the pages it describes.
    file_->CountRecords();
    file_->FlushPages();
    file_->WriteHeader();
  }
  void Reopen(bool exclusive = true) {
    file_->Close();
    file_->SetExclusive(exclusive);
    file_->Open();
  }

  testing_support::TempDir dir_;
  std::string path_;
  FakeTable table_;
  // Declared after table_, so it is destroyed first and its owner pointer stays valid until then.
  std::unique_ptr<TIndexFile> file_;
};

// Create has defined a primary index, yet the expected image shows no descriptor for it: a
// definition stays in memory until WriteHeader is called.
TEST_F(IndexFileTest, NewFileGoldenBytes) {
  Create();
  file_->Close();
  std::vector<uint8_t> bytes = FileBytes(path_);
  std::vector<uint8_t> expected(4096, 0);
  expected[0] = 1;   // change counter
  expected[8] = 3;   // version
  expected[10] = 0x10;  // end offset 4096
  // Descriptors are 120 bytes each and start at offset 14, so slot 31 begins at 3734. Its name is
  // a length byte followed by room for 30 characters, which puts the key length at +31.
  const int deleted = 14 + 120 * 31;
  expected[deleted] = 11;
  std::string name = "Sys Deleted";
  std::copy(name.begin(), name.end(), expected.begin() + deleted + 1);
  expected[deleted + 31] = 5;  // key length
  EXPECT_EQ(bytes, expected);
}

TEST_F(IndexFileTest, FullFileName) {
  TIndexFile f(&table_);
  // Blanks around the name are cut and the extension is replaced, or added when there is none; the
  // folder stays.
  EXPECT_EQ(f.GetFullFileName("  data/type1.DAT "), "data/type1.IDX");
  EXPECT_EQ(f.GetFullFileName("type1"), "type1.IDX");
  EXPECT_EQ(f.GetFullFileName("type1.IDX"), "type1.IDX");
}

TEST_F(IndexFileTest, DefinitionChecks) {
  Create();
  uint16_t many[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  uint16_t blob[16] = {3};
  EXPECT_EQ(CatchEngineError([&] { file_->DefinePrimaryIndex(5, 1, false, false, true, kFieldOne, kNoFlags); })
                .ErrorCode(), ec::PrimaryIndexExists);
  struct Case {
    std::string name;
    uint8_t fields;
    const uint16_t* numbers;
    EngineErrorCode code;
  };
  // The rows run in order on one file and depend on each other: "byname  " is a duplicate only
  // because "ByName" was accepted before. Names match without regard to case or trailing blanks,
  // but a leading blank is refused. Names are cut to 30 characters, so the last two rows collide.
  const Case cases[] = {
      {"", 1, kFieldTwo, ec::IndexNameMissing},
      {"1st", 1, kFieldTwo, ec::InvalidIndexName},
      {" lead", 1, kFieldTwo, ec::InvalidIndexName},
      {"ByBlob", 1, blob, ec::InvalidIndexFieldType},
      {"Wide", 16, many, ec::IndexLimits},  // 16 + the primary's 1
      {"ByName", 1, kFieldTwo, ec::None},
      {"  BYNAME ", 1, kFieldTwo, ec::InvalidIndexName},
      {"byname  ", 1, kFieldTwo, ec::IndexExists},
      {std::string(35, 'x'), 1, kFieldTwo, ec::None},
      {std::string(30, 'x') + "yyyyy", 1, kFieldTwo, ec::IndexExists},  // same once cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto add = [&] { file_->AddIndex(c.name, 6, c.fields, false, false, false, c.numbers, kNoFlags); };
    if (c.code == ec::None) {
      add();
    } else {
      EXPECT_EQ(CatchEngineError(add).ErrorCode(), c.code);
    }
  }
  // Two of the rows were accepted. The primary index in slot 0 is not counted, so the secondary
  // indexes are slots 1 and 2.
  EXPECT_EQ(file_->GetIndexCount(), 2);
  EXPECT_EQ(file_->GetIndexDescriptor(2).name, std::string(30, 'x'));
  // Leaf compression: a non-unique single string field is compressed.
  EXPECT_EQ(file_->GetIndexDescriptor(1).leafCompression, 1);
  EXPECT_EQ(file_->GetIndexDescriptor(0).leafCompression, 0);
  file_->SelectIndexByName("BYNAME");
  EXPECT_EQ(file_->SelectedSlot(), 1);
  // An unknown name raises nothing and falls back to the primary index, although slot 1 was
  // selected just before.
  file_->SelectIndexByName("unknown");
  EXPECT_EQ(file_->SelectedSlot(), 0);
}

TEST_F(IndexFileTest, KeysSurviveFlushAndReopen) {
  Create({5, 1, 9, 3});
  EXPECT_EQ(CatchEngineError([&] { file_->CheckUniqueKey(IntKey(9).data()); }).ErrorCode(), ec::DuplicateKey);
  EXPECT_EQ(CatchEngineError([&] { file_->DeleteKey(IntKey(4).data()); }).ErrorCode(), ec::KeyNotFound);
  // The key moves from 9 to 7 but still files record 9, so the walk over keys 1, 3, 5, 7 gives
  // records 1, 3, 5, 9. The two refused calls above must leave no trace in it.
  file_->UpdateKey(IntKey(9).data(), IntKey(7).data(), 9);
  Save();
  Reopen();
  EXPECT_EQ(file_->Header().recordCount, 4u);
  std::vector<uint32_t> records;
  for (file_->First(); !file_->Eof(); file_->MoveBy(1)) records.push_back(file_->GetRecordNumber());
  EXPECT_EQ(records, (std::vector<uint32_t>{1, 3, 5, 9}));
}

// The page cache holds 31 pages for each index of the file (here the
// primary, one secondary and "Sys Deleted"), and an index in use may take
// the room the others leave; half-full leaves count by their bytes, so more
// of them fit the same room.
TEST_F(IndexFileTest, ItsIndexesShareOnePageBudget) {
  Create();
  file_->AddIndex("ByName", 6, 1, false, false, false, kFieldTwo, kNoFlags);
  // The integer keys belong to the primary index, so it is selected again after the secondary
  // index was added.
  file_->SelectIndex(0);
  // Ascending inserts leave split leaves with 227 keys each, so 60000 keys need over 260 leaves,
  // more than the cache can hold during the walk.
  for (int32_t v = 1; v <= 60000; ++v) file_->InsertKey(IntKey(v).data(), static_cast<uint32_t>(v));
  Save();
  Reopen();
  int32_t seen = 0;
  for (file_->First(); !file_->Eof(); file_->MoveBy(1)) ++seen;
  EXPECT_EQ(seen, 60000);
  EXPECT_EQ(file_->Cache().Bound(), 3 * 31);
  EXPECT_EQ(file_->Cache().CachedPages(0), file_->Cache().CachedPages());
  // The number of pages may pass 93 because half-full leaves are charged by their bytes; the
  // charged total stays within one page above the budget.
  EXPECT_GT(file_->Cache().CachedPages(), 3 * 31);
  EXPECT_LE(file_->Cache().ChargedBytes(), static_cast<size_t>(3 * 31 + 1) * kIndexPageSize);
}

TEST_F(IndexFileTest, RolledBackWriteLeavesFilesAsBefore) {
  Create({2, 4, 6});
  Save();
  std::vector<uint8_t> before = FileBytes(path_);
  file_->BeginWrite();
  try {
    for (int32_t v = 100; v < 1200; ++v) {
      // By now 1000 keys are in. A leaf holds 453 keys of this length, so the rollback has to undo
      // page splits and not just added entries.
      if (v == 1100) RaiseEngineError(ec::WriteError);
      file_->InsertKey(IntKey(v).data(), static_cast<uint32_t>(v));
    }
  } catch (const EVarnelEngineError&) {
    file_->RollBackWrite();
  }
  file_->FlushPages();
  Save();  // writes the restored header (counter + 1)
  std::vector<uint8_t> after = FileBytes(path_);
  ASSERT_EQ(after.size(), before.size());
  // The first four bytes are the change counter, which the extra header write raises by one;
  // everything behind it must be identical.
  EXPECT_TRUE(std::equal(after.begin() + 4, after.end(), before.begin() + 4));
  EXPECT_EQ(le::GetU32(after.data()), le::GetU32(before.data()) + 1);
}

TEST_F(IndexFileTest, CursorOverRange) {
  Create();
  for (int32_t v = 1; v <= 100; ++v) file_->InsertKey(IntKey(v).data(), static_cast<uint32_t>(v));
  file_->CountRecords();
  // The range is cleared, then given its bounds, then made active, and ApplyRange puts it into
  // effect. Both bounds are inclusive, so 10 to 20 holds 11 records.
  file_->ResetRange();
  file_->SetRangeStart(IntKey(10).data());
  file_->SetRangeEnd(IntKey(20).data());
  file_->SetRangeActive();
  file_->ApplyRange();
  EXPECT_EQ(file_->GetRecordCount(), 11);
  file_->First();
  EXPECT_EQ(file_->GetRecordNumber(), 10u);
  EXPECT_EQ(file_->GetPosition(), 1);
  file_->Last();
  EXPECT_EQ(file_->GetRecordNumber(), 20u);
  EXPECT_EQ(file_->GetPosition(), 11);
  file_->MoveBy(1);
  EXPECT_TRUE(file_->Eof());
  EXPECT_EQ(file_->GetRecordNumber(), 20u);  // never beyond the range
  file_->First();
  // Moving before the first record sets Bof but keeps the cursor on record 10, so the next
  // MoveBy(5) lands on 15.
  file_->MoveBy(-3);
  EXPECT_TRUE(file_->Bof());
  EXPECT_EQ(file_->GetRecordNumber(), 10u);
  file_->MoveBy(5);
  EXPECT_EQ(file_->GetRecordNumber(), 15u);

  struct Find {
    int32_t key;
    bool nearest;
    bool found;
    uint32_t at;
  };
  // The rows share one cursor and depend on their order. A nearest search outside the range is
  // held at its edge, 10 or 20; the last two searches fail without nearest and must leave the
  // cursor on 12.
  const Find finds[] = {{5, true, false, 10}, {25, true, false, 20}, {12, true, true, 12},
                        {5, false, false, 12}, {200, false, false, 12}};
  for (const Find& f : finds) {
    SCOPED_TRACE(f.key);
    EXPECT_EQ(file_->FindKey(IntKey(f.key).data(), f.nearest), f.found);
    EXPECT_EQ(file_->GetRecordNumber(), f.at);
  }
  // Positions start at 1 inside the range, so 5 is the key 14. A position past the end stops on
  // the last record with Eof set.
  file_->GotoPosition(5);
  EXPECT_EQ(file_->GetRecordNumber(), 14u);
  file_->GotoPosition(1000);
  EXPECT_TRUE(file_->Eof());
  EXPECT_EQ(file_->GetRecordNumber(), 20u);
  // Keep crack: at EOF the last record re-found stays at EOF.
  EXPECT_TRUE(file_->FindKey(IntKey(20).data(), true, true));
  EXPECT_TRUE(file_->Eof());

  // Start above end: an empty view.
  file_->SetRangeStart(IntKey(30).data());
  file_->SetRangeEnd(IntKey(20).data());
  file_->ApplyRange();
  EXPECT_EQ(file_->GetRecordCount(), 0);
  file_->First();
  EXPECT_TRUE(file_->Bof() && file_->Eof());
  EXPECT_EQ(file_->GetRecordNumber(), 0u);
}

// Reads the number that FakeTable::CopyRecordForFilter wrote into the record.
bool EvenOnly(void*, const uint8_t* record, int32_t) { return le::GetU32(record) % 2 == 0; }

TEST_F(IndexFileTest, CallbackFilterHidesRecords) {
  Create({1, 2, 3, 4, 5});
  file_->CountRecords();
  file_->ResetRange();
  file_->SetCallbackFilter(&EvenOnly, nullptr, true);
  file_->First();
  EXPECT_EQ(file_->GetRecordNumber(), 2u);
  // Key 3 exists but its record is hidden, so an exact search fails and the cursor stays on 2. The
  // nearest search below moves on to the next visible record, 4.
  EXPECT_FALSE(file_->FindKey(IntKey(3).data(), false));
  EXPECT_EQ(file_->GetRecordNumber(), 2u);
  EXPECT_FALSE(file_->FindKey(IntKey(3).data(), true));
  EXPECT_EQ(file_->GetRecordNumber(), 4u);
  // Only key 5 follows and it is hidden, so the cursor reaches Eof while still on record 4.
  file_->MoveBy(5);
  EXPECT_TRUE(file_->Eof());
  EXPECT_EQ(file_->GetRecordNumber(), 4u);
  EXPECT_EQ(file_->GetPosition(), 4);  // positions count hidden keys too
}

TEST_F(IndexFileTest, RangeBoundsFollowTheSelectedDirection) {
  Create({1, 2, 3});
  uint16_t two[16] = {1};
  file_->AddIndex("Down", 5, 1, true, false, true, two, kNoFlags);
  // These keys go into the new index, which starts empty and needs its own entries for the same
  // records.
  for (int32_t v : {1, 2, 3}) file_->InsertKey(IntKey(v).data(), static_cast<uint32_t>(v));
  file_->CountRecords();
  file_->ResetRange();  // before the switch, as callers do
  file_->SelectIndexByName("Down");
  file_->SetRangeStart(IntKey(2).data());  // only a start: the end stays open
  file_->SetRangeActive();
  file_->ApplyRange();
  // In descending order a range starting at 2 covers 2 and then 1.
  EXPECT_EQ(file_->GetRecordCount(), 2);
  file_->First();
  EXPECT_EQ(file_->GetRecordNumber(), 2u);
  file_->MoveBy(1);
  EXPECT_EQ(file_->GetRecordNumber(), 1u);
}

TEST_F(IndexFileTest, KeyArithmetic) {
  struct Case {
    std::vector<uint8_t> in, inc, dec;
  };
  // The key is treated as one big-endian number with carry and borrow, so 01 FF FF plus one is 02
  // 00 00. All FF bytes stay as they are when incremented and all zeros when decremented; wrapping
  // would move a bound to the other end of the key order.
  const Case cases[] = {
      {{0x01, 0xFF, 0xFF}, {0x02, 0x00, 0x00}, {0x01, 0xFF, 0xFE}},
      {{0xFF, 0xFF}, {0xFF, 0xFF}, {0xFF, 0xFE}},
      {{0x02, 0x00, 0x00}, {0x02, 0x00, 0x01}, {0x01, 0xFF, 0xFF}},
      {{0x00, 0x00}, {0x00, 0x01}, {0x00, 0x00}},
  };
  for (const Case& c : cases) {
    auto k = c.in;
    TIndexFile::IncrementKey(k.data(), static_cast<int>(k.size()));
    EXPECT_EQ(k, c.inc);
    k = c.in;
    TIndexFile::DecrementKey(k.data(), static_cast<int>(k.size()));
    EXPECT_EQ(k, c.dec);
  }
  std::vector<uint8_t> k(4, 0);
  // The second argument is the first byte to fill and the third is the end, not included: 3, 3
  // fills nothing, and 1, 4 fills bytes 1 to 3.
  TIndexFile::FillKeyHigh(k.data(), 3, 3);
  EXPECT_EQ(k, std::vector<uint8_t>(4, 0));
  TIndexFile::FillKeyHigh(k.data(), 1, 4);
  EXPECT_EQ(k, (std::vector<uint8_t>{0, 0xFF, 0xFF, 0xFF}));
}

// Damaged files are refused with a status naming the ".IDX", without a crash
// and without writing anything.
TEST_F(IndexFileTest, DamagedFilesAreRefused) {
  struct Case {
    const char* name;
    int at;  // byte to change (header offsets; 4096+ = first page)
    std::vector<uint8_t> bytes;
    EngineErrorCode code;
  };
  const int slot0 = 14;
  // Numbers are little-endian, so 88 13 is 5000. The file has three pages after the header and
  // ends at 16384, the 0x4000 that the root case writes. A root entry is 13 bytes: key 5, child 4,
  // count 4, so the first subtree count lies 9 bytes into it. The 500 records are 0x01F4, which
  // makes F3 and F5 one short and one over.
  const Case cases[] = {
      {"version", 8, {2}, ec::WrongVersion},
      {"key length 5000", slot0 + 31, {0x88, 0x13}, ec::IndexPagesCorrupt},
      {"31 secondary indexes", 13, {31}, ec::IndexPagesCorrupt},
      {"end offset off a page", 9, {0x01, 0x20}, ec::IndexPagesCorrupt},
      {"root at the end offset", slot0 + 86, {0x00, 0x40}, ec::IndexPagesCorrupt},
      {"page count 65535", 4096 + 1, {0xFF, 0xFF}, ec::IndexPagesCorrupt},
      {"page type 7", 4096, {7}, ec::IndexPagesCorrupt},
      {"leaf chain cycle", 4096 + 7, {0x00, 0x10}, ec::IndexPagesCorrupt},
      // 500 keys: leaves at 4096 (227 keys) and 8192 (273), the root at 12288.
      {"leaf entry count 16 short", 4096 + 1, {211, 0}, ec::IndexPagesCorrupt},
      {"leaf entry count past its entries", 4096 + 1, {228, 0}, ec::IndexPagesCorrupt},
      {"stray byte behind the entries", 4096 + 4095, {0x5A}, ec::IndexPagesCorrupt},
      {"subtree count one short", 12288 + 13 + 9, {226, 0}, ec::IndexPagesCorrupt},
      {"subtree count one over", 12288 + 13 + 9, {228, 0}, ec::IndexPagesCorrupt},
      {"record count one short", 3974, {0xF3, 0x01}, ec::IndexPagesCorrupt},
      {"record count one over", 3974, {0xF5, 0x01}, ec::IndexPagesCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds the file anew, so the damage of one row cannot reach the next.
    Create();
    for (int32_t v = 1; v <= 500; ++v) file_->InsertKey(IntKey(v).data(), static_cast<uint32_t>(v));
    Save();
    file_->Close();
    {
      std::fstream io(path_, std::ios::in | std::ios::out | std::ios::binary);
      io.seekp(c.at);
      io.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    // Taken after the stream's block has ended and its data is on file; the last check compares
    // against this image to prove that refusing wrote nothing.
    std::vector<uint8_t> damaged = FileBytes(path_);
    EVarnelEngineError e = CatchEngineError([&] {
      file_->Open();
      // Some damage may show only when the pages are read, so the walk belongs to the guarded call
      // as much as Open does.
      for (file_->First(); !file_->Eof(); file_->MoveBy(1)) {
      }
    });
    EXPECT_EQ(e.ErrorCode(), c.code);
    EXPECT_NE(std::string(e.what()).find(".IDX"), std::string::npos) << e.what();
    file_->Close();
    EXPECT_EQ(FileBytes(path_), damaged);
  }
}

TEST_F(IndexFileTest, ChangeCounterReloadsAfterAnotherWriter) {
  Create({1, 2});
  Save();
  // Create opened the file exclusively; it is closed and reopened as shared so that a second
  // object can open it too.
  file_->Close();
  TIndexFile other(&table_);
  other.SetFileName(dir_.Path("table.dat"));
  file_->SetExclusive(false);
  file_->Open();
  other.Open();
  other.WriteLock();
  // The writer first picks up the current state under its lock, then changes keys, and stores
  // count, pages and header before unlocking.
  other.CheckForChanges();
  other.InsertKey(IntKey(3).data(), 3);
  other.CountRecords();
  other.FlushPages();
  other.WriteHeader();
  other.WriteUnlock();
  file_->ReadLock();
  file_->CheckForChanges();
  file_->ReadUnlock();
  EXPECT_EQ(file_->Header().recordCount, 3u);
  // Both objects report to the same table, so one reset means that the reader reloaded once and
  // the writer's own check reset nothing.
  EXPECT_EQ(table_.resets, 1);
}

}  // namespace
