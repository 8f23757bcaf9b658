// Builders of small expression trees and an in-memory column source for the
// expression tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/expr/expression_eval.h"
#include "engine/expr/expression_node.h"
#include "engine/expr/expression_types.h"
#include "engine/format/field_types.h"
#include "engine/file_session.h"

namespace exprtest {

inline ExpressionPtr Node(uint32_t kind, uint32_t op, std::string text) {
  auto n = std::make_unique<ExpressionNode>();
  n->Kind = kind;
  n->Operator = op;
  n->Text = std::move(text);
  return n;
}

inline ExpressionPtr Const(FieldTypeCode type, std::string text = "c") {
  auto n = Node(nkConstant, 0, std::move(text));
  n->DataType = type;
  // Size comes from the type alone; Str overwrites it, since the size of a text depends on its
  // length.
  n->Size = FixedTypeSize(type);
  return n;
}
inline ExpressionPtr Int(int32_t v) {
  auto n = Const(fcInteger, std::to_string(v));
  SetValueI32(*n, v);
  return n;
}
inline ExpressionPtr Small(int16_t v) {
  auto n = Const(fcSmallInt, std::to_string(v));
  SetValueI16(*n, v);
  return n;
}
inline ExpressionPtr Word(uint16_t v) {
  auto n = Const(fcWord, std::to_string(v));
  SetValueU16(*n, v);
  return n;
}
inline ExpressionPtr Flt(double v, FieldSubtypeCode sub = fsNone) {
  auto n = Const(fcFloat, std::to_string(v));
  SetValueF64(*n, v);
  n->SubType = sub;
  return n;
}
// A decimal from its stored form (12.34 with 2 places is 12342).
inline ExpressionPtr Bcd(int64_t stored) {
  auto n = Const(fcBCD, std::to_string(stored));
  SetValueI64(*n, stored);
  // The last decimal digit of the stored form is the number of places, so 12342 gives 2. The sign
  // is dropped first because % keeps it: -51 % 10 is -1, which would turn into 255 as a uint8_t.
  n->Scale = static_cast<uint8_t>((stored < 0 ? -stored : stored) % 10);
  return n;
}
inline ExpressionPtr Bool(bool v) {
  auto n = Const(fcBoolean, v ? "TRUE" : "FALSE");
  SetValueU16(*n, v ? ExpressionTrue : 0);
  return n;
}
inline ExpressionPtr Date(int32_t day) {
  auto n = Const(fcDate, "date");
  SetValueI32(*n, day);
  return n;
}
inline ExpressionPtr Time(int32_t ms) {
  auto n = Const(fcTime, "time");
  SetValueI32(*n, ms);
  return n;
}
inline ExpressionPtr Stamp(double ms) {
  auto n = Const(fcTimestamp, "stamp");
  SetValueF64(*n, ms);
  return n;
}
// A text constant; the empty text is the NULL text, as the parser makes it.
inline ExpressionPtr Str(const std::string& s, uint8_t quote = '\'') {
  auto n = Const(fcString, s);
  SetValueText(*n, s);
  // The terminator is counted, so "ab" has size 3. The cast to one byte holds for texts of up to
  // 254 characters.
  n->Size = static_cast<uint8_t>(s.size() + 1);
  n->IsNull = s.empty() ? 1 : 0;
  n->QuoteChar = quote;
  return n;
}
// The NULL literal: no type.
inline ExpressionPtr Null() {
  auto n = Node(nkConstant, 0, "NULL");
  n->IsNull = 1;
  return n;
}
// Text and ColumnName both get the name; type, size and field number are not set here but by
// ResolveTestColumn.
inline ExpressionPtr Col(const std::string& name) {
  auto n = Node(nkColumn, 0, name);
  n->ColumnName = name;
  return n;
}
inline ExpressionPtr Un(uint32_t op, ExpressionPtr a, std::string text = "op") {
  auto n = Node(nkUnary, op, std::move(text));
  n->Left = std::move(a);
  return n;
}
inline ExpressionPtr Bin(uint32_t op, ExpressionPtr a, ExpressionPtr b, std::string text = "op") {
  auto n = Node(nkBinary, op, std::move(text));
  n->Left = std::move(a);
  n->Right = std::move(b);
  return n;
}
inline ExpressionPtr Fn(uint32_t op, ExpressionPtr arg, ExpressionPtr right = nullptr) {
  auto n = Node(nkFunction, op, "fn");
  n->Left = std::move(arg);
  n->Right = std::move(right);
  return n;
}
// A predicate whose Right holds the list chained through Right.
inline ExpressionPtr Pred(uint32_t op, ExpressionPtr tested, std::vector<ExpressionPtr> list) {
  auto n = Node(nkPredicate, op, "pred");
  n->Left = std::move(tested);
  // Linking runs from the back so that the list keeps its order: for 1, 'x', NULL the NULL is hung
  // on first, then 'x' takes it as its Right, then 1 takes 'x'. A Right already set on a list
  // element is replaced. An empty list leaves Right null.
  for (size_t i = list.size(); i-- > 0;) {
    list[i]->Right = std::move(n->Right);
    n->Right = std::move(list[i]);
  }
  return n;
}
// A list of nodes (move-only values cannot sit in an initializer list).
template <typename... Nodes>
std::vector<ExpressionPtr> Vec(Nodes... nodes) {
  std::vector<ExpressionPtr> list;
  (list.push_back(std::move(nodes)), ...);
  return list;
}
// The Right of first is overwritten, so a binary operator passed as first would lose its second
// operand.
inline ExpressionPtr Chain(ExpressionPtr first, ExpressionPtr second) {
  first->Right = std::move(second);
  return first;
}

// A table of typed columns and one record of values for them.
struct TestColumn {
  std::string name;
  FieldTypeCode type;
  uint8_t size;
  uint8_t scale = 0;
  FieldSubtypeCode subType = fsNone;
};

// Order matters: the position in this list plus one is the field number, and TestRecord lays out
// its values by it.
inline const std::vector<TestColumn>& TestColumns() {
  static const std::vector<TestColumn> columns = {
      {"i", fcInteger, 4},    {"si", fcSmallInt, 2}, {"w", fcWord, 2},
      {"f", fcFloat, 8},      {"price", fcFloat, 8, 0, fsMoney},
      {"dec", fcBCD, 8, 2},   {"name", fcString, 11}, {"d", fcDate, 4},
      {"tm", fcTime, 4},      {"ts", fcTimestamp, 8}, {"flag", fcBoolean, 2},
      {"pic", fcBlob, 4},
  };
  return columns;
}

// Names are compared with exact case. A match fills in field number, type, subtype, size and
// scale; an unknown name returns false and leaves the node untouched.
inline bool ResolveTestColumn(void*, ExpressionNode& n) {
  const auto& columns = TestColumns();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name != n.ColumnName) continue;
    n.FieldNumber = static_cast<uint16_t>(i + 1);
    n.DataType = columns[i].type;
    n.SubType = columns[i].subType;
    n.Size = columns[i].size;
    n.Scale = columns[i].scale;
    return true;
  }
  return false;
}

