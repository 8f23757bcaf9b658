/*
 * Deletes the sample rows of the four record tables through one query component, which is given a
 * new select for each table. The report queries are closed first, along with that component.
 */
#include <string>

#include "app/data/datamodule.h"
#include "app/samples/sample_data.h"
#include "app/schema/table_schema.h"
#include "components/query/varnel_query.h"

void DeleteSampleData() {
  TDatamodule1& dm = *Datamodule1;
  for (TVarnelQuery* query : {dm.StandardUpdateQuery, dm.Type1ReportQuery, dm.Type2ReportQuery,
                              dm.Type3ReportQuery, dm.Type4ReportQuery}) {
    query->Close();
  }
  TVarnelQuery& query = *dm.StandardUpdateQuery;
  for (int kind = 1; kind <= 4; ++kind) {
    const std::string table = "type" + std::to_string(kind);
    query.Close();
    query.SQL().Clear();
    // For kind 1 this reads: select * from type1 where type1num < 1000.
    query.SQL().Add("select * from " + table + " where " + table + "num < " + std::to_string(kFirstKeeperNumber));
    // Delete makes the following row current, so the loop needs no Next; an empty result is at Eof
    // at once.
    query.Open();
    while (!query.Eof()) query.Delete();
  }
}
