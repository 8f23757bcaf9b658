// TDataSet: the window of buffered rows, navigation, Resync and bookmarks.
#include <algorithm>

#include "classlib/database_error.h"
#include "classlib/dataset/data_link.h"
#include "classlib/dataset/data_source.h"
#include "classlib/dataset/dataset.h"
#include "classlib/db_consts.h"

namespace {

// Runs Send whatever happens in Work: the window changed either way.
template <typename Work, typename Send>
void ThenAlways(Work&& work, Send&& send) {
  try {
    work();
  } catch (...) {
    // If send throws here, its exception replaces the one from work.
    send();
    throw;
  }
  // Outside the try block, so that an exception from send does not make it run a second time.
  send();
}

}  // namespace

// --- Cursor position ----------------------------------------------------------------

void TDataSet::SetCurrentRecord(int Index) {
  if (window_.Current() == Index) return;
  const TRecordBuffer buffer = window_.Buffer(Index);
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent: InternalSetToRecord(buffer); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
    // Leaves before SetCurrent, so an inserted buffer is not recorded as the cursor's place.
    case bfInserted: return;  // no row of the source to stand on
  }
  window_.SetCurrent(Index);
}

void TDataSet::UpdateCursorPos() {
  if (window_.Allocated() && window_.Count() > 0) SetCurrentRecord(window_.Active());
}

// --- Filling the window ---------------------------------------------------------------

bool TDataSet::GetNextRecord(int& Shift) {
  // The fetch is relative to the cursor, so it must stand on the last buffered row. With an empty
  // window it stays where the caller put it, for example by InternalFirst.
  if (window_.Count() > 0) SetCurrentRecord(window_.Count() - 1);
  // Fetching into the spare buffer keeps the buffered rows intact when no row comes.
  if (GetRecord(window_.Spare(), gmNext, true) != grOK) {
    // After a failed fetch the cursor may have left the row, so the next operation has to position
    // it again.
    CursorPosChanged();
    return false;
  }
  Shift += window_.AppendSpare();
  window_.SetCurrent(window_.Count() - 1);
  return true;
}

bool TDataSet::GetPriorRecord(int& Shift) {
  if (window_.Count() > 0) SetCurrentRecord(0);
  if (GetRecord(window_.Spare(), gmPrior, true) != grOK) {
    CursorPosChanged();
    return false;
  }
  Shift += window_.PrependSpare();
  window_.SetCurrent(0);
  return true;
}

void TDataSet::GetNextRecords() {
  // The shift is dropped: rows are only appended while there is room, so the buffered ones keep
  // their places.
  int shift = 0;
  while (!window_.Full() && GetNextRecord(shift)) {
  }
}

void TDataSet::GetPriorRecords(int& Shift) {
  while (!window_.Full() && GetPriorRecord(Shift)) {
  }
}

void TDataSet::ClearBuffers() {
  window_.Clear();
  bof_ = eof_ = true;
}

void TDataSet::FirstRows() {
  ClearBuffers();
  InternalFirst();
  GetNextRecords();
  bof_ = true;
  // One fetched row is enough to make this false, even if GetNextRecords reached the end of the
  // source. Eof then waits for a move that finds no further row.
  eof_ = window_.Count() == 0;
}

void TDataSet::EmptyBufferList() {
  ReleaseBuffers();
  bof_ = eof_ = true;
}

void TDataSet::RebuildBufferList() {
  BufferAllocator allocator(*this);
  window_.SetCapacity(bufferCount_, allocator);
  ClearBuffers();
}

// Takes the largest demand of the links: 1, 5 and 12 give 12, and no links give 1.
int TDataSet::WantedBufferCount() const {
  int n = 1;
  for (const TDataSource* source : dataSources_) {
    for (const TDataLink* link : source->links_) n = std::max(n, link->BufferCount());
  }
  return n;
}

void TDataSet::UpdateBufferCount() {
  bufferCount_ = WantedBufferCount();
  if (!window_.Allocated() || window_.Capacity() == bufferCount_) return;
  BufferAllocator allocator(*this);
  int shift = window_.SetCapacity(bufferCount_, allocator);
  // Only a browsing dataset fetches: an edited or inserted buffer stays put.
  if (state_ == dsBrowse && window_.Count() > 0) {
    // Following rows fill the new room first; earlier rows get only what is left, and their
    // movement is added to the shift sent to the links.
    GetNextRecords();
    GetPriorRecords(shift);
  }
  if (Active()) DataEvent(deDataSetChange, {nullptr, shift});
}

