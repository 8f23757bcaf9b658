// New records with their defaults, calculated fields, and the required,
// minimum and maximum rules.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/data_file_fixture.h"
#include "engine/expr/expression_node.h"
#include "engine/format/le_codec.h"
#include "engine/format/scaled_decimal.h"
#include "platform/date_time.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"

namespace {

// Takes the descriptor by value and returns the changed copy, so calls can be nested inside a
// field list. The texts stay as given here; converting them to the field's type is left to the
// engine.
FieldDescriptor WithRules(FieldDescriptor f, const std::string& def, const std::string& min = {},
                          const std::string& max = {}, bool required = false) {
  f.defaultValue = def;
  f.minimum = min;
  f.maximum = max;
  f.required = required;
  return f;
}

FieldDescriptor Decimal(uint16_t n, const std::string& name, uint8_t decimals) {
  FieldDescriptor f = Def(n, name, fcBCD);
  f.declaredDecimals = decimals;
  return f;
}

// Works on a plain buffer, record_, instead of a record from the table's cache. InitRecord,
// SetFieldValue, GetFieldValue and ValidateRecord all take a pointer to it, so no record has to be
// appended or flushed.
class RecordInitTest : public EngineTest {
 protected:
  void Open(std::vector<FieldDescriptor> fields) {
    TableSchema spec;
    spec.fields = std::move(fields);
    WriteTable(path_, spec);
    table_.SetExclusive(true);
    table_.SetFileName(path_);
    table_.Open();
    // The size is known only once the table is open. The 0xAA filling makes any byte that
    // InitRecord fails to set stand out.
    record_.assign(static_cast<size_t>(table_.LogicalRecordSize()), 0xAA);
  }
  // The buffer of 251 zeroed bytes is well over the widest field read here. Callers that check
  // isNull preset it to the opposite of what they expect, so a call that never set it would be
  // noticed.
  std::vector<uint8_t> Value(uint16_t n, bool& isNull) {
    std::vector<uint8_t> v(251, 0);
    table_.GetFieldValue(true, n, record_.data(), v.data(), isNull);
    return v;
  }
  void SetInt(uint16_t n, int32_t v) {
    uint8_t b[4];
    le::PutI32(b, v);
    table_.SetFieldValue(true, n, record_.data(), b, false);
  }

  testing_support::TempDir dir_;
  std::string path_ = dir_.Path("init.DAT");
  TDataFile table_;
  std::vector<uint8_t> record_;
};

TEST_F(RecordInitTest, DefaultsByType) {
  const TDateTime moment = EncodeDate(2024, 2, 29) + EncodeTime(13, 45, 30, 250);
  // The clock is fixed before the table is opened, so the defaults for the current date and time
  // can be compared exactly. 13:45:30.250 is 49,530,250 milliseconds after midnight.
  ClockGuard clock(moment);
  const TTimeStamp now = DateTimeToTimeStamp(moment);
  // The date and time words are spelled in different cases, as in "Time" and "TIME", because
  // matching them must not depend on case. 65535 is the largest value a Word can hold.
  Open({WithRules(Def(1, "Stamp", fcTimestamp), "now"),
        WithRules(Def(2, "Day", fcDate), "DATE"),
        WithRules(Def(3, "Clock", fcTime), "Time"),
        WithRules(Def(4, "Flag", fcBoolean), "True"),
        WithRules(Def(5, "Count", fcInteger), "-42"),
        WithRules(Def(6, "Name", fcString, 10), "abc"),
        WithRules(Decimal(7, "Price", 2), "1.5"), WithRules(Def(8, "Small", fcWord), "65535"),
        WithRules(Def(9, "Midday", fcTimestamp), "TIME"),
        WithRules(Def(10, "Plain", fcInteger), "")});
  table_.InitRecord(record_.data());
  struct Case {
    uint16_t field;
    std::vector<uint8_t> bytes;
  };
  auto i32 = [](int32_t v) {
    std::vector<uint8_t> b(4);
    le::PutI32(b.data(), v);
    return b;
  };
  auto f64 = [](double v) {
    std::vector<uint8_t> b(8);
    le::PutF64(b.data(), v);
    return b;
  };
  // Each entry holds the bytes expected at the start of the value. "Midday" is a timestamp whose
  // default gives only a time, so its date part is DateDelta and not the day the clock shows.
  const Case cases[] = {
      {1, f64(static_cast<double>(TimeStampToMSecs(now)))},
      {2, i32(now.Date)},
      {3, i32(now.Time)},
      {4, {1, 0}},
      {5, i32(-42)},
      {6, {'a', 'b', 'c', 0}},
      {7,
       [] {
         std::vector<uint8_t> b(8);
         // The stored number is 150 * 10 + 2: the digits of 1.50, followed by a digit equal to the
         // two declared decimals.
         le::PutU64(b.data(), 1502);
         return b;
       }()},  // 1.50
      {8, {0xFF, 0xFF}},
      {9, f64(static_cast<double>(int64_t{DateDelta} * MSecsPerDay + now.Time))},
  };
  for (const Case& c : cases) {
    bool isNull = true;
    std::vector<uint8_t> v = Value(c.field, isNull);
    EXPECT_FALSE(isNull) << c.field;
    // Compares only as many bytes as the case lists. For "abc" that includes the terminating zero.
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), v.begin())) << c.field;
  }
  bool isNull = false;
  Value(10, isNull);
  EXPECT_TRUE(isNull);
}

