// Filter texts compiled into blobs: the exact bytes, and the tree the engine
// reads back from them.
#include <functional>

#include "filter_test_support.h"

namespace {

using namespace filter_test;

// Compiles filter texts and checks each result twice, byte for byte against a hand-built layout
// and through the tree the engine's reader makes of it. A case pairs a text and its options with a
// callback that lays out the expected blob and with the printed tree. Nodes and literals are found
// by offset, so the callbacks must add parents before children and left before right, or the bytes
// differ even where the tree is the same. One further test spells its bytes out without
// BlobBuilder, and another checks typed constants through the tree alone.
struct GoldenCase {
  const char* text;
  TFilterOptions options;
  std::function<void(BlobBuilder&)> build;
  const char* tree;
};

// Lays out a comparison of a field with a constant in the order operator, field, constant. The
// constant comes as a callback because it may only be added after the field: its node and literal
// offsets depend on what is already there.
void Compare(BlobBuilder& b, uint32_t op, uint16_t number, const char* field,
             std::function<uint16_t(BlobBuilder&)> constant) {
  const uint16_t n = b.Node(2, op, {0, 0});
  const uint16_t f = b.Field(number, field);
  b.Set(n, {f, constant(b)});
}

// A constant on the left is moved to the right and the operator mirrored, so "5 < Qty" and "Qty >
// 5" have the same bytes and "-2 >= qty" becomes Qty <= -2. A boolean field standing alone is
// compared with 0xFFFF, while a written "true" becomes 1.
const GoldenCase kCases[] = {
    {"Qty > 5", {},
     [](BlobBuilder& b) { Compare(b, opGreater, 3, "Qty", [](BlobBuilder& c) { return c.Constant(fcInteger, I32(5)); }); },
     "(> Qty 5)"},
    {"5 < Qty", {},
     [](BlobBuilder& b) { Compare(b, opGreater, 3, "Qty", [](BlobBuilder& c) { return c.Constant(fcInteger, I32(5)); }); },
     "(> Qty 5)"},
    {"-2 >= qty", {},
     [](BlobBuilder& b) { Compare(b, opLessEqual, 3, "Qty", [](BlobBuilder& c) { return c.Constant(fcInteger, I32(-2)); }); },
     "(<= Qty -2)"},
    {"Name = 'Sm*'", {},
     [](BlobBuilder& b) {
       // A prefix match has a node kind of its own with four operands: the ignore-case flag, the
       // prefix length, the field and the text. For 'Sm*' the star is dropped and the length is 2.
       const uint16_t n = b.Node(3, opEqual, {0, 0, 0, 0});
       const uint16_t f = b.Field(2, "Name");
       b.Set(n, {0, 2, f, b.Text("Sm")});
     },
     "(=/2 Name 'Sm')"},
    {"Name <> 'Sm*'", {foNoPartialCompare},
     [](BlobBuilder& b) { Compare(b, opNotEqual, 2, "Name", [](BlobBuilder& c) { return c.Text("Sm*"); }); },
     "(<> Name 'Sm*')"},
    {"Name = 'Sm*'", {foCaseInsensitive},
     [](BlobBuilder& b) {
       const uint16_t n = b.Node(3, opEqual, {0, 0, 0, 0});
       const uint16_t f = b.Field(2, "Name");
       b.Set(n, {1, 2, f, b.Text("Sm")});
     },
     "(=ci/2 Name 'Sm')"},
    {"Name = 'O''Brien'", {},
     [](BlobBuilder& b) { Compare(b, opEqual, 2, "Name", [](BlobBuilder& c) { return c.Text("O'Brien"); }); },
     "(= Name 'O'Brien')"},
    {"Name = '*'", {},  // a lone '*' is no prefix
     [](BlobBuilder& b) { Compare(b, opEqual, 2, "Name", [](BlobBuilder& c) { return c.Text("*"); }); },
     "(= Name '*')"},
    {"Done", {},
     [](BlobBuilder& b) { Compare(b, opEqual, 4, "Done", [](BlobBuilder& c) { return c.Constant(fcBoolean, U16(0xFFFF)); }); },
     "(= Done 65535)"},
    {"Done = true", {},
     [](BlobBuilder& b) { Compare(b, opEqual, 4, "Done", [](BlobBuilder& c) { return c.Constant(fcBoolean, U16(1)); }); },
     "(= Done 1)"},
    {"Qty = NULL", {},
     [](BlobBuilder& b) {
       // A comparison with NULL becomes a unary node whose one operand is the field, so no
       // constant is written.
       const uint16_t n = b.Node(1, opIsNull, {0});
       b.Set(n, {b.Field(3, "Qty")});
     },
     "(IS NULL Qty)"},
    {"null <> Qty", {},
     [](BlobBuilder& b) {
       const uint16_t n = b.Node(1, opIsNotNull, {0});
       b.Set(n, {b.Field(3, "Qty")});
     },
     "(IS NOT NULL Qty)"},
    {"[Journal Date] >= '01/02/2000'", {},
     [](BlobBuilder& b) { Compare(b, opGreaterEqual, 7, "Journal Date", [](BlobBuilder& c) { return c.Constant(fcDate, I32(730121)); }); },
     "(>= Journal Date 730121)"},
    {"Price = '12.5'", {},
     [](BlobBuilder& b) { Compare(b, opEqual, 6, "Price", [](BlobBuilder& c) { return c.Constant(fcBCD, U64(12502)); }); },
     "(= Price bcd12502)"},
    {"Small < -32768 or W = 65535", {},
     [](BlobBuilder& b) {
       // The left comparison is laid out whole before the right one begins. With OR at 0, its left
       // child is at 12, that child's field at 24 and constant at 36, and the right child starts
       // at 50.
       const uint16_t n = b.Node(2, opOr, {0, 0});
       const uint16_t l = b.Node(2, opLess, {0, 0});
       // 0x8000 is the 16-bit pattern of -32768, the lowest value a small integer field can hold.
       b.Set(l, {b.Field(5, "Small"), b.Constant(fcSmallInt, U16(0x8000))});
       const uint16_t r = b.Node(2, opEqual, {0, 0});
       b.Set(r, {b.Field(8, "W"), b.Constant(fcWord, U16(65535))});
       b.Set(n, {l, r});
     },
     "(OR (< Small -32768) (= W 65535))"},
    {"Qty = Small", {},
     [](BlobBuilder& b) {
       const uint16_t n = b.Node(2, opEqual, {0, 0});
       const uint16_t l = b.Field(3, "Qty");
       b.Set(n, {l, b.Field(5, "Small")});
     },
     "(= Qty Small)"},
    {"not Done and (Qty < 3 or [Name] = '')", {},
     [](BlobBuilder& b) {
       const uint16_t a = b.Node(2, opAnd, {0, 0});
       // A unary node has one operand and takes 10 bytes, so the comparison under NOT starts at 22
       // when NOT is at 12.
       const uint16_t no = b.Node(1, opNot, {0});
       const uint16_t eq = b.Node(2, opEqual, {0, 0});
       b.Set(eq, {b.Field(4, "Done"), b.Constant(fcBoolean, U16(0xFFFF))});
       b.Set(no, {eq});
       const uint16_t o = b.Node(2, opOr, {0, 0});
       const uint16_t lt = b.Node(2, opLess, {0, 0});
       b.Set(lt, {b.Field(3, "Qty"), b.Constant(fcInteger, I32(3))});
       const uint16_t s = b.Node(2, opEqual, {0, 0});
       const uint16_t f = b.Field(2, "Name");
       b.Set(s, {f, b.Text("")});
       b.Set(o, {lt, s});
       b.Set(a, {no, o});
     },
     "(AND (NOT (= Done 65535)) (OR (< Qty 3) (= Name null)))"},
};

TEST(FilterBlob, EachTextCompilesToItsBytesAndReadsBackAsItsTree) {
  Fields fields;
  for (const GoldenCase& c : kCases) {
    SCOPED_TRACE(c.text);
    BlobBuilder expected;
    c.build(expected);
    const std::vector<uint8_t> blob = Compile(fields, c.text, c.options);
    // The byte check pins the layout, and the next one shows that the engine understands it. A
    // layout mistake shared by compiler and builder would pass the first but not the second.
    EXPECT_EQ(blob, expected.Bytes());
    EXPECT_EQ(ReadBack(fields, blob), c.tree);
  }
}

TEST(FilterBlob, QtyGreaterThanFiveIsTheseBytes) {
  Fields fields;
  // The nodes take 12 + 12 + 14 = 38 bytes after the 10-byte header, so literals start at 48
  // (0x30) and the 8 literal bytes bring the total to 56 (0x38). Operand offsets count from the
  // start of their own area: 0x0C and 0x18 from the first node, 0 and 4 from the first literal.
  const std::vector<uint8_t> expected = {
      0x00, 0x00, 0x38, 0x00, 0xFF, 0xFF, 0x0A, 0x00, 0x30, 0x00,  // header
      0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x18, 0x00,  // binary >
      0x04, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  // field 3, name at 0
      0x05, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x06, 0x00, 0x04, 0x00, 0x04, 0x00,  // i32 at 4
      'Q', 't', 'y', 0x00, 0x05, 0x00, 0x00, 0x00};
  EXPECT_EQ(Compile(fields, "Qty > 5"), expected);
}

TEST(FilterBlob, ConstantsOfEveryTypeReadBackAsTheirValues) {
  Fields fields;
  // Quoted text is converted to the type of the field it is compared with. A time counts
  // milliseconds, so 01:00:02 is 3602 * 1000, and a date with time is day 730121 * 86400000 plus
  // 1000 for the one second.
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      {"Amount = '1.5'", "(= Amount f1.500000)"},
      {"At = '01:00:02'", "(= At 3602000)"},
      {"Stamp = '01/02/2000 00:00:01'", "(= Stamp f63082454401000.000000)"},
      {"Small = '-7'", "(= Small -7)"},
      {"Done = 'False'", "(= Done 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadBack(fields, Compile(fields, c.text)), c.tree);
  }
}

}  // namespace
