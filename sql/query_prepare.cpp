// Preparation: sources opened, result columns checked, resolved and named,
// the live decision taken, conditions split; the result table itself is
// made in query_prepare_result.cpp.
#include <algorithm>

#include "engine/table/data_file.h"
#include "engine/expr/expression_check.h"
#include "engine/index/index_file.h"
#include "platform/win1252.h"
#include "sql/data_query.h"
#include "sql/expression_visit.h"
#include "sql/query_nodes.h"
#include "sql/sql_error.h"
#include "sql/sql_limits.h"

namespace {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The outermost aggregate below node (node itself not counted), or null;
// of several, the first in the text.
const ExpressionNode* NestedAggregate(const ExpressionNode& node) {
  const ExpressionNode* found = nullptr;
  VisitExpression(&node, [&](const ExpressionNode& n) {
    // The range test relies on the aggregate operators having adjacent codes from opSum to opAvg.
    // The root is skipped, so SUM(x) passes while SUM(MAX(x)) reports MAX.
    if (&n != &node && n.Kind == nkFunction && n.Operator >= opSum && n.Operator <= opAvg) {
      found = &n;
      return VisitStep::Stop;
    }
    return VisitStep::Operands;
  });
  return found;
}

}  // namespace

void TSourceDataFile::OpenSource(const TPasswordRequestEvent& passwordRequest,
                                 uint8_t lockRetryCount, uint16_t lockWaitTime) {
  // Sources are opened shared and writable.
  DataFile->SetFileName(FileName);
  DataFile->SetReadOnly(false);
  DataFile->SetExclusive(false);
  DataFile->LockRetryCount = lockRetryCount;
  DataFile->LockWaitTime = lockWaitTime;
  DataFile->SetInMemory(InMemory != 0);
  DataFile->SetPasswordEvent(passwordRequest);
  // The password callback is attached for the opening only and is detached on success and on
  // failure alike.
  try {
    DataFile->OpenTable();
  } catch (...) {
    DataFile->SetPasswordEvent(nullptr);
    throw;
  }
  DataFile->SetPasswordEvent(nullptr);
  DataFile->SelectIndex(kPhysicalOrder);
  // Discards the buffer of an earlier opening, whose size may no longer fit. AllocRecordBuffer
  // makes a new one for statements that are not live.
  RecordSize = 0;
  RecordBuffer.clear();
}

TSourceDataFile* TDataQuery::FindSourceByCorrelation(const std::string& name) const {
  for (const auto& s : Sources)
    if (AnsiSameText(s->CorrelationName, name)) return s.get();
  return nullptr;
}

// Finds the source of a column, or of "*" or an empty name. fieldNumber is written only when a
// named column is found, so callers must give it a value beforehand.
TSourceDataFile* TDataQuery::FindSourceColumn(const std::string& correlation,
                                              const std::string& column,
                                              uint16_t& fieldNumber) const {
  const bool all = column.empty() || column == "*";
  if (correlation.empty()) {
    if (all) return Sources.empty() ? nullptr : Sources.front().get();
    TSourceDataFile* found = nullptr;
    // The search runs on after a match, so an unqualified name present in several sources resolves
    // to the last of them.
    for (const auto& s : Sources) {
      if (uint16_t n = s->FieldNumberByName(column)) {
        found = s.get();
        fieldNumber = n;
      }
    }
    return found;
  }
  TSourceDataFile* s = FindSourceByCorrelation(correlation);
  if (!s || all) return s;
  const uint16_t n = s->FieldNumberByName(column);
  if (n == 0) return nullptr;
  fieldNumber = n;
  return s;
}

// Callback that binds a column node to its source and gives it the field's type and size. The
// sources must be open, as these come from the field descriptors.
bool TDataQuery::ResolveColumn(void* data, ExpressionNode& node) {
  auto* query = static_cast<TDataQuery*>(data);
  // Starts from the node's own number, which FindSourceColumn leaves alone when the column name is
  // empty or "*".
  uint16_t n = node.FieldNumber;
  TSourceDataFile* s = query->FindSourceColumn(node.CorrelationName, node.ColumnName, n);
  node.SourceTable = s;
  if (!s) return false;
  const FieldDescriptor& f = s->DataFile->GetFieldDesc(false, n);
  node.FieldNumber = n;
  // Storing the correlation name makes a repeated resolution, such as the one in DecideLive, go
  // straight to the same source.
  node.CorrelationName = s->CorrelationName;
  node.DataType = f.type;
  node.SubType = f.subtype;
  node.Size = f.storageSize;
  node.Scale = f.storageDecimals;
  return true;
}