TEST_F(RecordInitTest, NoDefaultsGiveZeroRecord) {
  Open({Def(1, "Id", fcInteger, 0, fsAutoInc), Def(2, "Name", fcString, 10)});
  table_.InitRecord(record_.data());
  // The buffer held 0xAA before, so InitRecord must have cleared all of it. The autoincrement
  // field is zero as well: its number is not given out at this point.
  EXPECT_EQ(record_, std::vector<uint8_t>(record_.size(), 0));
}

// Default texts that do not fit their type raise the conversion error rather
// than storing a wrapped or empty value.
TEST_F(RecordInitTest, UnconvertibleDefaultsRaise) {
  // 70000 is above the SmallInt maximum of 32767, -1 does not fit the unsigned Word, and 1e20 is
  // far beyond 32 bits. The date has a stray letter at its end, and "yes" is not accepted as a
  // boolean.
  for (auto [type, text] :
       {std::pair{fcSmallInt, "70000"}, std::pair{fcWord, "-1"}, std::pair{fcInteger, "1e20"},
        std::pair{fcDate, "31/02/2001x"}, std::pair{fcBoolean, "yes"}}) {
    SCOPED_TRACE(text);
    testing_support::TempDir dir;
    std::string path = dir.Path("bad.DAT");
    TableSchema spec;
    spec.fields = {WithRules(Def(1, "F", type), text)};
    WriteTable(path, spec);
    TDataFile t;
    t.SetExclusive(true);
    t.SetFileName(path);
    t.Open();
    std::vector<uint8_t> record(static_cast<size_t>(t.LogicalRecordSize()));
    // Opening the table has already succeeded with the bad text in place. The error comes only
    // when a new record needs the value.
    EXPECT_THROW(t.InitRecord(record.data()), EConvertError);
  }
}

