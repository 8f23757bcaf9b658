// Running a prepared statement: conditions checked and placed, then either
// the live source cursor handed out, or the result table filled by one of
// three scans (plain or DISTINCT rows, groups, one group of aggregates).
#include <algorithm>
#include <unordered_map>

#include "engine/table/data_file.h"
#include "engine/index/index_file.h"
#include "engine/expr/expression_check.h"
#include "engine/expr/expression_eval.h"
#include "engine/scope_guards.h"
#include "platform/win1252.h"
#include "sql/data_query.h"
#include "sql/query_aggregate.h"
#include "sql/query_nodes.h"
#include "sql/sql_error.h"

namespace {

// A null tree is accepted, so callers can pass optional conditions unchecked. The data type is
// read after CheckExpression has gone over the tree; a condition such as a bare sum passes that
// check but is refused here because it is not boolean.
void CheckCondition(TDataQuery& q, ExpressionNode* n) {
  if (!n) return;
  CheckExpression(ec::Sql, kWhereContext, *n, &q, &TDataQuery::ResolveColumn);
  if (n->DataType != fcBoolean) RaiseSqlError("WHERE or JOIN clause must be a boolean expression");
}

// Holds the table locks of WITH LOCKS for the run, each file once.
class TableLocks {
 public:
  explicit TableLocks(TDataQuery& q) {
    if (!q.WithLocks) return;
    std::vector<std::string> names;
    for (auto& s : q.Sources) {
      // Names are compared as full paths without regard to case, so a table joined to itself is
      // locked once, through the first source that uses it. The remaining sources of the same file
      // are skipped.
      const std::string name = s->DataFile->GetFullFileName(s->FileName);
      if (std::any_of(names.begin(), names.end(),
                      [&](const std::string& n) { return AnsiSameText(n, name); }))
        continue;
      names.push_back(name);
      s->DataFile->LockTable();
      locked_.push_back(s->DataFile.get());
    }
  }
  ~TableLocks() {
    // Runs when the block in Execute is left, by return or by exception. Each unlock is wrapped on
    // its own because an exception must not leave a destructor.
    for (TDataFile* t : locked_) Quietly([t] { t->UnlockTable(); });
  }
  TableLocks(const TableLocks&) = delete;
  TableLocks& operator=(const TableLocks&) = delete;

 private:
  std::vector<TDataFile*> locked_;
};

// Frees the BLOBs a row opened, on every cursor, also when the row fails.
class BlobRelease {
 public:
  // Declared first in the row callback, so its destructor runs last. The BLOBs written into the
  // result row are therefore still open when InsertRecord stores that row.
  explicit BlobRelease(TDataQuery& q) : q_(q) {}
  ~BlobRelease() {
    Quietly([this] {
      q_.Result->FreeBlobBuffers();
      for (auto& s : q_.Sources) s->DataFile->FreeBlobBuffers();
    });
  }
  BlobRelease(const BlobRelease&) = delete;
  BlobRelease& operator=(const BlobRelease&) = delete;

 private:
  TDataQuery& q_;
};

}  // namespace

// Checks the stored trees, then makes the copies that this run will use. The copies matter because
// ApplyFilters gives its trees away to the cursors, while the stored ones must remain for the next
// Execute.
void TDataQuery::CheckConditions() {
  CheckCondition(*this, Where.get());
  CheckCondition(*this, ResidualWhere.get());
  for (auto& s : Sources) {
    for (auto& c : s->Conditions) CheckCondition(*this, c.get());
    for (auto& l : s->Links) {
      CheckCondition(*this, l->Condition.get());
      CheckCondition(*this, l->MatchCondition.get());
    }
  }
  // The trees as they are evaluated in this run.
  noRows_ = Where && !EvaluateCondition(*CopyFilterCondition(*Where)) ? 1 : 0;
  runResidual_ = ResidualWhere ? CopyFilterCondition(*ResidualWhere) : nullptr;
  runFilters_.clear();
  // One list for each source, at the same index as in Sources; ApplyFilters relies on that
  // pairing.
  runFilters_.resize(Sources.size());
  for (size_t i = 0; i < Sources.size(); ++i) {
    TSourceDataFile& s = *Sources[i];
    for (auto& c : s.Conditions) runFilters_[i].push_back(CopyFilterCondition(*c));
    for (auto& l : s.Links)
      l->BoundMatch = l->MatchCondition ? CopyFilterCondition(*l->MatchCondition) : nullptr;
  }
  // A live cursor is handed out without a scan that could look at noRows_. A constant condition
  // that is false, as in WHERE 1 = 0, is therefore turned into a FALSE filter on the first source,
  // so that the cursor shows no rows.
  if (Live && noRows_) runFilters_[0].push_back(BooleanConstant(false));
}

