// TVarnelQueryDataLink: the link of a query to its DataSource, the master
// whose current record feeds the query's unbound parameters. The query runs
// again when the master opens or closes and when it moves to another record
// (RecordChanged without a field), not when a master field is edited.
//
// Ownership: Query is the owning query (not owned; it outlives the link).
#pragma once

#include "classlib/dataset/data_link.h"

class TVarnelQuery;

class TVarnelQueryDataLink : public TDataLink {
 public:
  explicit TVarnelQueryDataLink(TVarnelQuery* AQuery) : query_(AQuery) {}

  TVarnelQuery* Query() const { return query_; }

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void RecordChanged(TField* Field) override;

 private:
  TVarnelQuery* query_;  // not owned
};
