/*
 * Creates the data module's eight queries as its components; one helper sets the properties they
 * share, and the caller stores each pointer in its member. No query is opened or executed here.
 */
#include "app/data/datamodule_queries.h"

#include <string>

#include "app/data/datamodule.h"
#include "components/query/varnel_query.h"

namespace {

TVarnelQuery* Query(TDatamodule1& owner, const std::string& name, const std::string& sql) {
  auto* query = new TVarnelQuery(&owner);
  query->SetName(name);
  query->SetDatabaseName("Brevant");
  query->SetLockRetryCount(15);
  query->SetLockWaitTime(100);
  // With an empty sql no line is added at all.
  if (!sql.empty()) query->SQL().Add(sql);
  return query;
}

}  // namespace

void CreateDataModuleQueries(TDatamodule1& Module) {
  Module.StandardUpdateQuery = Query(Module, "StandardUpdateQuery", "");
  Module.StandardUpdateQuery->RequestLive = true;
  Module.Type1ReportQuery = Query(Module, "Type1ReportQuery", "select * from type1");
  Module.Type2ReportQuery = Query(Module, "Type2ReportQuery", "select * from type2");
  Module.Type3ReportQuery = Query(Module, "Type3ReportQuery", "select * from type3");
  Module.Type4ReportQuery = Query(Module, "Type4ReportQuery", "select * from type4");
  Module.Type1GraphQuery = Query(Module, "Type1GraphQuery", kGraphStatements[0]);
  Module.Type2GraphQuery = Query(Module, "Type2GraphQuery", kGraphStatements[1]);
  // The index is not the type number: kGraphStatements has no statement for type3, so the one for
  // type4 sits at index 2.
  Module.Type4GraphQuery = Query(Module, "Type4GraphQuery", kGraphStatements[2]);
}
