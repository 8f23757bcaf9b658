// The SELECT statement, read once from its first token to its end:
//
// SELECT [ALL] [DISTINCT] column {"," column} [INTO [MEMORY] name]
//   FROM source {join | "," source} [WHERE condition]
//   [GROUP BY item {"," item}] [ORDER BY item [ASC|DESC] {"," ...}] [WITH LOCKS]
//
// Only syntax is checked here; names are resolved at preparation.
#include <algorithm>
#include <charconv>

#include "platform/win1252.h"
#include "sql/data_query.h"
#include "sql/expression_visit.h"
#include "sql/query_nodes.h"
#include "sql/sql_error.h"
#include "sql/sql_limits.h"

namespace {

std::string Found(const std::string& token) { return "'" + token + "'"; }

// Gives agNone for operators that are not aggregates, which is how ParseResultColumn tells SUM
// from a function such as LOWER.
uint8_t AggregateCode(uint32_t op) {
  switch (op) {
    case opSum: return agSum;
    case opMin: return agMin;
    case opMax: return agMax;
    case opAvg: return agAvg;
    case opCount: return agCount;
    default: return agNone;
  }
}

// Moves past word (GROUP or ORDER, the current token) and the BY after it.
void SkipClauseWords(TDataQuery& q, const char* word) {
  q.NextToken();
  if (!q.IsKeyword("BY"))
    RaiseSqlError(std::string("BY keyword expected after ") + word + " keyword, instead found " +
                  Found(q.TokenText()));
  q.NextToken();
}

// Words that end a FROM table instead of naming its correlation.
constexpr const char* kAfterSource[] = {"LEFT", "RIGHT", "INNER", "JOIN", "WHERE",
                                        "ORDER", "GROUP", "HAVING", "WITH"};

}  // namespace

// Every piece called here leaves the first token it does not use as the current one, and the next
// test looks at that token. The optional clauses are tried once, in this order, so "ORDER BY a
// GROUP BY b" stops at GROUP with the end-of-statement error.
void TDataQuery::ParseSelect() {
  NextToken();
  if (!IsKeyword("SELECT"))
    RaiseSqlError("SELECT keyword expected, instead found " + Found(TokenText()));
  NextToken();
  if (IsKeyword("ALL")) NextToken();
  if (IsKeyword("DISTINCT")) {
    Distinct = 1;
    NextToken();
  }
  ParseSelectList();
  if (IsKeyword("INTO")) ParseInto();
  if (!IsKeyword("FROM"))
    RaiseSqlError("FROM keyword expected, instead found " + Found(TokenText()));
  NextToken();
  ParseFromList();
  if (IsKeyword("WHERE")) {
    HasWhere = 1;
    NextToken();
    ParseWhereCondition();
  }
  if (IsKeyword("GROUP")) ParseGroupBy();
  if (IsKeyword("ORDER")) ParseOrderBy();
  if (IsKeyword("WITH")) {
    NextToken();
    if (!IsKeyword("LOCKS"))
      RaiseSqlError("LOCKS keyword expected after WITH keyword, instead found " +
                    Found(TokenText()));
    NextToken();
    WithLocks = 1;
  }
  // Whatever no clause has taken ends up here. HAVING is one such word: it ends a FROM table, but
  // no clause reads it.
  if (!IsToken(tkEnd))
    RaiseSqlError("End of SELECT statement expected, instead found " + Found(TokenText()));
}

