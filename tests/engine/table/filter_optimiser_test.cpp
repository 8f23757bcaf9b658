// The filter optimiser must give, for every filter, exactly the records that
// evaluating the filter record by record gives, with any index or none.
#include <cmath>
#include <limits>
#include <random>

#include "filter_fixture.h"

namespace {

// A seeded generator fills small tables and builds random condition trees; each tree is answered
// twice, by Filtered through the index file and by Expected through the evaluator, and the two
// record lists must match. Values go from Generator::Stored into MemoryTable::Set and from there
// through IndexAll into the keys, so the indexes have to be defined before IndexAll runs. One
// random engine serves a whole table seed, which ties its data and trees to the order of the
// draws. Two narrower tests count record reads, to show which parts of a filter an index serves,
// and check range keys byte by byte.
constexpr uint16_t kId = 1, kN = 2, kS = 3, kB = 4, kF = 5, kD = 6, kW = 7, kT = 8;

// The order of the calls must match kId to kT, because a table finds field n at position n - 1.
testing_support::TableSchema TestFields() {
  return testing_support::TableSchema()
      .Field("ID", fcInteger)
      .Field("N", fcInteger)
      .Field("S", fcString, 5)
      .Field("B", fcBoolean)
      .Field("F", fcFloat)
      .Field("D", fcBCD)
      .Decimals(2)
      .Field("W", fcSmallInt)
      .Field("T", fcDate);
}

// A decimal with two places from its value in hundredths.
ExpressionValue Cents(int64_t cents, int places = 2) {
  // The last decimal digit carries the number of places and the sign covers the whole: Cents(-1)
  // passes -12. With three places the unit is a thousandth, so Cents(12345, 3) passes 123453 for
  // 12.345.
  int64_t magnitude = (cents < 0 ? -cents : cents) * 10 + places;
  return DecimalValue(cents < 0 ? -magnitude : magnitude);
}

// Keeps a reference to the table for its field descriptors, so the table must outlive it. Each
// draw advances rng_; adding or removing one changes everything built after it for that seed.
class Generator {
 public:
  Generator(uint32_t seed, const MemoryTable& table) : rng_(seed), table_(table) {}

  // n must be at least 1. The result runs from 0 to n - 1, so the literal counts passed below must
  // follow the sizes of their arrays.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  // A stored value of field (NULL with probability nullShare).
  std::optional<ExpressionValue> Stored(uint16_t field, double nullShare) {
    if (Chance(nullShare)) return std::nullopt;
    return Value(field);
  }

  // The small sets make duplicate keys and exact hits on a constant frequent. The default case
  // serves T alone, since no caller asks for a value of ID.
  ExpressionValue Value(uint16_t field) {
    const double inf = std::numeric_limits<double>::infinity();
    switch (field) {
      case kN: {
        const int32_t v[] = {std::numeric_limits<int32_t>::min(),
                             std::numeric_limits<int32_t>::max(),
                             -2,
                             -1,
                             0,
                             1,
                             2,
                             3,
                             7,
                             100};
        return IntValue(v[Pick(10)]);
      }
      case kS: {
        // Two letters come in both cases, which tells case-sensitive and case-insensitive keys
        // apart. The length is 0 to 4, and an empty text becomes NULL when MemoryTable::Set stores
        // it.
        const std::string letters = "aAbBz\xE9";
        std::string s;
        for (int i = Pick(5); i > 0; --i) s += letters[static_cast<size_t>(Pick(6))];
        return TextValue(s);
      }
      case kB:
        return IntValue(Pick(2), fcBoolean);
      case kF: {
        // -0.0 and 0.0 are equal although their bits differ, and NaN equals nothing, not even
        // itself, so key order and comparison can easily disagree on these values.
        const double v[] = {-inf, -1.5, -0.0, 0.0, 2.25, 1e20, inf, std::nan(""), 1.0, -1e300};
        return FloatValue(v[Pick(10)]);
      }
      case kD: {
        const int64_t v[] = {-9999, -1, 0, 50, 1234, 99999999};
        return Cents(v[Pick(6)]);
      }
      case kW: {
        const int32_t v[] = {-32768, 32767, -1, 0, 1, 2};
        return IntValue(v[Pick(6)], fcSmallInt);
      }
      default: {
        const int32_t v[] = {1, 693594, 3652059, 730000, 730001};
        return IntValue(v[Pick(5)], fcDate);
      }
    }
  }