// Returns the first match in column order. With a correlation name only plain columns qualify, by
// source name; without one the alias counts too, which is how expressions and aggregates can be
// named.
TResultDataField* TDataQuery::FindResultColumn(const std::string& name,
                                               const std::string& correlation) const {
  for (const auto& c : Columns) {
    const bool plain = !c->IsExpression && c->Aggregate == agNone;
    if (!correlation.empty()) {
      if (plain && AnsiSameText(c->CorrelationName, correlation) && AnsiSameText(c->Name, name))
        return c.get();
    } else if ((plain && AnsiSameText(c->Name, name)) || AnsiSameText(c->Alias, name)) {
      return c.get();
    }
  }
  return nullptr;
}

std::string TDataQuery::AppendNameSuffix(const std::string& base, int n) {
  std::string s(1, '_');
  s += std::to_string(n);
  if (base.size() + s.size() <= sql_limits::MaxColumnName) return base + s;
  // Cuts the front of the name so that the suffix fits. With a limit of 10, "LongColumnName" and n
  // = 1 give "lumnName_1".
  return base.substr(base.size() - (sql_limits::MaxColumnName - s.size())) + s;
}

std::string TDataQuery::MakeColumnName(const std::string& name, const std::string& alias,
                                       const TResultDataField* column, uint8_t aggregate) const {
  // Both tables are indexed by the aggregate constants, so their order must follow agNone to
  // agCount.
  static const char* const kExprNames[] = {"Expression",  "Sum Of Expr",     "Min Of Expr",
                                           "Max Of Expr", "Average Of Expr", "Count Of Expr"};
  static const char* const kPrefixes[] = {"", "Sum Of ", "Min Of ", "Max Of ", "Average Of ",
                                          "Count Of "};
  std::string base = alias.size() > sql_limits::MaxColumnName
                         ? alias.substr(alias.size() - sql_limits::MaxColumnName)
                         : alias;
  if (base.empty()) {
    // A name "Price" with agSum gives "Sum Of Price"; an empty name with agAvg gives "Average Of
    // Expr".
    const int a = aggregate <= agCount ? aggregate : 0;
    if (name.empty())
      base = kExprNames[a];
    else
      base = a == agNone ? name : kPrefixes[a] + name;
  }
  std::string result = base;
  int n = 0;
  // Passes repeat until one finds no clash, because a new name may equal an alias already passed.
  // Each try starts from base: with "Total" and "Total_1" taken, a further "Total" becomes
  // "Total_2", not "Total_1_1".
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& c : Columns) {
      if (c.get() == column || !AnsiSameText(c->Alias, result)) continue;
      result = AppendNameSuffix(base, ++n);
      changed = true;
    }
  }
  return result;
}

// The whole key must agree in fields, order and direction; a longer index that merely begins with
// the wanted fields does not match. The loop ends at the first zero field number of b.
bool TDataQuery::IndexMatches(const IndexDescriptor& a, const IndexDescriptor& b) {
  if (a.fieldCount != b.fieldCount || a.descending != b.descending ||
      a.caseInsensitive != b.caseInsensitive)
    return false;
  for (int i = 0; i < kMaxIndexKeyFields && b.fieldNumbers[i] != 0; ++i)
    if (a.fieldNumbers[i] != b.fieldNumbers[i] || a.fieldDescending[i] != b.fieldDescending[i])
      return false;
  return true;
}