void TDataQuery::ParseSelectList() {
  auto isName = [this] { return IsToken(tkSymbol) || IsToken(tkString); };
  // The alias token is current; "x.y" names the column y.
  auto readAlias = [&](TResultDataField& column) {
    column.Alias = TokenText();
    NextToken();
    if (!IsToken('.')) return;
    NextToken();
    if (!isName())
      RaiseSqlError("Symbol or string expected after table correlation name, instead found " +
                    Found(TokenText()));
    column.Alias = TokenText();
    NextToken();
  };
  for (;;) {
    // Tested before the new column is added, so the list itself does not grow past the limit.
    if (Columns.size() >= static_cast<size_t>(sql_limits::MaxResultColumns))
      RaiseSqlError("Maximum number of result columns (" +
                    std::to_string(sql_limits::MaxResultColumns) + ") exceeded");
    Columns.push_back(std::make_unique<TResultDataField>(this));
    TResultDataField& column = *Columns.back();
    // The column is already owned by Columns while it is filled. If parsing raises, the
    // half-filled item stays there until the next ClearModel.
    ParseResultColumn(column);
    if (IsKeyword("AS")) {
      NextToken();
      if (!isName())
        RaiseSqlError("Symbol or string expected after AS keyword, instead found " +
                      Found(TokenText()));
      readAlias(column);
    } else if ((IsToken(tkSymbol) && !IsKeyword("INTO") && !IsKeyword("FROM")) ||
               IsToken(tkString)) {
      // An alias may follow without AS. INTO and FROM are symbols too and are ruled out above, or
      // "SELECT a FROM t" would name the column FROM; a quoted string is taken as the alias
      // whatever it says.
      readAlias(column);
    }
    if (!IsToken(',')) break;
    NextToken();
  }
}

void TDataQuery::ParseInto() {
  NextToken();
  // An INTO clause withdraws the caller's request for a live result before PrepareQuery runs.
  RequestLive = 0;
  const char* clause = "INTO";
  if (IsKeyword("MEMORY")) {
    NextToken();
    IntoMemory = 1;
    clause = "INTO MEMORY";
  }
  if (!IsToken(tkSymbol) && !IsToken(tkString))
    RaiseSqlError(std::string("Result table name expected in ") + clause +
                  " clause, instead found " + Found(TokenText()));
  IntoTable = TokenText();
  NextToken();
}

// Sources is kept in join order while TableNumber counts tables in the order they are read. For "a
// RIGHT JOIN b" the list is b, a, yet a has number 1 and b number 2. The returned reference stays
// valid when later sources are inserted, because the vector holds pointers.
TSourceDataFile& TDataQuery::AddSource(bool atFront) {
  if (Sources.size() >= static_cast<size_t>(sql_limits::MaxSourceTables))
    RaiseSqlError("Maximum number of source tables (" +
                  std::to_string(sql_limits::MaxSourceTables) + ") exceeded");
  auto source = std::make_unique<TSourceDataFile>(this);
  TSourceDataFile& s = *source;
  if (atFront)
    Sources.insert(Sources.begin(), std::move(source));
  else
    Sources.push_back(std::move(source));
  s.TableNumber = static_cast<uint16_t>(++tableCount_);
  return s;
}

