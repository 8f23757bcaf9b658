// Filter blobs read into trees; malformed blobs give 10051 and no filter.
#include "engine/expr/filter_blob_reader.h"
#include "engine/table/filter_fixture.h"

namespace {

// Writes blobs the way the components lay them out: nodes appended to the
// node area, literals to the literal area.
class BlobWriter {
 public:
  // Returns the offset of the new node within the node area, which is what a parent stores as its
  // operand. Operands are built before the call runs, so they stand in front of their parent; the
  // root must come first and therefore needs ReserveRoot. A node takes 8 bytes plus 2 per operand.
  uint16_t Node(uint32_t kind, uint32_t op, std::initializer_list<uint16_t> operands) {
    uint16_t at = static_cast<uint16_t>(nodes_.size());
    Put32(nodes_, kind);
    Put32(nodes_, op);
    for (uint16_t o : operands) Put16(nodes_, o);
    return at;
  }
  // Reserves the root at node offset 0; filled by SetRoot.
  void ReserveRoot(size_t bytes) { nodes_.assign(bytes, 0); }
  // The reserved bytes must match what is written here: 10 for one operand, 12 for two. With
  // fewer, the copy would run over the nodes that follow.
  void SetRoot(uint32_t kind, uint32_t op, std::initializer_list<uint16_t> operands) {
    std::vector<uint8_t> root;
    Put32(root, kind);
    Put32(root, op);
    for (uint16_t o : operands) Put16(root, o);
    std::copy(root.begin(), root.end(), nodes_.begin());
  }
  uint16_t Literal(const void* data, size_t size) {
    uint16_t at = static_cast<uint16_t>(literals_.size());
    const uint8_t* p = static_cast<const uint8_t*>(data);
    literals_.insert(literals_.end(), p, p + size);
    return at;
  }
  uint16_t Text(const std::string& s) { return Literal(s.c_str(), s.size() + 1); }
  uint16_t Field(const std::string& name) { return Node(4, opField, {1, Text(name)}); }
  uint16_t Int(int32_t v) {
    uint8_t b[4];
    le::PutI32(b, v);
    // The operands of a constant are its type, its length in bytes and its offset in the literal
    // area.
    return Node(5, opConstant, {fcInteger, 4, Literal(b, 4)});
  }
  uint16_t String(const std::string& s) {
    return Node(5, opConstant, {fcString, static_cast<uint16_t>(s.size() + 1), Text(s)});
  }

  // Five 16-bit fields form the 10-byte header, among them the total length and the starts of both
  // areas. For SampleBlob the nodes take 92 bytes and the literals 14, so the total is 116 and the
  // literal area starts at 102.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> blob;
    Put16(blob, 0);
    Put16(blob, static_cast<uint16_t>(10 + nodes_.size() + literals_.size()));
    Put16(blob, 0xFFFF);
    Put16(blob, 10);
    Put16(blob, static_cast<uint16_t>(10 + nodes_.size()));
    blob.insert(blob.end(), nodes_.begin(), nodes_.end());
    blob.insert(blob.end(), literals_.begin(), literals_.end());
    return blob;
  }

 private:
  static void Put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  }
  static void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, static_cast<uint16_t>(x));
    Put16(v, static_cast<uint16_t>(x >> 16));
  }
  std::vector<uint8_t> nodes_, literals_;
};

// N > 5 AND Name = 'ab*' (case-insensitive prefix of 2).
std::vector<uint8_t> SampleBlob() {
  BlobWriter w;
  w.ReserveRoot(12);
  uint16_t greater = w.Node(2, opGreater, {w.Field("N"), w.Int(5)});
  // The leading 1 and 2 come back as CaseInsensitive and PartialLength. The name is in lower case
  // while the schema says Name, so the field lookup must ignore case too.
  uint16_t compare = w.Node(3, opEqual, {1, 2, w.Field("name"), w.String("ab")});
  w.SetRoot(2, opAnd, {greater, compare});
  return w.Bytes();
}

class FilterBlobTest : public FilterTableTest {
 protected:
  void SetUp() override {
    for (int i = 0; i < 12; ++i) {
      std::vector<uint8_t>& r = table_.Append();
      // N equals i in record i + 1. The names cycle through ABc, abd and b, so two of every three
      // match the prefix when case is ignored.
      ExpressionValue n = IntValue(i), s = TextValue(i % 3 == 0 ? "ABc" : i % 3 == 1 ? "abd" : "b");
      table_.Set(r, 1, &n);
      table_.Set(r, 2, &s);
    }
    CreateIndexFile(table_);
    table_.IndexAll(*file_);
  }

  MemoryTable table_{testing_support::TableSchema().Field("N", fcInteger).Field("Name", fcString, 8)};
};

TEST_F(FilterBlobTest, ReadsTreeAndFilters) {
  std::vector<uint8_t> blob = SampleBlob();
  ExpressionPtr tree = ReadFilterBlob(
      blob.data(), blob.size(),
      [&](const std::string& n) -> const FieldDescriptor& { return table_.GetFilterFieldDesc(n); });
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->Operator, opAnd);
  const ExpressionNode& compare = *tree->Right;
  EXPECT_EQ(compare.Kind, nkCompare);
  EXPECT_EQ(compare.CaseInsensitive, 1);
  EXPECT_EQ(compare.PartialLength, 2);
  EXPECT_EQ(compare.Left->FieldNumber, 2);
  EXPECT_EQ(compare.Left->Size, 9);
  EXPECT_EQ(GetValueText(*compare.Right), "ab");

  TFilterHandle handle;
  ASSERT_EQ(file_->AddFilter(nullptr, blob.data(), blob.size(), nullptr, nullptr, false, handle),
            ec::None);
  ASSERT_EQ(file_->ActivateFilter(handle), ec::None);
  file_->PrepareFilters();
  file_->CombineFilters();
  // N > 5 leaves records 7 to 12; of these, 9 and 12 hold b and drop out.
  EXPECT_EQ(BitmapRecords(file_->CursorBitmap().Data(), file_->CursorBitmap().Size(), 12),
            (std::vector<uint32_t>{7, 8, 10, 11}));  // values 6, 7, 9, 10
}

