/*
 * Checks what opening and closing a table may do to its data file. One test patches single header
 * or descriptor values of an intact image, expects both open modes to refuse it, and then compares
 * the bytes. The other compares the file around a shared close and reads the header counters back
 * after an exclusive one.
 */
#include <string>

#include "engine/format/data_header.h"
#include "engine/engine_error.h"
#include "engine/format/le_codec.h"
#include "engine/table_fixture.h"

namespace {

class TableOpenTest : public TableTest {};

struct Corruption {
  const char* what;
  size_t offset;
  std::string bytes;
  EngineErrorCode code;
};

// Low byte first: 5000 (0x1388) becomes 88 13. U16(0) is two zero bytes, not an empty string, so
// it still patches.
std::string U16(uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; }

TEST_F(TableOpenTest, RefusedOpenLeavesTheFileByteIdentical) {
  Create(IntTable().Field("Memo", fcBlob, 0, fsMemo).Field("Name", fcString, 10));
  const std::string good = dir_.Read("t.DAT");
  const size_t d3 = kDataHeaderSize + 2 * kFieldDescriptorSize;  // descriptor of Name
  const Corruption cases[] = {
      {"version 2", 8, "\x02", ec::WrongVersion},
      {"record size 0", 21, U16(0), ec::RecordsCorrupt},
      {"record size one short", 21, U16(9 + 5 + 5 + 12 - 1), ec::RecordsCorrupt},
      {"field count 5000", 23, U16(5000), ec::RecordsCorrupt},
      {"field count 0", 23, U16(0), ec::BlobsCorrupt},  // fewer fields than BLOB fields
      {"BLOB count 2", 25, U16(2), ec::RecordsCorrupt},
      {"BLOB count 33", 25, U16(33), ec::BlobsCorrupt},
      {"calculated area past 65535", 111, U16(65535), ec::RecordsCorrupt},
      {"slot past the record", d3 + 90, U16(30), ec::RecordsCorrupt},
      {"unknown type", d3 + 84, "\x0E", ec::RecordsCorrupt},
      {"storage size against the rule", d3 + 88, "\x05", ec::RecordsCorrupt},
      {"locale", 103, U16(9), ec::LanguageNotAvailable},
      {"short file", 100, "", 0},  // 9217 shared, 8962 exclusive
  };
  for (const Corruption& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    // Empty bytes mean truncation to offset; otherwise the patch overwrites in place and the
    // length stays the same.
    if (c.bytes.empty()) bad.resize(c.offset);
    else bad.replace(c.offset, c.bytes.size(), c.bytes);
    dir_.Write("t.DAT", bad);
    for (bool exclusive : {false, true}) {
      TDataFile table;
      const int32_t code = CatchEngineError([&] { Open(table, exclusive); }).ErrorCode();
      // Code 0 accepts any error, as the short file fails differently in each mode.
      if (c.code) EXPECT_EQ(code, c.code);
      else EXPECT_NE(code, 0);
      EXPECT_FALSE(table.IsOpen());
      EXPECT_FALSE(table.IndexFile()->IsOpen());
      // Closing after a refused open comes before the byte comparison, so a write made here would
      // show.
      table.Close();
    }
    EXPECT_EQ(dir_.Read("t.DAT"), bad);
    // Nothing holds the files: an exclusive open of the intact table works.
    dir_.Write("t.DAT", good);
    TDataFile check;
    Open(check, true);
  }
}

TEST_F(TableOpenTest, ExclusiveCloseWritesSharedCloseDoesNot) {
  Create(IntTable());
  {
    TDataFile table;
    Open(table, false);
    // Read after the open, so that only the close is measured.
    const std::string before = dir_.Read("t.DAT");
    table.Close();
    EXPECT_EQ(dir_.Read("t.DAT"), before);
  }
  TDataFile table;
  Open(table, true);
  TRecord* r = table.AllocateRecord();
  r->InitNew();
  table.Close();
  TDataFile again;
  Open(again, true);
  EXPECT_EQ(again.Header().nextRecordNumber, 2u);
  EXPECT_EQ(again.Header().lastRecordId, 1u);
}

}  // namespace