void TDataQuery::ParseFromList() {
  for (;;) {
    TSourceDataFile& source = AddSource(false);
    if (IsKeyword("MEMORY")) {
      source.InMemory = 1;
      NextToken();
    }
    if (!IsToken(tkSymbol) && !IsToken(tkString))
      RaiseSqlError("Symbol or string expected after FROM keyword, instead found " +
                    Found(TokenText()));
    source.SetTableName(TokenText());
    NextToken();
    // A bare symbol after the table name is its correlation name unless it starts the next part of
    // the statement. Without the word list, "FROM orders WHERE ..." would call the table WHERE.
    bool correlation = IsToken(tkSymbol);
    for (const char* word : kAfterSource) correlation = correlation && !IsKeyword(word);
    if (correlation) {
      source.SetCorrelationName(TokenText());
      NextToken();
    }
    // AddSource has already put this source in the list, so it is passed along to keep it from
    // being compared with itself.
    CheckDuplicateCorrelation(source.CorrelationName, &source);

    bool joined = false;
    // Reads the chain of joins that follows one table. The branches that go on leave JOIN as the
    // current token, and ParseJoinedSource begins by skipping it.
    for (;;) {
      uint8_t joinType;
      if (IsKeyword("JOIN")) {
        joinType = jtInner;
      } else if (IsKeyword("INNER")) {
        NextToken();
        if (!IsKeyword("JOIN"))
          RaiseSqlError("JOIN keyword expected after INNER keyword, instead found " +
                        Found(TokenText()));
        joinType = jtInner;
      } else if (IsKeyword("LEFT") || IsKeyword("RIGHT")) {
        // The side is noted before the lexer moves on, since both the join type and the error text
        // need it later.
        const bool left = IsKeyword("LEFT");
        NextToken();
        if (IsKeyword("OUTER")) NextToken();
        if (!IsKeyword("JOIN"))
          RaiseSqlError(std::string("JOIN keyword expected after ") + (left ? "LEFT" : "RIGHT") +
                        " or OUTER keyword, instead found " + Found(TokenText()));
        joinType = left ? jtLeftOuter : jtRightOuter;
      } else if (joined && IsKeyword("FULL")) {
        RaiseSqlError("Full outer joins are currently not supported in Varnel SQL SELECT statements");
      } else {
        break;
      }
      MultiTable = 1;
      ParseJoinedSource(joinType);
      joined = true;
    }
    // A comma starts another table in the outer loop, which may have joins of its own. No
    // condition comes with it; one can be given in WHERE.
    if (!IsToken(',')) break;
    MultiTable = 1;
    NextToken();
  }
}

void TDataQuery::ParseJoinedSource(uint8_t joinType) {
  NextToken();
  if (!IsToken(tkSymbol) && !IsToken(tkString))
    RaiseSqlError("Symbol or string expected after JOIN keyword, instead found " +
                  Found(TokenText()));
  // A right-joined table drives the loop: it goes first.
  TSourceDataFile& source = AddSource(joinType == jtRightOuter);
  source.SetTableName(TokenText());
  NextToken();
  // ON must follow in a join, so it is the one word kept from being a correlation name. Words such
  // as LEFT or WHERE, which end a plain FROM table, are taken as names here.
  if (IsToken(tkSymbol) && !IsKeyword("ON")) {
    source.SetCorrelationName(TokenText());
    NextToken();
  }
  CheckDuplicateCorrelation(source.CorrelationName, &source);
  if (!IsKeyword("ON"))
    RaiseSqlError("ON keyword expected in JOIN clause, instead found " + Found(TokenText()));
  NextToken();
  // The condition is owned by Where. The plain pointer stays good when later conditions are ANDed
  // on, because that moves the owning pointers and not the nodes.
  ExpressionNode* condition = ParseWhereCondition();
  // Marks this join's own condition rather than the whole of Where, which may already hold
  // conditions of earlier joins with another type.
  MarkJoinType(joinType, condition);
  HasWhere = 1;
  source.JoinType = joinType;
  source.JoinCondition = condition;
}

// Fills either ColumnName, with TableName for "x.y", or ColumnNumber, and leaves the token after
// the item as current. GROUP BY and ORDER BY share it; clause serves the error texts.
template <class Item>
void TDataQuery::ParseSortItem(Item& item, const char* clause) {
  if (IsToken(tkSymbol) || IsToken(tkString)) {
    // Whether this is a column or a table is known once the next token has been seen, so the name
    // is copied before moving on.
    std::string name = TokenText();
    NextToken();
    if (IsToken('.')) {
      item.TableName = std::move(name);
      NextToken();
      item.ColumnName = TokenText();
      NextToken();
    } else {
      item.ColumnName = std::move(name);
    }
  } else if (IsToken(tkInteger)) {
    // Column numbers are 1 .. 65535; 0 or more would name another column.
    const std::string_view raw = Lexer.RawToken();
    uint32_t number = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), number);
    // The whole token must convert and fit the 16-bit field. 70000 converts well enough, but the
    // cast below would turn it into column 4464.
    if (ec != std::errc() || end != raw.data() + raw.size() || number < 1 || number > 65535)
      RaiseSqlError("Invalid column number " + Found(TokenText()) + " specified in " + clause +
                    " clause");
    item.ColumnNumber = static_cast<uint16_t>(number);
    NextToken();
  } else {
    RaiseSqlError(std::string("Column name or column number expected in ") + clause +
                  " clause, instead found " + Found(TokenText()));
  }
}

