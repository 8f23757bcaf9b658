/*
 * Builds the tree of a filter condition and flattens it into the blob. NewNode and NewCompareNode
 * make nodes bottom up, since a parent needs its children; GetFilterData then walks from the root
 * down, with PutExprNode handling the logical operators and PutCompareNode the comparisons. Both
 * append through PutNode and PutData to two growing areas, which are joined behind a header only
 * when the whole walk has succeeded. Errors are exceptions raised in mid-walk, so the areas are
 * working state of one call and the blob is its only lasting result.
 */
#include "components/filter/filter_expr.h"

#include <algorithm>

#include "classlib/database_error.h"
#include "classlib/db_consts.h"
#include "classlib/dataset/native_codec.h"
#include "components/filter/filter_constant.h"
#include "components/filter/filter_messages.h"
#include "engine/expr/expression_node.h"
#include "sql/query_nodes.h"

namespace {

constexpr uint32_t kUnary = 1, kBinary = 2, kCompare = 3, kField = 4, kConstant = 5;
constexpr size_t kHeaderSize = 10;
constexpr size_t kMaxBlobSize = 65535;
constexpr size_t kMaxTextConstant = 254;  // its size, with the zero, must fit a byte

// Relies on the comparison operators having consecutive codes, 3 to 8 in the blob.
bool IsComparison(uint32_t op) { return op >= opEqual && op <= opLessEqual; }

void CheckDepth(int depth) {
  if (depth > MaxExpressionDepth) DatabaseErrorFmt(filter_messages::SExprTooDeep, {MaxExpressionDepth});
}

[[noreturn]] void Incorrect() { DatabaseError(dbconsts::SExprIncorrect); }

}  // namespace

TFilterExpr::TFilterExpr(const TFilterFieldSource& Fields, TFilterOptions Options)
    : fields_(Fields), options_(Options) {}

TExprNode* TFilterExpr::NewNode(TExprNodeKind Kind, uint32_t Operator, const Variant& Data,
                                TExprNode* Left, TExprNode* Right) {
  // A leaf has height 1 and a comparison of two leaves height 2. The check runs before the node is
  // made, so a refusal leaves nodes_ unchanged.
  const int height = 1 + std::max(Left ? Left->Height : 0, Right ? Right->Height : 0);
  CheckDepth(height);
  auto node = std::make_unique<TExprNode>();
  node->Kind = Kind;
  node->Operator = Operator;
  node->Data = Data;
  node->Left = Left;
  node->Right = Right;
  node->Height = height;
  // nodes_ holds pointers, so when it grows the nodes themselves stay put and the addresses handed
  // out earlier remain valid.
  nodes_.push_back(std::move(node));
  return nodes_.back().get();
}

TExprNode* TFilterExpr::NewCompareNode(const std::string& FieldName, uint32_t Operator,
                                       const Variant& Value) {
  TExprNode* field = NewNode(enField, 0, Variant(FieldName), nullptr, nullptr);
  TExprNode* constant = NewNode(enConst, 0, Value, nullptr, nullptr);
  return NewNode(enOperator, Operator, Variant(), field, constant);
}

TFilterFieldInfo TFilterExpr::FieldFromNode(const TExprNode* Node) const {
  TFilterFieldInfo field = fields_.FieldByName(Node->Data.AsString());
  if (!field.Usable) DatabaseErrorFmt(dbconsts::SExprBadField, {field.Name});
  return field;
}

const uint8_t* TFilterExpr::GetFilterData(TExprNode* Root) {
  // The old blob goes first: if this call raises, DataSize() answers 0 instead of the size of an
  // earlier condition.
  blob_.clear();
  nodeArea_.clear();
  literalArea_.clear();
  if (!Root) Incorrect();
  try {
    PutExprNode(Root, 1);
  } catch (...) {
    nodeArea_.clear();
    literalArea_.clear();
    throw;
  }
  // A lone boolean field Done gives nodes of 12, 12 and 14 bytes and literals of 5 and 2: the
  // literal area starts at 10 + 38 = 48 and the total is 55. CheckSize has held the sum to 65535,
  // so the 16-bit casts below lose nothing.
  const size_t total = kHeaderSize + nodeArea_.size() + literalArea_.size();
  blob_.assign(kHeaderSize, 0);
  native::PutU16(&blob_[0], 0);
  native::PutU16(&blob_[2], static_cast<uint16_t>(total));
  native::PutU16(&blob_[4], 0xFFFF);
  native::PutU16(&blob_[6], static_cast<uint16_t>(kHeaderSize));
  native::PutU16(&blob_[8], static_cast<uint16_t>(kHeaderSize + nodeArea_.size()));
  blob_.insert(blob_.end(), nodeArea_.begin(), nodeArea_.end());
  blob_.insert(blob_.end(), literalArea_.begin(), literalArea_.end());
  nodeArea_.clear();
  literalArea_.clear();
  return blob_.data();
}

