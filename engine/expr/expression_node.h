// Expression trees of the engine: SQL select-list columns, WHERE and JOIN
// conditions, calculated fields and cursor filters are all kept as trees of
// ExpressionNode. The SQL parser and the filter builder build them, the type
// checker (expression_check.h) annotates them, the evaluator
// (expression_eval.h) computes them against one record.
//
// Ownership: a node owns its Left and Right operands (and so the whole tree
// below it); Parent and SourceTable are plain references. Destroying a node
// frees its subtree without recursion, so a tree of any depth is freed safely.
// Nodes are in-memory only; no node image is ever stored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/format/field_types.h"

struct ExpressionNode;

// Node kinds.
inline constexpr uint32_t nkUnary = 1;      // Left
inline constexpr uint32_t nkBinary = 2;     // Left, Right
inline constexpr uint32_t nkCompare = 3;    // string = or <> with PartialLength, CaseInsensitive
inline constexpr uint32_t nkColumn = 4;     // ColumnName, CorrelationName, FieldNumber, SourceTable
inline constexpr uint32_t nkConstant = 5;   // Value, IsNull
inline constexpr uint32_t nkFunction = 10;  // Left = argument (SUBSTRING: Right = FROM, Right.Right = FOR;
                                            // TRIM: Right = the trim character)
inline constexpr uint32_t nkPredicate = 12; // Left = tested value; Right = LIKE pattern, first BETWEEN
                                            // bound (Right.Right the second), or IN list chained by Right

// Operator codes. The same numbers travel in filter blobs, so they never change.
inline constexpr uint32_t opIsNull = 1;
inline constexpr uint32_t opIsNotNull = 2;
inline constexpr uint32_t opEqual = 3;
inline constexpr uint32_t opNotEqual = 4;
inline constexpr uint32_t opGreater = 5;
inline constexpr uint32_t opLess = 6;
inline constexpr uint32_t opGreaterEqual = 7;
inline constexpr uint32_t opLessEqual = 8;
inline constexpr uint32_t opNot = 9;
inline constexpr uint32_t opAnd = 10;
inline constexpr uint32_t opOr = 11;
inline constexpr uint32_t opField = 13;     // filter blobs only
inline constexpr uint32_t opConstant = 14;  // filter blobs only
inline constexpr uint32_t opAdd = 16;
inline constexpr uint32_t opSubtract = 17;
inline constexpr uint32_t opMultiply = 18;
inline constexpr uint32_t opDivide = 19;
inline constexpr uint32_t opSum = 22;
inline constexpr uint32_t opCount = 23;
inline constexpr uint32_t opMin = 24;
inline constexpr uint32_t opMax = 25;
inline constexpr uint32_t opAvg = 26;
inline constexpr uint32_t opLike = 30;
inline constexpr uint32_t opIn = 31;
inline constexpr uint32_t opUpper = 33;

// = <> > < >= <=
constexpr bool IsComparisonOperator(uint32_t op) { return op >= opEqual && op <= opLessEqual; }
// > < >= <=
constexpr bool IsOrderOperator(uint32_t op) { return op >= opGreater && op <= opLessEqual; }
// + - * /
constexpr bool IsArithmeticOperator(uint32_t op) { return op >= opAdd && op <= opDivide; }
inline constexpr uint32_t opLower = 34;
inline constexpr uint32_t opBetween = 38;
inline constexpr uint32_t opNotBetween = 39;
inline constexpr uint32_t opNotLike = 40;
inline constexpr uint32_t opNotIn = 41;
inline constexpr uint32_t opSubstring = 42;
inline constexpr uint32_t opTrimLeading = 43;
inline constexpr uint32_t opTrimTrailing = 44;
inline constexpr uint32_t opTrimBoth = 45;
inline constexpr uint32_t opExtractYear = 47;
inline constexpr uint32_t opExtractMonth = 48;
inline constexpr uint32_t opExtractDay = 49;

// Checking and evaluation recurse along the operands; a tree nested deeper
// than this is refused instead of exhausting the stack. Builders of trees
// (parsers, the filter blob reader) should refuse such input themselves.
// It is a depth that every recursion over a tree (parsing, checking,
// evaluation, destruction) takes within a quarter of the default 8 MiB
// stack, in sanitizer builds too.
inline constexpr int MaxExpressionDepth = 256;

