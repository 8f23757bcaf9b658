// The result table of a non-live answer: "Row___No" and one field per
// result column, the indexes the statement needs, created exclusive under
// a claimed temporary name or the INTO name.
#include <algorithm>
#include <cerrno>

#include "engine/table/data_file.h"
#include "engine/file_session.h"
#include "engine/scope_guards.h"
#include "engine/text_utils.h"
#include "platform/file_system.h"
#include "platform/win1252.h"
#include "sql/data_query.h"
#include "sql/sql_error.h"
#include "sql/sql_limits.h"

namespace {

// The stored type of an aggregate or expression column.
FieldDescriptor ComputedField(const TResultDataField& c) {
  // Starts from the type the parser gave the column; the aggregate may then override it.
  FieldDescriptor f;
  f.type = c.DataType;
  f.subtype = c.SubType;
  // COUNT and AVG ignore the argument's type: COUNT over a string column is an integer, AVG over
  // an integer column is a float. Aggregates that fall to the default keep the argument's type.
  switch (c.Aggregate) {
    case agCount:
      f.type = fcInteger;
      f.subtype = fsNone;
      break;
    case agAvg:
      f.type = fcFloat;
      f.subtype = fsNone;
      break;
    case agSum:
      // Small integers add up past their own range.
      if (f.type == fcSmallInt || f.type == fcWord || f.type == fcInteger) {
        f.type = fcInteger;
        f.subtype = fsNone;
      }
      break;
    default:
      break;
  }
  // Size is one more than the declared length, so Size 21 declares 20 characters. The max keeps at
  // least 1 when Size is 0 or 1.
  if (f.type == fcString) f.declaredSize = static_cast<uint8_t>(std::max(1, c.Size - 1));
  if (f.type == fcBCD) f.declaredDecimals = c.Scale;
  // Tested after the switch, so COUNT over an untyped expression passes: its type is already
  // fcInteger.
  if (f.type == fcNull)
    RaiseSqlError("Column expression '" + c.ExpressionText + "' has no data type in source columns");
  return f;
}

// Brings two spellings of a path to one form for comparison. Letter case is left alone; the caller
// compares with AnsiSameText.
std::string NormalName(const std::string& path) {
  std::string s = platform::ResolvePath(path);
  for (char& ch : s)
    if (ch == '\\') ch = '/';
  return s;
}

}  // namespace