void TDataQuery::CheckSortColumnCount(size_t count, const char* clause) {
  if (count > static_cast<size_t>(sql_limits::MaxSortItems))
    RaiseSqlError("Maximum number of columns (" + std::to_string(sql_limits::MaxSortItems) +
                  ") in " + clause + " clause exceeded");
}

void TDataQuery::ParseGroupBy() {
  SkipClauseWords(*this, "GROUP");
  // Grouping is switched on by the clause alone, even when the select list has no aggregate
  // function.
  Aggregating = 1;
  for (;;) {
    // Counts the item about to be added, so one too many is refused before it enters the list.
    CheckSortColumnCount(GroupBy.size() + 1, "GROUP BY");
    GroupBy.push_back(std::make_unique<TGroupByDataField>(this));
    ParseSortItem(*GroupBy.back(), "GROUP BY");
    if (!IsToken(',')) break;
    NextToken();
  }
}

void TDataQuery::ParseOrderBy() {
  SkipClauseWords(*this, "ORDER");
  HasOrderBy = 1;
  for (;;) {
    CheckSortColumnCount(OrderBy.size() + 1, "ORDER BY");
    OrderBy.push_back(std::make_unique<TOrderByDataField>(this));
    TOrderByDataField& item = *OrderBy.back();
    ParseSortItem(item, "ORDER BY");
    if (IsKeyword("ASC") || IsKeyword("ASCENDING")) {
      item.Descending = 0;
      NextToken();
    } else if (IsKeyword("DESC") || IsKeyword("DESCENDING")) {
      item.Descending = 1;
      NextToken();
    }
    if (!IsToken(',')) break;
    NextToken();
  }
}

void TDataQuery::MarkJoinType(uint8_t joinType, ExpressionNode* node) {
  // The comparisons between columns below the NOT, AND and OR at the top.
  VisitExpression(node, [joinType](ExpressionNode& n) {
    // The parser makes unary nodes for NOT, whose operand is in Left.
    if (n.Kind == nkUnary) return VisitStep::LeftOperand;
    if (n.Kind == nkBinary && (n.Operator == opAnd || n.Operator == opOr))
      return VisitStep::Operands;
    if (IsComparison(n) && ReferencesColumn(n.Left.get()) && ReferencesColumn(n.Right.get()))
      n.JoinType = joinType;
    // The walk does not enter a comparison or predicate. In "(a.x = b.y) = TRUE" the outer
    // comparison has no column on its right and stays unmarked, and the inner one is not reached.
    return VisitStep::SkipOperands;
  });
}

// Names are compared without regard to case, so T and t count as duplicates.
void TDataQuery::CheckDuplicateCorrelation(const std::string& name,
                                           const TSourceDataFile* source) const {
  for (const auto& s : Sources)
    if (s.get() != source && AnsiSameText(s->CorrelationName, name))
      RaiseSqlError("Duplicate table correlation name " + Found(name) + " found in source tables");
}

bool TDataQuery::ReferencesColumn(const ExpressionNode* n) {
  // Function arguments and tested values count; patterns, bounds and lists do not.
  return VisitExpression(n, [](const ExpressionNode& x) {
    // Bounds, patterns and list items hang in Right, which the LeftOperand step leaves out. "1
    // BETWEEN a AND b" therefore gives false, while "a LIKE b" gives true because of a.
    switch (x.Kind) {
      case nkColumn: return VisitStep::Stop;
      case nkUnary:
      case nkFunction:
      case nkPredicate: return VisitStep::LeftOperand;
      case nkBinary: return VisitStep::Operands;
      default: return VisitStep::SkipOperands;
    }
  });
}

