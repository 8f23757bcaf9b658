// Bad input through the record and BLOB calls: each gets its clear status
// and the table's files stay byte for byte as they were.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

#include "platform/exceptions.h"
#include "support/repair_table_support.h"
#include "write_fixture.h"

namespace {

using namespace write_test;

constexpr int kConvertError = -1;  // the class library's conversion error

struct BadInput {
  const char* what;
  int expected;
  std::function<int(TDataFile&)> run;  // the status it ends with
};

// Folds the two ways a call can fail into one number: a returned status passes through, an
// EVarnelEngineError gives its own code and an EConvertError gives -1. Any other exception escapes
// and fails the test.
int StatusOf(const std::function<int()>& run) {
  try {
    return run();
  } catch (const EVarnelEngineError& e) {
    return e.ErrorCode();
  } catch (const EConvertError&) {
    return kConvertError;
  }
}

// A buffer of row 1 with its memo open.
struct MemoBuffer {
  explicit MemoBuffer(TDataFile& t) : table(t), bytes(static_cast<size_t>(t.LogicalRecordSize())) {
    GotoId(t, 1);
    EXPECT_EQ(t.GetCurrentRecord(bytes.data(), false), ec::None);
    EXPECT_EQ(t.OpenBlob(true, kMemo, bytes.data()), ec::None);
  }
  // Closes the memo on every way out of a case, also when the call under test throws; table is a
  // reference, so the TDataFile must outlive this object.
  ~MemoBuffer() { CloseBlobs(table, bytes.data()); }
  TDataFile& table;
  std::vector<uint8_t> bytes;
};

class BadInputTest : public WriteTest {
 protected:
  void SetUp() override {
    CreateJournal();
    TDataFile t;
    Open(t);
    InsertRow(t, {1, "ann", 3, "first memo"});
    InsertRow(t, {2, "bob", 4, "second memo"});
  }
  std::string Files() const { return dir_.Read("t.DAT") + "|" + dir_.Read("t.IDX") + "|" + dir_.Read("t.BLB"); }
};

// The cases share one table in turn, which works because each must leave it unchanged.
TEST_F(BadInputTest, EachGetsItsStatusAndChangesNothing) {
  const BadInput cases[] = {
      {"a BLOB write ending beyond what a BLOB file holds", ec::InvalidBlobLength,
       [](TDataFile& t) {
         MemoBuffer b(t);
         const char byte = 'x';
         // The write would end at 2147483637 + 1 = 2147483638, which still fits an int32_t, so the
         // refusal has to come from a size limit and not from an overflowing sum.
         return t.WriteBlob(true, kMemo, b.bytes.data(), INT32_MAX - 10, &byte, 1);
       }},
      {"a BLOB cut to a negative size", ec::InvalidBlobLength,
       [](TDataFile& t) {
         MemoBuffer b(t);
         // The code is kept until the size has been read through the still open memo: "first memo"
         // has 10 characters, so 10 shows that the refused cut left it alone.
         const int code = t.TruncateBlob(true, kMemo, b.bytes.data(), -1);
         int32_t size = 0;
         EXPECT_EQ(t.GetBlobSize(true, kMemo, b.bytes.data(), size), ec::None);
         EXPECT_EQ(size, 10);
         return code;
       }},
      {"the deleted-records index selected", ec::InvalidIndexName,
       [](TDataFile& t) {
         // SelectIndex reports by throwing, so the 0 below is reached only when the slot was
         // accepted, and then the comparison fails.
         t.SelectIndex(kDeletedSlot);
         return 0;
       }},
      {"an index slot beyond the defined ones", ec::InvalidIndexName,
       [](TDataFile& t) {
         t.SelectIndex(30);
         return 0;
       }},
      {"a made-up BLOB offset on insert", ec::InvalidBlobOffset,
       [](TDataFile& t) {
         std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
         t.InitRecord(buffer.data());
         PutInt(t, buffer.data(), kId, 9);
         PutText(t, buffer.data(), kName, "eve");
         uint8_t offset[4];
         le::PutI32(offset, 512);
         t.SetFieldValue(true, kMemo, buffer.data(), offset, false);
         t.InsertRecord(buffer.data());
         return 0;
       }},
      {"another record's BLOB offset on modify", ec::InvalidBlobOffset,
       [](TDataFile& t) {
         std::vector<uint8_t> other(static_cast<size_t>(t.LogicalRecordSize()));
         GotoId(t, 2);
         EXPECT_EQ(t.GetCurrentRecord(other.data(), false), ec::None);
         std::vector<uint8_t> buffer(other.size());
         GotoId(t, 1);
         EXPECT_EQ(t.GetCurrentRecord(buffer.data(), true), ec::None);
         const FieldDescriptor& memo = t.GetFieldDesc(true, kMemo);
         // Copies the presence byte and the 4-byte offset after it. Row 1 then names row 2's memo,
         // which does exist, so checking that the offset leads to a real BLOB is not enough to
         // refuse it.
         std::memcpy(buffer.data() + memo.offset, other.data() + memo.offset, 5);
         t.ModifyRecord(buffer.data(), true);
         return 0;
       }},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Files();
    {
      // The cursor lives in this inner block so that it is gone, with anything it writes on
      // closing, before the files are read again.
      TDataFile t;
      Open(t);
      EXPECT_EQ(StatusOf([&] { return c.run(t); }), c.expected);
    }
    EXPECT_EQ(Files(), before);
  }
  EXPECT_EQ(CheckOnDisk(), "");
}

// Id, then a float F, a money M and a timestamp T; F and T indexed. Row 1
// holds 1.5, 2.5 and day 1 at noon.
class NonFiniteTest : public WriteTest {
 protected:
  static constexpr uint16_t kF = 2, kM = 3, kT = 4;
  void SetUp() override {
    Create(IntTable()
               .Field("F", fcFloat)
               .Field("M", fcFloat, 0, fsMoney)
               .Field("T", fcTimestamp)
               .Index("ByF", {kF}, kDuplicates)
               .Index("ByT", {kT}, kDuplicates));
    TDataFile t;
    Open(t);
    std::vector<uint8_t> row = Blank(t);
    PutInt(t, row.data(), 1, 1);
    // 86400000 is a day in milliseconds, so 1.5 of them, 129600000, is day 1 at noon.
    for (const auto& [field, v] : {std::pair{kF, 1.5}, {kM, 2.5}, {kT, 86400000.0 * 1.5}}) Put(t, row, field, v);
    t.InsertRecord(row.data());
  }
  static std::vector<uint8_t> Blank(TDataFile& t) {
    std::vector<uint8_t> row(static_cast<size_t>(t.LogicalRecordSize()));
    t.InitRecord(row.data());
    return row;
  }
  static void Put(TDataFile& t, std::vector<uint8_t>& row, uint16_t field, double v) {
    uint8_t bytes[8];
    le::PutF64(bytes, v);
    t.SetFieldValue(true, field, row.data(), bytes, false);
  }
  // The value written straight into the record's bytes, present.
  static void Poke(TDataFile& t, uint8_t* record, uint16_t field, double v) {
    const FieldDescriptor& f = t.GetFieldDesc(true, field);
    // A field is a presence byte followed by its value. Writing both here goes around
    // SetFieldValue, so the insert or modify has to find the bad value itself.
    record[f.offset] = 1;
    le::PutF64(record + f.offset + 1, v);
  }
  std::string Files() const { return dir_.Read("t.DAT") + "|" + dir_.Read("t.IDX"); }
};

// Three ways in are tried for each of 3 fields and 4 values: SetFieldValue, then an insert and a
// modify whose buffer was poked.
TEST_F(NonFiniteTest, IsRefusedOnEveryWayIntoARecordAndChangesNothing) {
  for (const uint16_t field : {kF, kM, kT}) {
    for (const double v : {std::nan(""), -std::nan(""), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(testing::Message() << "field " << field << ", " << v);
      const std::string before = Files();
      TDataFile t;
      Open(t);
      std::vector<uint8_t> row = Blank(t);
      const std::vector<uint8_t> blank = row;
      EXPECT_EQ(StatusOf([&] {
                  Put(t, row, field, v);
                  return 0;
                }),
                kConvertError);
      EXPECT_EQ(row, blank);
      // Id 2 keeps the row from clashing with row 1, so the bad value is what the insert refuses.
      PutInt(t, row.data(), 1, 2);
      Poke(t, row.data(), field, v);
      EXPECT_EQ(StatusOf([&] {
                  t.InsertRecord(row.data());
                  return 0;
                }),
                kConvertError);
      ASSERT_TRUE(GotoId(t, 1));
      ASSERT_EQ(t.GetCurrentRecord(row.data(), true), ec::None);
      Poke(t, row.data(), field, v);
      EXPECT_EQ(StatusOf([&] {
                  t.ModifyRecord(row.data(), true);
                  return 0;
                }),
                kConvertError);
      t.UnlockRecord(0);
      // Closed first, so that what closing writes is part of the comparison.
      t.Close();
      EXPECT_EQ(Files(), before);
    }
  }
  EXPECT_EQ(CheckOnDisk(), "");
}

TEST_F(NonFiniteTest, AValueAnOldFileHoldsIsReadAndDoesNotBlockAModifyOfAnotherField) {
  int64_t at = 0;
  {
    TDataFile t;
    Open(t);
    // Record start, plus the field's offset in the record, plus 1 to step over the presence byte.
    at = t.RecordPosition(1) + t.GetFieldDesc(false, kM).offset + 1;  // row 1, the money's value
  }
  repair_test::PatchF64(dir_.Path("t.DAT"), at, std::nan(""));
  TDataFile t;
  Open(t);
  ASSERT_TRUE(GotoId(t, 1));
  std::vector<uint8_t> row = Blank(t);
  ASSERT_EQ(t.GetCurrentRecord(row.data(), true), ec::None);
  // Only F changes; M goes back to ModifyRecord with the NaN it was read with, and must be kept.
  Put(t, row, kF, 7.0);
  t.ModifyRecord(row.data(), true);
  ASSERT_TRUE(GotoId(t, 1));
  ASSERT_EQ(t.GetCurrentRecord(row.data(), false), ec::None);
  uint8_t value[8] = {};
  bool isNull = true;
  t.GetFieldValue(true, kM, row.data(), value, isNull);
  EXPECT_FALSE(isNull);
  // NaN compares unequal to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(le::GetF64(value)));
  t.GetFieldValue(true, kF, row.data(), value, isNull);
  EXPECT_EQ(le::GetF64(value), 7.0);
}

TEST_F(BadInputTest, TableDefinitionsThatCannotHoldDataAreRefused) {
  struct Case {
    const char* what;
    std::string name;
    TableSchema spec;
    int expected;
  };
  // Made beforehand so that the name fails for its missing file part and not for a missing
  // directory, and so that leftovers would show up in it.
  std::filesystem::create_directory(dir_.Path("sub"));
  // Both are 36 characters long and first differ at the 34th, so the first 30,
  // A_field_name_of_more_than_thir, are the same.
  const std::string longA = "A_field_name_of_more_than_thirty_one", longB = "A_field_name_of_more_than_thirty_two";
  const Case cases[] = {
      {"a table name ending in a separator", "sub/", IntTable(), ec::InvalidPath},
      {"a string field of size 0", "s.DAT",
       IntTable().Field("S", fcString, 0), ec::InvalidFieldDefinition},
      {"two field names equal once cut to 30 characters", "n.DAT",
       TableSchema().Field(longA, fcInteger).Field(longB, fcInteger).Primary({1}), ec::InvalidFieldName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StatusOf([&] {
                Create(c.spec, c.name);
                return 0;
              }),
              c.expected);
  }
  // A refused definition must not leave a file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path("sub")));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("s.DAT")));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("n.DAT")));
}

}  // namespace
