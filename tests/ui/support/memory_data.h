// The shared builder of an in-memory dataset behind a data source, the data
// of every dataset-facing ui test. Header-only.
//
//   MemoryData<> store({{"Name", ftString, 10}, {"Qty", ftInteger}});
//   store.data->AddRow({Variant("Anna"), Variant(10)});
//   store.data->Open();   // store.source shows it
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "classlib/component.h"
#include "classlib/dataset/data_source.h"
#include "support/array_dataset.h"

namespace testing_support {

// DataSet: TArrayDataSet or a test's subclass of it with the same constructor.
// The dataset and the source are owned by root and live as long as the object.
template <class DataSet = TArrayDataSet>
struct MemoryData {
  explicit MemoryData(std::vector<ArrayColumn> columns)
      : data(new DataSet(root.get(), std::move(columns))) {
    source->SetDataSet(data);
  }

  std::unique_ptr<TComponent> root = std::make_unique<TComponent>(nullptr);
  DataSet* data;  // owned by root; closed
  TDataSource* source = new TDataSource(root.get());  // owned by root; bound to data
};

}  // namespace testing_support