// Room of a value area: the longest text is 255 characters and a terminator.
inline constexpr size_t ExpressionValueSize = 256;

// Booleans produced by expressions; any non-zero u16 reads as true.
inline constexpr uint16_t ExpressionTrue = 0xFFFF;

// A typed value in the storage form of its DataType, as a field of that type
// is held in a record: fcString zero-terminated text; fcDate i32 day number
// (1 = 0001-01-01); fcTime i32 milliseconds of the day; fcTimestamp double
// day x 86'400'000 + milliseconds; fcBoolean u16; fcSmallInt i16; fcInteger
// i32; fcFloat double; fcBCD the 8-byte ScaledDecimal; fcWord u16. All
// little-endian.
struct ExpressionValue {
  std::array<uint8_t, ExpressionValueSize> Value{};
  uint8_t IsNull = 0;
  // 1 on a computed value whose step went beyond its type (IsNull is 1 too):
  // the values computed from it are NULL as well (expression_eval.h).
  uint8_t Overflowed = 0;
  uint8_t DataType = fcNull;  // FieldTypeCode
  uint8_t SubType = fsNone;   // FieldSubtypeCode; only fsMoney is produced by expressions
  uint8_t Size = 0;           // storage size; for strings characters + 1
  uint8_t Scale = 0;          // decimals of a BCD value
};

// Every field of a node but its operand links; copying it copies a node alone.
struct ExpressionNodeFields : ExpressionValue {
  std::string Text;            // source text as the parser saw it (messages only)
  uint32_t Kind = 0;
  uint32_t Operator = 0;       // 0 for columns and constants
  uint8_t JoinType = 0;        // the SQL engine's
  std::string ColumnName;
  uint16_t FieldNumber = 0;
  std::string CorrelationName;
  void* SourceTable = nullptr;  // not owned
  uint8_t IsParameter = 0;      // a constant made for a parameter marker
  uint8_t PartialLength = 0;    // nkCompare: leading characters compared, 0 = whole
  uint8_t CaseInsensitive = 0;  // nkCompare
  // How the constant's text was quoted in the source: '\'', '"', '[' or 0 when
  // unknown. Only a double-quoted or bracketed text may name a column.
  uint8_t QuoteChar = 0;
  ExpressionNode* Parent = nullptr;  // not owned
};

struct ExpressionNode : ExpressionNodeFields {
  ExpressionNode() = default;
  ~ExpressionNode();  // frees the subtree iteratively
  ExpressionNode(const ExpressionNode&) = delete;
  ExpressionNode& operator=(const ExpressionNode&) = delete;

  std::unique_ptr<ExpressionNode> Left;   // owned
  std::unique_ptr<ExpressionNode> Right;  // owned
};

using ExpressionPtr = std::unique_ptr<ExpressionNode>;

// TColumnResolveFunc: looks up node.ColumnName (and CorrelationName, which may
// be empty); when found fills FieldNumber, SourceTable, CorrelationName,
// DataType, SubType, Size and Scale and returns true; false for an unknown name.
using TColumnResolveFunc = std::function<bool(void* data, ExpressionNode& node)>;

// Deep copy: every node copied whole, Parent and SourceTable as they are.
// Null gives null. Works without recursion.
ExpressionPtr CopyExpression(const ExpressionNode* node);
// Frees a tree; null is allowed.
void FreeExpression(ExpressionNode* node);

// Value area accessors (little-endian storage forms).
int16_t GetValueI16(const ExpressionValue& v);
uint16_t GetValueU16(const ExpressionValue& v);
int32_t GetValueI32(const ExpressionValue& v);
int64_t GetValueI64(const ExpressionValue& v);
double GetValueF64(const ExpressionValue& v);
// The zero-terminated text (at most 255 characters).
std::string_view GetValueText(const ExpressionValue& v);
void SetValueI16(ExpressionValue& v, int16_t x);
void SetValueU16(ExpressionValue& v, uint16_t x);
void SetValueI32(ExpressionValue& v, int32_t x);
void SetValueI64(ExpressionValue& v, int64_t x);
void SetValueF64(ExpressionValue& v, double x);
// Stores text cut to 255 characters and zero-terminated; the rest is zeroed.
void SetValueText(ExpressionValue& v, std::string_view text);
