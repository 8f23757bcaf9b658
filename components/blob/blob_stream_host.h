// TVarnelBlobHost: what a BLOB stream needs of the dataset that made it.
// The engine-backed dataset implements it.
#pragma once

#include <string>

#include "classlib/dataset/dataset_types.h"

class TDataFile;

class TVarnelBlobHost {
 public:
  // The dataset's open engine cursor; nullptr while closed.
  virtual TDataFile* BlobCursor() = 0;
  // The record buffer of the dataset's present state; nullptr when there is
  // none (an empty dataset in browse state).
  virtual TRecordBuffer BlobRecordBuffer() = 0;
  // Hands the exception being handled to the application's handler.
  virtual void HandleBlobException() = 0;

 protected:
  ~TVarnelBlobHost() = default;
};
