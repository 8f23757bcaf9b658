// TFileDataSet: the engine-backed dataset over a table file named by path,
// for the dataset tests (the table component names tables through its
// database instead). Exposes the protected key and range operations.
#pragma once

#include <memory>
#include <string>

#include "components/dataset/varnel_dataset.h"
#include "engine/data_file.h"

class TFileDataSet : public TVarnelDataSet {
 public:
  TFileDataSet(TComponent* AOwner, std::string Path) : TVarnelDataSet(AOwner), path_(std::move(Path)) {}
  ~TFileDataSet() override {
    Destroying();
    Close();
  }

  std::string IndexName;     // selected at open
  uint8_t LockRetryCount = 1;  // short lock waits in tests
  uint16_t LockWaitTime = 1;

  using TVarnelDataSet::AddFieldDesc;
  using TVarnelDataSet::KeyBuffers;
  using TVarnelDataSet::ResetCursorRange;
  using TVarnelDataSet::SetCursorRange;
  using TVarnelDataSet::SetLinkRanges;
  using TVarnelDataSet::SwitchToIndex;
  using TVarnelDataSet::GetIsIndexField;
  using TVarnelDataSet::ActiveBuffer;

 protected:
  TDataFile* CreateHandle() override {
    auto table = std::make_unique<TDataFile>(this);
    table->SetFileName(path_);
    table->LockRetryCount = LockRetryCount;
    table->LockWaitTime = LockWaitTime;
    table->OpenTable();
    table->SelectIndexByName(IndexName);
    return table.release();
  }

 private:
  std::string path_;
};
