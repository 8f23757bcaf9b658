// DeleteSampleData: through the live utility query when the build has the
// query component, else by walking each table.
#include <string>

#include "app/data/datamodule.h"
#include "app/samples/sample_data.h"
#include "classlib/dataset/field.h"
#include "components/table/varnel_table.h"

#if __has_include("components/query/varnel_query.h")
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
    query.SQL().Add("select * from " + table + " where " + table + "num < 1000");
    query.Open();
    while (!query.Eof()) query.Delete();
  }
}

#else

void DeleteSampleData() {
  TDatamodule1& dm = *Datamodule1;
  int kind = 0;
  for (TVarnelTable* table : {dm.Type1Table, dm.Type2Table, dm.Type3Table, dm.Type4Table}) {
    const std::string numberField = "Type" + std::to_string(++kind) + "Num";
    table->First();
    while (!table->Eof()) {
      TField* number = table->FieldByName(numberField);
      if (!number->IsNull() && number->AsInteger() < 1000) {
        table->Delete();
      } else {
        table->Next();
      }
    }
  }
}

#endif