TEST_F(RecordInitTest, RequiredMinimumMaximum) {
  Open({WithRules(Def(1, "Min1", fcInteger), "", "1"),
        WithRules(Def(2, "Min0", fcInteger), "", "0"),
        WithRules(Def(3, "Code", fcString, 5), "", "", "M"),
        WithRules(Def(4, "Must", fcInteger), "", "", "", true),
        WithRules(Decimal(5, "Price", 2), "", "0.5", "99.99")});
  // Starts from a new record every time, so no value of one case carries over into the next. When
  // must is false, field 4 simply keeps the NULL that InitRecord gave it.
  auto fill = [&](int32_t min1, const char* code, bool must, int64_t priceCents) {
    table_.InitRecord(record_.data());
    SetInt(1, min1);
    SetInt(2, 0);
    uint8_t text[251] = {};
    std::memcpy(text, code, std::strlen(code));
    table_.SetFieldValue(true, 3, record_.data(), text, false);
    if (must) SetInt(4, 7);
    uint8_t price[8];
    // The encoder takes an amount in ten-thousandths, hence the factor of 100: 50 cents become
    // 5000, which is 0.50.
    le::PutU64(price, static_cast<uint64_t>(EncodeCurrencyDecimal(2, priceCents * 100)));
    table_.SetFieldValue(true, 5, record_.data(), price, false);
  };
  struct Case {
    int32_t min1;
    const char* code;
    bool must;
    int64_t cents;
    EngineErrorCode expected;
    const char* field;
  };
  // Every failing case breaks exactly one rule, so the error code and field name are unambiguous.
  // The first case shows that limits are inclusive, with Min1 at 1, Code at "M" and Price at 0.50.
  // "Ma" sorts after "M" and is too large, as is 100.00 against 99.99.
  const Case cases[] = {
      {1, "M", true, 50, ec::None, ""},
      {0, "M", true, 50, ec::MinimumValue, "Min1"},
      {5, "Ma", true, 50, ec::MaximumValue, "Code"},
      {5, "N", true, 50, ec::MaximumValue, "Code"},
      {5, "A", false, 50, ec::RequiredValue, "Must"},
      {5, "A", true, 49, ec::MinimumValue, "Price"},
      {5, "A", true, 10000, ec::MaximumValue, "Price"},
  };
  for (const Case& c : cases) {
    fill(c.min1, c.code, c.must, c.cents);
    if (c.expected == ec::None) {
      EXPECT_NO_THROW(table_.ValidateRecord(record_.data()));
    } else {
      EVarnelEngineError e = CatchEngineError([&] { table_.ValidateRecord(record_.data()); });
      EXPECT_EQ(e.ErrorCode(), c.expected) << c.code << c.min1;
      // The message has to name the field, since the error code alone does not say which one broke
      // the rule.
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
  }
  // NULL counts as zero: Min1 >= 1 fails, Min0 >= 0 passes.
  table_.InitRecord(record_.data());
  // Must and Price get values because their own rules would refuse NULL, which leaves Min1 as the
  // one rule broken. The price is 10000 ten-thousandths, or 1.00.
  SetInt(4, 7);
  uint8_t price[8];
  le::PutU64(price, static_cast<uint64_t>(EncodeCurrencyDecimal(2, 10000)));
  table_.SetFieldValue(true, 5, record_.data(), price, false);
  EXPECT_EQ(CatchEngineError([&] { table_.ValidateRecord(record_.data()); }).ErrorCode(),
            ec::MinimumValue);
  SetInt(1, 1);
  EXPECT_NO_THROW(table_.ValidateRecord(record_.data()));
}

// Sum := A + B follows every write of A or B; a write of Sum itself without
// force is ignored. Ratio := A / B is NULL while B is 0 and stored as NULL.
TEST_F(RecordInitTest, CalculatedFields) {
  Open({Def(1, "A", fcInteger), Def(2, "B", fcInteger)});
  // The file itself has only A and B. Sum and Ratio are added to the logical field list, so the
  // logical record grows and the buffer has to be sized again after SetLogicalFields.
  std::vector<FieldDescriptor> logical = {table_.GetFieldDesc(false, 1),
                                          table_.GetFieldDesc(false, 2)};
  FieldDescriptor sum = Stored(Def(3, "Sum", fcInteger));
  sum.calculated = true;
  sum.expression = "A + B";
  FieldDescriptor ratio = Stored(Def(4, "Ratio", fcFloat));
  ratio.calculated = true;
  ratio.expression = "A / B";
  logical.push_back(sum);
  logical.push_back(ratio);
  table_.SetLogicalFields(logical);
  record_.assign(static_cast<size_t>(table_.LogicalRecordSize()), 0);

  auto column = [&](uint16_t n) {
    auto c = std::make_unique<ExpressionNode>();
    c->Kind = nkColumn;
    c->FieldNumber = n;
    c->DataType = fcInteger;
    c->Size = 4;
    return c;
  };
  auto binary = [&](uint32_t op, FieldTypeCode type) {
    auto b = std::make_unique<ExpressionNode>();
    b->Kind = nkBinary;
    b->Operator = op;
    b->DataType = type;
    b->Size = type == fcFloat ? 8 : 4;
    b->Left = column(1);
    b->Right = column(2);
    return b;
  };
  int compiled = 0;
  // Ratio gets its tree from this callback, while Sum is handed one directly by
  // SetCalculatedExpression below. The callback is therefore needed for one field, which is what
  // the count of compilations checks.
  TDataFile::SetExpressionCompiler([&](TDataFile&, const FieldDescriptor& f) {
    ++compiled;
    return f.expression == "A / B" ? binary(opDivide, fcFloat) : nullptr;
  });
  table_.SetCalculatedExpression(3, binary(opAdd, fcInteger));

  SetInt(1, 40);
  SetInt(2, 2);
  bool isNull = true;
  EXPECT_EQ(le::GetI32(Value(3, isNull).data()), 42);
  EXPECT_FALSE(isNull);
  EXPECT_EQ(le::GetF64(Value(4, isNull).data()), 20.0);
  // Changing B alone must recalculate both fields: Sum falls from 42 to 40, and Ratio goes from
  // 20.0 to NULL.
  SetInt(2, 0);
  EXPECT_EQ(le::GetI32(Value(3, isNull).data()), 40);
  Value(4, isNull);
  EXPECT_TRUE(isNull);  // division by zero
  SetInt(3, 7);         // not forced: ignored
  EXPECT_EQ(le::GetI32(Value(3, isNull).data()), 40);
  EXPECT_EQ(compiled, 1);  // compiled once, at the first calculation

  // Filters read stored records: a tree naming a calculated field is refused.
  TFilterHandle handle;
  auto onSum = binary(opEqual, fcBoolean);
  // binary() puts A on the left, and replacing it with column 3 gives Sum = B. The calculated
  // column is then what makes AddFilter refuse the tree, with a returned code and no exception.
  onSum->Left = column(3);
  EXPECT_EQ(table_.AddFilter(nullptr, nullptr, 0, std::move(onSum), nullptr, false, handle), ec::InvalidFilter);
  // The compiler is set for the whole class, not for one table, and it refers to local variables
  // of this test. It has to be removed before they go out of scope, or a later table could call
  // it.
  TDataFile::SetExpressionCompiler(nullptr);
}

}  // namespace