  // A constant to compare field with: values of its own kind, edge values,
  // NULLs and constants of other types.
  ExpressionValue Constant(uint16_t field) {
    // Seven constants in ten are values the column can hold; an untyped NULL, a typed NULL and a
    // constant from Other take one tenth each.
    switch (Pick(10)) {
      case 0:
        return NullValue();
      case 1: {
        ExpressionValue v = Value(field);
        v.IsNull = 1;  // a NULL of the column's type
        v.Value.fill(0);
        return v;
      }
      case 2:
        return Other(field);
      default:
        return Value(field);
    }
  }

  ExpressionValue Other(uint16_t field) {
    switch (field) {
      case kN: {
        // 2 and 2.0 equal a stored 2 in another type, while 2.5 lies between two integers:
        // rounding it down would turn N >= 2.5 into N >= 2 and let 2 in.
        const ExpressionValue v[] = {IntValue(2, fcSmallInt), FloatValue(2.0), FloatValue(2.5),
                                     IntValue(65535, fcWord), Cents(100)};
        return v[Pick(5)];
      }
      case kS: {
        // The first text has eight letters, more than the field's five, so no stored value can
        // equal it unless it is cut.
        const std::string v[] = {"aaaaaaaa", "Bz", "b", "abcd"};
        return TextValue(v[Pick(4)]);
      }
      case kB:
        // MemoryTable::Set stores TRUE as 1, so the raw bits of this constant differ from those of
        // a stored TRUE.
        return IntValue(0xFFFF, fcBoolean);  // TRUE as the evaluator writes it
      case kF: {
        const ExpressionValue v[] = {IntValue(1), IntValue(-2, fcSmallInt), Cents(225)};
        return v[Pick(3)];
      }
      case kD: {
        // 12.340 has three places but equals a stored 12.34, while 12.345 falls between two values
        // the column can hold.
        const ExpressionValue v[] = {Cents(123, 1), Cents(12340, 3), Cents(12345, 3), IntValue(12),
                                     FloatValue(0.5)};
        return v[Pick(5)];
      }
      case kW: {
        // 70000 does not fit in 16 bits; cut to them it would be 4464, inside the column's range.
        const ExpressionValue v[] = {IntValue(70000), IntValue(-1), IntValue(1, fcWord),
                                     FloatValue(1.0)};
        return v[Pick(4)];
      }
      default: {
        // Both constants mean day 693594, which Value can also store: first as a plain integer,
        // then as that many days of 86400000 milliseconds.
        const ExpressionValue v[] = {IntValue(693594),
                                     FloatValue(693594.0 * 86400000.0, fcTimestamp)};
        return v[Pick(2)];
      }
    }
  }

  // Gives 2 to 8, so kN to kT must stay consecutive and no condition falls on ID.
  uint16_t Column() { return static_cast<uint16_t>(kN + Pick(7)); }

  ExpressionPtr Condition(int depth) {
    // Kinds 0 to 9 are leaves and 10 to 13 nest, so the recursion ends at depth 0; depth 3 allows
    // at most eight leaves. A column is drawn even for the kinds that ignore it.
    int kind = Pick(depth > 0 ? 14 : 10);
    uint16_t field = Column();
    const FieldDescriptor& f = table_.Field(field);
    switch (kind) {
      case 0:
      case 1:
      case 2: {
        const uint32_t ops[] = {opEqual, opNotEqual,     opGreater,
                                opLess,  opGreaterEqual, opLessEqual};
        return OperatorNode(nkBinary, ops[Pick(6)], ColumnNode(f), ConstantNode(Constant(field)));
      }
      case 3:
        return OperatorNode(nkUnary, Chance(0.5) ? opIsNull : opIsNotNull, ColumnNode(f));
      case 4: {
        auto n = OperatorNode(nkCompare, Chance(0.5) ? opEqual : opNotEqual,
                              ColumnNode(table_.Field(kS)),
                              ConstantNode(Chance(0.1) ? NullValue() : Value(kS)));
        if (Chance(0.3)) n->Right = ConstantNode(Other(kS));
        n->CaseInsensitive = Chance(0.5) ? 1 : 0;
        // The partial length runs from 0 to 5 and can exceed the text, which has at most four
        // letters when it comes from Value.
        n->PartialLength = static_cast<uint8_t>(Pick(6));
        return n;
      }
      case 5:
      case 6: {
        ExpressionPtr list;
        // One to four constants are chained through Right, the last one first. NULLs, duplicates
        // and other types may be among them.
        for (int i = Pick(4); i >= 0; --i) {
          ExpressionPtr e = ConstantNode(Constant(field));
          e->Right = std::move(list);
          list = std::move(e);
        }
        return OperatorNode(nkPredicate, Chance(0.5) ? opIn : opNotIn, ColumnNode(f),
                            std::move(list));
      }
      case 7: {
        // The upper bound hangs on the lower one's Right. The two are drawn independently, so the
        // range may be reversed or have a NULL end.
        ExpressionPtr low = ConstantNode(Constant(field));
        low->Right = ConstantNode(Constant(field));
        return OperatorNode(nkPredicate, Chance(0.5) ? opBetween : opNotBetween, ColumnNode(f),
                            std::move(low));
      }
      case 8:
        return Chance(0.5) ? ColumnNode(table_.Field(kB))
                           : ConstantNode(IntValue(Chance(0.5) ? 0xFFFF : 0, fcBoolean));
      case 9:
        return OperatorNode(nkPredicate, opLike, ColumnNode(table_.Field(kS)),
                            ConstantNode(TextValue("a%")));
      case 10:
        return OperatorNode(nkUnary, opNot, Condition(depth - 1));
      default:
        return OperatorNode(nkBinary, Chance(0.5) ? opAnd : opOr, Condition(depth - 1),
                            Condition(depth - 1));
    }
  }

