// TDataQuery: one SQL SELECT statement: its text and lexer, the parsed model
// (Sources, Columns, OrderBy, GroupBy, Where, Params, flags), the cursors it
// opens on its sources and the result cursor it hands back.
//
// Lifecycle, in the order a caller drives it: construct; set RequestLive,
// LockRetryCount and LockWaitTime; SetDirectory; SetPasswordCallback;
// Prepare (parse and prepare; errors are raised, 11949 for the statement's
// own); SetParams any number of times; Execute once; destroy. After a
// completed Execute, Prepare answers 11047 and SetDirectory does nothing.
//
// Ownership: the statement owns its text, every model object, its source
// cursors and its result cursor. Params points at the parameter constants
// inside the statement's own trees; a failed parse never leaves a pointer to
// a freed node there.
//
// The operations are split by topic: lifecycle (data_query.cpp), expressions
// (sql_expression_parser.cpp), the SELECT statement (select_parser.cpp),
// preparation (query_prepare.cpp) and execution (query_execute.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_error_code.h"
#include "engine/expr/expression_node.h"
#include "engine/format/index_descriptor.h"
#include "sql/query_aggregate.h"
#include "sql/query_model.h"
#include "sql/parse/sql_expression_parser.h"
#include "sql/parse/sql_lexer.h"

inline constexpr char kSourceColumnsContext[] = "source columns";
inline constexpr char kWhereContext[] = "WHERE or JOIN clause";

class TDataQuery {
 public:
  explicit TDataQuery(void* owner = nullptr);  // creates the result cursor
  ~TDataQuery();                               // never throws
  TDataQuery(const TDataQuery&) = delete;
  TDataQuery& operator=(const TDataQuery&) = delete;

  // --- lifecycle (data_query.cpp) ---
  void SetDirectory(const std::string& dir);
  void SetPasswordCallback(TPasswordRequestEvent callback) { PasswordRequest = std::move(callback); }
  // 11047 at once after Execute. Otherwise parses and prepares the text and
  // returns 0; a statement prepared again starts from an empty model.
  [[nodiscard]] EngineErrorCode Prepare(std::string_view sqlText);
  // Binds the parameter values in marker order; 11949 "Internal parameter
  // error" for a value without a marker or one the record does not hold
  // (the values before it stay bound). Returns 0.
  [[nodiscard]] EngineErrorCode SetParams(const ParamRecord& params);
  // Runs the prepared statement once: 0 and the answer in cursor, or 11047
  // and no cursor when a BLOB value could not be copied.
  [[nodiscard]] EngineErrorCode Execute(TDataFile*& cursor);
  void DoProgress(int32_t currentRecord, uint16_t percentDone, bool& abortQuery);

  // Resets text, lexer and the parse flags for a new statement text, as
  // Prepare does before parsing; the model lists are emptied.
  void SetText(std::string_view sqlText);

  // --- lexer (forwarded to Lexer) ---
  uint8_t NextToken() { return Lexer.NextToken(); }
  std::string TokenText() const { return Lexer.TokenText(); }
  bool IsKeyword(std::string_view word) const { return Lexer.IsKeyword(word); }
  bool IsQuotedWord(std::string_view word) const { return Lexer.IsQuotedWord(word); }
  bool IsToken(uint8_t kind) const { return Lexer.IsToken(kind); }
  std::string GetExpressionText() const { return Lexer.GetExpressionText(); }

  // --- expressions (select_parser.cpp; the grammar is SqlExpressionParser) ---
  // The whole expression grammar from the current token; on return the
  // current token is the first one after the expression. Never null.
  ExpressionPtr ParseCondition(uint8_t permissions, const std::string& context);
  // One select-list item into column (current token on its first token).
  void ParseResultColumn(TResultDataField& column);
  // One WHERE or ON condition, ANDed into Where; returns it (owned by Where).
  ExpressionNode* ParseWhereCondition();
  // SUM, AVG, MIN, MAX, COUNT (ignoring case) to their operator; 0 otherwise.
  static uint32_t AggregateOperator(std::string_view name);
  // True when n holds a column node (through the Left of unary, function and
  // predicate nodes and both operands of binary ones).
  static bool ReferencesColumn(const ExpressionNode* n);

  // --- the SELECT statement (select_parser.cpp) ---
  void ParseSelect();
  // Gives joinType to every comparison of node (through NOT, AND and OR)
  // whose operands both reference columns.
  static void MarkJoinType(uint8_t joinType, ExpressionNode* node);
  // 11949 when count ORDER BY, GROUP BY or DISTINCT columns (clause) are
  // more than one index of the result table keys.
  static void CheckSortColumnCount(size_t count, const char* clause);
  // 11949 when another source already has this correlation name.
  void CheckDuplicateCorrelation(const std::string& name, const TSourceDataFile* source) const;

  // --- preparation (query_prepare*.cpp) ---
  void PrepareQuery();
  // The statement's TColumnResolveFunc: finds node's column among the
  // sources and fills its table, field number and type.
  static bool ResolveColumn(void* data, ExpressionNode& node);
  // The source holding column (the last one that has it when no correlation
  // is given); fieldNumber gets its physical field. Null when none.
  TSourceDataFile* FindSourceColumn(const std::string& correlation, const std::string& column,
                                    uint16_t& fieldNumber) const;
  // Plain columns match by source name or alias, aggregate and expression
  // columns by alias only.
  TResultDataField* FindResultColumn(const std::string& name, const std::string& correlation) const;
  TSourceDataFile* FindSourceByCorrelation(const std::string& name) const;
  std::string MakeColumnName(const std::string& name, const std::string& alias,
                             const TResultDataField* column, uint8_t aggregate) const;
  static std::string AppendNameSuffix(const std::string& base, int n);
  static bool IndexMatches(const IndexDescriptor& a, const IndexDescriptor& b);

