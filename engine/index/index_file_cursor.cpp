// TIndexFile: the index cursor (first, last, move, position) and visibility.
#include <algorithm>
#include <cstring>

#include "engine/index/index_file.h"
#include "engine/format/key_encoding.h"

// Moves the index cursor and decides which records it may rest on. In index order a position is a
// leaf page, a one-based entry and an ordinal, and every step must change them together; in
// physical order it is a record number checked against the cursor bitmap. First, Last, MoveBy and
// GotoPosition seek or step, then scan until the range tests, the bitmap and the filter callback
// accept an entry. Where nothing acceptable is found in index order, the cursor is emptied, with
// both end flags set.
void TIndexFile::SetCallbackFilter(TRecordFilterFunc callback, void* userData, bool active) {
  callback_ = callback;
  callbackData_ = userData;
  callbackActive_ = active && callback != nullptr;
}

// A callback that is absent or switched off accepts everything. Otherwise the record is copied
// into the shared filterRecord_ buffer, so the bytes the callback sees last only until the next
// test.
bool TIndexFile::CallbackAccepts(uint32_t recordNumber) {
  if (!callback_ || !callbackActive_) return true;
  owner_->CopyRecordForFilter(recordNumber, filterRecord_);
  return callback_(callbackData_, filterRecord_.data(), static_cast<int32_t>(recordNumber));
}

bool TIndexFile::Visible(uint32_t recordNumber) {
  // In index order without bitmap mode, the scans test the range by key, so only the callback is
  // left to ask here.
  if (selected_ == kPhysicalOrder || bitmapMode_) {
    bool inBitmap = (selected_ != kPhysicalOrder && !hasFilters_) ||
                    TestRecordBit(recordNumber, cursorBitmap_.Data(), cursorBitmap_.Size());
    if (!inBitmap) return false;
  }
  return CallbackAccepts(recordNumber);
}

// Page 0 is what CurrentPage takes as no position. The physical record number is not touched, so
// callers that serve physical order clear it themselves.
void TIndexFile::EmptyCursor() {
  ordinal_ = 0;
  bof_ = eof_ = true;
  curPage_ = 0;
  curEntry_ = 0;
}

// The page is fetched again on every call and the entry checked against its present count, so a
// position left over from a changed page gives null instead of a stray key.
TPage* TIndexFile::CurrentPage() {
  if (curPage_ == 0) return nullptr;
  TPage* page = Tree().GetReachedPage(curPage_);
  if (!page->IsLeaf() || curEntry_ < 1 || curEntry_ > page->Count()) {
    curPage_ = 0;  // the page changed under the cursor
    return nullptr;
  }
  return page;
}

// Moves one entry whatever the range or filters say. At the last leaf it returns false and leaves
// the cursor on its entry.
bool TIndexFile::StepForward() {
  TPage* page = CurrentPage();
  if (!page) return false;
  if (curEntry_ < page->Count()) {
    ++curEntry_;
    ++ordinal_;
    return true;
  }
  uint32_t next = page->NextPage();
  if (next == 0) return false;
  IndexTree tree = Tree();
  TPage* n = tree.GetReachedPage(next);
  // The neighbour must link back to the page being left. This is checked before the cursor members
  // change, so a broken chain raises with the old position intact.
  if (!n->IsLeaf() || n->PrevPage() != curPage_) tree.Raise(ec::IndexPagesCorrupt);
  curPage_ = next;
  curEntry_ = 1;
  ++ordinal_;
  return true;
}

bool TIndexFile::StepBack() {
  TPage* page = CurrentPage();
  if (!page) return false;
  if (curEntry_ > 1) {
    --curEntry_;
    --ordinal_;
    return true;
  }
  uint32_t prev = page->PrevPage();
  if (prev == 0) return false;
  IndexTree tree = Tree();
  TPage* p = tree.GetReachedPage(prev);
  if (!p->IsLeaf() || p->NextPage() != curPage_) tree.Raise(ec::IndexPagesCorrupt);
  curPage_ = prev;
  curEntry_ = p->Count();
  --ordinal_;
  return true;
}