// --- expressions of the statement -------------------------------------------

ExpressionPtr TDataQuery::ParseCondition(uint8_t permissions, const std::string& context) {
  ExpressionPtr tree = Expressions.ParseCondition(permissions, context);
  // The flag is set for the statement as a whole and stays set when later conditions have no
  // marker.
  if (Expressions.SawParameter()) HasParameters = 1;
  return tree;
}

uint32_t TDataQuery::AggregateOperator(std::string_view name) {
  return SqlExpressionParser::AggregateOperator(name);
}

// Sorts an item into one of three shapes. "price" is a plain column and "SUM(price)" an aggregate
// over a column, both with IsExpression 0. The rest, such as "price * 2" or "SUM(price * 2)", are
// expressions that keep their text.
void TDataQuery::ParseResultColumn(TResultDataField& column) {
  // The mark has to be set before parsing moves the lexer on, since GetExpressionText relies on it
  // further down.
  Lexer.MarkExpressionStart();
  // Parameters and the extended predicates are not permitted here, so "a LIKE 'x'" is refused as a
  // column, while a plain comparison such as "a = 1" parses.
  column.Expression = ParseCondition(pfAggregates | pfAllColumns, kSourceColumnsContext);
  const ExpressionNode& e = *column.Expression;
  if (e.Kind == nkColumn) {
    column.IsExpression = 0;
    column.CorrelationName = e.CorrelationName;
    column.SetSourceName(e.ColumnName);
    return;
  }
  if (e.Kind == nkFunction && AggregateCode(e.Operator) != agNone) {
    // Set before the argument is looked at, so "SUM(a * 2)" keeps its aggregate code when it goes
    // on to the expression case. "SUM(a) + 1" has a binary node on top and does not come here.
    column.Aggregate = AggregateCode(e.Operator);
    if (column.Aggregate == agAvg) HasAvg = 1;
    if (e.Left && e.Left->Kind == nkColumn) {
      column.IsExpression = 0;
      column.CorrelationName = e.Left->CorrelationName;
      column.SetSourceName(e.Left->ColumnName);
      column.Alias.clear();  // named from its aggregate at preparation
      return;
    }
  }
  column.IsExpression = 1;
  column.ExpressionText = GetExpressionText();
  HasExpressionColumns = 1;
}

ExpressionNode* TDataQuery::ParseWhereCondition() {
  ExpressionPtr c = ParseCondition(pfPredicates | pfParameters, kWhereContext);
  // Read at once, because the next parse overwrites it.
  const int depth = Expressions.LastDepth();
  ExpressionNode* condition = c.get();
  if (!Where) {
    Where = std::move(c);
    whereDepth_ = depth;
  } else {
    // Made without the term limit: nothing may fail before c is stored.
    auto n = std::make_unique<ExpressionNode>();
    n->Kind = nkBinary;
    n->Operator = opAnd;
    n->Text = "AND";
    n->DataType = fcBoolean;
    n->Left = std::move(Where);
    n->Right = std::move(c);
    Where = std::move(n);
    // The new AND sits one level above the deeper side. Three conditions of depth 2 take the whole
    // from 2 to 3 to 4.
    whereDepth_ = std::max(whereDepth_, depth) + 1;
  }
  // Both checks wait until the condition is stored. Params may already point at markers inside it,
  // and raising sooner would free those nodes under the pointers.
  SqlExpressionParser::CheckDepth(whereDepth_, kWhereContext);
  // This is the type given while parsing. AND, OR, NOT, comparisons, predicates and the words TRUE
  // and FALSE carry fcBoolean by then.
  if (condition->DataType != fcBoolean)
    RaiseSqlError("WHERE or JOIN clause must be a boolean expression");
  return condition;
}
