// Cursor clones, moving onto another cursor's record, and the filter
// operations of a table cursor.
#include <memory>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/table/data_file_cursor.h"
#include "engine/engine_error.h"
#include "engine/file_session.h"
#include "engine/table/filter.h"
#include "engine/index/index_file.h"
#include "engine/scope_guards.h"

namespace {

constexpr uint8_t kMaxFilters = 128;

}  // namespace

EngineErrorCode TDataFile::GotoRecordOf(TDataFile& other) {
  ReadBracket<TDataFile> read(*this);
  const TRecord* theirs = other.CurrentRecord();
  bool found = false;
  if (theirs) {
    // A copy: reading through this cursor may reuse the other's cache slots.
    const std::vector<uint8_t> image(theirs->GetBuffer(), theirs->GetBuffer() + theirs->BufferSize());
    found = SeekCursorRecord(*this, theirs->RecordNumber(), image.data());
  }
  MakeCursorRecordCurrent(*this, false, rdForward);
  return found ? ec::None : ec::RecordNotFound;
}

std::unique_ptr<TDataFile> TDataFile::CloneCursor() {
  if (exclusive_) Raise(ec::AccessDenied);
  ReadBracket<TDataFile> read(*this);
  auto clone = std::make_unique<TDataFile>(this);
  {
    SessionPassword lent(GetPassword());
    clone->SetInMemory(inMemory_);
    clone->SetFileName(fileName_);
    clone->SetExclusive(false);
    clone->SetReadOnly(readOnly_);
    clone->LockRetryCount = LockRetryCount;
    clone->LockWaitTime = LockWaitTime;
    clone->OpenTable();
  }
  clone->SetLogicalFields(logicalFields_);
  // Slots are the table's own: the same number is the same index, and 255
  // keeps physical order.
  clone->SelectIndex(indexFile_->SelectedSlot());
  if (indexFile_->RangeActive()) {
    clone->SetRange(true, indexFile_->RangeStartSet() ? indexFile_->RangeStartKey() : nullptr, 0,
                    indexFile_->RangeEndSet() ? indexFile_->RangeEndKey() : nullptr, 0);
  }
  for (int i = 0; i < indexFile_->GetFilterCount(); ++i) {
    const TFilter* filter = indexFile_->GetFilter(i);
    TFilterHandle handle;
    EngineErrorCode code = clone->AddFilter(indexFile_->GetFilterCallbackData(), nullptr, 0,
                                            CopyExpression(filter->Tree()), nullptr, false, handle);
    if (code != ec::None) Raise(code);
    if (filter->Active() && (code = clone->ActivateFilter(handle)) != ec::None) Raise(code);
  }
  if (TRecordFilterFunc callback = indexFile_->GetFilterCallback()) {
    TFilterHandle handle;
    EngineErrorCode code = clone->AddFilter(indexFile_->GetFilterCallbackData(), nullptr, 0, nullptr,
                                            callback, false, handle);
    if (code != ec::None) Raise(code);
    if (indexFile_->FilterCallbackActive() && (code = clone->ActivateFilter(handle)) != ec::None)
      Raise(code);
  }
  // The clone stands on this cursor's record when it can see it, else where
  // a cursor lands by itself: a clone is made either way.
  (void)clone->GotoRecordOf(*this);
  return clone;
}

EngineErrorCode TDataFile::AddFilter(void* callbackData, const uint8_t* blob, size_t blobSize,
                                     ExpressionPtr&& tree, TRecordFilterFunc callback,
                                     bool cumulative, TFilterHandle& handle) {
  handle = nullptr;
  // The limit is the list's; the one callback filter is not in it.
  if ((blob || tree) && indexFile_->GetFilterCount() >= kMaxFilters) Raise(ec::TooManyFilters);
  return indexFile_->AddFilter(callbackData, blob, blobSize, std::move(tree), callback, cumulative,
                               handle);
}

namespace {

// The tail of every filter change: cursor bitmap rebuilt, the cursor back on
// its record (or the next one shown), that record current.
void AfterFilterChange(TDataFile& table) {
  table.IndexFile()->CombineFilters();
  table.ResyncCursor();
  MakeCursorRecordCurrent(table, false, rdForward);
}

}  // namespace

EngineErrorCode TDataFile::DropFilter(TFilterHandle handle) {
  ReadBracket<TDataFile> read(*this);
  // Dropping every filter of a cursor that has none changes nothing its
  // bitmaps are made of: the cursor bitmap and its count, combined after
  // the last change of the table, the range or the order, stay as they are.
  const bool none = !handle && indexFile_->GetFilterCount() == 0 && !indexFile_->GetFilterCallback();
  const EngineErrorCode code = indexFile_->DropFilter(handle);
  if (code != ec::None) return code;
  if (none && indexFile_->CursorBitmapFitsTable()) {
    ResyncCursor();
    MakeCursorRecordCurrent(*this, false, rdForward);
    return code;
  }
  AfterFilterChange(*this);
  return code;
}

EngineErrorCode TDataFile::ActivateFilter(TFilterHandle handle) {
  ReadBracket<TDataFile> read(*this);
  const EngineErrorCode code = indexFile_->ActivateFilter(handle);
  if (code != ec::None) return code;
  // Every filter at once: none of their bitmaps can be trusted.
  if (!handle) {
    indexFile_->PrepareFilters();
  } else {
    // Only a listed filter has a bitmap to evaluate; the callback filter's
    // handle (refused here) is tested record by record.
    (void)indexFile_->EvaluateFilter(handle);
  }
  AfterFilterChange(*this);
  return code;
}

EngineErrorCode TDataFile::DeactivateFilter(TFilterHandle handle) {
  ReadBracket<TDataFile> read(*this);
  const EngineErrorCode code = indexFile_->DeactivateFilter(handle);
  if (code == ec::None) AfterFilterChange(*this);
  return code;
}

EngineErrorCode TDataFile::UpdateFilter(const uint8_t* blob, size_t blobSize, ExpressionPtr&& tree,
                                        TFilterHandle handle) {
  ReadBracket<TDataFile> read(*this);
  const EngineErrorCode code = indexFile_->UpdateFilter(blob, blobSize, std::move(tree), handle);
  if (code != ec::None) return code;
  // An inactive filter (refused here) is evaluated when it is activated.
  (void)indexFile_->EvaluateFilter(handle);
  AfterFilterChange(*this);
  return code;
}