// Range tests apply only without bitmap mode (the bitmap holds the range).
bool TIndexFile::AboveRangeEnd(const uint8_t* key) const {
  // The last argument tells CompareBytes about a descending index, so a result above zero means
  // past the end in index order, not necessarily a larger value.
  return rangeActive_ && !bitmapMode_ && endSet_ &&
         CompareBytes(key, rangeEnd_.data(), selKeyLength_, selDescending_ ? 1 : 0) > 0;
}

bool TIndexFile::BelowRangeStart(const uint8_t* key) const {
  return rangeActive_ && !bitmapMode_ && startSet_ &&
         CompareBytes(key, rangeStart_.data(), selKeyLength_, selDescending_ ? 1 : 0) < 0;
}

// The current entry is tested before any step, so a cursor already on a visible record stays put.
// On failure it is left where the scan stopped, and the caller must empty or restore it.
bool TIndexFile::ScanForward() {
  for (;;) {
    TPage* page = CurrentPage();
    if (!page) return false;
    if (AboveRangeEnd(page->KeyAt(curEntry_))) return false;
    if (Visible(page->ValueAt(curEntry_))) return true;
    if (!StepForward()) return false;
  }
}

// Entries past the range end are stepped over, because the scan may still come back into the
// range; one before the start ends it.
bool TIndexFile::ScanBack() {
  for (;;) {
    TPage* page = CurrentPage();
    if (!page) return false;
    if (BelowRangeStart(page->KeyAt(curEntry_))) return false;
    if (!AboveRangeEnd(page->KeyAt(curEntry_)) && Visible(page->ValueAt(curEntry_))) return true;
    if (!StepBack()) return false;
  }
}

// The callback is not consulted, so records it rejects are still counted. Without bitmap mode the
// count comes from ordinals: a range from 5 to 9 holds 5.
int32_t TIndexFile::GetRecordCount() {
  if (bitmapMode_ || selected_ == kPhysicalOrder) return static_cast<int32_t>(visibleCount_);
  if (rangeFirst_ < 1 || rangeLast_ < 1 || rangeLast_ < rangeFirst_) return 0;
  return rangeLast_ - rangeFirst_ + 1;
}

// The search begins after the number passed in, so 0 finds the first record. The argument changes
// only on success.
bool TIndexFile::PhysicalNext(uint32_t& record) {
  uint32_t highest = owner_->GetPhysicalRecordCount();
  uint32_t r = record;
  while (FindNextRecord(cursorBitmap_.Data(), cursorBitmap_.Size(), r, highest)) {
    if (CallbackAccepts(r)) {
      record = r;
      return true;
    }
  }
  return false;
}

bool TIndexFile::PhysicalPrior(uint32_t& record) {
  uint32_t highest = owner_->GetPhysicalRecordCount();
  // Caps the start at one past the last record: with 10 records, 50 becomes 11 and the search
  // begins at 10.
  uint32_t r = record > highest + 1 ? highest + 1 : record;
  while (FindPriorRecord(cursorBitmap_.Data(), cursorBitmap_.Size(), r)) {
    if (CallbackAccepts(r)) {
      record = r;
      return true;
    }
  }
  return false;
}

// A seek to a bound can land on the neighbour just outside it. One step inward is tried on each
// side; if that entry is outside too, the range holds no key and the cursor is emptied.
void TIndexFile::ClampToRange() {
  TPage* page = CurrentPage();
  if (!page) return EmptyCursor();
  if (BelowRangeStart(page->KeyAt(curEntry_))) {
    if (!StepForward()) return EmptyCursor();
    page = CurrentPage();
    if (BelowRangeStart(page->KeyAt(curEntry_))) return EmptyCursor();
  }
  if (AboveRangeEnd(page->KeyAt(curEntry_))) {
    if (!StepBack()) return EmptyCursor();
    page = CurrentPage();
    if (AboveRangeEnd(page->KeyAt(curEntry_)) || BelowRangeStart(page->KeyAt(curEntry_)))
      return EmptyCursor();
  }
}

void TIndexFile::First() { GoToEnd(false); }

void TIndexFile::Last() { GoToEnd(true); }