// The empty text is the NULL constant; a text of 255 characters (size 256)
// is carried whole.
TEST_F(FilterBlobTest, TextConstantsEmptyAndLongest) {
  // With the terminator the sizes are 1 and 256, and 256 no longer fits into one byte.
  for (const std::string& text : {std::string(), std::string(255, 'q')}) {
    BlobWriter w;
    w.ReserveRoot(12);
    w.SetRoot(2, opEqual, {w.Field("Name"), w.String(text)});
    std::vector<uint8_t> blob = w.Bytes();
    ExpressionPtr tree = ReadFilterBlob(blob.data(), blob.size(),
                                        [&](const std::string& n) -> const FieldDescriptor& {
                                          return table_.GetFilterFieldDesc(n);
                                        });
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Right->IsNull, text.empty() ? 1 : 0);
    EXPECT_EQ(GetValueText(*tree->Right), text);
  }
}

TEST_F(FilterBlobTest, UnknownFieldRaisesAndAddsNothing) {
  BlobWriter w;
  w.ReserveRoot(12);
  w.SetRoot(2, opEqual, {w.Field("Nope"), w.Int(1)});
  std::vector<uint8_t> blob = w.Bytes();
  TFilterHandle handle;
  // An unknown field is raised as an error, whereas a malformed blob comes back as a returned
  // code, so the two tests catch the failure differently.
  EXPECT_EQ(CatchEngineError([&] {
              (void)file_->AddFilter(nullptr, blob.data(), blob.size(), nullptr, nullptr, false,
                                     handle);
            }).ErrorCode(),
            ec::InvalidField);
  EXPECT_EQ(file_->GetFilterCount(), 0);
}

TEST_F(FilterBlobTest, MalformedBlobsGive10051) {
  const std::vector<uint8_t> good = SampleBlob();
  // Overwrites bytes of a good blob in place, so the length and all other bytes stay as they were
  // and only the named defect is tested.
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<long>(at));
    return b;
  };
  const size_t nodes = 10;
  struct Case {
    const char* what;
    std::vector<uint8_t> blob;
  };
  // The starts of the two areas change places: nodes from 102, literals from 10.
  std::vector<uint8_t> literalAreaSwapped = with(6, {good[8], good[9], 10, 0});
  // The root's operand is the node at offset 10, which names itself as operand; a reader that
  // simply followed operands would never finish.
  BlobWriter cyclic;
  cyclic.ReserveRoot(10);
  cyclic.SetRoot(1, opNot, {10});
  cyclic.Node(1, opNot, {10});  // its own operand
  BlobWriter noRight;
  noRight.ReserveRoot(12);
  // Offset 0 is the root itself, so as an operand it stands for none.
  noRight.SetRoot(2, opEqual, {noRight.Field("N"), 0});
  BlobWriter longText;
  longText.ReserveRoot(12);
  // A length of 4 covers only abcd, and the terminator lies beyond it.
  longText.SetRoot(2, opEqual,
                   {longText.Field("Name"),
                    longText.Node(5, opConstant, {fcString, 4, longText.Text("abcdef")})});
  BlobWriter badSize;
  badSize.ReserveRoot(12);
  // The text x supplies 2 bytes with its terminator, so the data is there and only the length is
  // wrong for an integer.
  badSize.SetRoot(
      2, opEqual,
      {badSize.Field("N"), badSize.Node(5, opConstant, {fcInteger, 2, badSize.Text("x")})});
  // The patched values miss their limits clearly: a total of 0x7FFF is 32767 against 116 bytes of
  // data, and the operand 0x0FF0 is 4080 in a node area of 92 bytes. In the root, the class lies
  // at nodes, the operator at nodes + 4 and the first operand at nodes + 8.
  const Case cases[] = {
      {"empty", {}},
      {"header only, cut", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
      {"version 1", with(0, {1, 0})},
      {"total beyond the data", with(2, {0xFF, 0x7F})},
      {"total below the header", with(2, {4, 0})},
      {"node area before the header", with(6, {2, 0})},
      {"areas out of order", literalAreaSwapped},
      {"truncated data", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"unknown class", with(nodes, {9, 0, 0, 0})},
      {"unknown operator", with(nodes + 4, {77, 0, 0, 0})},
      {"operand outside the node area", with(nodes + 8, {0xF0, 0x0F})},
      {"missing operand", noRight.Bytes()},
      {"operand cycle", cyclic.Bytes()},
      {"unterminated text constant", longText.Bytes()},
      {"integer of 2 bytes", badSize.Bytes()},
  };
  for (const Case& c : cases) {
    // The handle starts out set, so finding it empty afterwards shows that a failed AddFilter
    // clears it.
    int earlier = 0;
    TFilterHandle handle = TFilterHandle::Of(&earlier);
    EXPECT_EQ(file_->AddFilter(nullptr, c.blob.data(), c.blob.size(), nullptr, nullptr, false, handle),
              ec::InvalidFilter)
        << c.what;
    EXPECT_FALSE(handle) << c.what;
  }
  EXPECT_EQ(file_->GetFilterCount(), 0);
}

}  // namespace