  // --- joins and conditions (query_joins*.cpp) ---
  // Splits Where into join links, per-table conditions, ResidualWhere and
  // the constant conditions left in Where; columns are resolved first.
  void ClassifyWhere();
  // Column references of the statement's sources in tree resolved in place
  // (quoted names that name a column become columns); unknown names stay.
  void ResolveNames(ExpressionNode& tree);
  // A copy of a checked condition as it is evaluated: prefix matches become
  // partial compares, constants meet their column's type exactly.
  ExpressionPtr CopyFilterCondition(const ExpressionNode& n);
  // The comparison column op value with value brought to column's type
  // (inexact values settled by the operator). Never null.
  ExpressionPtr CoerceComparison(uint32_t op, const ExpressionNode& column,
                                 const ExpressionNode& value);
  // Reads a column of a source's current record (the evaluator's reader).
  static bool GetColumnValue(void* context, const void* record, const ExpressionNode& column,
                             ExpressionValue& out);
  bool EvaluateCondition(const ExpressionNode& condition);
  // Visits every combination that the links and filters admit; visit
  // returns false to stop. Reports progress over the first source.
  void EnumerateRows(const std::function<bool()>& visit);

  // --- state ---
  void* Owner;
  uint8_t Executed = 0;
  std::string Directory;
  uint8_t RequestLive = 0;
  uint8_t Distinct = 0;
  uint8_t HasAvg = 0;
  uint8_t HasExpressionColumns = 0;
  uint8_t HasResidualWhere = 0;
  uint8_t HasParameters = 0;
  uint8_t MultiTable = 0;
  uint8_t HasWhere = 0;
  uint8_t HasOrderBy = 0;
  uint8_t LiveIndexFound = 0;
  uint8_t LiveIndex = 0;
  uint8_t Aggregating = 0;
  uint8_t AllAggregates = 0;
  uint8_t OrderByServesGrouping = 0;
  uint8_t Live = 0;
  uint8_t IntoMemory = 0;
  std::string IntoTable;
  std::unique_ptr<TDataFile> Result;  // owned
  uint8_t WithLocks = 0;
  uint32_t TextLength = 0;  // statement length + 1
  SqlLexer Lexer;           // the statement's copy of its text and the scan state
  std::vector<std::unique_ptr<TSourceDataFile>> Sources;  // join order
  std::vector<std::unique_ptr<TResultDataField>> Columns;
  std::vector<std::unique_ptr<TOrderByDataField>> OrderBy;
  std::vector<std::unique_ptr<TGroupByDataField>> GroupBy;
  ExpressionPtr Where;          // WHERE and every ON condition, ANDed
  ExpressionPtr ResidualWhere;  // conditions tested on each joined row
  std::vector<ExpressionNode*> Params;  // in text order; nodes owned by the trees
  uint32_t FilterHandle = 0;
  TQueryProgressEvent OnQueryProgress;
  uint8_t LockRetryCount = 15;
  uint16_t LockWaitTime = 100;  // milliseconds
  TPasswordRequestEvent PasswordRequest;
  // The expression grammar over Lexer, filling Params (declared after both).
  SqlExpressionParser Expressions{Lexer, Params};

 private:
  // SELECT statement pieces.
  void ParseSelectList();
  void ParseInto();
  void ParseFromList();
  TSourceDataFile& AddSource(bool atFront);
  void ParseJoinedSource(uint8_t joinType);
  void ParseGroupBy();
  void ParseOrderBy();
  template <class Item>
  void ParseSortItem(Item& item, const char* clause);

  void ClearModel();  // frees the parsed model, sources last

  // Preparation and execution pieces.
  void CheckResultColumns();
  void ResolveResultColumns();
  void ResolveSortItems();
  void DecideLive();
  void BuildLiveFields();
  void CreateResultTable();
  void CheckConditions();
  void ApplyFilters();
  bool BindLink(TSourceDataLink& link);
  // One result row from the sources' current records (aggregates left
  // out); 11047 when a BLOB cannot be copied.
  [[nodiscard]] EngineErrorCode BuildResultRow(std::vector<uint8_t>& row);
  [[nodiscard]] EngineErrorCode RunRows(bool grouped);
  [[nodiscard]] EngineErrorCode RunSingleGroup();
  // Folds the current combination into states (one per result column) and
  // writes them into a result row.
  void FoldAggregates(std::vector<TAggregateState>& states);
  void WriteAggregates(const std::vector<TAggregateState>& states, std::vector<uint8_t>& row);
  ExpressionPtr runResidual_;  // ResidualWhere as evaluated in a run
  std::vector<std::vector<ExpressionPtr>> runFilters_;  // per source, in Sources order
  uint8_t noRows_ = 0;         // a constant condition is false
  bool aborted_ = false;       // the progress event asked to stop

  int whereDepth_ = 0;   // depth of Where
  int tableCount_ = 0;   // FROM tables read so far
};