// Works in a fixed order: fields, indexes, name, source check, creation. Only the last step
// creates the table, so an error before it leaves at most a claimed empty file.
void TDataQuery::CreateResultTable() {
  std::vector<FieldDescriptor> fields;
  FieldDescriptor rowNo;
  rowNo.fieldNumber = 1;
  rowNo.name = "Row___No";
  rowNo.type = fcInteger;
  rowNo.subtype = fsAutoInc;
  fields.push_back(rowNo);
  for (const auto& c : Columns) {
    FieldDescriptor f = (c->IsExpression || c->Aggregate != agNone)
                            ? ComputedField(*c)
                            : c->Source->DataFile->GetFieldDesc(false, c->SourceField);
    // The copied values must stay as the source has them; Row___No is the one field that numbers
    // itself.
    if (f.IsAutoInc()) f.subtype = fsNone;
    // Row___No took number 1, so result column 1 is stored as field 2.
    f.fieldNumber = static_cast<uint16_t>(c->ResultField + 1);
    f.name = c->Alias.substr(0, sql_limits::MaxColumnName);
    f.offset = 0;
    // The source's constraints, default and expression are dropped: an answer row holds values
    // already computed, which must be neither refused nor replaced.
    f.required = false;
    f.minimum.clear();
    f.maximum.clear();
    f.defaultValue.clear();
    f.calculated = false;
    f.expression.clear();
    fields.push_back(std::move(f));
  }

  // The first index is the primary one: unnamed, unique, on Row___No.
  std::vector<IndexDescriptor> indexes(1);
  indexes[0].unique = 1;
  indexes[0].fieldCount = 1;
  indexes[0].fieldNumbers[0] = 1;
  // Column numbers move up by one past Row___No: columns {2, 1} become key fields {3, 2}. Both
  // vectors must be equally long.
  auto sortIndex = [](const std::string& name, const std::vector<uint16_t>& columns,
                      const std::vector<uint8_t>& descending) {
    IndexDescriptor d;
    d.name = name;
    d.fieldCount = static_cast<uint8_t>(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
      d.fieldNumbers[i] = static_cast<uint16_t>(columns[i] + 1);
      d.fieldDescending[i] = descending[i];
    }
    return d;
  };
  OrderByServesGrouping = 0;
  if (HasOrderBy) {
    std::vector<uint16_t> cols;
    std::vector<uint8_t> desc;
    for (const auto& o : OrderBy) {
      cols.push_back(o->ColumnNumber);
      desc.push_back(o->Descending);
    }
    // Has to be the second entry, because addGrouping compares against indexes[1].
    indexes.push_back(sortIndex("OrderBy", cols, desc));
  }
  auto addGrouping = [&](const std::string& name, const std::vector<uint16_t>& cols) {
    IndexDescriptor d = sortIndex(name, cols, std::vector<uint8_t>(cols.size(), 0));
    // HasOrderBy is tested first since indexes[1] exists only then. On a match the ORDER BY index
    // does both jobs and no second one is built.
    if (HasOrderBy && IndexMatches(indexes[1], d))
      OrderByServesGrouping = 1;
    else
      indexes.push_back(d);
  };
  // When every column is an aggregate there are no groups to keep apart, so no GroupBy index is
  // made. A grouped statement that is also DISTINCT gets the GroupBy index alone.
  if (Aggregating && !AllAggregates) {
    std::vector<uint16_t> cols;
    for (const auto& g : GroupBy) cols.push_back(g->ColumnNumber);
    addGrouping("GroupBy", cols);
  } else if (Distinct) {
    std::vector<uint16_t> cols;
    for (const auto& c : Columns) cols.push_back(c->ResultField);
    addGrouping("Distinct", cols);
  }

  TFileSession* session = GetEngineSession();
  std::string name;
  bool claimed = false;
  if (IntoTable.empty()) {
    for (int tries = 0; tries < 1000 && name.empty(); ++tries) {
      std::string candidate = session->GetTempFileName(IntoMemory != 0);
      // Creating the file claims the name on disk. A table in memory has no file, so its first
      // candidate is taken with rc 0.
      const int rc = IntoMemory ? 0 : platform::CreateNewFile(candidate);
      if (rc == EEXIST) continue;  // taken meanwhile: the next free number
      // Any other failure (a missing folder) is reported by the creation.
      name = candidate;
      // Remembers that the file on disk is ours, so the cleanup below may delete it.
      claimed = !IntoMemory && rc == 0;
    }
    if (name.empty()) RaiseSqlError("No temporary result table name is free");
  } else if (HasPath(IntoTable)) {
    name = IntoTable;
  } else {
    // An INTO name without a path goes to the private directory, or to the current one if none is
    // set.
    const std::string dir =
        session->PrivateDirectory.empty() ? platform::CurrentDirectory() : session->PrivateDirectory;
    name = AddBackslash(dir) + IntoTable;
  }
  Result->SetExclusive(true);
  Result->SetReadOnly(false);
  Result->SetInMemory(IntoMemory != 0);
  Result->SetFileName(name);
  if (!IntoTable.empty()) {
    // Runs before CreateTable, so a refused statement leaves its source untouched. A table in
    // memory and one on disk may share a name, hence the InMemory test.
    const std::string target = NormalName(Result->GetFullFileName(name));
    for (const auto& s : Sources)
      if (s->InMemory == IntoMemory &&
          AnsiSameText(NormalName(s->DataFile->GetFullFileName(s->FileName)), target))
        RaiseSqlError("Result table " + IntoTable + " is a source table of the statement");
  }
  const std::string fullName = Result->GetFullFileName(name);
  try {
    Result->CreateTable(0, 0, 0, 0, false, "", "Query Result Set", 512, fields, indexes);
    Result->SetTemporary(IntoTable.empty());
    Result->SkipUniqueChecks = true;
    // A value an older program stored stays what it is in the answer.
    Result->KeepNonFinite = true;
    Result->OwnedByQuery = true;
    Result->OpenTable();
  } catch (...) {
    // Nothing of a temporary result stays behind.
    if (!Result->IsOpen() && IntoTable.empty()) {
      // Quietly keeps a failing deletion from replacing the error being rethrown. The claimed file
      // is then looked for separately, as creation may have failed before making a table of it.
      Quietly([this] { Result->DeleteTable(); });
      if (claimed && platform::FileExists(fullName)) platform::DeleteFile(fullName);
    }
    throw;
  }
  // The logical fields: the result columns, numbered from 1.
  std::vector<FieldDescriptor> logical(Result->PhysicalFields().begin() + 1,
                                       Result->PhysicalFields().end());
  // Row___No is skipped, so physical field 2 becomes logical field 1.
  for (size_t i = 0; i < logical.size(); ++i) logical[i].fieldNumber = static_cast<uint16_t>(i + 1);
  Result->SetLogicalFields(std::move(logical));
}
