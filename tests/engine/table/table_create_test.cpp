/*
 * Checks how a table definition is judged, completed and turned into files, and how existing
 * tables are renamed and emptied. Unsuitable definitions are fed one at a time to Create, and a
 * suitable one goes straight to ValidateTableDefinition, which rewrites its vectors in place. The
 * file tests build a TableSchema, let the fixture create it in a temporary directory, and then
 * compare the raw bytes, the directory listing or a reopened TDataFile. Errors are seen through
 * CatchEngineError, while the field and index at fault are read from the engine session, so the
 * engine must be running in each test.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/file_session.h"
#include "engine/format/le_codec.h"
#include "engine/table/table_definition.h"
#include "platform/date_time.h"
#include "support/file_faults/fault_injection.h"
#include "engine/table_fixture.h"

// Non-zero runs of the files of the golden table (counters at 3: the
// header write and the flushes of the two closes of creation).
constexpr char kGoldenData[] =
    "0:03\n5:02\n8:03\n13:01\n21:3400070001\n31:23CB23C106676F6C64656E\n107:01\n"
    "127:0100044E616D65\n211:01000A000B0009\n895:020004426F726E\n979:02\n983:040015\n"
    "1663:030006576569676874\n1747:07\n1751:08001A\n2431:0400055072696365\n2515:08\n2518:02080223\n"
    "3199:050006416374697665\n3283:04\n3287:02002C\n3967:0600024964\n4051:061D\n4055:040005\n"
    "4735:0700054E6F746573\n4819:0316\n4823:04002F\n";
constexpr char kGoldenIndex[] =
    "0:03\n8:030010\n13:01\n45:05\n49:010001\n68:06\n134:0642794E616D65\n165:10000101000101\n"
    "188:01\n3734:0B5379732044656C65746564\n3765:05\n";
constexpr char kGoldenBlob[] =
    "0:03\n8:03\n14:02\n";

namespace {

using Mutate = void (*)(TableSchema&);

// One change to a sound definition and the refusal it must cause. `mutate` is a plain function
// pointer, so a case's lambda cannot capture anything. `field` and `index` are the names expected
// in the session afterwards, with "" where the error concerns no single field or index.
struct RefusedCase {
  const char* what;
  Mutate mutate;
  EngineErrorCode code;
  const char* field;
  const char* index;
};

// The cases start from a two-field table, Id and Name, so that the change made by the case is what
// the refusal answers to. The expected names are in their cleaned form, trimmed and cut to 30
// characters, because the checks work on that form.
TEST(TableDefinitionChecks, EachFaultIsRefusedWithItsCodeAndDetails) {
  EngineRunning engine;
  testing_support::TempDir dir;
  const RefusedCase cases[] = {
      {"1025 fields before any name", [](TableSchema& s) {
         // These entries also have a bad name, type 0 and repeated numbers. FieldLimits is still
         // expected, so the count has to be checked before the single fields are looked at.
         s.fields.assign(1025, Def(1, "1bad", 0));
       }, ec::FieldLimits, "", ""},
      {"31 secondary indexes", [](TableSchema& s) {
         for (int i = 0; i < 31; ++i) s.indexes.push_back(IndexDef("I" + std::to_string(i), {1}));
       }, ec::IndexLimits, "", ""},
      {"name beginning with a digit", [](TableSchema& s) { s.fields[1].name = "9lives"; },
       ec::InvalidFieldName, "9lives", ""},
      {"names equal ignoring case and blanks", [](TableSchema& s) { s.fields[1].name = " id "; },
       ec::InvalidFieldName, "id", ""},
      {"names equal after the cut to 30",
       [](TableSchema& s) {
         // Both names differ only in their 31st character and in case. After the cut they are the
         // same name, and the second one is reported with its 30 characters.
         s.fields[0].name = std::string(30, 'A') + "x";
         s.fields[1].name = std::string(30, 'a') + "y";
       }, ec::InvalidFieldName, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", ""},
      {"type 0", [](TableSchema& s) { s.fields[1].type = 0; }, ec::InvalidFieldDefinition, "Name", ""},
      {"type 13", [](TableSchema& s) { s.fields[1].type = 13; }, ec::InvalidFieldDefinition, "Name", ""},
      {"string of 251", [](TableSchema& s) { s.fields[1].declaredSize = 251; }, ec::InvalidFieldDefinition, "Name", ""},
      {"10 decimals",
       [](TableSchema& s) {
         s.fields[1] = Def(2, "Amount", fcBCD);
         s.fields[1].declaredDecimals = 10;
       }, ec::InvalidFieldDefinition, "Amount", ""},
      {"integer minimum abc", [](TableSchema& s) { s.fields[0].minimum = "abc"; }, ec::InvalidValidityCheck, "Id", ""},
      {"boolean default yes",
       [](TableSchema& s) {
         s.fields[1] = Def(2, "Flag", fcBoolean);
         s.fields[1].defaultValue = "yes";
       }, ec::InvalidValidityCheck, "Flag", ""},
      {"missing index field", [](TableSchema& s) { s.indexes[0].fieldNumbers[1] = 7; },
       ec::InvalidIndexField, "7", "Primary"},
      {"BLOB key field",
       [](TableSchema& s) {
         s.fields.push_back(Def(3, "Memo", fcBlob, 0, fsMemo));
         s.indexes.push_back(IndexDef("ByMemo", {3}));
       }, ec::InvalidIndexFieldType, "", "ByMemo"},
      {"secondary name beginning with a digit", [](TableSchema& s) { s.indexes.push_back(IndexDef("1st", {2})); },
       ec::InvalidIndexName, "", "1st"},
      {"duplicate index name after the cut",
       [](TableSchema& s) {
         // Index names follow the same rule as field names: the 31st character, 1 or 2, is lost,
         // and the rest is equal when case is ignored.
         s.indexes.push_back(IndexDef(std::string(30, 'K') + "1", {2}));
         s.indexes.push_back(IndexDef(std::string(30, 'k') + "2", {2}));
       }, ec::IndexExists, "", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk2"},
      {"key of 1035 bytes",
       [](TableSchema& s) {
         // A string of 250 takes 251 bytes plus a flag byte in the key, hence 252, and the 26
         // bytes of E take 27 with theirs.
         s.fields[1].declaredSize = 250;
         s.fields.push_back(Def(3, "B", fcString, 250));
         s.fields.push_back(Def(4, "C", fcString, 250));
         s.fields.push_back(Def(5, "D", fcString, 250));
         s.fields.push_back(Def(6, "E", fcBytes, 26));
         s.indexes[0] = IndexDef("", {2, 3, 4, 5, 6});  // 4 x 252 + 27 = 1035
       }, ec::InvalidKeySize, "", "Primary"},
      {"secondary with the primary fields above 16",
       [](TableSchema& s) {
         // Fields 3 to 18 are added, and the cut to 15 leaves 3 to 17 for the index. With primary
         // fields 1 and 2 that makes 17, although neither index is too wide by itself.
         std::vector<uint16_t> all;
         for (uint16_t n = 3; n <= 18; ++n) {
           s.fields.push_back(Def(n, "F" + std::to_string(n), fcSmallInt));
           all.push_back(n);
         }
         s.indexes[0] = IndexDef("", {1, 2});
         all.resize(15);
         s.indexes.push_back(IndexDef("Wide", all));
       }, ec::IndexLimits, "", "Wide"},
      {"33 BLOB fields",
       [](TableSchema& s) {
         // The numbers 3 to 35 give 33 BLOB fields.
         for (uint16_t n = 3; n <= 35; ++n) s.fields.push_back(Def(n, "M" + std::to_string(n), fcBlob, 0, fsMemo));
       }, ec::BlobLimits, "", ""},
      {"record above 65535 bytes",
       [](TableSchema& s) {
         // The 298 added fields take 252 bytes each, 75096 in all, while their number stays well
         // below the 1025 that fails for the field count.
         for (uint16_t n = 3; n <= 300; ++n) s.fields.push_back(Def(n, "S" + std::to_string(n), fcString, 250));
       }, ec::MaxRecordSize, "", ""},
      {"password of 16", [](TableSchema& s) {
         s.encrypted = true;
         s.password = "0123456789abcdef";
       }, ec::InvalidPassword, "", ""},
      {"password of 15 behind a blank", [](TableSchema& s) {
         s.encrypted = true;
         // Trimmed like a name, this would be a password of 15 characters. The refusal shows that
         // the password is judged with its leading blank, as 16.
         s.password = " 0123456789abcde";
       }, ec::InvalidPassword, "", ""},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // An existing table of the name survives every refused definition.
    const std::string before = "existing table bytes";
    dir.Write("t.DAT", before);
    TableSchema spec = testing_support::IdTableSpec().Field("Name", fcString, 20);
    c.mutate(spec);
    EVarnelEngineError e = CatchEngineError([&] { spec.Create(dir.Path("t.DAT")); });
    EXPECT_EQ(e.ErrorCode(), c.code);
    // The session outlives the single case, so these two lines also catch a field or index name
    // left over from the case before.
    EXPECT_EQ(GetEngineSession()->FieldName, c.field);
    EXPECT_EQ(GetEngineSession()->IndexName, c.index);
    EXPECT_EQ(dir.Read("t.DAT"), before);
    // The exact listing shows that a refused definition leaves no index, BLOB or temporary file
    // beside the old table.
    EXPECT_EQ(dir.List(), std::vector<std::string>{"t.DAT"});
  }
}

// Validation also completes the descriptors: it trims names, clears sizes and decimals that the
// type does not use, and fills in storage sizes, offsets and key lengths. Callers must therefore
// read the vectors after the call, not the values they passed in.
TEST(TableDefinitionChecks, AcceptedTextsAndCompletedDefinition) {
  EngineRunning engine;
  std::vector<FieldDescriptor> fields = {Def(1, "  Stamp ", fcTimestamp), Def(2, "Code", fcString, 250),
                                         Def(3, "Id", fcInteger, 9, fsAutoInc), Def(4, "N", fcInteger)};
  fields[0].defaultValue = "now";
  fields[1].declaredDecimals = 3;
  std::vector<IndexDescriptor> indexes = {IndexDef("", {3}), IndexDef(" ByN ", {4}, kDuplicates)};
  ValidateTableDefinition("t.DAT", 0, 0, false, "", 512, fields, indexes);
  EXPECT_EQ(fields[0].name, "Stamp");
  // 250 characters and a closing zero byte.
  EXPECT_EQ(fields[1].storageSize, 251);
  EXPECT_EQ(fields[1].declaredDecimals, 0);
  EXPECT_EQ(fields[2].declaredSize, 0);
  // User fields start behind a 9-byte record header and take a flag byte plus their storage. Stamp
  // at 9 needs 1 + 8, so Code is at 18; Code needs 1 + 251, so N is at 270. The AutoInc field
  // takes no room of its own, because it is the record ID inside the header, at offset 5.
  EXPECT_EQ(fields[0].offset, 9);
  EXPECT_EQ(fields[1].offset, 18);
  EXPECT_EQ(fields[2].offset, 5);
  EXPECT_EQ(fields[3].offset, 270);
  EXPECT_EQ(indexes[0].keyLength, 5);
  EXPECT_EQ(indexes[1].keyLength, 9);  // 4 + 1 + the record ID
  EXPECT_EQ(indexes[1].name, "ByN");
  EXPECT_EQ(indexes[1].fieldCount, 1);
}

// Non-zero runs of a file as "offset:hex" lines.
std::string NonZeroRuns(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] == 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < bytes.size() && (bytes[end] != 0 || (end + 1 < bytes.size() && bytes[end + 1] != 0))) ++end;
    // Holds the 20 digits of the largest 64-bit offset, the colon and the closing zero.
    char head[24];
    std::snprintf(head, sizeof head, "%zu:", i);
    out += head;
    for (size_t k = i; k < end; ++k) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<uint8_t>(bytes[k]));
      out += hex;
    }
    out += "\n";
    i = end;
  }
  return out;
}

class TableCreateTest : public TableTest {};

TEST_F(TableCreateTest, GoldenBytesOfAllThreeFiles) {
  // Pins the clock while the files are made, so that no time stamp can make the bytes differ from
  // run to run.
  ClockGuard clock(45000.5);
  Create(TableSchema()
             .Field("Name", fcString, 10)
             .Field("Born", fcDate)
             .Field("Weight", fcFloat)
             .Field("Price", fcBCD)
             .Decimals(2)
             .Field("Active", fcBoolean)
             .Field("Id", fcInteger, 0, fsAutoInc)
             .Field("Notes", fcBlob, 0, fsMemo)
             .Primary({6})
             .Index("ByName", {1}, kCaseInsensitive | kDescending)
             .Describe("golden"));
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"t.BLB", "t.DAT", "t.IDX"}));
  const std::string data = dir_.Read("t.DAT");
  // A 127-byte header and one 768-byte descriptor for each of the 7 fields, 5503 bytes with no
  // records. As an ASSERT it also ends the test before the reads through `h` could pass the end of
  // a short file.
  ASSERT_EQ(data.size(), 127u + 7 * 768);
  const uint8_t* h = reinterpret_cast<const uint8_t*>(data.data());
  // The record header, then flag byte plus storage of each field in order, 52 in all. Id adds no
  // term, since its value is the record ID in the header.
  EXPECT_EQ(le::GetU16(h + 21), 9 + 12 + 5 + 9 + 9 + 3 + 5);  // record size
  EXPECT_EQ(le::GetU16(h + 23), 7);
  EXPECT_EQ(le::GetU16(h + 25), 1);
  EXPECT_EQ(le::GetU16(h + 107), 1);  // user word 1
  EXPECT_EQ(NonZeroRuns(data), kGoldenData);
  EXPECT_EQ(NonZeroRuns(dir_.Read("t.IDX")), kGoldenIndex);
  EXPECT_EQ(NonZeroRuns(dir_.Read("t.BLB")), kGoldenBlob);
}

// The failing write is the first, the third or the sixth, so creation breaks off at different
// stages. The memo field makes it a table of three files, and each of them has to be gone again
// afterwards.
TEST_F(TableCreateTest, FailureAfterTheFilesExistLeavesNoFile) {
  const std::vector<std::pair<platform::fault::Op, int>> faults = {
      {platform::fault::Op::kWrite, 1}, {platform::fault::Op::kWrite, 3}, {platform::fault::Op::kWrite, 6}};
  for (auto [op, n] : faults) {
    SCOPED_TRACE(n);
    const TableSchema spec = IntTable().Field("Memo", fcBlob, 0, fsMemo);
    platform::fault::ScopedFaults faultsScope;
    platform::fault::FailNth(op, n, 5 /* EIO */);
    EXPECT_NE(CatchEngineError([&] { Create(spec); }).ErrorCode(), 0);
    // Ends the injected faults before the directory is listed, so that the check itself runs
    // undisturbed.
    platform::fault::Reset();
    EXPECT_TRUE(dir_.List().empty());
  }
}