void TDataQuery::CheckResultColumns() {
  for (auto& c : Columns) {
    if (!c->Expression) continue;
    CheckExpression(ec::Sql, kSourceColumnsContext, *c->Expression, this,
                    &TDataQuery::ResolveColumn);
    ExpressionNode& root = *c->Expression;
    if (c->IsExpression) {
      // A quoted name that named a column is a plain column, and so is a
      // resolved aggregate argument.
      const ExpressionNode* arg = root.Kind == nkColumn ? &root
                                  : (c->Aggregate != agNone && root.Left && root.Left->Kind == nkColumn)
                                      ? root.Left.get()
                                      : nullptr;
      // SUM(Price) thus becomes a plain column named Price with its aggregate kept. It gets no
      // alias here, so that MakeColumnName can later form "Sum Of Price".
      if (arg) {
        c->IsExpression = 0;
        c->CorrelationName = arg->CorrelationName;
        c->Name = arg->ColumnName;
        if (c->Aggregate == agNone && c->Alias.empty()) c->Alias = arg->ColumnName;
      }
    }
    const ExpressionNode* nested =
        c->Aggregate != agNone || c->IsExpression ? NestedAggregate(root) : nullptr;
    if (nested)
      RaiseSqlError("Invalid use of aggregate function " + Quoted(nested->Text) +
                    " inside an expression in source columns");
    // Taken after CheckExpression, which has resolved the columns and so settled the type of the
    // root.
    c->DataType = root.DataType;
    c->SubType = root.SubType;
    c->Size = root.Size;
    c->Scale = root.Scale;
    if (c->Size > sql_limits::MaxColumnSize)
      RaiseSqlError("Column expression " + Quoted(c->ExpressionText) +
                    " exceeds the maximum allowable field size");
  }
  // Counted in a second pass because the loop above may have turned expressions into plain
  // columns.
  HasExpressionColumns = 0;
  for (auto& c : Columns)
    if (c->IsExpression) HasExpressionColumns = 1;
}

// Expands "*", binds each column to its source and gives it a unique alias. k numbers the columns
// in final order, so ResultField - 1 is the index in Columns, on which sorting and the live fields
// rely.
void TDataQuery::ResolveResultColumns() {
  int k = 0;
  // The loop has no step of its own: "*" is replaced in place by any number of columns, and i must
  // end up just after them.
  for (size_t i = 0; i < Columns.size();) {
    TResultDataField& c = *Columns[i];
    if (AnsiSameText(c.Name, "Row___No"))
      RaiseSqlError("Invalid use of reserved field name " + Quoted(c.Name) + "in source columns");
    uint16_t n = 0;
    auto invalidName = [&] {
      RaiseSqlError("Invalid column name " + Quoted(c.Name) + " or table correlation name " +
                    Quoted(c.CorrelationName) + " specified in source columns");
    };
    if (c.Aggregate != agNone && !Aggregating)
      RaiseSqlError("Invalid use of aggregate function for column " + Quoted(c.Name) +
                    ", the necessary GROUP BY clause is missing");
    // Must precede the "*" expansion below, which would otherwise replace COUNT(*) by the fields
    // of the tables.
    if (c.Aggregate == agCount && !c.IsExpression && c.Name == "*") {
      // COUNT(*) counts every row; it reads no field.
      TSourceDataFile* s = FindSourceColumn(c.CorrelationName, "*", n);
      if (!s) invalidName();
      c.Source = s;
      c.CorrelationName = s->CorrelationName;
      c.SourceField = 0;
      c.ResultField = static_cast<uint16_t>(++k);
      c.Alias = MakeColumnName("", c.Alias.empty() ? "Count(*)" : c.Alias, &c, agNone);
      ++i;
      continue;
    }
    if (!c.IsExpression && c.Name == "*") {
      if (!c.Alias.empty())
        RaiseSqlError("Invalid use of column correlation name " + Quoted(c.Alias) + " for " +
                      Quoted(c.Name) + " specified in source columns");
      std::vector<TSourceDataFile*> expand;
      if (!c.CorrelationName.empty()) {
        TSourceDataFile* s = FindSourceColumn(c.CorrelationName, "*", n);
        if (!s) invalidName();
        expand.push_back(s);
      } else {
        for (auto& s : Sources) expand.push_back(s.get());
        // Columns appear in the order of the FROM text, which TableNumber records independently of
        // the order in Sources.
        std::stable_sort(expand.begin(), expand.end(),
                         [](auto* a, auto* b) { return a->TableNumber < b->TableNumber; });
      }
      // Erasing destroys the column that c refers to, so c must not be used from here on; what the
      // expansion needs is already in expand.
      Columns.erase(Columns.begin() + static_cast<std::ptrdiff_t>(i));
      for (TSourceDataFile* s : expand) {
        const uint16_t count = s->DataFile->FieldCount();
        for (uint16_t j = 1; j <= count; ++j) {
          const FieldDescriptor& d = s->DataFile->GetFieldDesc(false, j);
          if (d.name == "Row___No") continue;
          if (Columns.size() >= size_t{sql_limits::MaxResultColumns})
            RaiseSqlError("Too many result columns in source columns");
          auto col = std::make_unique<TResultDataField>(this);
          col->Source = s;
          col->CorrelationName = s->CorrelationName;
          col->SetSourceName(d.name);
          col->SourceField = d.fieldNumber;
          col->ResultField = static_cast<uint16_t>(++k);
          col->ExpressionText = d.name;
          col->DataType = d.type;
          col->SubType = d.subtype;
          col->Size = d.storageSize;
          col->Scale = d.storageDecimals;
          TResultDataField* raw = col.get();
          Columns.insert(Columns.begin() + static_cast<std::ptrdiff_t>(i), std::move(col));
          ++i;
          // The column is already in the list with its alias set, so it is passed along to be
          // skipped in the clash test. Two tables that both have ID yield ID and ID_1.
          raw->Alias = MakeColumnName(d.name, d.name, raw, agNone);
        }
      }
      continue;
    }
    if (c.IsExpression) {
      // An expression may read several sources or none, so the first one stands as its Source and
      // SourceField stays 0.
      c.Source = Sources.empty() ? nullptr : Sources.front().get();
      c.ResultField = static_cast<uint16_t>(++k);
      c.Alias = MakeColumnName("", c.Alias, &c, c.Aggregate);
    } else {
      TSourceDataFile* s = FindSourceColumn(c.CorrelationName, c.Name, n);
      if (!s) invalidName();
      c.Source = s;
      c.CorrelationName = s->CorrelationName;
      c.SourceField = n;
      c.ResultField = static_cast<uint16_t>(++k);
      c.Alias = MakeColumnName(c.Name, c.Alias, &c, c.Aggregate);
    }
    ++i;
  }
  // Covers lists written out column by column; the check inside the expansion only runs for "*".
  if (Columns.size() > size_t{sql_limits::MaxResultColumns})
    RaiseSqlError("Too many result columns in source columns");
}