// Needs the lists built by CheckConditions. The trees are moved into the tables, which leaves null
// pointers behind, so each list is cleared afterwards. An error code from adding or activating a
// filter is raised through the table it belongs to.
void TDataQuery::ApplyFilters() {
  for (size_t i = 0; i < Sources.size(); ++i) {
    TDataFile& table = *Sources[i]->DataFile;
    for (ExpressionPtr& tree : runFilters_[i]) {
      TFilterHandle handle;
      EngineErrorCode code =
          table.AddFilter(nullptr, nullptr, 0, std::move(tree), nullptr, false, handle);
      if (code != ec::None) table.Raise(code);
      if ((code = table.ActivateFilter(handle)) != ec::None) table.Raise(code);
    }
    runFilters_[i].clear();
  }
}

// The cursor stays null unless the run succeeds: it is set just before Executed, and a nonzero
// status from a scan returns earlier. A live statement returns its first source directly;
// otherwise the result table is emptied, filled and returned.
EngineErrorCode TDataQuery::Execute(TDataFile*& cursor) {
  cursor = nullptr;
  if (Sources.empty()) RaiseSqlError("Statement is not prepared");
  for (auto& s : Sources) {
    (void)s->DataFile->DropFilter(nullptr);  // dropping every filter cannot fail
    // The handles point to filters that have just been dropped, so they are forgotten before the
    // links are used again.
    for (auto& l : s->Links) l->Filter = nullptr;
  }
  // Placed before EmptyTable, so that a condition that fails its check raises while the rows of
  // the previous run are still there.
  CheckConditions();
  TSourceDataFile& first = *Sources.front();
  if (Live) {
    first.DataFile->OwnedByQuery = true;
    first.DataFile->SelectIndex(LiveIndex);
    ApplyFilters();
    // Positioning comes after the index and the filters, since both decide which row is the first.
    first.DataFile->First();
    cursor = first.DataFile.get();
    Executed = 1;
    return 0;
  }
  TDataFile& result = *Result;
  {
    // The locks cover the scan alone. They are released at the end of this block, before the
    // finished result is put in its final order.
    TableLocks locks(*this);
    result.EmptyTable();
    const bool grouped = Aggregating && !AllAggregates;
    // RunRows looks for an equal row or group with FindRecordKey, so the index chosen here decides
    // which rows count as equal. Plain rows need no such search and are filled in physical order.
    if (Distinct)
      result.SelectIndexByName(OrderByServesGrouping ? "OrderBy" : "Distinct");
    else if (grouped)
      result.SelectIndexByName(OrderByServesGrouping ? "OrderBy" : "GroupBy");
    else
      result.SelectIndex(kPhysicalOrder);
    ApplyFilters();
    const uint16_t status = AllAggregates ? RunSingleGroup() : RunRows(grouped);
    if (status != 0) return status;
  }
  // The index used for filling need not be the order to show, so it is chosen again once the rows
  // are complete.
  if (HasOrderBy)
    result.SelectIndexByName("OrderBy");
  else if (Aggregating && !AllAggregates)
    result.SelectIndexByName("GroupBy");
  else
    result.SelectIndexByName("");
  result.First();
  cursor = Result.get();
  Executed = 1;
  return 0;
}