TEST_F(TableCreateTest, EncryptedTableOf86FieldsRoundTripsAndOpensByPassword) {
  TableSchema spec;
  // 86 is the smallest number of fields whose descriptors pass 65536 bytes: 86 x 768 = 66048,
  // which leaves 512 modulo 65536, while 85 x 768 = 65280 still fits. Types alternate so that a
  // descriptor read from the wrong place would show.
  for (int n = 1; n <= 86; ++n) spec.Field("Field" + std::to_string(n), n % 2 ? fcInteger : fcString, 12);
  Create(spec.Primary({1}).Encrypt("Secret").Describe("eighty-six"));
  EXPECT_EQ(GetEngineSession()->Passwords().Count(), 0u);  // added for the creation only
  // The descriptor block is one cipher run whose length counts modulo 65536:
  // its first 512 bytes are enciphered, the rest is plain (the stored format).
  EXPECT_EQ(dir_.Read("t.DAT").substr(0, 127 + 512).find("Field"), std::string::npos);

  TDataFile noPassword;
  EXPECT_EQ(CatchEngineError([&] { Open(noPassword); }).ErrorCode(), ec::PasswordRequired);

  int asked = 0;
  TDataFile wrong;
  wrong.SetPasswordEvent([&] {
    GetEngineSession()->AddPassword("secret");  // wrong case
    // Open asks again as long as the handler returns true. The third call returns false, and Open
    // then gives up with PasswordRequired.
    return ++asked < 3;
  });
  EXPECT_EQ(CatchEngineError([&] { Open(wrong); }).ErrorCode(), ec::PasswordRequired);
  EXPECT_EQ(asked, 3);

  TDataFile asking;
  asking.SetPasswordEvent([] {
    GetEngineSession()->AddPassword("Secret");
    return true;
  });
  Open(asking);
  EXPECT_EQ(asking.GetPassword(), "Secret");
  ASSERT_EQ(asking.FieldCount(), 86);
  for (uint16_t n = 1; n <= 86; ++n) {
    const FieldDescriptor& f = asking.GetFieldDesc(false, n);
    EXPECT_EQ(f.name, "Field" + std::to_string(n));
    EXPECT_EQ(f.type, n % 2 ? fcInteger : fcString);
  }
  EXPECT_EQ(CipherHeaderText(asking.Header().description), "eighty-six");
  asking.Close();

  TDataFile fromSession;  // the password is in the session's list now
  Open(fromSession);
  EXPECT_EQ(fromSession.IndexFile()->GetIndexDescriptor(0).keyLength, 5);
}