// Ties ORDER BY and GROUP BY items to result columns, so it must run after "*" is expanded: the
// number in ORDER BY 2 counts the expanded columns.
void TDataQuery::ResolveSortItems() {
  auto resolve = [this](auto& item, const char* clause) -> TResultDataField* {
    if (item.ColumnName.empty()) {
      if (item.ColumnNumber < 1 || item.ColumnNumber > Columns.size())
        RaiseSqlError("Invalid column number " + Quoted(std::to_string(item.ColumnNumber)) +
                      " specified in " + clause + " clause");
      return Columns[item.ColumnNumber - 1].get();
    }
    TResultDataField* c = FindResultColumn(item.ColumnName, item.TableName);
    if (!c)
      RaiseSqlError("Invalid column name " + Quoted(item.ColumnName) +
                    " or table correlation name " + Quoted(item.TableName) + " specified in " +
                    clause + " clause");
    // From here on items given by name also carry a valid column number, which DecideLive uses as
    // an index without a further check.
    item.ColumnNumber = c->ResultField;
    return c;
  };
  CheckSortColumnCount(OrderBy.size(), "ORDER BY");
  CheckSortColumnCount(GroupBy.size(), "GROUP BY");
  for (auto& item : OrderBy) resolve(*item, "ORDER BY");
  for (auto& item : GroupBy) {
    TResultDataField* c = resolve(*item, "GROUP BY");
    // A group key must be known before rows are combined, so an aggregate cannot serve as one.
    if (c->Aggregate != agNone) {
      const std::string what = item->ColumnName.empty() ? std::to_string(item->ColumnNumber)
                                                        : item->ColumnName;
      if (item->ColumnName.empty())
        RaiseSqlError("Invalid column number " + Quoted(what) + " specified in GROUP BY clause");
      RaiseSqlError("Invalid column name " + Quoted(what) + " or table correlation name " +
                    Quoted(item->TableName) + " specified in GROUP BY clause");
    }
  }
  // DISTINCT compares whole rows, so the limit on sort columns applies to the full result list.
  if (Distinct) CheckSortColumnCount(Columns.size(), "DISTINCT");
}