void TIndexFile::GoToEnd(bool last) {
  if (GetRecordCount() == 0) {
    EmptyCursor();
    physical_ = 0;
    return;
  }
  if (selected_ == kPhysicalOrder) {
    bof_ = eof_ = false;
    uint32_t r = last ? owner_->GetPhysicalRecordCount() + 1 : 0;
    if (last ? PhysicalPrior(r) : PhysicalNext(r)) physical_ = r;
    return;
  }
  if (GetRootPageOffset() == 0) return EmptyCursor();
  bof_ = eof_ = false;
  const bool inRange = rangeActive_ && !bitmapMode_;
  const bool fromBound = inRange && (last ? endSet_ : startSet_);
  Descend(ordinal_, [&](TPage* p, int32_t& o) {
    if (fromBound && last)
      p->SeekAtOrBefore(o, rangeEnd_.data());
    else if (fromBound)
      p->SeekAtOrAfter(o, rangeStart_.data());
    else if (last)
      p->SeekLast(o);
    else
      p->SeekFirst(o);
  });
  // The last entry is clamped in any range, the first only from a start.
  if (last ? inRange : fromBound) {
    ClampToRange();
    if (curPage_ == 0) return;
  }
  if (!(last ? ScanBack() : ScanForward())) EmptyCursor();
}

// Counts visible records only, so hidden entries are stepped over without using up the move. A
// move of zero leaves the end flags as they are.
void TIndexFile::MoveBy(int32_t n) {
  if (GetRecordCount() == 0) {
    EmptyCursor();
    physical_ = 0;
    return;
  }
  if (n == 0) return;
  if (selected_ == kPhysicalOrder) {
    for (int32_t i = 0; i < (n > 0 ? n : -n); ++i) {
      uint32_t r = physical_;
      if (n > 0 ? PhysicalNext(r) : PhysicalPrior(r)) {
        physical_ = r;
        continue;
      }
      eof_ = n > 0;
      bof_ = n < 0;
      return;
    }
    return;
  }
  if (!CurrentPage()) return EmptyCursor();
  // The last visible record passed: where a move that runs out comes back to.
  uint32_t lastPage = curPage_;
  int lastEntry = curEntry_;
  int32_t lastOrdinal = ordinal_;
  const bool forward = n > 0;
  for (int32_t passed = 0; passed < (forward ? n : -n);) {
    bool stepped = forward ? StepForward() : StepBack();
    TPage* page = stepped ? CurrentPage() : nullptr;
    bool outside = page && (forward ? AboveRangeEnd(page->KeyAt(curEntry_))
                                    : BelowRangeStart(page->KeyAt(curEntry_)));
    if (!page || outside) {
      eof_ = forward;
      bof_ = !forward;
      // Running out returns to the last visible record passed and scans from there the other way,
      // since the starting entry may itself be hidden. Moving by 3 with 2 visible records ahead
      // ends on the second, with eof_ set.
      curPage_ = lastPage;
      curEntry_ = lastEntry;
      ordinal_ = lastOrdinal;
      bool found = forward ? ScanBack() : ScanForward();
      if (!found) EmptyCursor();
      return;
    }
    if (Visible(page->ValueAt(curEntry_))) {
      ++passed;
      lastPage = curPage_;
      lastEntry = curEntry_;
      lastOrdinal = ordinal_;
      bof_ = eof_ = false;
    }
  }
}