void TDataSet::SetActiveRecordIndex(int Index) {
  // An index outside the buffered rows is ignored.
  if (Index >= 0 && Index < window_.Count()) window_.SetActive(Index);
}

// --- Navigation ---------------------------------------------------------------------

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ThenAlways([this] { FirstRows(); }, [this] { DataEvent(deDataSetChange); });
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ThenAlways(
      [this] {
        ClearBuffers();
        InternalLast();
        int shift = 0;
        GetPriorRecords(shift);
        // An empty window gives index 0 here, not -1.
        window_.SetActive(std::max(window_.Count() - 1, 0));
        eof_ = true;
        bof_ = window_.Count() == 0;
      },
      [this] { DataEvent(deDataSetChange); });
  DoAfterScroll();
}

// Steps one row at a time, fetching only when the active row is at the edge of the window. With
// row 1 of 3 active (counting from 0) and two more rows in the source, MoveBy(5) takes one
// buffered and two fetched rows, then sets eof_ and returns 3. Moves back return a negative count.
int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  int moved = 0;
  // CheckBrowseMode has already run, so even a distance of 0 ends a pending edit. Returning here
  // leaves bof_ and eof_ as they were and sends no scroll events.
  if ((Distance > 0 && eof_) || (Distance < 0 && bof_) || Distance == 0) return 0;
  bof_ = eof_ = false;
  DoBeforeScroll();
  const int oldCount = window_.Count();
  int shift = 0;
  ThenAlways(
      [&] {
        for (; Distance > 0; --Distance, ++moved) {
          if (window_.Active() < window_.Count() - 1) {
            window_.SetActive(window_.Active() + 1);
          } else if (GetNextRecord(shift)) {
            window_.SetActive(window_.Count() - 1);
          } else {
            eof_ = true;
            break;
          }
        }
        for (; Distance < 0; ++Distance, --moved) {
          if (window_.Active() > 0) {
            window_.SetActive(window_.Active() - 1);
          } else if (GetPriorRecord(shift)) {
            window_.SetActive(0);
          } else {
            bof_ = true;
            break;
          }
        }
      },
      [&] { DataEvent(window_.Count() != oldCount ? deDataSetChange : deDataSetScroll, {nullptr, shift}); });
  DoAfterScroll();
  return moved;
}

void TDataSet::Resync(TResyncMode Mode) {
  if (!window_.Allocated()) return;
  // The row goes into the spare buffer first, so a missing row raises before the window is
  // touched. Without rmExact the fetches run unchecked, and the first that succeeds ends the
  // chain.
  if (Mode.Contains(rmExact)) {
    CursorPosChanged();
    if (GetRecord(window_.Spare(), gmCurrent, true) != grOK) DatabaseError(dbconsts::SRecordNotFound);
  } else if (GetRecord(window_.Spare(), gmCurrent, false) != grOK &&
             GetRecord(window_.Spare(), gmNext, false) != grOK &&
             GetRecord(window_.Spare(), gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange);
    return;
  }
  // Number of rows wanted before the kept one, read before KeepSpareOnly discards the old window.
  // With 10 buffers rmCenter gives (10 - 1) / 2 = 4.
  int before = Mode.Contains(rmCenter) ? (bufferCount_ - 1) / 2 : window_.Active();
  window_.KeepSpareOnly();
  bof_ = eof_ = false;
  ThenAlways(
      [&] {
        int shift = 0;
        while (before > 0 && GetPriorRecord(shift)) --before;
        GetNextRecords();
        // Uses room left when the source ends early. With 10 buffers, 4 rows before and only 2
        // after, up to 3 more earlier rows are fetched.
        GetPriorRecords(shift);
      },
      [this] { DataEvent(deDataSetChange); });
}

// --- Bookmarks ----------------------------------------------------------------------

bool TDataSet::BookmarkAvailable() {
  return (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) && !IsEmpty() &&
         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() {
  if (!BookmarkAvailable() || bookmarkSize_ <= 0) return TBookmark();
  std::vector<uint8_t> data(static_cast<size_t>(bookmarkSize_));
  GetBookmarkData(ActiveBuffer(), data.data());
  return TBookmark(data.data(), bookmarkSize_);
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
  if (Bookmark.Empty()) return;
  CheckBrowseMode();
  // Checked before the cursor moves, so a bookmark of the wrong size leaves the active row in
  // place, though a pending edit has already been ended.
  if (Bookmark.Size() != bookmarkSize_) DatabaseError(dbconsts::SInvalidBookmark);
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark.Data());
  // rmExact makes a vanished row raise an error instead of activating its neighbour.
  Resync({rmExact, rmCenter});
  DoAfterScroll();
}
