/*
 * Checks the table's data file byte by byte and the rules for opening, sharing and closing it.
 * Most tests write a small table into a temporary folder, change its bytes or use it through a
 * cursor, then compare the file with what they expect. The file is a 127-byte header, one 768-byte
 * descriptor per field and then the records, and the fixed offsets used throughout rest on that
 * layout. The sharing tests set two cursors on one file, where the change counter at the start of
 * the header tells one cursor that the other has written.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/data_file_fixture.h"
#include "engine/blob/blob_file.h"
#include "engine/engine_error_code.h"
#include "engine/format/table_cipher.h"
#include "platform/date_time.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Writes bytes at offset of image.
void Put(Bytes& image, size_t offset, const Bytes& bytes) {
  // Overwrites in place and does not grow the image, so the image must already reach past offset +
  // bytes.size().
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Strings are stored as a length byte and the characters, so s may have at most 255. "Name"
// becomes 4, 'N', 'a', 'm', 'e'; the rest of its slot stays zero in the image.
Bytes Text(const std::string& s) {
  Bytes b{static_cast<uint8_t>(s.size())};
  b.insert(b.end(), s.begin(), s.end());
  return b;
}

// A record takes 26 bytes: 9 for the record header, 12 for Name (a flag byte and 11 bytes of
// storage) at 9, and 5 for Count (a flag byte and 4) at 21. ID takes no space of its own; it is
// the record ID at offset 5 of the record header.
TableSchema FishFields() {
  return TableSchema().Field("Name", fcString, 10).Field("Count", fcInteger).Field("ID", fcInteger, 0, fsAutoInc);
}

class DataFileTest : public EngineTest {
 protected:
  testing_support::TempDir dir_;
  // Built from dir_, which must therefore stay declared before it.
  std::string path_ = dir_.Path("fish.DAT");
};

TEST_F(DataFileTest, GoldenBytesOfAnEncryptedTable) {
  // The header stores a time, so the clock has to stand still for the bytes to be predictable.
  ClockGuard clock(45000.5);
  GetEngineSession()->AddPassword("Zelvo");
  WriteTable(path_, FishFields().Encrypt("Zelvo").Describe("Fish log"));
  {
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(path_);
    table.Open();
    EXPECT_EQ(table.RecordSize(), 26);
    EXPECT_EQ(table.GetPassword(), "Zelvo");
    TRecord* r = table.AllocateRecord();
    r->InitNew();
    // All 11 bytes of storage are given; those after the text are zero and reach the file as such.
    const uint8_t name[11] = {'G', 'o', 'l', 'd', 'i', 'e'};
    const uint8_t count[4] = {42, 0, 0, 0};
    table.SetFieldValue(false, 1, r->GetBuffer(), name, false);
    table.SetFieldValue(false, 2, r->GetBuffer(), count, false);
    // The new record is written here, since an exclusive cursor writes its changes when it closes.
    // The file must be read only after this.
    table.Close();
  }
  Bytes file = ToBytes(dir_.Read("fish.DAT"));
  ASSERT_EQ(file.size(), 127u + 3 * 768 + 26);

  Bytes header(127, 0);
  Put(header, 0, {3, 0, 0, 0});      // change counter: create, close, close
  Put(header, 4, {0x00, 0x02, 0, 0});  // BLOB block size 512
  Put(header, 8, {3});                 // version
  Put(header, 13, {2, 0, 0, 0});       // next physical record number
  Put(header, 17, {1, 0, 0, 0});       // last record ID
  // Three 16-bit numbers: record size 26, three fields, no BLOB fields.
  Put(header, 21, {26, 0, 3, 0, 0, 0});
  // The difference is -648593.5, stored as a little-endian double.
  Put(header, 27, {0x00, 0x00, 0x00, 0x00, 0x23, 0xcb, 0x23, 0xc1});  // 45000.5 - 693594
  Put(header, 35, Text("Fish log"));
  Put(header, 86, {1});
  Put(header, 87, Text("Zelvo"));
  Bytes storedHeader(file.begin(), file.begin() + 127);
  // Makes sure the description is really encrypted on disk; the comparison after decryption alone
  // would not show where the ciphertext lies.
  EXPECT_NE(Bytes(storedHeader.begin() + 36, storedHeader.begin() + 44), ToBytes("Fish log"));
  // Only the characters are encrypted, each text as a run of its own over its actual length. The
  // length bytes at 35 and 87 stay plain, so decryption starts one byte after them.
  DecryptBuffer(storedHeader.data() + 36, 8, HeaderKeyPair);
  DecryptBuffer(storedHeader.data() + 88, 5, HeaderKeyPair);
  EXPECT_EQ(storedHeader, header);

  Bytes descriptors(3 * 768, 0);
  Put(descriptors, 0, {1, 0});
  Put(descriptors, 2, Text("Name"));
  // Type, subtype, length 10, storage size 11 and offset 9 of the field's slot in the record, the
  // last three as 16-bit numbers.
  Put(descriptors, 84, {fcString, 0, 10, 0, 11, 0, 9, 0});
  Put(descriptors, 768, {2, 0});
  Put(descriptors, 770, Text("Count"));
  Put(descriptors, 768 + 84, {fcInteger, 0, 0, 0, 4, 0, 21, 0});
  Put(descriptors, 1536, {3, 0});
  Put(descriptors, 1538, Text("ID"));
  Put(descriptors, 1536 + 84, {fcInteger, fsAutoInc, 0, 0, 4, 0, 5, 0});
  Bytes storedDescriptors(file.begin() + 127, file.begin() + 127 + 3 * 768);
  DecryptBuffer(storedDescriptors.data(), storedDescriptors.size(), RecordKeyPair);  // one run
  EXPECT_EQ(storedDescriptors, descriptors);

  const Bytes record = {0, 0, 0, 0, 0, 1, 0, 0, 0,                 // live, no link, ID 1
                        1, 'G', 'o', 'l', 'd', 'i', 'e', 0, 0, 0, 0, 0,  // Name
                        1, 42, 0, 0, 0};                              // Count
  Bytes storedRecord(file.begin() + 127 + 3 * 768, file.end());
  // The record is a run of its own, separate from the descriptors before it.
  DecryptBuffer(storedRecord.data(), storedRecord.size(), RecordKeyPair);
  EXPECT_EQ(storedRecord, record);
}

// One kind of damage: bytes replace those at offset, counted from the start of the file, and the
// two codes say how a normal and a repairing open must answer.
struct Corruption {
  const char* what;
  size_t offset;
  Bytes bytes;
  EngineErrorCode code;
  EngineErrorCode repairCode;  // while repairing only memory bounds apply (0: opens)
};

TEST_F(DataFileTest, CorruptHeaderOrDescriptorsAreRefusedAtOpen) {
  const size_t d1 = 127, d2 = 127 + 768, d3 = 127 + 2 * 768;
  // Numbers are little-endian: 0x88, 0x13 is 5000. Count moved to 22 would end at 22 + 1 + 4 = 27,
  // past the 26-byte record; offset 4 lies inside the 9-byte record header; a string of length 10
  // needs 11 bytes of storage, not 12; an AutoInc field must sit at offset 5.
  const Corruption cases[] = {
      {"version 2", 8, {2}, ec::WrongVersion, ec::WrongVersion},
      {"record size 0", 21, {0, 0}, ec::RecordsCorrupt, ec::RecordsCorrupt},
      {"record size 8", 21, {8, 0}, ec::RecordsCorrupt, ec::RecordsCorrupt},
      {"field count 5000", 23, {0x88, 0x13}, ec::RecordsCorrupt, ec::RecordsCorrupt},
      {"record and calculated area beyond 65535", 111, {0xFF, 0xFF}, ec::RecordsCorrupt,
       ec::RecordsCorrupt},
      {"next record number 0", 13, {0, 0, 0, 0}, ec::RecordsCorrupt, 0},
      {"block size 7", 4, {7, 0, 0, 0}, ec::BlobsCorrupt, 0},
      {"block size 65536", 4, {0, 0, 1, 0}, ec::BlobsCorrupt, 0},
      // Repair goes on to open the BLOB file, which this table lacks.
      {"33 BLOB fields", 25, {33, 0}, ec::BlobsCorrupt, ec::InvalidPath},
      {"slot past the record", d2 + 90, {22, 0}, ec::RecordsCorrupt, 0},
      {"slot over the record header", d1 + 90, {4, 0}, ec::RecordsCorrupt, 0},
      {"unknown type", d1 + 84, {16}, ec::RecordsCorrupt, 0},
      {"storage size off the rule", d1 + 88, {12}, ec::RecordsCorrupt, 0},
      {"AutoInc away from the record ID", d3 + 90, {9, 0}, ec::RecordsCorrupt, 0},
  };
  // Written anew for each case, so that the file bears one damage at a time.
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTable(path_, FishFields());
    std::string image = dir_.Read("fish.DAT");
    std::copy(c.bytes.begin(), c.bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(c.offset));
    dir_.Write("fish.DAT", image);
    for (bool exclusive : {true, false}) {
      TDataFile table;
      table.SetExclusive(exclusive);
      table.SetFileName(path_);
      EVarnelEngineError e = CatchEngineError([&] { table.Open(); });
      EXPECT_EQ(e.ErrorCode(), c.code);
      EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
      EXPECT_FALSE(table.IsOpen());
      // A refused open must write nothing, not even a new change counter, in either mode.
      EXPECT_EQ(dir_.Read("fish.DAT"), image);
    }
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(path_);
    // Has to be set before Open, which then lets through damage that repair can deal with.
    table.Repairing = true;
    if (c.repairCode == 0) {
      table.Open();
      EXPECT_TRUE(table.IsOpen());
    } else {
      EXPECT_EQ(CatchEngineError([&] { table.Open(); }).ErrorCode(), c.repairCode);
      EXPECT_EQ(dir_.Read("fish.DAT"), image);
    }
  }
}

TEST_F(DataFileTest, ShortFilesAreRefused) {
  WriteTable(path_, FishFields());
  const std::string image = dir_.Read("fish.DAT");
  // An empty file, one that ends inside the header, and one with the header but just one of its
  // three descriptors.
  for (size_t length : {size_t{0}, size_t{100}, size_t{127 + 768}}) {
    dir_.Write("fish.DAT", image.substr(0, length));
    TDataFile table;
    table.SetExclusive(true);
    table.SetFileName(path_);
    EXPECT_EQ(CatchEngineError([&] { table.Open(); }).ErrorCode(), ec::RecordsCorrupt) << length;
    // The refused file is neither padded nor cut.
    EXPECT_EQ(dir_.Read("fish.DAT").size(), length);
  }
}

TEST_F(DataFileTest, FileNamesGetTheDataExtension) {
  // Blanks around the name go, and any extension but .dat, in whatever case, is replaced. A dot
  // counts only after the last separator, so the one in my.dir is left alone.
  const struct {
    const char* given;
    const char* full;
  } cases[] = {
      {"type1", "type1.DAT"},
      {"  type1.dat  ", "type1.dat"},
      {"type1.old", "type1.DAT"},
      {"data\\type1.Dat", "data\\type1.Dat"},
      {"my.dir\\type1", "my.dir\\type1.DAT"},
      {"my.dir/type1", "my.dir/type1.DAT"},
  };
  TDataFile table;
  for (const auto& c : cases) EXPECT_EQ(table.GetFullFileName(c.given), c.full) << c.given;
}

TEST_F(DataFileTest, OnlyLanguageZeroOpens) {
  WriteTable(path_, FishFields());
  std::string image = dir_.Read("fish.DAT");
  image[103] = 9;
  dir_.Write("fish.DAT", image);
  TDataFile table;
  table.SetFileName(path_);
  EXPECT_EQ(CatchEngineError([&] { table.Open(); }).ErrorCode(), ec::LanguageNotAvailable);
  EXPECT_FALSE(table.IsOpen());
}

TEST_F(DataFileTest, EncryptedTableAsksForItsPassword) {
  WriteTable(path_, FishFields().Encrypt("Zelvo"));
  TDataFile table;
  table.SetFileName(path_);
  EXPECT_EQ(CatchEngineError([&] { table.Open(); }).ErrorCode(), ec::PasswordRequired);

  int asked = 0;
  // True means look for the password again, false gives up: the answers are true, true, false, so
  // Open asks three times before it fails.
  table.SetPasswordEvent([&] { return ++asked < 3; });  // never adds it
  EXPECT_EQ(CatchEngineError([&] { table.Open(); }).ErrorCode(), ec::PasswordRequired);
  EXPECT_EQ(asked, 3);

  table.SetPasswordEvent([&] {
    GetEngineSession()->AddPassword("Zelvo");
    return true;
  });
  table.Open();
  EXPECT_TRUE(table.IsEncrypted());
  table.Close();
  EXPECT_FALSE(table.DoPassword());  // the request does not survive a close
}

TEST_F(DataFileTest, IndexAndBlobFilesFollowTheTable) {
  WriteTable(path_, TableSchema().Field("Notes", fcBlob, 0, fsMemo));
  // Reads the change counter, the first four bytes of the file, straight from disk and not through
  // the cursor.
  auto counter = [&](const char* name) {
    const std::string bytes = dir_.Read(name);
    uint32_t v;
    std::memcpy(&v, bytes.data(), 4);
    return v;
  };
  const uint32_t dataBefore = counter("fish.DAT"), blobBefore = counter("fish.BLB");
  TDataFile table;
  table.SetFileName(path_);
  table.Open();
  EXPECT_TRUE(table.BlobFile()->IsOpen());
  table.Flush();  // a shared cursor's write: every header moves
  EXPECT_EQ(counter("fish.DAT"), dataBefore + 1);
  EXPECT_EQ(counter("fish.BLB"), blobBefore + 1);
  // A temporary table takes its files with it when it closes, the BLOB file included.
  table.Temporary = true;
  table.Close();
  EXPECT_TRUE(dir_.List().empty());
}

class DataFileSharingTest : public SmallTableTest {};

TEST_F(DataFileSharingTest, ChangeCounterMakesOtherCursorsReread) {
  MakeTable(3);
  TDataFile reader, writer;
  OpenTable(reader, false);
  OpenTable(writer, false);
  // Reading now puts the row into the reader's cache, which the later steps depend on.
  EXPECT_EQ(ValueOf(reader.GetRecord(1, 1, rdForward)), 1);

  TRecord* r = writer.GetRecord(1, 1, rdForward);
  int32_t value = 111;
  // The value starts at 10, after the 9-byte record header and the field's flag byte.
  std::memcpy(r->GetBuffer() + 10, &value, 4);
  r->SetModified();
  writer.Flush();

  EXPECT_EQ(ValueOf(reader.GetRecord(1, 1, rdForward)), 1);  // cached until checked
  reader.CheckForChanges();
  EXPECT_EQ(reader.Header().changeCounter, writer.Header().changeCounter);
  EXPECT_EQ(ValueOf(reader.GetRecord(1, 1, rdForward)), 111);

  // A header lock (or exclusive use) means nobody else writes: no re-read.
  writer.Flush();
  // The flush before this moved the counter on disk, so the reader staying behind shows that it
  // did not look.
  reader.SetHeaderLocked(true);
  reader.CheckForChanges();
  EXPECT_NE(reader.Header().changeCounter, writer.Header().changeCounter);
}

TEST_F(DataFileSharingTest, ReReadHeaderWithAnotherLayoutIsRefused) {
  MakeTable(3);
  TDataFile reader;
  OpenTable(reader, false);
  std::string image = dir_.Read("small.DAT");
  // The counter must differ from the one the reader knows, or it would not take up the new header
  // at all.
  image[0] = static_cast<char>(image[0] + 1);
  image[21] = 20;  // record size 14 -> 20
  dir_.Write("small.DAT", image);
  EXPECT_EQ(CatchEngineError([&] { reader.CheckForChanges(); }).ErrorCode(), ec::RecordsCorrupt);
  // The refused header must not replace the one in memory, which fits the 14-byte records.
  EXPECT_EQ(reader.Header().recordSize, 14);
}

TEST_F(DataFileSharingTest, OnlyExclusiveCursorsWriteAtClose) {
  MakeTable(3);
  const std::string before = dir_.Read("small.DAT");
  // Shared goes first: its close drops the change and leaves the file as it was, so the exclusive
  // round still starts from the original.
  for (bool exclusive : {false, true}) {
    TDataFile table;
    OpenTable(table, exclusive);
    TRecord* r = table.GetRecord(2, 1, rdForward);
    r->GetBuffer()[10] = 99;
    r->SetModified();
    table.Close();
    const std::string after = dir_.Read("small.DAT");
    EXPECT_EQ(after == before, !exclusive);
    // Skips the header, the single descriptor, record 1 of 14 bytes and the 10 bytes before the
    // value in record 2, whose value was 2.
    EXPECT_EQ(after[static_cast<size_t>(127 + 768 + 14 + 10)], exclusive ? 99 : 2);
  }
}

}  // namespace