uint16_t TFilterExpr::PutExprNode(const TExprNode* Node, int Depth) {
  CheckDepth(Depth);
  if (Node->Kind == enField) {
    // A boolean field alone: Field = True.
    const TFilterFieldInfo field = FieldFromNode(Node);
    if (field.DataType != ftBoolean) DatabaseErrorFmt(dbconsts::SExprNotBoolean, {field.Name});
    // Written out as a comparison, the field takes one level more than it has in the tree, which
    // the height check in NewNode could not count.
    CheckDepth(Depth + 1);
    const uint16_t n = PutNode(kBinary, opEqual, 2);
    SetOperand(n, 0, PutFieldNode(field));
    const uint16_t c = PutNode(kConstant, opConstant, 3);
    uint8_t value[2];
    native::PutU16(value, 0xFFFF);
    SetOperand(c, 0, fcBoolean);
    SetOperand(c, 1, 2);
    SetOperand(c, 2, PutData(value, 2));
    SetOperand(n, 1, c);
    return n;
  }
  // A constant cannot stand as a condition by itself; it is accepted only as an operand of a
  // comparison.
  if (Node->Kind != enOperator) Incorrect();
  if (IsComparison(Node->Operator)) return PutCompareNode(Node, Depth);
  if (Node->Operator == opAnd || Node->Operator == opOr) {
    if (!Node->Left || !Node->Right) Incorrect();
    // The node is reserved before its operands are written, and their offsets are filled in
    // afterwards. n is an offset and not a pointer because writing the operands may reallocate
    // nodeArea_.
    const uint16_t n = PutNode(kBinary, Node->Operator, 2);
    SetOperand(n, 0, PutExprNode(Node->Left, Depth + 1));
    SetOperand(n, 1, PutExprNode(Node->Right, Depth + 1));
    return n;
  }
  if (Node->Operator != opNot || !Node->Left) Incorrect();
  const uint16_t n = PutNode(kUnary, opNot, 1);
  SetOperand(n, 0, PutExprNode(Node->Left, Depth + 1));
  return n;
}

uint16_t TFilterExpr::PutCompareNode(const TExprNode* Node, int Depth) {
  const TExprNode* left = Node->Left;
  const TExprNode* right = Node->Right;
  uint32_t op = Node->Operator;
  if (!left || !right) Incorrect();
  // The code below expects a field on the left, so 5 < Qty is turned into Qty > 5. With fields on
  // both sides nothing is swapped.
  if (right->Kind == enField && left->Kind != enField) {
    std::swap(left, right);
    op = MirrorOperator(op);
  }
  if (left->Kind != enField || right->Kind == enOperator) Incorrect();
  const TFilterFieldInfo field = FieldFromNode(left);
  // The operands lie one level below the comparison.
  CheckDepth(Depth + 1);

  if (right->Kind == enField) {
    const TFilterFieldInfo other = FieldFromNode(right);
    const uint16_t n = PutNode(kBinary, op, 2);
    SetOperand(n, 0, PutFieldNode(field));
    SetOperand(n, 1, PutFieldNode(other));
    return n;
  }

  // A null constant becomes a unary test and is never written as a value: Qty = NULL turns into IS
  // NULL and Qty <> NULL into IS NOT NULL. An ordering comparison with null is refused.
  if (right->Data.IsClear()) {
    if (op != opEqual && op != opNotEqual) DatabaseError(dbconsts::SExprBadNullTest);
    const uint16_t n = PutNode(kUnary, op == opEqual ? opIsNull : opIsNotNull, 1);
    SetOperand(n, 0, PutFieldNode(field));
    return n;
  }

  // Only = and <> on a non-empty text can need the compare node with its case flag and partial
  // length; other comparisons go on to the plain binary node at the end.
  if (field.DataType == ftString && (op == opEqual || op == opNotEqual)) {
    std::string text = right->Data.AsString();
    if (!text.empty()) {
      const bool caseInsensitive = options_.Contains(foCaseInsensitive);
      size_t partial = 0;
      // A node marked Partial uses its whole text as the prefix, a final * included. Otherwise
      // 'Ta*' becomes the text Ta with partial length 2, while a single '*' is too short for the
      // rule and is compared as it stands.
      if (Node->Partial) {
        partial = text.size();
      } else if (!options_.Contains(foNoPartialCompare) && text.size() > 1 && text.back() == '*') {
        text.pop_back();
        partial = text.size();
      }
      // An exact, case-sensitive comparison needs neither operand and falls through to the binary
      // node.
      if (caseInsensitive || partial > 0) {
        const uint16_t n = PutNode(kCompare, op, 4);
        SetOperand(n, 0, caseInsensitive ? 1 : 0);
        SetOperand(n, 2, PutFieldNode(field));
        SetOperand(n, 3, PutStringConstant(text));
        // The constant's length is checked by now.
        SetOperand(n, 1, static_cast<uint16_t>(partial));
        return n;
      }
    }
  }

  const uint16_t n = PutNode(kBinary, op, 2);
  SetOperand(n, 0, PutFieldNode(field));
  SetOperand(n, 1, PutConstant(field, right->Data));
  return n;
}

