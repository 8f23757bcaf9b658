// The data source of the data module a dialog binds to; null while no data
// module exists (the dialog then shows nothing).
#pragma once

#include "app/data/datamodule.h"

inline TDataSource* DataSourceOf(TDataSource* TDatamodule1::*source) {
  return Datamodule1 != nullptr ? Datamodule1->*source : nullptr;
}
