// Parameter values bound to a statement: the record layout, the limits of
// its one-byte sizes and 16-bit offsets, and the rows a bound value selects.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "classlib/dataset/field_def.h"
#include "classlib/dataset/index_def.h"
#include "components/maintenance/maintenance_calls.h"
#include "components/params/param_record.h"
#include "components/params/varnel_params.h"
#include "engine/file_session.h"
#include "engine/format/le_codec.h"
#include "platform/date_time.h"
#include "platform/exceptions.h"
#include "sql/data_query.h"
#include "support/temp_dir.h"

namespace {

// Checks how parameters are packed into one record and how a query uses it. BuildParamRecord turns
// a list into descriptors and bytes or throws, and BindError gives the message of that refusal, or
// an empty text when there was none. The fixture builds a small table, binds such a record between
// Prepare and Execute, and compares the rows with those of the same condition written as text.
std::string BindError(const TVarnelParams& params) {
  try {
    BuildParamRecord(params);
  } catch (const EDatabaseError& e) {
    return e.Message;
  }
  return "";
}

TEST(ParamRecord, ValuesArePackedWithPresenceBytesAndRepeatedNamesShareTheFirstValue) {
  TVarnelParams params;
  params.CreateParam(ftUnknown, "Qty", ptUnknown)->SetAsInteger(7);
  params.CreateParam(ftUnknown, "Name", ptUnknown)->SetAsString("ab");
  // This repeats "Qty" in other case, so its own 99 never reaches the record; its slot carries the
  // 7 of the first one.
  params.CreateParam(ftUnknown, "qty", ptUnknown)->SetAsInteger(99);
  TVarnelParam* gone = params.CreateParam(ftBCD, "Price", ptUnknown);
  gone->Clear();
  const ParamRecord r = BuildParamRecord(params);
  ASSERT_EQ(r.Count, 4);
  EXPECT_EQ(r.Descriptors[1].fieldNumber, 2);
  EXPECT_EQ(r.Descriptors[1].type, fcString);
  EXPECT_EQ(r.Descriptors[1].storageSize, 3);
  // Each slot is a presence byte followed by the value. Qty takes bytes 0 to 4, so Name starts at
  // 5; its size 3 is two characters and the closing zero.
  EXPECT_EQ(r.Descriptors[1].offset, 5);
  EXPECT_EQ(r.Descriptors[3].storageDecimals, 4);
  // The null Price has presence byte 0 but still takes its eight bytes, whose first holds the 4
  // decimals. The slots of 5, 4, 5 and 9 bytes make 23.
  const std::vector<uint8_t> expected = {1, 7, 0, 0, 0,  1, 'a', 'b', 0,  1, 7, 0, 0, 0,
                                         0, 4, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(r.Record, expected);
}

TEST(ParamRecord, ValuesTheStatementCannotHoldAreRefusedByName) {
  TVarnelParams params;
  TVarnelParam* text = params.CreateParam(ftUnknown, "Text", ptUnknown);
  // With its closing zero this text takes 255 bytes, the most a one-byte size can tell; one more
  // character would need 256.
  text->SetAsString(std::string(254, 'x'));
  EXPECT_EQ(BuildParamRecord(params).Descriptors[0].storageSize, 255);
  text->SetAsString(std::string(255, 'x'));
  EXPECT_EQ(BindError(params), "Parameter 'Text' has a value of more than 254 characters");

  TVarnelParams many;
  // P0 to P254 fill 255 times 256, or 65280 bytes, which still fits, so the refusal names P255.
  for (int i = 0; i < 260; ++i)
    many.CreateParam(ftUnknown, "P" + std::to_string(i), ptUnknown)->SetAsString(std::string(254, 'y'));
  // 256 values of 256 bytes are 65536.
  EXPECT_EQ(BindError(many), "Parameter 'P255' makes the values of the statement larger than 65535 bytes");

  TVarnelParams tooMany;
  // Integers take 5 bytes each, 5125 in all, so only the number of parameters can be at fault. N0
  // to N1023 are the 1024 allowed.
  for (int i = 0; i < 1025; ++i) tooMany.CreateParam(ftInteger, "N" + std::to_string(i), ptUnknown);
  EXPECT_EQ(BindError(tooMany), "Parameter 'N1024' is beyond the 1024 parameters a statement takes");

  TVarnelParams untyped;
  // With neither a type nor a value there is nothing to derive a descriptor from; the null Price
  // above passes because it has a type.
  untyped.CreateParam(ftUnknown, "Limit", ptUnknown);
  EXPECT_EQ(BindError(untyped), "No value for parameter 'Limit'");
}

// Supplies a table of three rows, written through the engine's own cursor and not through SQL, so
// that the queries are the only SQL under test.
class ParamsInAStatement : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeEngine();
    TFieldDefs fields(nullptr);
    fields.Add("Id", ftInteger, 0, true);
    fields.Add("Name", ftString, 20);
    fields.Add("Amount", ftFloat);
    fields.Add("Done", ftBoolean);
    TIndexDefs indexes(nullptr);
    indexes.Add("", "Id", {ixPrimary, ixUnique});
    CreateTableFiles(*NewMaintenanceCursor(nullptr, {dir_.Path("fish.dat")}), fields, indexes);
    TDataFile t;
    t.SetFileName(dir_.Path("fish.dat"));
    t.Open();
    const struct {
      int32_t id;
      const char* name;
      double amount;
      bool done;
    } rows[] = {{1, "Guppy", 1.5, true}, {2, "Zelvo", 2.5, false}, {3, "Tetra", 0.5, true}};
    for (const auto& row : rows) {
      std::vector<uint8_t> buffer(static_cast<size_t>(t.LogicalRecordSize()));
      t.InitRecord(buffer.data());
      uint8_t v[256] = {};
      le::PutI32(v, row.id);
      t.SetFieldValue(true, 1, buffer.data(), v, false);
      // The id's bytes are still in the buffer, and the copy below brings no closing zero. The
      // cleared bytes after the name are what ends it.
      std::memset(v, 0, sizeof v);
      std::memcpy(v, row.name, std::strlen(row.name));
      t.SetFieldValue(true, 2, buffer.data(), v, false);
      le::PutF64(v, row.amount);
      t.SetFieldValue(true, 3, buffer.data(), v, false);
      // A boolean is stored in two bytes, hence the 16-bit write.
      le::PutU16(v, row.done ? 1 : 0);
      t.SetFieldValue(true, 4, buffer.data(), v, false);
      t.InsertRecord(buffer.data());
    }
  }
  void TearDown() override { ShutdownEngine(); }

