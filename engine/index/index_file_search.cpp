// TIndexFile: key search, partial search, key ranges and key arithmetic.
#include <algorithm>
#include <cstring>

#include "engine/index/index_file.h"
#include "engine/format/key_encoding.h"

// Returns true only for an exact match on a visible entry. On a miss within the range the cursor
// is put back, or with nearest set moves to the next visible entry, or the last visible one with
// eof_ set when none follows.
bool TIndexFile::FindKey(const uint8_t* key, bool nearest, bool keepCrack) {
  if (selected_ == kPhysicalOrder) return false;
  if (GetRecordCount() == 0) {
    EmptyCursor();
    return false;
  }
  const bool wasBof = bof_, wasEof = eof_;
  const uint32_t oldPage = curPage_;
  const int oldEntry = curEntry_;
  const int32_t oldOrdinal = ordinal_;
  auto restore = [&] {
    curPage_ = oldPage;
    curEntry_ = oldEntry;
    ordinal_ = oldOrdinal;
    bof_ = eof_ = false;
  };
  bool found = false;
  const int desc = selDescending_ ? 1 : 0;
  if (BelowRangeStart(key) || AboveRangeEnd(key)) {
    if (!nearest) {
      restore();  // a miss leaves the cursor where it was
      return false;
    }
    if (BelowRangeStart(key)) First();
    else Last();
  } else if (GetRootPageOffset() == 0) {
    EmptyCursor();
  } else {
    bof_ = eof_ = false;
    bool seekFound = false;
    const bool ranged = rangeActive_ && !bitmapMode_;
    Descend(ordinal_, [&](TPage* p, int32_t& o) {
      seekFound = ranged ? p->SeekKeyInRange(key, rangeEnd_.data(), endSet_, o, nearest)
                         : p->SeekKey(key, o, nearest);
    });
    TPage* page = CurrentPage();
    // A matching entry that is filtered out counts as a miss and takes the same path as an absent
    // key.
    found = seekFound && page && Visible(page->ValueAt(curEntry_));
    if (!found && !nearest) {
      restore();
    } else if (!found) {
      // The whole leaf lay below the key: the next key is on the next leaf.
      if (page && CompareBytes(page->KeyAt(curEntry_), key, selKeyLength_, desc) < 0 && !StepForward()) {
        eof_ = true;
        if (!ScanBack()) EmptyCursor();
      } else if (!ScanForward()) {
        // Nothing visible lies ahead, so the search turns back; the cursor is emptied only when
        // nothing is visible behind either.
        eof_ = true;
        if (!StepBack() || !ScanBack()) {
          if (!CurrentPage() || !ScanBack()) EmptyCursor();
        }
      }
    }
  }
  // A cursor that began on a crack is moved one step towards it: at the edge this sets the flag
  // again, elsewhere the opposite step undoes the move.
  if (keepCrack && curPage_ != 0) {
    if (wasBof) {
      MoveBy(-1);
      if (!bof_) MoveBy(1);
    } else if (wasEof) {
      MoveBy(1);
      if (!eof_) MoveBy(-1);
    }
  }
  return found;
}

bool TIndexFile::FindPartialKey(const uint8_t* key, int n) {
  if (selected_ == kPhysicalOrder || GetRootPageOffset() == 0) return false;
  n = std::clamp(n, 1, static_cast<int>(selKeyLength_));
  const uint32_t oldPage = curPage_;
  const int oldEntry = curEntry_;
  const int32_t oldOrdinal = ordinal_;
  bool matched = false;
  // Counted in a local so that ordinal_ changes only on a match; a miss must put back the page and
  // entry the descent moved.
  int32_t ordinal = 1;
  Descend(ordinal, [&](TPage* p, int32_t& o) {
    matched = p->FindPartial(key, n);
    int i = p->Cursor();
    if (p->IsLeaf()) {
      o += i - 1;
    } else {
      // Entries before the chosen one stand for whole subtrees. With counts 40 and 35 before root
      // entry 3, the ordinal goes from 1 to 76, and leaf entry 5 then adds 4, giving 80.
      for (int j = 1; j < i; ++j) o += static_cast<int32_t>(p->KeyCountAt(j));
    }
  });
  if (matched) {
    ordinal_ = ordinal;
    return true;
  }
  curPage_ = oldPage;
  curEntry_ = oldEntry;
  ordinal_ = oldOrdinal;
  return false;
}

// Key must hold selKeyLength_ bytes. This only records the bound; ApplyRange turns it into an
// ordinal once rangeActive_ is set.
void TIndexFile::SetRangeStart(const uint8_t* key) {
  if (selected_ == kPhysicalOrder) return;
  rangeStart_.assign(kPageEntryBytes, 0);
  std::memcpy(rangeStart_.data(), key, selKeyLength_);
  startSet_ = true;
}

