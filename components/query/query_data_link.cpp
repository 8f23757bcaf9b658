/*
 * Passes the master's events on to the owning query, and only while that query is itself open.
 */
#include "components/query/query_data_link.h"

#include "components/query/varnel_query.h"

void TVarnelQueryDataLink::ActiveChanged() {
  if (query_->Active()) query_->RefreshParams();
}

void TVarnelQueryDataLink::CheckBrowseMode() {
  if (query_->Active()) query_->CheckBrowseMode();
}

void TVarnelQueryDataLink::RecordChanged(TField* Field) {
  if (Field == nullptr && query_->Active()) query_->RefreshParams();
}
