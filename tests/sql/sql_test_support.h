// Support of the SQL tests: the engine running for each test, the message of
// a raised SQL error, and a compact rendering of expression trees.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/expr/expression_node.h"
#include "engine/file_session.h"
#include "engine/varnel_engine_error.h"
#include "sql/data_query.h"
#include "sql/sql_services.h"

namespace sqltest {

// A test with the engine (and so the error details) and the SQL services
// running, started as an application starts them.
class SqlTest : public ::testing::Test {
 protected:
  SqlTest() {
    InitializeEngine();
    InitializeSqlServices();
  }
  ~SqlTest() override { ShutdownEngine(); }
};

// Runs body; returns the message of the 11949 it raised ("" and a test
// failure when it raised nothing or another code).
inline std::string SqlMessage(const std::function<void()>& body) {
  try {
    body();
  } catch (const EVarnelEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), 11949) << e.Message;
    TFileSession* session = CurrentEngineSession();
    return session ? session->Message : std::string();
  }
  ADD_FAILURE() << "no SQL error raised";
  return {};
}

// Parses a whole statement into query.
inline void Parse(TDataQuery& query, const std::string& sql) {
  query.SetText(sql);
  query.ParseSelect();
}

inline const char* OperatorName(uint32_t op) {
  switch (op) {
    case opEqual: return "=";
    case opNotEqual: return "<>";
    case opGreater: return ">";
    case opLess: return "<";
    case opGreaterEqual: return ">=";
    case opLessEqual: return "<=";
    case opNot: return "NOT";
    case opAnd: return "AND";
    case opOr: return "OR";
    case opAdd: return "+";
    case opSubtract: return "-";
    case opMultiply: return "*";
    case opDivide: return "/";
    case opSum: return "SUM";
    case opCount: return "COUNT";
    case opMin: return "MIN";
    case opMax: return "MAX";
    case opAvg: return "AVG";
    case opLike: return "LIKE";
    case opNotLike: return "NOT-LIKE";
    case opIn: return "IN";
    case opNotIn: return "NOT-IN";
    case opBetween: return "BETWEEN";
    case opNotBetween: return "NOT-BETWEEN";
    case opUpper: return "UPPER";
    case opLower: return "LOWER";
    case opSubstring: return "SUBSTRING";
    case opTrimLeading: return "TRIM-LEADING";
    case opTrimTrailing: return "TRIM-TRAILING";
    case opTrimBoth: return "TRIM-BOTH";
    case opExtractYear: return "EXTRACT-YEAR";
    case opExtractMonth: return "EXTRACT-MONTH";
    case opExtractDay: return "EXTRACT-DAY";
    default: return "?op";
  }
}

// Columns as [corr.]name, constants by value ('text' with its quote, 12,
// 1.5, TRUE, NULL, ? for an unbound parameter), operators in prefix form.
// An operand chain through Right (IN list, BETWEEN bounds, SUBSTRING
// arguments) is written as further operands; the parser chains only
// leaves, so an operator node ends a chain.
inline std::string Shape(const ExpressionNode* n) {
  if (!n) return "nil";
  switch (n->Kind) {
    case nkColumn:
      return n->CorrelationName.empty() ? n->ColumnName : n->CorrelationName + "." + n->ColumnName;
    case nkConstant:
      if (n->IsParameter && n->DataType == fcNull) return "?";
      if (n->IsNull) return "NULL";
      switch (n->DataType) {
        case fcInteger: return std::to_string(GetValueI32(*n));
        case fcFloat: {
          std::string s = std::to_string(GetValueF64(*n));
          s.erase(s.find_last_not_of('0') + 1);
          return s;
        }
        case fcBoolean: return GetValueU16(*n) ? "TRUE" : "FALSE";
        case fcString: {
          const char q = n->QuoteChar ? static_cast<char>(n->QuoteChar) : '\'';
          return std::string(1, q) + std::string(GetValueText(*n)) + (q == '[' ? ']' : q);
        }
        default: return "?const";
      }
    default: break;
  }
  std::string s = std::string("(") + OperatorName(n->Operator);
  if (n->Left) s += " " + Shape(n->Left.get());
  const bool chained = n->Kind == nkPredicate || n->Kind == nkFunction;
  for (const ExpressionNode* r = n->Right.get(); r; r = r->Right.get()) {
    const bool leaf = r->Kind == nkColumn || r->Kind == nkConstant;
    s += " " + Shape(r);
    // Only leaves chain on; an operator node is the last operand.
    if (!chained || !leaf) break;
  }
  return s + ")";
}

}  // namespace sqltest
