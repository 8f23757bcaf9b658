// Running a report or graph query's statement afresh. The query component's
// header stays out of the forms' files (its engine names meet Qt's).
#pragma once

class TDataSet;
class TVarnelQuery;

// Closes query, replaces its SQL text by the one line sql and opens it (the
// SQL engine runs the statement again). Throws what the open throws; the
// query then stays closed.
void RunStatement(TVarnelQuery& query, const char* sql);

// query as the dataset that layouts and charts read (for the code that
// does not see the query component's header).
TDataSet* QueryDataSet(TVarnelQuery* query);
