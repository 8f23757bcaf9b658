// Moving a table's cached changes to disk.
#include "engine/blob_file.h"
#include "engine/data_file.h"
#include "engine/index_file.h"

void TDataFile::Flush() {
  if (readOnly_) return;
  FlushRecords();
  TrimCache();
  WriteHeader();
  if (indexFile_->IsOpen()) {
    indexFile_->FlushPages();
    indexFile_->TrimPageCache();
    indexFile_->WriteHeader();
  }
  if (HasBlobFields() && blobFile_->IsOpen()) {
    blobFile_->FlushBlocks();
    blobFile_->TrimBlockCache();
    blobFile_->WriteHeader();
  }
}