  // The ids a live answer to sql shows, with params bound when given.
  std::vector<int32_t> Ids(const std::string& sql, const TVarnelParams* params) {
    TDataQuery query;
    query.RequestLive = 1;
    query.SetDirectory(dir_.path() + "/");
    EXPECT_EQ(query.Prepare(sql), 0);
    if (params) {
      // Binding comes after Prepare, which has to know the statement's parameters, and before
      // Execute, which uses their values.
      EXPECT_EQ(query.SetParams(BuildParamRecord(*params)), 0);
    }
    TDataFile* cursor = nullptr;
    EXPECT_EQ(query.Execute(cursor), 0);
    std::vector<int32_t> ids;
    std::vector<uint8_t> buffer(static_cast<size_t>(cursor->LogicalRecordSize()));
    cursor->First();
    // First stands before the first row, so this loop delivers that row too; the single row for
    // Zelvo would be missed otherwise. Any result other than 0 ends the loop.
    while (cursor->GetNextRecord(buffer.data()) == 0) {
      uint8_t id[4] = {};
      bool isNull = true;
      cursor->GetFieldValue(true, 1, buffer.data(), id, isNull);
      ids.push_back(le::GetI32(id));
    }
    return ids;
  }

  // As a member it outlives TearDown, so the engine is shut down while the directory is still
  // there.
  testing_support::TempDir dir_;
};

TEST_F(ParamsInAStatement, EachBoundTypeSelectsTheRowsOfItsValueWrittenIntoTheText) {
  const struct {
    const char* column;
    std::function<void(TVarnelParam&)> set;
    // Each condition selects some of the three rows but not all: "Id > 1" gives 2 and 3, "Amount >
    // 1.0" gives 1 and 2.
    const char* literal;
  } cases[] = {
      {"Id >", [](TVarnelParam& p) { p.SetAsInteger(1); }, "1"},
      {"Id <", [](TVarnelParam& p) { p.SetAsSmallInt(3); }, "3"},
      {"Name =", [](TVarnelParam& p) { p.SetAsString("Zelvo"); }, "'Zelvo'"},
      {"Amount >", [](TVarnelParam& p) { p.SetAsFloat(1.0); }, "1.0"},
      {"Done =", [](TVarnelParam& p) { p.SetAsBoolean(true); }, "true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    TVarnelParams params;
    // The parameter starts without a type, so the setter alone decides what is bound.
    c.set(*params.CreateParam(ftUnknown, "V", ptUnknown));
    const std::string base = std::string("select * from fish where ") + c.column + " ";
    const std::vector<int32_t> bound = Ids(base + "?", &params);
    // Two empty answers would also be equal, so the comparison below means something only when
    // rows were found.
    EXPECT_FALSE(bound.empty());
    EXPECT_EQ(bound, Ids(base + c.literal, nullptr));
  }
}

}  // namespace
