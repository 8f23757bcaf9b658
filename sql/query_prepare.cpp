#include "engine/data_file.h"
#include "sql/data_query.h"

void TSourceDataFile::OpenSource(const TPasswordRequestEvent& passwordRequest,
                                 uint8_t lockRetryCount, uint16_t lockWaitTime) {
  // Sources are opened shared and writable.
  DataFile->SetFileName(FileName);
  DataFile->SetReadOnly(false);
  DataFile->SetExclusive(false);
  DataFile->LockRetryCount = lockRetryCount;
  DataFile->LockWaitTime = lockWaitTime;
  DataFile->SetInMemory(InMemory != 0);
  DataFile->SetPasswordEvent(passwordRequest);
  try {
    DataFile->OpenTable();
  } catch (...) {
    DataFile->SetPasswordEvent(nullptr);
    throw;
  }
  DataFile->SetPasswordEvent(nullptr);
  RecordSize = 0;
  RecordBuffer.clear();
}

// Opening the sources, resolving the columns and creating the result table
// come with query preparation; until then a parsed statement is left as the
// parser built it.
void TDataQuery::PrepareQuery() {}