 private:
  std::mt19937 rng_;
  const MemoryTable& table_;
};

// Gives the failure trace a tree in nested brackets. The value after v is what GetValueI64 reads,
// so text and float constants show as integers too.
std::string Describe(const ExpressionNode& n) {
  std::string s = "(k" + std::to_string(n.Kind) + " op" + std::to_string(n.Operator);
  if (n.Kind == nkColumn) s += " " + n.ColumnName;
  if (n.Kind == nkConstant)
    s += " t" + std::to_string(n.DataType) +
         (n.IsNull ? " NULL" : " v" + std::to_string(GetValueI64(n)));
  if (n.Kind == nkCompare)
    s += " ci" + std::to_string(n.CaseInsensitive) + " p" + std::to_string(n.PartialLength);
  if (n.Left) s += " " + Describe(*n.Left);
  for (const ExpressionNode* r = n.Right.get(); r;
       r = (n.Kind == nkPredicate ? r->Right.get() : nullptr))
    s += " " + Describe(*r);
  return s + ")";
}

class FilterOptimiserTest : public FilterTableTest {};

// Tables with indexes of every kind (ascending, descending, case-insensitive,
// multi-field, none) and with few or most values NULL, some records deleted:
// every random filter gives the same records through the optimiser as
// through the evaluator alone.
TEST_F(FilterOptimiserTest, IndexPathEqualsRecordPath) {
  const uint16_t one[16] = {kId};
  const uint8_t flags[16] = {};
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("table seed " + std::to_string(seed));
    MemoryTable table(TestFields());
    Generator gen(seed, table);
    const double nullShare = seed % 3 == 0 ? 0.6 : 0.15;
    const int count = 40 + gen.Pick(60);
    for (int i = 0; i < count; ++i) {
      // The reference points into records, which the next Append may reallocate, so it must not be
      // kept beyond this pass.
      std::vector<uint8_t>& r = table.Append();
      ExpressionValue id = IntValue(i + 1);
      table.Set(r, kId, &id);
      for (uint16_t field = kN; field <= kT; ++field) {
        std::optional<ExpressionValue> v = gen.Stored(field, nullShare);
        table.Set(r, field, v ? &*v : nullptr);
      }
      // Byte 0 is the flag that IndexAll and Expected test: such a record is keyed only in the
      // deleted index and must be missing from both results.
      if (gen.Chance(0.1)) r[0] = 1;  // deleted
    }
    CreateIndexFile(table);
    file_->DefinePrimaryIndex(5, 1, false, false, true, one, flags);
    if (seed % 4 != 1) {  // every fourth table has no secondary index
      int made = 0;
      for (uint16_t field = kN; field <= kT; ++field) {
        int kind = gen.Pick(4);  // 0 none, 1 ascending, 2 descending, 3 case-insensitive
        if (kind == 0) continue;
        // The second number counts only with twoFields. A key on N then takes 5 + 5 + 4 = 14
        // bytes, against 5 + 4 = 9 for one field.
        const uint16_t numbers[16] = {field, kId};
        const bool twoFields = gen.Chance(0.25);
        const uint8_t count2 = twoFields ? 2 : 1;
        file_->AddIndex("X" + std::to_string(++made),
                        static_cast<uint16_t>(twoFields ? table.KeyLength({field, kId}, true)
                                                        : table.KeyLength({field}, true)),
                        count2, kind == 2, kind == 3, false, numbers, flags);
        // With kind 1 or 2, S gets a case-insensitive index beside the case-sensitive one, so both
        // are there to choose from.
        if (field == kS && kind != 3) {  // the other case flag too
          file_->AddIndex("X" + std::to_string(++made),
                          static_cast<uint16_t>(table.KeyLength({field}, true)), 1, false, true,
                          false, numbers, flags);
        }
      }
    }
    table.IndexAll(*file_);
    for (int i = 0; i < 80; ++i) {
      ExpressionPtr tree = gen.Condition(3);
      SCOPED_TRACE(Describe(*tree));
      EXPECT_EQ(Filtered(*tree), table.Expected(*tree));
    }
    // The index file points to this pass's table, so it is closed while the table still exists;
    // the next pass creates the same file name again.
    file_->Close();
  }
}

