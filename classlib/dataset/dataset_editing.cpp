// TDataSet: insert, edit, post, cancel, delete and refresh (the call orders
// are listed in dataset.h).
#include "classlib/database_error.h"
#include "classlib/dataset/dataset.h"
#include "classlib/db_consts.h"

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // Links write their typed input here, which can set modified_, so the choice between Post
      // and Cancel must come after this call.
      UpdateRecord();
      if (modified_) {
        Post();
      } else {
        Cancel();
      }
      break;
    case dsSetKey: Post(); break;
    default: break;
  }
}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey) DatabaseError(dbconsts::SNotEditing);
  DataEvent(deUpdateRecord);
}

void TDataSet::Insert() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeScroll();
  UpdateCursorPos();
  const int at = window_.Active();
  window_.InsertSpareAt(at);
  window_.SetActive(at);
  try {
    InitRecord(ActiveBuffer());
  } catch (...) {
    // Still browsing: take the rows again from the cursor, which stands on
    // the row the insert was to open before.
    try {
      Resync({});
    } catch (...) {
    }
    throw;
  }
  bof_ = eof_ = false;
  SetState(dsInsert);
  // The state is already dsInsert, so Cancel can undo a failure here. An error from that Cancel is
  // swallowed so that the first one reaches the caller.
  try {
    DoOnNewRecord();
  } catch (...) {
    try {
      Cancel();
    } catch (...) {
    }
    throw;
  }
  // CheckBrowseMode therefore cancels a new row that nobody has touched since, instead of posting
  // it.
  modified_ = false;
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

void TDataSet::Edit() {
  // Must come before CheckBrowseMode, which would post or cancel the edit already in progress.
  if (state_ == dsEdit || state_ == dsInsert) return;
  CheckActive();
  if (window_.Count() == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  UpdateCursorPos();
  InternalEdit();
  GetCalcFields(ActiveBuffer());
  // Set only once InternalEdit and the calculated fields have succeeded; an exception before this
  // line leaves the dataset browsing.
  SetState(dsEdit);
  DataEvent(deRecordChange);
}

void TDataSet::Post() {
  UpdateRecord();
  EndEdit(&TDataSet::InternalPost);
}

void TDataSet::Cancel() { EndEdit(&TDataSet::InternalCancel); }

// Does nothing outside edit and insert state, so Cancel is harmless while browsing. Internal runs
// before any state changes, so when it throws, the edit goes on with its buffer.
void TDataSet::EndEdit(void (TDataSet::*Internal)()) {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  if (state_ == dsEdit) UpdateCursorPos();
  (this->*Internal)();
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync({});
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (state_ == dsEdit) Cancel();  // releases the edit's hold on the row first
  // Tested after the Cancel above, because its Resync can leave the window empty.
  if (window_.Count() == 0) DatabaseError(dbconsts::SDataSetEmpty);
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  DoBeforeScroll();
  UpdateCursorPos();
  InternalDelete();
  Resync({});
  DoAfterScroll();
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  UpdateCursorPos();
  InternalRefresh();
  Resync({});
}