// One record: a value per field number (1-based); missing fields are NULL.
struct TestRecord {
  std::vector<ExpressionValue> values = std::vector<ExpressionValue>(TestColumns().size());
  TestRecord() {
    for (auto& v : values) v.IsNull = 1;
  }
  // Handing out a slot already clears its NULL mark, so ask only for fields that are then filled.
  // The reference points into this record and ends with it.
  ExpressionValue& Field(const std::string& name) {
    ExpressionNode probe;
    probe.ColumnName = name;
    ResolveTestColumn(nullptr, probe);
    ExpressionValue& v = values.at(probe.FieldNumber - 1);
    v.IsNull = 0;
    return v;
  }
};

inline bool ReadTestColumn(void*, const void* record, const ExpressionNode& column,
                           ExpressionValue& out) {
  // The caller must pass a TestRecord, as nothing checks the cast, and the column must be resolved
  // first because its FieldNumber picks the value.
  const auto* r = static_cast<const TestRecord*>(record);
  const ExpressionValue& v = r->values.at(column.FieldNumber - 1);
  out.Value = v.Value;
  out.IsNull = v.IsNull;
  return true;
}

// A running engine for the raising paths; the last failure's message.
class EngineRunning {
 public:
  // The engine is started and shut down with the object, so a test should create one before the
  // calls that raise and read LastMessage before it goes out of scope.
  EngineRunning() { InitializeEngine(); }
  ~EngineRunning() { ShutdownEngine(); }
  static std::string LastMessage() { return GetEngineSession()->Message; }
};

}  // namespace exprtest