TEST_F(TableCreateTest, RenameAndEmpty) {
  Create(IntTable().Field("Memo", fcBlob, 0, fsMemo));
  Create(IntTable(), "other.DAT");
  TDataFile table;
  // The table is only named, not opened: renaming works on closed files.
  table.SetFileName(dir_.Path("t.DAT"));
  // A taken target: nothing moves.
  EXPECT_EQ(CatchEngineError([&] { table.RenameTable(dir_.Path("other")); }).ErrorCode(), ec::UnknownError);
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"other.DAT", "other.IDX", "t.BLB", "t.DAT", "t.IDX"}));
  // A source open elsewhere: nothing moves.
  {
    TDataFile user;
    Open(user);
    EXPECT_EQ(CatchEngineError([&] { table.RenameTable(dir_.Path("new")); }).ErrorCode(), ec::UnknownError);
  }
  // The extension given is replaced, so "new.old" yields new.DAT, new.IDX and new.BLB. It succeeds
  // now because `user` was closed at the end of its block.
  table.RenameTable(dir_.Path("new.old"));
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"new.BLB", "new.DAT", "new.IDX", "other.DAT", "other.IDX"}));

  TDataFile shared;
  Open(shared, false, "new.DAT");
  EXPECT_EQ(CatchEngineError([&] { shared.EmptyTable(); }).ErrorCode(), ec::NeedsExclusive);
  shared.Close();
  TDataFile exclusive;
  Open(exclusive, true, "new.DAT");
  // Adds a record first, so that the record number and the last ID have moved and EmptyTable has
  // something to set back.
  exclusive.AllocateRecord()->InitNew();
  exclusive.EmptyTable();
  EXPECT_EQ(exclusive.NextRecordNumber(), 1u);
  EXPECT_EQ(exclusive.Header().lastRecordId, 0u);
}

}  // namespace