// A live answer is the source table's own cursor, so it needs one source and no grouping,
// duplicate removal or join. Each early return leaves Live at 0, and PrepareQuery then makes a
// result table.
void TDataQuery::DecideLive() {
  Live = 0;
  if (!RequestLive || Distinct || MultiTable || Aggregating || Sources.size() != 1) return;
  // A live answer is filtered by its cursor, which sees stored fields only.
  if (Where) {
    // ReadsCalculatedField can judge resolved columns only, so the names are bound first.
    ResolveNames(*Where);
    if (ReadsCalculatedField(Where.get())) return;
  }
  TDataFile& table = *Sources.front()->DataFile;
  if (HasOrderBy) {
    // The index must key the ORDER BY columns' own source fields.
    IndexDescriptor wanted;
    wanted.fieldCount = static_cast<uint8_t>(OrderBy.size());
    for (size_t i = 0; i < OrderBy.size(); ++i) {
      const TResultDataField& c = *Columns[OrderBy[i]->ColumnNumber - 1];
      if (c.IsExpression || c.Aggregate != agNone) return;
      // The result column is traced back to its field: for ORDER BY 2 DESC, where column 2 reads
      // field 5, the wanted key is field 5, descending.
      wanted.fieldNumbers[i] = c.SourceField;
      wanted.fieldDescending[i] = OrderBy[i]->Descending;
    }
    // The upper bound is included because slot 0 is examined besides the counted ones: with two
    // indexes, slots 0, 1 and 2 are compared.
    for (int slot = 0; slot <= table.GetIndexCount(); ++slot) {
      if (IndexMatches(table.GetIndexDescriptor(static_cast<uint8_t>(slot)), wanted)) {
        LiveIndexFound = 1;
        LiveIndex = static_cast<uint8_t>(slot);
        break;
      }
    }
    if (!LiveIndexFound) return;
  }
  Live = 1;
}

// Gives the source's cursor the shape of the result: fields in column order under their aliases,
// with expressions as calculated fields.
void TDataQuery::BuildLiveFields() {
  TDataFile& table = *Sources.front()->DataFile;
  std::vector<FieldDescriptor> fields;
  for (const auto& c : Columns) {
    FieldDescriptor f;
    if (c->IsExpression) {
      f.type = c->DataType;
      f.subtype = c->SubType;
      // The storage size of a string is one more than its declared size, so Size 21 declares 20;
      // the minimum is 1.
      if (f.type == fcString) f.declaredSize = static_cast<uint8_t>(std::max(1, c->Size - 1));
      if (f.type == fcBCD) f.declaredDecimals = c->Scale;
      f.storageSize = static_cast<uint8_t>(std::max(0, StorageSizeOf(f.type, f.declaredSize)));
      f.storageDecimals = c->Scale;
      f.calculated = true;
      f.expression = c->ExpressionText;
    } else {
      f = table.GetFieldDesc(false, c->SourceField);
    }
    // Set for both kinds of field: a copied descriptor still bears its number and name in the
    // source table.
    f.fieldNumber = c->ResultField;
    f.name = c->Alias.substr(0, sql_limits::MaxColumnName);
    fields.push_back(std::move(f));
  }
  table.SetLogicalFields(std::move(fields));
  // Expressions are attached by result number, so the logical fields must be in place first. The
  // cursor gets a copy, and the column keeps its own tree.
  for (const auto& c : Columns)
    if (c->IsExpression) table.SetCalculatedExpression(c->ResultField, CopyExpression(c->Expression.get()));
}

// The order of steps matters: sources are opened before columns are checked against them, columns
// are numbered before sort items refer to them, and the live decision needs the sort items' column
// numbers.
void TDataQuery::PrepareQuery() {
  if (Distinct && Aggregating) Distinct = 0;
  uint16_t position = 0;
  for (auto& s : Sources) {
    s->Position = ++position;
    s->OpenSource(PasswordRequest, LockRetryCount, LockWaitTime);
  }
  CheckResultColumns();
  AllAggregates = std::all_of(Columns.begin(), Columns.end(),
                              [](const auto& c) { return c->Aggregate != agNone; })
                      ? 1
                      : 0;
  // Must precede ResolveResultColumns, which rejects aggregates unless Aggregating is set. SELECT
  // SUM(x) is thus allowed without GROUP BY, while SELECT a, SUM(x) raises an error.
  if (AllAggregates) Aggregating = 1;
  ResolveResultColumns();
  ResolveSortItems();
  DecideLive();
  if (Live) {
    BuildLiveFields();
  } else {
    for (auto& s : Sources) s->AllocRecordBuffer();
  }
  if (HasWhere) ClassifyWhere();
  if (!Live) CreateResultTable();
}