// Fills the columns that are not aggregates from the current row of every source; aggregate
// columns are left for WriteAggregates. A column whose value is NULL is skipped and stays as
// InitRecord left it. A BLOB that cannot be read or written ends the row with UnknownError.
EngineErrorCode TDataQuery::BuildResultRow(std::vector<uint8_t>& row) {
  TDataFile& result = *Result;
  result.InitRecord(row.data());
  EvaluationContext ctx;
  ctx.Context = this;
  ctx.ColumnValue = &TDataQuery::GetColumnValue;
  for (const auto& c : Columns) {
    if (c->Aggregate != agNone) continue;
    if (c->IsExpression) {
      ExpressionValue v;
      EvaluateExpressionValue(*c->Expression, ctx, v);
      if (!v.IsNull) result.SetFieldValue(true, c->ResultField, row.data(), v.Value.data(), false);
      continue;
    }
    TSourceDataFile& s = *c->Source;
    // An outer join found no partner here, so the record buffer must not be read for this
    // combination.
    if (s.NullExtended) continue;
    TDataFile& table = *s.DataFile;
    ExpressionValue v;
    bool isNull = true;
    table.GetFieldValue(false, c->SourceField, s.RecordBuffer.data(), v.Value.data(), isNull);
    if (isNull) continue;
    if (table.GetFieldDesc(false, c->SourceField).type == fcBlob) {
      // The BLOB is copied whole, straight from the source's open value.
      const uint8_t* bytes = nullptr;
      int32_t size = 0;
      if (table.OpenBlob(false, c->SourceField, s.RecordBuffer.data()) != ec::None ||
          table.GetBlobBytes(false, c->SourceField, s.RecordBuffer.data(), bytes, size) != ec::None)
        return ec::UnknownError;
      if (result.OpenBlob(true, c->ResultField, row.data()) != ec::None ||
          result.WriteBlob(true, c->ResultField, row.data(), 0, bytes, size) != ec::None)
        return ec::UnknownError;
      // WriteBlob has already stored the value, so the plain field copy below must be passed over.
      continue;
    }
    result.SetFieldValue(true, c->ResultField, row.data(), v.Value.data(), false);
  }
  return 0;
}

// Grouping keeps one result row for each group and finds its states by that row's record ID. With
// the cities Rome, Oslo, Rome, the first two rows are inserted and the third finds the ID of the
// first, so its values are folded into Rome's states.
EngineErrorCode TDataQuery::RunRows(bool grouped) {
  TDataFile& result = *Result;
  std::vector<uint8_t> row(static_cast<size_t>(result.GetRecordSize()));
  std::vector<uint8_t> found(row.size());
  std::unordered_map<uint32_t, std::vector<TAggregateState>> groups;
  uint16_t status = 0;
  EnumerateRows([&]() -> bool {
    BlobRelease release(*this);
    // The callback can return only whether to go on, so the error code is kept outside it and
    // tested after the scan.
    status = BuildResultRow(row);
    if (status != 0) return false;
    if (grouped) {
      uint32_t id;
      if (result.FindRecordKey(row.data(), found.data())) {
        id = TDataFile::GetRecordIDOf(found.data());
      } else {
        result.InsertRecord(row.data());
        // The ID is taken from the row buffer after InsertRecord, because a new group has no ID
        // before it is stored.
        id = TDataFile::GetRecordIDOf(row.data());
      }
      auto& states = groups[id];
      if (states.empty()) states.resize(Columns.size());
      FoldAggregates(states);
    } else if (!Distinct || !result.FindRecordKey(row.data(), found.data())) {
      result.InsertRecord(row.data());
    }
    // Stopping on aborted_ leaves status at 0, so the groups gathered until then still get their
    // aggregates written below.
    return !aborted_;
  });
  if (status != 0 || !grouped) return status;
  // The aggregates of each group, written once the groups are complete.
  result.SelectIndex(0);
  result.First();
  while (result.GetNextRecord(row.data()) == 0) {
    auto it = groups.find(TDataFile::GetRecordIDOf(row.data()));
    if (it == groups.end()) continue;
    // The row has just been read back whole, so writing the aggregate columns keeps its grouping
    // columns as they are.
    WriteAggregates(it->second, row);
    result.ModifyRecord(row.data(), false);
  }
  return 0;
}

// Always inserts one row on success, even when no source row qualifies: COUNT then gives 0 and the
// other aggregates give NULL.
EngineErrorCode TDataQuery::RunSingleGroup() {
  TDataFile& result = *Result;
  std::vector<uint8_t> row(static_cast<size_t>(result.GetRecordSize()));
  std::vector<TAggregateState> states(Columns.size());
  const TResultDataField& only = *Columns.front();
  if (Columns.size() == 1 && only.Aggregate == agCount && !only.IsExpression && only.Name == "*" &&
      Sources.size() == 1) {
    // A lone COUNT(*): the filtered record count.
    states[0].count = noRows_ ? 0 : Sources.front()->DataFile->GetRecordCount();
    bool abort = false;
    DoProgress(static_cast<int32_t>(states[0].count), 100, abort);
  } else {
    EnumerateRows([&]() -> bool {
      FoldAggregates(states);
      return !aborted_;
    });
  }
  result.InitRecord(row.data());
  WriteAggregates(states, row);
  result.InsertRecord(row.data());
  return 0;
}