void TIndexFile::GotoPosition(int32_t n) {
  if (selected_ == kPhysicalOrder) return;
  if (GetRecordCount() == 0) return EmptyCursor();
  First();
  if (curPage_ == 0) return;
  if (n < GetPosition()) {
    bof_ = true;
    eof_ = false;
    return;
  }
  Last();
  if (curPage_ == 0) return;
  if (n > GetPosition()) {
    bof_ = false;
    eof_ = true;
    return;
  }
  // With rangeFirst_ 10, position 3 is ordinal 12. If the root's children hold 5 keys each, the
  // descent skips two of them, bringing the ordinal from 1 to 11, and takes entry 2 of the leaf.
  const int32_t target = rangeFirst_ + n - 1;
  Descend(ordinal_, [&](TPage* p, int32_t& o) {
    int i = 1;
    if (p->IsLeaf()) {
      i = std::clamp(target - o + 1, 1, p->Count());
    } else {
      while (i < p->Count() && target >= o + static_cast<int32_t>(p->KeyCountAt(i))) {
        o += static_cast<int32_t>(p->KeyCountAt(i));
        ++i;
      }
    }
    p->SetCursor(i);
    if (p->IsLeaf()) o += i - 1;
  });
  bof_ = eof_ = false;
  // Saved because a failed forward scan leaves the cursor moved; the backward scan must start from
  // the target itself.
  uint32_t page = curPage_;
  int entry = curEntry_;
  int32_t ordinal = ordinal_;
  if (ScanForward()) return;
  curPage_ = page;
  curEntry_ = entry;
  ordinal_ = ordinal;
  eof_ = true;
  if (!ScanBack()) EmptyCursor();
}

void TIndexFile::ResyncPhysical() {
  if (GetRecordCount() == 0) {
    EmptyCursor();
    physical_ = 0;
    return;
  }
  // Starts one before the current record so that it is kept if still visible. From 7 the search
  // tries 7 and upwards, then 7 and downwards.
  uint32_t r = physical_ > 0 ? physical_ - 1 : 0;
  if (PhysicalNext(r)) {
    physical_ = r;
    return;
  }
  r = physical_ + 1;
  if (PhysicalPrior(r)) {
    physical_ = r;
    return;
  }
  EmptyCursor();
  physical_ = 0;
}

uint32_t TIndexFile::GetRecordNumber() {
  if (GetRecordCount() == 0) return 0;
  if (selected_ == kPhysicalOrder) return physical_;
  TPage* page = CurrentPage();
  return page ? page->ValueAt(curEntry_) : 0;
}

int32_t TIndexFile::GetPosition() const {
  if (selected_ == kPhysicalOrder) return static_cast<int32_t>(physical_);
  if (ordinal_ < 1) return 0;
  return ordinal_ - rangeFirst_ + 1;
}

std::vector<uint8_t> TIndexFile::GetCurrentKey() {
  TPage* page = selected_ == kPhysicalOrder ? nullptr : CurrentPage();
  if (!page) return {};
  return std::vector<uint8_t>(page->KeyAt(curEntry_), page->KeyAt(curEntry_) + selKeyLength_);
}

bool TIndexFile::CurrentKeyStartsWith(const uint8_t* key, int length) {
  TPage* page = selected_ == kPhysicalOrder ? nullptr : CurrentPage();
  if (!page || length < 1) return false;
  const size_t n = static_cast<size_t>(std::min<int>(length, selKeyLength_));
  return std::memcmp(page->KeyAt(curEntry_), key, n) == 0;
}

// The current record counts as one, so at most n - 1 neighbours are added.
int TIndexFile::CountSequentialRecords(int n, int direction) {
  if (n < 1) return 0;
  if (selected_ != kPhysicalOrder) {
    TPage* page = CurrentPage();
    if (!page) return 1;
    page->SetCursor(curEntry_);
    return page->CountConsecutive(n, direction);
  }
  int count = 1;
  uint32_t r = physical_;
  if (!callback_ || !callbackActive_) {
    // The run of visible records next to this one, a word of the bitmap at a time.
    const uint32_t highest = owner_->GetPhysicalRecordCount();
    const uint32_t most = static_cast<uint32_t>(n - 1);
    const uint8_t* shown = cursorBitmap_.Data();
    const int32_t size = cursorBitmap_.Size();
    if (direction == 1) return count + static_cast<int>(CountRunForward(shown, size, r + 1, most, highest));
    // A step back starts at most just past the last record.
    if (r > highest + 1) return count;
    return count + static_cast<int>(CountRunBackward(shown, size, r - 1, most));
  }
  while (count < n) {
    uint32_t next = r;
    bool ok = direction == 1 ? PhysicalNext(next) : PhysicalPrior(next);
    // A gap ends the run: from record 4, with 5, 6 and 8 accepted, the count is 3.
    if (!ok || next != (direction == 1 ? r + 1 : r - 1)) break;
    r = next;
    ++count;
  }
  return count;
}