uint16_t TFilterExpr::PutFieldNode(const TFilterFieldInfo& Field) {
  const uint16_t n = PutNode(kField, opField, 2);
  // A number that does not fit 16 bits is written as 0, which does no harm because the engine
  // finds the field by the name stored next to it.
  const int number = Field.FieldNo >= 0 && Field.FieldNo <= 65535 ? Field.FieldNo : 0;
  SetOperand(n, 0, static_cast<uint16_t>(number));
  SetOperand(n, 1, PutData(Field.Name.c_str(), Field.Name.size() + 1));
  return n;
}

uint16_t TFilterExpr::PutConstant(const TFilterFieldInfo& Field, const Variant& Value) {
  if (Field.DataType == ftString) return PutStringConstant(Value.AsString());
  const TFilterConstant c = EncodeFilterConstant(Field, Value);
  const uint16_t n = PutNode(kConstant, opConstant, 3);
  SetOperand(n, 0, c.Type);
  SetOperand(n, 1, static_cast<uint16_t>(c.Bytes.size()));
  SetOperand(n, 2, PutData(c.Bytes.data(), c.Bytes.size()));
  return n;
}

uint16_t TFilterExpr::PutStringConstant(const std::string& Text) {
  // The constant is stored zero-terminated, so a zero inside the text would cut it short. The
  // length is measured after translation, as those are the bytes written.
  if (Text.find('\0') != std::string::npos) DatabaseErrorFmt(dbconsts::SExprInvalidChar, {"#0"});
  const std::string translated = fields_.TranslateText(Text);
  if (translated.size() > kMaxTextConstant)
    DatabaseErrorFmt(filter_messages::SExprTextTooLong, {static_cast<int>(kMaxTextConstant)});
  const uint16_t n = PutNode(kConstant, opConstant, 3);
  SetOperand(n, 0, fcString);
  SetOperand(n, 1, static_cast<uint16_t>(translated.size() + 1));
  SetOperand(n, 2, PutData(translated.c_str(), translated.size() + 1));
  return n;
}

uint16_t TFilterExpr::PutNode(uint32_t NodeClass, uint32_t Operator, int Operands) {
  // Eight bytes hold class and operator, then come two per operand: a binary node takes 12, a
  // constant 14. The operands start as zero until SetOperand fills them.
  const size_t size = 8 + 2 * static_cast<size_t>(Operands);
  CheckSize(size);
  const size_t at = nodeArea_.size();
  nodeArea_.resize(at + size, 0);
  native::PutU32(&nodeArea_[at], NodeClass);
  native::PutU32(&nodeArea_[at + 4], Operator);
  return static_cast<uint16_t>(at);
}

void TFilterExpr::SetOperand(uint16_t Node, int Index, uint16_t Value) {
  native::PutU16(&nodeArea_[Node + 8 + 2 * static_cast<size_t>(Index)], Value);
}

uint16_t TFilterExpr::PutData(const void* Data, size_t Size) {
  CheckSize(Size);
  const size_t at = literalArea_.size();
  const auto* bytes = static_cast<const uint8_t*>(Data);
  literalArea_.insert(literalArea_.end(), bytes, bytes + Size);
  return static_cast<uint16_t>(at);
}

// Tested before either area grows, with the header counted in, so that every offset answered by
// PutNode and PutData fits 16 bits.
void TFilterExpr::CheckSize(size_t Growth) const {
  if (kHeaderSize + nodeArea_.size() + literalArea_.size() + Growth > kMaxBlobSize)
    DatabaseErrorFmt(filter_messages::SExprTooLarge, {static_cast<int>(kMaxBlobSize)});
}
