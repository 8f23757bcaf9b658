// The small types of the dataset framework: states, data events, fetch modes
// and options, and the event signatures of datasets.
#pragma once

#include <cstdint>
#include <functional>

#include "classlib/set.h"

class TDataSet;
class TField;

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsInternalCalc,
};

// What a dataset tells its data sources and links.
enum TDataEvent {
  deFieldChange,      // Info.Field was written
  deRecordChange,     // the active record's values changed (Info.Field nullptr)
  deDataSetChange,    // the buffered rows changed as a whole
  deDataSetScroll,    // the window of rows moved by Info.Distance rows
  deLayoutChange,     // the fields changed
  deUpdateRecord,     // controls: write pending input into the record
  deUpdateState,      // the state changed
  deCheckBrowseMode,  // about to leave the record: finish pending work
  dePropertyChange,   // a property that the data depends on changed
};

struct TDataEventInfo {
  TField* Field = nullptr;  // deFieldChange
  int Distance = 0;         // deDataSetScroll: rows the window moved (+ forward)
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };

// The record info flag of a buffer: where the buffer stands.
enum TBookmarkFlag : uint8_t { bfCurrent = 0, bfBOF = 1, bfEOF = 2, bfInserted = 3 };

enum TResyncModeFlag { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeFlag>;

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSet<TFilterOption>;

// One record buffer: a block the dataset allocates (AllocRecordBuffer).
using TRecordBuffer = uint8_t*;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