// A selective comparison on an indexed column reads no record; the same
// comparison ANDed with LIKE reads only the records the index left.
TEST_F(FilterOptimiserTest, IndexServedPartsReadNoRecords) {
  MemoryTable table(testing_support::TableSchema().Field("N", fcInteger).Field("S", fcString, 5));
  for (int i = 0; i < 100; ++i) {
    std::vector<uint8_t>& r = table.Append();
    ExpressionValue n = IntValue(i % 10), s = TextValue(i % 2 ? "ab" : "b");
    table.Set(r, 1, &n);
    table.Set(r, 2, &s);
  }
  CreateIndexFile(table);
  const uint16_t numbers[16] = {1};
  const uint8_t flags[16] = {};
  file_->AddIndex("ByN", static_cast<uint16_t>(table.KeyLength({1}, true)), 1, false, false, false,
                  numbers, flags);
  table.IndexAll(*file_);

  auto equal =
      OperatorNode(nkBinary, opEqual, ColumnNode(table.Field(1)), ConstantNode(IntValue(3)));
  table.reads = 0;
  EXPECT_EQ(Filtered(*equal).size(), 10u);
  EXPECT_EQ(table.reads, 0);

  auto like =
      OperatorNode(nkPredicate, opLike, ColumnNode(table.Field(2)), ConstantNode(TextValue("a%")));
  // LIKE stands on the left, so ten reads instead of a hundred show that the index part narrows
  // the records first, whatever the order of the operands.
  auto both = OperatorNode(nkBinary, opAnd, std::move(like), CopyExpression(equal.get()));
  table.reads = 0;
  EXPECT_EQ(Filtered(*both).size(), 10u);  // 3, 13, ... are odd
  EXPECT_EQ(table.reads, 10);

  auto constantLeft =
      OperatorNode(nkBinary, opEqual, ConstantNode(IntValue(3)), ColumnNode(table.Field(1)));
  table.reads = 0;
  // With the constant on the left the index is not used and all 100 records are read, yet the
  // result is the same.
  EXPECT_EQ(Filtered(*constantLeft).size(), 10u);
  EXPECT_EQ(table.reads, 100);
}

// Range keys: bounds at the ends of a type's range give empty or full
// ranges, never a wrapped one.
TEST(FilterRangeKeys, EdgesOfTheValueRange) {
  const FieldDescriptor f = Stored(Def(1, "N", fcInteger));
  struct Case {
    uint32_t op;
    int32_t value;
    std::vector<uint8_t> low, high;
    bool lowExclusive, highExclusive;
  };
  // A key here is the flag byte 1, four value bytes with the sign bit flipped, high byte first,
  // and one trailing byte. For 5 the value bytes are 80 00 00 05, and the trailing byte runs from
  // 00 to FF to take in every suffix. Above the maximum or below the minimum both bounds are the
  // same key with one side exclusive, which leaves nothing. The lower bound of "<= -1" still
  // starts with 1, so NULL keys, whose flag is 0, stay outside.
  const Case cases[] = {
      {opGreater,
       std::numeric_limits<int32_t>::max(),
       {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       true,
       false},
      {opLess,
       std::numeric_limits<int32_t>::min(),
       {1, 0, 0, 0, 0, 0},
       {1, 0, 0, 0, 0, 0},
       false,
       true},
      {opEqual, 5, {1, 0x80, 0, 0, 5, 0}, {1, 0x80, 0, 0, 5, 0xFF}, false, false},
      {opLessEqual, -1, {1, 0, 0, 0, 0, 0}, {1, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}, false, false},
  };
  for (const Case& c : cases) {
    ExpressionValue v = IntValue(c.value);
    // Receives the four value bytes alone; the flag and the trailing byte appear only in the range
    // keys.
    uint8_t encoded[4];
    EncodeFilterKey(f, v, encoded, false);
    FilterKeyRange r = BuildRangeKeys(c.op, f, encoded, 0, 6);
    EXPECT_EQ(r.low, c.low) << c.op;
    EXPECT_EQ(r.high, c.high) << c.op;
    EXPECT_EQ(r.lowExclusive, c.lowExclusive) << c.op;
    EXPECT_EQ(r.highExclusive, c.highExclusive) << c.op;
  }
}

}  // namespace
