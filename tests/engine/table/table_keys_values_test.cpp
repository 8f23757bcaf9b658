/*
 * Pins down the bytes of index keys, the conversions made when field values are stored, and the
 * layout of logical fields. The fixture creates one table with an index for each key variant,
 * opens it exclusively, and keeps a single record buffer with record ID 7. Tests put values into
 * that buffer through the table, then build keys or read values back from it, without adding a
 * record to the file. An index must be selected before its key length is asked for or keys are
 * compared, as both go by the selected index.
 */
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_error.h"
#include "engine/format/le_codec.h"
#include "engine/table_fixture.h"

namespace {

std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", p[i]);
    out += b;
  }
  return out;
}

// Fields: 1 Id (AutoInc), 2 N (Integer), 3 Text (String 5), 4 Flag
// (Boolean), 5 Calc (calculated Integer), 6 Memo (BLOB).
class TableKeysValuesTest : public TableTest {
 protected:
  // Slots follow the order of definition: 0 is the primary index, 1 to 4 are the variants on N,
  // and 5 is the one on Text. The buffer has the logical record size, so that a calculated field
  // fits too.
  void SetUp() override {
    TableSchema spec = TableSchema()
                           .Field("Id", fcInteger, 0, fsAutoInc)
                           .Field("N", fcInteger)
                           .Field("Text", fcString, 5)
                           .Field("Flag", fcBoolean)
                           .Field("Calc", fcInteger)
                           .Field("Memo", fcBlob, 0, fsMemo)
                           .Primary({1})
                           .Index("NUp", {2})
                           .Index("NDownField", {2})
                           .Index("NDownIndex", {2}, kUnique | kDescending)
                           .Index("NMany", {2}, kDuplicates)
                           .Index("TextCi", {3}, kUnique | kCaseInsensitive);
    spec.fields[4].calculated = true;  // without an expression
    // Makes N descending inside the key of NDownField. NDownIndex is descending as a whole
    // instead, and the two lead to different key bytes.
    spec.indexes[2].fieldDescending[0] = 1;
    Create(spec);
    Open(table_, true);
    record_.assign(table_.LogicalRecordSize(), 0);
    SetRecordIdOf(record_.data(), 7);
  }
  // A null pointer stores NULL; otherwise the value is passed as 4 little-endian bytes.
  void SetInt(uint16_t field, const int32_t* v) {
    uint8_t b[4];
    if (v) le::PutI32(b, *v);
    table_.SetFieldValue(false, field, record_.data(), v ? b : nullptr, false);
  }
  // The buffer holds 5 characters and a zero byte, and longer texts are cut to 6 bytes.
  void SetText(const std::string& text) {
    std::vector<uint8_t> b(6, 0);
    std::memcpy(b.data(), text.data(), std::min<size_t>(text.size(), 6));
    table_.SetFieldValue(false, 3, record_.data(), b.data(), false);
  }
  // The 0xEE filling makes a byte that BuildKey leaves unwritten visible in the result.
  // SelectIndex has to come first, because GetKeyLength depends on it.
  std::string Key(uint8_t slot) {
    table_.IndexFile()->SelectIndex(slot);
    std::vector<uint8_t> key(table_.GetKeyLength() + 8, 0xEE);
    table_.BuildKey(slot, record_.data(), key.data(), record_.data());
    return Hex(key.data(), table_.GetKeyLength());
  }

  TDataFile table_;
  std::vector<uint8_t> record_;
};

