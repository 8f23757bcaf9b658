/*
 * Sets the new text through the handle's setter, between close and open.
 */
#include "app/listings/statement_query.h"

#include "classlib/dataset/dataset.h"

void RunStatement(const StatementQuery& query, const std::string& sql) {
  query.dataSet->Close();
  query.setText(sql);
  query.dataSet->Open();
}