void TIndexFile::SetRangeEnd(const uint8_t* key) {
  if (selected_ == kPhysicalOrder) return;
  rangeEnd_.assign(kPageEntryBytes, 0);
  std::memcpy(rangeEnd_.data(), key, selKeyLength_);
  endSet_ = true;
}

void TIndexFile::SetRangeActive() {
  if (selected_ != kPhysicalOrder) rangeActive_ = true;
}

void TIndexFile::ResetRange() {
  if (selected_ == kPhysicalOrder) return;
  ResetRangeKeys();
  rangeFirst_ = 1;
  rangeLast_ = static_cast<int32_t>(header_.recordCount);
  rangeActive_ = false;
}

// Turns the range keys into the ordinals rangeFirst_ and rangeLast_, where 0 means no key meets
// the bound. The seeks move the cursor, so its position is saved and put back.
void TIndexFile::ApplyRange() {
  if (!rangeActive_ || selected_ == kPhysicalOrder) {
    rangeFirst_ = 1;
    rangeLast_ = static_cast<int32_t>(header_.recordCount);
    return;
  }
  const int desc = selDescending_ ? 1 : 0;
  const uint16_t k = selKeyLength_;
  if (startSet_ && endSet_ && CompareBytes(rangeStart_.data(), rangeEnd_.data(), k, desc) > 0) {
    rangeFirst_ = rangeLast_ = 0;
    return;
  }
  const uint32_t page = curPage_;
  const int entry = curEntry_;
  const int32_t ordinal = ordinal_;
  IndexTree tree = Tree();
  const int32_t keys = static_cast<int32_t>(tree.KeyCount());
  if (tree.Root() == 0 || keys == 0) {
    rangeFirst_ = rangeLast_ = 0;
  } else {
    rangeFirst_ = 1;
    rangeLast_ = keys;
    if (startSet_) {
      int32_t o = 1;
      Descend(o, [&](TPage* p, int32_t& ord) { p->SeekAtOrAfter(ord, rangeStart_.data()); });
      TPage* leaf = CurrentPage();
      if (CompareBytes(leaf->KeyAt(curEntry_), rangeStart_.data(), k, desc) >= 0) {
        rangeFirst_ = o;
      } else {
        // The descent can end on a leaf wholly below the start. With keys 10, 20, 30 there and 40
        // on the next leaf, a start of 35 that stops at 30, ordinal 3, steps on to 40 and gives 4.
        int32_t at = o;
        ordinal_ = o;
        bool next = StepForward() &&
                    CompareBytes(CurrentPage()->KeyAt(curEntry_), rangeStart_.data(), k, desc) >= 0;
        rangeFirst_ = next ? at + 1 : 0;
      }
    }
    if (endSet_) {
      int32_t o = 1;
      Descend(o, [&](TPage* p, int32_t& ord) { p->SeekAtOrBefore(ord, rangeEnd_.data()); });
      TPage* leaf = CurrentPage();
      if (CompareBytes(leaf->KeyAt(curEntry_), rangeEnd_.data(), k, desc) <= 0) {
        rangeLast_ = o;
      } else {
        int32_t at = o;
        ordinal_ = o;
        bool prev = StepBack() &&
                    CompareBytes(CurrentPage()->KeyAt(curEntry_), rangeEnd_.data(), k, desc) <= 0;
        rangeLast_ = prev ? at - 1 : 0;
      }
    }
  }
  curPage_ = page;
  curEntry_ = entry;
  ordinal_ = ordinal;
}

void TIndexFile::FillKeyLow(uint8_t* key, int from, int length) {
  for (int i = from; i < length; ++i) key[i] = 0x00;
}

void TIndexFile::FillKeyHigh(uint8_t* key, int from, int length) {
  for (int i = from; i < length; ++i) key[i] = 0xFF;
}

// Treats the key as one big-endian number, carrying leftwards: 12 FF FF becomes 13 00 00. A key of
// all FF stays as it is, since wrapping to zero would sort it first.
void TIndexFile::IncrementKey(uint8_t* key, int length) {
  if (std::all_of(key, key + length, [](uint8_t b) { return b == 0xFF; })) return;
  for (int i = length - 1; i >= 0; --i) {
    if (key[i] != 0xFF) {
      ++key[i];
      return;
    }
    key[i] = 0x00;
  }
}

// Borrows leftwards, so 13 00 00 becomes 12 FF FF; an all-zero key stays as it is.
void TIndexFile::DecrementKey(uint8_t* key, int length) {
  if (std::all_of(key, key + length, [](uint8_t b) { return b == 0x00; })) return;
  for (int i = length - 1; i >= 0; --i) {
    if (key[i] != 0x00) {
      --key[i];
      return;
    }
    key[i] = 0xFF;
  }
}
