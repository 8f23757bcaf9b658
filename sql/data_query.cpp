/*
 * Starts, resets and ends a statement, and copies parameter values into its trees. Prepare empties
 * the old model through SetText, parses the new text into Sources, Columns and Where, then
 * prepares them. SetParams writes through the node pointers that parsing left in Params, so it
 * works on the trees of the latest Prepare. Errors in the statement itself are raised, not
 * returned.
 */
#include "sql/data_query.h"

#include <cstring>

#include "engine/table/data_file.h"
#include "engine/engine_error_code.h"
#include "sql/sql_error.h"

TDataQuery::TDataQuery(void* owner) : Owner(owner), Result(std::make_unique<TDataFile>(this)) {}

TDataQuery::~TDataQuery() {
  ClearModel();
  if (Result) {
    // A temporary result table is deleted when it closes.
    Result->OwnedByQuery = false;
    Result.reset();
  }
}

void TDataQuery::ClearModel() {
  // Links release their filters while every cursor is still open.
  for (auto& source : Sources) source->Links.clear();
  Sources.clear();
  Columns.clear();
  OrderBy.clear();
  GroupBy.clear();
  Where.reset();
  ResidualWhere.reset();
  // Params holds plain pointers into the condition trees just freed, so it has to be emptied along
  // with them.
  Params.clear();
  Expressions.Reset();
  whereDepth_ = tableCount_ = 0;
}

void TDataQuery::SetDirectory(const std::string& dir) {
  if (Executed) return;
  if (dir != Directory) Directory = dir;
}

void TDataQuery::SetText(std::string_view sqlText) {
  ClearModel();
  Lexer.SetText(sqlText);
  TextLength = static_cast<uint32_t>(Lexer.Text().size() + 1);
  Distinct = HasAvg = HasExpressionColumns = HasResidualWhere = HasParameters = 0;
  MultiTable = HasWhere = HasOrderBy = LiveIndexFound = LiveIndex = 0;
  Aggregating = AllAggregates = OrderByServesGrouping = Live = IntoMemory = 0;
  WithLocks = 0;
  IntoTable.clear();
}

EngineErrorCode TDataQuery::Prepare(std::string_view sqlText) {
  if (Executed) return ec::UnknownError;
  SetText(sqlText);
  ParseSelect();
  PrepareQuery();
  return 0;
}

EngineErrorCode TDataQuery::SetParams(const ParamRecord& params) {
  for (uint16_t i = 0; i < params.Count; ++i) {
    if (i >= Params.size() || i >= params.Descriptors.size())
      RaiseSqlError("Internal parameter error");
    const FieldDescriptor& d = params.Descriptors[i];
    const size_t offset = d.offset;
    // A value is one flag byte, 0 for null, followed by its data. With offset 5 and storageSize 4
    // the record must hold at least 10 bytes.
    if (offset + 1 + size_t{d.storageSize} > params.Record.size())
      RaiseSqlError("Internal parameter error");
    ExpressionNode& node = *Params[i];
    node.DataType = d.type;
    node.SubType = d.subtype;
    node.Size = d.storageSize;
    node.Scale = d.storageDecimals;
    node.IsNull = params.Record[offset] == 0 ? 1 : 0;
    // Clearing first keeps bytes of a longer value bound earlier from staying behind a shorter
    // one.
    node.Value.fill(0);
    if (d.storageSize > 0)
      std::memcpy(node.Value.data(), params.Record.data() + offset + 1, d.storageSize);
  }
  return 0;
}

void TDataQuery::DoProgress(int32_t currentRecord, uint16_t percentDone, bool& abortQuery) {
  if (OnQueryProgress) OnQueryProgress(this, currentRecord, percentDone, abortQuery);
}