TEST_F(TableKeysValuesTest, KeyBytes) {
  struct Case {
    const char* what;
    std::optional<int32_t> n;
    uint8_t slot;
    const char* key;
  };
  // A key part is a flag byte, 01 for a value and 00 for NULL, then the integer with its high byte
  // first and its sign bit flipped. Plain byte comparison then gives numeric order: -1 becomes 7F
  // FF FF FF and sorts before 5, which is 80 00 00 05. A descending field inverts every byte of
  // its part, flag included, so 01 becomes FE and NULL moves from the front to the end. A
  // non-unique index adds the record ID, coded the same way but without a flag.
  const Case cases[] = {
      {"5", 5, 1, "01 80 00 00 05"},
      {"NULL", std::nullopt, 1, "00 80 00 00 00"},
      {"-1", -1, 1, "01 7F FF FF FF"},
      {"5 descending field", 5, 2, "FE 7F FF FF FA"},
      {"NULL descending field", std::nullopt, 2, "FF 7F FF FF FF"},
      {"descending index keeps the bytes", 5, 3, "01 80 00 00 05"},
      {"non-unique with record ID 7", 5, 4, "01 80 00 00 05 80 00 00 07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetInt(2, c.n ? &*c.n : nullptr);
    EXPECT_EQ(Key(c.slot), c.key);
  }
  // "Sys Deleted": the deleted flag and the record ID.
  uint8_t deleted[5];
  table_.BuildDeletedKey(record_.data(), deleted, record_.data());
  EXPECT_EQ(Hex(deleted, 5), "00 80 00 00 07");
  SetRecordDeletedFlag(record_.data(), true);
  table_.BuildDeletedKey(record_.data(), deleted, record_.data());
  EXPECT_EQ(Hex(deleted, 5), "01 80 00 00 07");

  SetText("abc");
  const std::string lower = Key(5);
  SetText("ABC");
  EXPECT_EQ(Key(5), lower);
  EXPECT_EQ(lower, "01 41 42 43 00 00 00");
  // Only the t in the middle is folded, from 74 to 54.
  SetText("\xE9t\xC9");  // bytes from 128 keep their case
  EXPECT_EQ(Key(5), "01 E9 54 C9 00 00 00");

  // A descending index compares in reverse; physical order uses bookmarks.
  const uint8_t low[5] = {1, 0x80, 0, 0, 1}, high[5] = {1, 0x80, 0, 0, 2};
  table_.IndexFile()->SelectIndex(3);
  // The key bytes of a descending index are not inverted, so the order has to be turned round
  // here: the smaller key compares as greater.
  EXPECT_EQ(table_.CompareKeys(low, high), 1);
  table_.IndexFile()->SelectIndex(1);
  EXPECT_EQ(table_.CompareKeys(low, high), -1);
  table_.IndexFile()->SelectIndex(kPhysicalOrder);
  EXPECT_EQ(table_.GetKeyLength(), 4);
  EXPECT_EQ(CatchEngineError([&] { table_.BuildKey(kPhysicalOrder, record_.data(), record_.data(), record_.data()); })
                .ErrorCode(),
            ec::InvalidIndexName);
}

// Each case stores one value through the logical field list and reads it back. Stored values are
// normalised: trailing blanks are removed, a text left empty becomes NULL, text is cut to its 5
// characters, a non-zero boolean becomes 1, and BLOB number 0 means NULL.
TEST_F(TableKeysValuesTest, FieldValues) {
  struct Case {
    const char* what;
    uint16_t field;
    std::vector<uint8_t> value;  // empty: NULL
    bool force;
    bool isNull;
    std::vector<uint8_t> stored;  // value bytes read back
  };
  const std::vector<uint8_t> id7 = {7, 0, 0, 0};
  const Case cases[] = {
      {"trailing blanks", 3, {'a', 'b', 'c', ' ', ' ', 0}, false, false, {'a', 'b', 'c', 0, 0, 0}},
      {"blanks only", 3, {' ', ' ', ' ', 0, 0, 0}, false, true, {0, 0, 0, 0, 0, 0}},
      {"too long", 3, {'a', 'b', 'c', 'd', 'e', 'f'}, false, false, {'a', 'b', 'c', 'd', 'e', 0}},
      {"boolean 0xFFFF", 4, {0xFF, 0xFF}, false, false, {1, 0}},
      {"boolean NULL", 4, {}, false, true, {0, 0}},
      {"AutoInc set to NULL keeps the ID", 1, {}, false, false, id7},
      {"calculated without force", 5, {9, 0, 0, 0}, false, true, {0, 0, 0, 0}},
      {"calculated with force", 5, {9, 0, 0, 0}, true, false, {9, 0, 0, 0}},
      {"BLOB 0", 6, {0, 0, 0, 0}, false, true, {0, 0, 0, 0}},
      {"BLOB chain", 6, {0, 2, 0, 0}, false, false, {0, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the fields but keeps the 9-byte header, whose record ID 7 is what the AutoInc case
    // expects to read.
    std::fill(record_.begin() + 9, record_.end(), 0);
    table_.SetFieldValue(true, c.field, record_.data(), c.value.empty() ? nullptr : c.value.data(), c.force);
    std::vector<uint8_t> read(c.stored.size(), 0xEE);
    bool isNull = false;
    table_.GetFieldValue(true, c.field, record_.data(), read.data(), isNull);
    EXPECT_EQ(isNull, c.isNull);
    EXPECT_EQ(read, c.stored);
  }
  // Field numbers run from 1 to 6 here, and the numbers on either side are refused.
  EXPECT_EQ(CatchEngineError([&] { table_.GetFieldDesc(false, 0); }).ErrorCode(), ec::InvalidField);
  EXPECT_EQ(CatchEngineError([&] { table_.GetFieldDesc(false, 7); }).ErrorCode(), ec::InvalidField);
  EXPECT_EQ(table_.GetFieldDescByName(true, "tEXT").fieldNumber, 3);

  // Attributes change in place; a subtype that would turn N into the record ID does not.
  FieldDescriptor renamed = table_.GetFieldDesc(false, 2);
  renamed.name = "Count";
  renamed.minimum = "1";
  table_.UpdateFieldAttributes(2, renamed);
  EXPECT_EQ(table_.GetFieldDesc(false, 2).name, "Count");
  renamed.subtype = fsAutoInc;
  EXPECT_EQ(CatchEngineError([&] { table_.UpdateFieldAttributes(2, renamed); }).ErrorCode(),
            ec::InvalidFieldDefinition);
  // The refused update leaves the descriptor as it was.
  EXPECT_EQ(table_.GetFieldDesc(false, 2).subtype, fsNone);
}

TEST_F(TableKeysValuesTest, LogicalFieldsPlaceCalculatedFieldsBehindTheRecord) {
  const int recordSize = table_.RecordSize();
  std::vector<FieldDescriptor> list = {table_.GetFieldDesc(false, 2), Def(10, "C1", fcInteger), Def(11, "C2", fcInteger)};
  list[1].calculated = list[2].calculated = true;
  for (int round = 0; round < 2; ++round) {  // never accumulated across calls
    table_.SetLogicalFields(list);
    // A calculated field has no place in the stored record, so the first one starts where that
    // record ends. It takes a flag byte and 4 value bytes, which puts the second 5 bytes further
    // on and makes the logical record 10 bytes longer.
    EXPECT_EQ(table_.GetFieldDesc(true, 2).offset, recordSize);
    EXPECT_EQ(table_.GetFieldDesc(true, 3).offset, recordSize + 5);
    EXPECT_EQ(table_.LogicalRecordSize(), recordSize + 10);
  }
  // Calculated fields are taken off the logical list one at a time, and AddCalculatedField brings
  // back one, C1 first.
  table_.RemoveCalculatedField();
  EXPECT_TRUE(table_.HasCalculated());
  table_.RemoveCalculatedField();
  EXPECT_FALSE(table_.HasCalculated());
  table_.AddCalculatedField();
  EXPECT_EQ(table_.LogicalFieldCount(), 2);
  EXPECT_EQ(table_.GetFieldDesc(true, 2).name, "C1");

  std::vector<FieldDescriptor> huge;
  // 270 strings of 252 bytes each make 68040 bytes, above the 65535 allowed. The refusal must
  // leave the earlier list of two fields in force.
  for (uint16_t n = 1; n <= 270; ++n) {
    huge.push_back(Def(n, "S" + std::to_string(n), fcString, 250));
    huge.back().calculated = true;
  }
  EXPECT_EQ(CatchEngineError([&] { table_.SetLogicalFields(huge); }).ErrorCode(), ec::MaxRecordSize);
  EXPECT_EQ(table_.LogicalFieldCount(), 2);
}

}  // namespace
