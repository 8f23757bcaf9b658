// TIndexFile: the filter list, the range and not-deleted bitmaps, the cursor
// bitmap, and the index access of the filter optimiser.
#include <algorithm>
#include <cstring>

#include "engine/engine_error.h"
#include "engine/expr/expression_eval.h"
#include "engine/expr/filter_blob_reader.h"
#include "engine/index/index_file.h"
#include "engine/format/key_encoding.h"
#include "engine/scope_guards.h"
#include "engine/varnel_engine_error.h"

// Keeps the list of filters and turns them, the key range and the deleted-record index into one
// bitmap of visible records. PrepareFilters evaluates the active filters from a start bitmap of
// undeleted records within the range, and CombineFilters ANDs their results into the cursor bitmap
// that the cursor then tests. The optimiser half picks an index for a field and counts or marks
// keys between bounds, borrowing the cursor under a guard. All bitmaps taking part must have the
// size in bitmapSize_, and adding or activating a filter does not itself build the cursor bitmap.
const FieldDescriptor& TIndexFileOwner::GetFilterFieldDesc(const std::string& name) const {
  RaiseEngineError(ec::InvalidField, {}, name);
}

namespace {

// Puts the cursor back where it stood when the guard was made.
class CursorGuard {
 public:
  // Holds references to the live members beside copies of their values, so it must not outlive the
  // index file whose cursor it guards.
  CursorGuard(uint32_t& page, int& entry, int32_t& ordinal, bool& bof, bool& eof)
      : page_(page),
        entry_(entry),
        ordinal_(ordinal),
        bof_(bof),
        eof_(eof),
        saved_{page, entry, ordinal, bof, eof} {}
  // Runs on early returns and on exceptions alike, so a raised page error does not leave the
  // cursor on a borrowed position.
  ~CursorGuard() {
    page_ = saved_.page;
    entry_ = saved_.entry;
    ordinal_ = saved_.ordinal;
    bof_ = saved_.bof;
    eof_ = saved_.eof;
  }
  CursorGuard(const CursorGuard&) = delete;
  CursorGuard& operator=(const CursorGuard&) = delete;

 private:
  uint32_t& page_;
  int& entry_;
  int32_t& ordinal_;
  bool& bof_;
  bool& eof_;
  struct {
    uint32_t page;
    int entry;
    int32_t ordinal;
    bool bof, eof;
  } saved_;
};

// A tree fit to filter by: not nested deeper than the evaluator goes, and
// every column a field of the table.
bool UsableTree(const ExpressionNode& tree, const TIndexFileOwner& table) {
  if (ExpressionDepth(tree) > MaxExpressionDepth) return false;
  // The walk keeps its own stack instead of recursing, and pushes only children that exist.
  std::vector<const ExpressionNode*> stack{&tree};
  while (!stack.empty()) {
    const ExpressionNode* n = stack.back();
    stack.pop_back();
    if (n->Kind == nkColumn) {
      // Filters read stored records, which have no calculated area.
      try {
        if (table.GetIndexFieldDesc(n->FieldNumber).calculated) return false;
      } catch (const EVarnelEngineError&) {
        // A field number the table does not know makes the tree unusable instead of letting the
        // error out to the caller.
        return false;
      }
    }
    if (n->Left) stack.push_back(n->Left.get());
    if (n->Right) stack.push_back(n->Right.get());
  }
  return true;
}

}  // namespace

// --- the filter list ---

EngineErrorCode TIndexFile::AddFilter(void* callbackData, const uint8_t* blob, size_t blobSize,
                                      ExpressionPtr&& tree, TRecordFilterFunc callback,
                                      bool cumulative, TFilterHandle& handle) {
  // The handle stays null on every failure. When several sources are given, the blob wins over the
  // tree and the tree over the callback.
  handle = nullptr;
  std::unique_ptr<TFilter, TFilterDeleter> filter;
  if (blob) {
    ExpressionPtr built =
        ReadFilterBlob(blob, blobSize, [this](const std::string& name) -> const FieldDescriptor& {
          return owner_->GetFilterFieldDesc(name);
        });
    if (!built) return ec::InvalidFilter;
    filter.reset(new TFilter(*this, std::move(built), cumulative));
  } else if (tree) {
    if (!UsableTree(*tree, *owner_)) return ec::InvalidFilter;
    filter.reset(new TFilter(*this, std::move(tree), cumulative));
  } else if (callback) {
    // The callback is kept outside the filter list and starts inactive, so it accepts every record
    // until SetFilterActive turns it on. It replaces any callback set before.
    SetCallbackFilter(callback, callbackData, false);
    handle = CallbackHandle();
    return ec::None;
  } else {
    return ec::InvalidFilter;
  }
  // The handle identifies the filter by its address and is taken before the pointer moves into the
  // list. Growing the list moves only the owning pointers, so the handle remains valid.
  handle = TFilterHandle::Of(filter.get());
  filters_.push_back(std::move(filter));
  hasFilters_ = true;
  return ec::None;
}

EngineErrorCode TIndexFile::UpdateFilter(const uint8_t* blob, size_t blobSize, ExpressionPtr&& tree,
                                         TFilterHandle handle) {
  // Only a listed and active filter can be updated. The new expression is built and checked before
  // the old one is replaced, so a refusal keeps the old one, and the handle stays the same.
  if (!blob && !tree) return ec::InvalidFilter;
  auto it = ListedFilter(handle);
  if (it == filters_.end() || !(*it)->Active()) return ec::InvalidFilterHandle;
  if (blob) {
    ExpressionPtr built =
        ReadFilterBlob(blob, blobSize, [this](const std::string& name) -> const FieldDescriptor& {
          return owner_->GetFilterFieldDesc(name);
        });
    if (!built) return ec::InvalidFilter;
    (*it)->UpdateExpression(std::move(built));
  } else {
    if (!UsableTree(*tree, *owner_)) return ec::InvalidFilter;
    (*it)->UpdateExpression(std::move(tree));
  }
  return ec::None;
}

std::vector<std::unique_ptr<TFilter, TFilterDeleter>>::iterator TIndexFile::ListedFilter(
    TFilterHandle handle) {
  // Compares addresses without following the handle, so one that matches nothing is simply not
  // found.
  return std::find_if(filters_.begin(), filters_.end(),
                      [&](const auto& f) { return f.get() == handle.Id(); });
}

// A null handle drops everything, callback included. The callback's handle has to be tested first
// because the list does not contain it.
EngineErrorCode TIndexFile::DropFilter(TFilterHandle handle) {
  EngineErrorCode result = ec::None;
  if (!handle) {
    DropAllFilters();
    return result;
  }
  if (callback_ && handle == CallbackHandle()) {
    SetCallbackFilter(nullptr, nullptr, false);
  } else {
    auto it = ListedFilter(handle);
    if (it == filters_.end())
      result = ec::InvalidFilterHandle;
    else
      filters_.erase(it);
  }
  UpdateFilterState();
  return result;
}

void TIndexFile::DropAllFilters() {
  filters_.clear();
  SetCallbackFilter(nullptr, nullptr, false);
  UpdateFilterState();
}

EngineErrorCode TIndexFile::ActivateFilter(TFilterHandle handle) { return SetFilterActive(handle, true); }

EngineErrorCode TIndexFile::DeactivateFilter(TFilterHandle handle) { return SetFilterActive(handle, false); }

// A null handle switches every listed filter but leaves the callback as it is; that one needs its
// own handle.
EngineErrorCode TIndexFile::SetFilterActive(TFilterHandle handle, bool active) {
  EngineErrorCode result = ec::None;
  auto apply = [active](TFilter& f) { active ? f.Activate() : f.Deactivate(); };
  if (!handle) {
    for (auto& f : filters_) apply(*f);
  } else if (callback_ && handle == CallbackHandle()) {
    callbackActive_ = active;
  } else {
    auto it = ListedFilter(handle);
    if (it == filters_.end())
      result = ec::InvalidFilterHandle;
    else
      apply(**it);
  }
  UpdateFilterState();
  return result;
}

bool TIndexFile::AnyActiveFilter() const {
  return std::any_of(filters_.begin(), filters_.end(), [](const auto& f) { return f->Active(); });
}

// Filters that are listed but inactive do not call for bitmap mode, while physical order needs it
// even with no filter. Leaving the mode frees the bitmaps and forgets the combined basis, so that
// AppendToBitmaps cannot patch bitmaps that are gone.
void TIndexFile::UpdateFilterState() {
  hasFilters_ = !filters_.empty();
  if (AnyActiveFilter() || selected_ == kPhysicalOrder) {
    bitmapMode_ = true;
  } else {
    bitmapMode_ = false;
    cursorBitmap_.Free();
    rangeBitmap_.Free();
    notDeletedBitmap_.Free();
    combinedBasis_.known = false;
  }
}

uint8_t TIndexFile::GetFilterCount() const {
  // Capped before the cast: 300 filters report 255, where a plain cast would give 44.
  return static_cast<uint8_t>(std::min<size_t>(filters_.size(), 255));
}

// The list keeps ownership; the pointer is good only until the filter is dropped.
TFilter* TIndexFile::GetFilter(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= filters_.size()) return nullptr;
  return filters_[static_cast<size_t>(index)].get();
}

bool TIndexFile::IsRecordInBitmap(uint32_t recordNumber) const {
  if (filters_.empty()) return true;
  return TestRecordBit(recordNumber, cursorBitmap_.Data(), cursorBitmap_.Size());
}

// --- bitmaps ---

void TIndexFile::BuildStartBitmap(RecordBitmap& start) {
  start.Allocate(bitmapSize_);
  // A bitmap of another size belongs to another record count and is left out. Without a fitting
  // not-deleted bitmap, every record starts as a candidate.
  if (notDeletedBitmap_.Size() == bitmapSize_) {
    std::memcpy(start.Data(), notDeletedBitmap_.Data(), static_cast<size_t>(bitmapSize_));
  } else {
    BitmapSetAll(start.Data(), bitmapSize_);
  }
  bitmapBytesTouched_ += static_cast<uint64_t>(bitmapSize_);
  if (rangeBitmap_.Exists() && rangeBitmap_.Size() == bitmapSize_) {
    BitmapAnd(rangeBitmap_.Data(), start.Data(), bitmapSize_);
    bitmapBytesTouched_ += static_cast<uint64_t>(bitmapSize_);
  }
}

void TIndexFile::PrepareFilters() {
  if (!bitmapMode_) return;
  // The size must be set first, because the range and not-deleted bitmaps are allocated from it
  // and the start bitmap accepts only matching sizes.
  bitmapSize_ = BitmapSizeFor(owner_->GetPhysicalRecordCount());
  BuildRangeBitmap();
  BuildNotDeletedBitmap();
  RecordBitmap start;
  BuildStartBitmap(start);
  for (auto& f : filters_) {
    if (f->Active()) f->Evaluate(start.Data(), bitmapSize_);
  }
}

EngineErrorCode TIndexFile::EvaluateFilter(TFilterHandle handle) {
  auto it = ListedFilter(handle);
  if (it == filters_.end() || !(*it)->Active()) return ec::InvalidFilterHandle;
  // If the table has outgrown the bitmaps, evaluating one filter would mix sizes, so all active
  // filters are evaluated afresh.
  if (!cursorBitmap_.Exists() || bitmapSize_ != BitmapSizeFor(owner_->GetPhysicalRecordCount())) {
    PrepareFilters();
    return ec::None;
  }
  RecordBitmap start;
  BuildStartBitmap(start);
  if ((*it)->Cumulative()) {
    // A cumulative filter starts from what the active filters listed before it kept. If they kept
    // records 2, 3 and 5 and then 3 and 5, only 3 and 5 are looked at.
    for (auto before = filters_.begin(); before != it; ++before) {
      const RecordBitmap& b = (*before)->GetBitmap();
      if ((*before)->Active() && b.Size() == bitmapSize_)
        BitmapAnd(b.Data(), start.Data(), bitmapSize_);
    }
  }
  (*it)->Evaluate(start.Data(), bitmapSize_);
  return ec::None;
}

void TIndexFile::CombineFilters() {
  cursorBitmap_.Free();
  // Marked unknown before any work, so an error part-way cannot leave a basis that describes an
  // unfinished bitmap.
  combinedBasis_.known = false;
  if (!bitmapMode_) return;
  const uint32_t physical = owner_->GetPhysicalRecordCount();
  const int32_t size = BitmapSizeFor(physical);
  if (size != bitmapSize_ || !notDeletedBitmap_.Exists() ||
      (rangeActive_ && selected_ != kPhysicalOrder && !rangeBitmap_.Exists())) {
    bitmapSize_ = size;
    BuildRangeBitmap();
    BuildNotDeletedBitmap();
  }
  // The start bitmap, made in the cursor bitmap's own room: it is the
  // cursor bitmap until the filters are ANDed in.
  BuildStartBitmap(cursorBitmap_);
  // Done in a loop of its own, before any ANDing, so that each late filter is evaluated from the
  // same start bitmap and not from one already narrowed by its neighbours.
  for (auto& f : filters_) {
    if (f->Active() && f->GetBitmap().Size() != bitmapSize_) f->Evaluate(cursorBitmap_.Data(), bitmapSize_);
  }
  for (auto& f : filters_) {
    if (!f->Active()) continue;
    BitmapAnd(f->GetBitmap().Data(), cursorBitmap_.Data(), bitmapSize_);
    bitmapBytesTouched_ += static_cast<uint64_t>(bitmapSize_);
  }
  // The count stops at the last physical record because the spare bits of the last byte may be
  // set.
  visibleCount_ = ::CountRecords(cursorBitmap_.Data(), bitmapSize_, physical);
  bitmapBytesTouched_ += static_cast<uint64_t>(bitmapSize_);
  // The cursor bitmap is the not-deleted bitmap here when no range and no
  // filter took part: appends can patch both.
  const bool plain = !rangeBitmap_.Exists() && !AnyActiveFilter();
  combinedBasis_ = {plain && notDeletedBasis_.physical == physical && notDeletedBitmap_.Size() == bitmapSize_,
                    physical, header_.recordCount};
}

bool TIndexFile::CursorBitmapFitsTable() const {
  // Outside bitmap mode, fitting means having no cursor bitmap at all.
  if (!bitmapMode_) return !cursorBitmap_.Exists();
  return cursorBitmap_.Exists() && cursorBitmap_.Size() == bitmapSize_ &&
         bitmapSize_ == BitmapSizeFor(owner_->GetPhysicalRecordCount());
}

bool TIndexFile::AppendToBitmaps(uint32_t recordNumber) {
  // Only where the cursor bitmap is the not-deleted bitmap itself, and that
  // one was built with no record deleted (an insert appends only then: it
  // reuses deleted records first): every bit is set, spare bits included.
  if (!bitmapMode_ || selected_ != kPhysicalOrder || rangeBitmap_.Exists() || AnyActiveFilter() ||
      notDeletedBasis_.deleted != 0)
    return false;
  // Combined for the records before this one, and since then one record
  // more in the data file and in the index: no other change.
  const CombinedBasis& was = combinedBasis_;
  if (!was.known || recordNumber == 0 || was.physical != recordNumber - 1 ||
      owner_->GetPhysicalRecordCount() != recordNumber || header_.recordCount != was.records + 1 ||
      bitmapSize_ != BitmapSizeFor(was.physical) || notDeletedBitmap_.Size() != bitmapSize_ ||
      cursorBitmap_.Size() != bitmapSize_)
    return false;
  // A rebuild would give all bits set again, in a byte more when the record
  // is the last of its byte; the record's own bit was a set spare bit.
  const int32_t size = BitmapSizeFor(recordNumber);
  // Charges the patched byte and any new one in both bitmaps: 2 bytes when the size stays, 4 when
  // it grows by one.
  bitmapBytesTouched_ += 2 * static_cast<uint64_t>(1 + size - bitmapSize_);
  // New bytes are filled with set bits so that the next append again finds its record's bit
  // already set.
  notDeletedBitmap_.Resize(size, 0xFF);
  cursorBitmap_.Resize(size, 0xFF);
  bitmapSize_ = size;
  notDeletedBasis_.physical = recordNumber;
  // The basis moves on with the record, so a run of inserts can be patched one after another.
  combinedBasis_ = {true, recordNumber, was.records + 1};
  ++visibleCount_;
  return true;
}

void TIndexFile::BuildRangeBitmap() {
  if (!rangeActive_ || selected_ == kPhysicalOrder) {
    rangeBitmap_.Free();
    return;
  }
  rangeBitmap_.Allocate(bitmapSize_);
  bitmapBytesTouched_ += 3 * static_cast<uint64_t>(bitmapSize_);
  const int32_t n = CountKeyRange(rangeStart_.data(), rangeEnd_.data());
  const int32_t total = static_cast<int32_t>(header_.recordCount);
  // Marks whichever side has fewer keys. With 1000 records and 900 in the range, it marks the 100
  // outside and inverts the result.
  if (n <= total - n) {
    MarkKeyRange(rangeStart_.data(), rangeEnd_.data(), bitmapSize_, rangeBitmap_.Data());
    return;
  }
  // The smaller complement: keys before the start and after the end.
  RecordBitmap after;
  // The second side needs its own bitmap because MarkKeys clears its target first. The bounds are
  // exclusive, since keys equal to the start or end belong to the range.
  after.Allocate(bitmapSize_);
  MarkKeys(nullptr, false, rangeStart_.data(), true, bitmapSize_, rangeBitmap_.Data());
  MarkKeys(rangeEnd_.data(), true, nullptr, false, bitmapSize_, after.Data());
  BitmapOr(after.Data(), rangeBitmap_.Data(), bitmapSize_);
  // Inverting also sets the bits of numbers that have no key in this index. The AND with the
  // not-deleted bitmap and the limit in the count deal with those.
  BitmapNot(rangeBitmap_.Data(), rangeBitmap_.Data(), bitmapSize_);
}

void TIndexFile::BuildNotDeletedBitmap() {
  notDeletedBitmap_.Allocate(bitmapSize_);
  const uint8_t previous = selected_;
  // The deleted slot is selected only for the counting and marking below, so the earlier selection
  // has to come back on every way out.
  QuietClose restore([this, previous] { SelectIndex(previous); });
  SelectIndex(kDeletedSlot);
  // The first key byte separates the two groups. Bounds of 1 followed by zeros and 1 followed by
  // 0xFF bytes take in every key that starts with 1, the deleted records.
  std::vector<uint8_t> low(kPageEntryBytes, 0), high(kPageEntryBytes, 0);
  low[0] = 1;
  high[0] = 1;
  std::fill(high.begin() + 1, high.begin() + kDeletedKeyLength, 0xFF);
  const int32_t deleted = CountKeyRange(low.data(), high.data());
  const uint32_t physical = owner_->GetPhysicalRecordCount();
  const int32_t total = static_cast<int32_t>(physical);
  // With 1000 records and 40 deleted, the 40 are marked and inverted, which also sets the spare
  // bits. With 900 deleted, the 100 others are marked directly and the spare bits stay clear.
  if (deleted <= total - deleted) {
    MarkKeyRange(low.data(), high.data(), bitmapSize_, notDeletedBitmap_.Data());
    BitmapNot(notDeletedBitmap_.Data(), notDeletedBitmap_.Data(), bitmapSize_);
  } else {
    low[0] = 0;
    high[0] = 0;
    MarkKeyRange(low.data(), high.data(), bitmapSize_, notDeletedBitmap_.Data());
  }
  bitmapBytesTouched_ += 2 * static_cast<uint64_t>(bitmapSize_);
  notDeletedBasis_ = {physical, deleted};
}

// --- index access for the optimiser ---

bool TIndexFile::SelectIndexForField(uint16_t fieldNumber, bool caseInsensitive, bool anyCase) {
  // Takes the first index that fits, trying slot 0 before the secondary ones. When none fits, the
  // selection is unchanged.
  const FieldDescriptor& field = owner_->GetIndexFieldDesc(fieldNumber);
  for (int s = 0; s <= header_.indexCount && s <= kMaxSecondaryIndexes; ++s) {
    const IndexDescriptor& d = header_.slots[s];
    if (d.keyLength == 0 || d.fieldCount == 0) continue;
    // Only the leading field counts, because keys are ordered by it first and a bound on a later
    // field would not mark out one run of entries.
    if (d.fieldNumbers[0] != fieldNumber) continue;
    if (d.descending != 1 && d.fieldDescending[0] != 0) continue;  // stored inverted
    // Case matters for string fields only; anyCase lets the caller accept either kind.
    if (field.type == fcString && !anyCase && (d.caseInsensitive != 0) != caseInsensitive) continue;
    SelectIndex(static_cast<uint8_t>(s));
    return true;
  }
  return false;
}

bool TIndexFile::SeekFirstFrom(const uint8_t* bound, bool exclusive) {
  return SeekFrom(bound, exclusive, false);
}

bool TIndexFile::SeekLastFrom(const uint8_t* bound, bool exclusive) {
  return SeekFrom(bound, exclusive, true);
}

bool TIndexFile::SeekFrom(const uint8_t* bound, bool exclusive, bool last) {
  const int desc = selDescending_ ? 1 : 0;
  int32_t ordinal = 1;
  bool reached = Descend(ordinal, [&](TPage* p, int32_t& o) {
    if (bound && last)
      p->SeekAtOrBefore(o, bound);
    else if (bound)
      p->SeekAtOrAfter(o, bound);
    else if (last)
      p->SeekLast(o);
    else
      p->SeekFirst(o);
  });
  // Stored before the loop, because StepForward and StepBack adjust ordinal_ relative to the entry
  // reached here.
  ordinal_ = ordinal;
  if (!reached || !CurrentPage()) return false;
  if (!bound) return true;
  // The seek may stop short of the bound or on a key equal to it. With keys 3, 5, 5, 8 and an
  // exclusive bound of 5, a forward seek steps over both fives and ends on 8.
  for (;;) {
    int c = CompareBytes(CurrentPage()->KeyAt(curEntry_), bound, selKeyLength_, desc);
    if (last) c = -c;  // before the bound counts as past it
    if (c > 0 || (c == 0 && !exclusive)) return true;
    if (!(last ? StepBack() : StepForward())) return false;
  }
}

int32_t TIndexFile::CountKeys(const uint8_t* low, bool lowExclusive, const uint8_t* high,
                              bool highExclusive) {
  if (selected_ == kPhysicalOrder) return 0;
  CursorGuard guard(curPage_, curEntry_, ordinal_, bof_, eof_);
  // Counts by subtracting ordinals instead of walking the keys: first 4 and last 9 give 6. A null
  // bound leaves that end open, and bounds that cross give 0.
  if (!SeekFirstFrom(low, lowExclusive)) return 0;
  const int32_t first = ordinal_;
  if (!SeekLastFrom(high, highExclusive)) return 0;
  const int32_t last = ordinal_;
  return last >= first ? last - first + 1 : 0;
}

void TIndexFile::MarkKeys(const uint8_t* low, bool lowExclusive, const uint8_t* high,
                          bool highExclusive, int32_t size, uint8_t* bitmap) {
  // Cleared before any early return, so an empty range yields an empty bitmap and not the previous
  // contents.
  BitmapClearAll(bitmap, size);
  if (selected_ == kPhysicalOrder) return;
  CursorGuard guard(curPage_, curEntry_, ordinal_, bof_, eof_);
  const int desc = selDescending_ ? 1 : 0;
  if (!SeekFirstFrom(low, lowExclusive)) return;
  do {
    TPage* page = CurrentPage();
    if (!page) return;
    if (high) {
      int c = CompareBytes(page->KeyAt(curEntry_), high, selKeyLength_, desc);
      // Keys come in index order, so the first one past the high bound ends the walk.
      if (c > 0 || (c == 0 && highExclusive)) return;
    }
    SetRecordBit(page->ValueAt(curEntry_), bitmap, size);
  } while (StepForward());
}

void TIndexFile::MarkKeyRange(const uint8_t* low, const uint8_t* high, int32_t size,
                              uint8_t* bitmap) {
  // Both ends are inclusive, as in CountKeyRange, so a choice based on that count matches the keys
  // marked here.
  MarkKeys(low, false, high, false, size, bitmap);
}

int32_t TIndexFile::CountKeyRange(const uint8_t* low, const uint8_t* high) {
  return CountKeys(low, false, high, false);
}

void TIndexFile::FilterColumnValue(const uint8_t* record, const ExpressionNode& column,
                                   ExpressionValue& out) {
  ReadFieldForFilter(owner_->GetIndexFieldDesc(column.FieldNumber), record, out);
}

void TIndexFile::EvaluateRecords(uint8_t* bitmap, int32_t size, const ExpressionNode& node) {
  const uint32_t highest = owner_->GetPhysicalRecordCount();
  EvaluationContext ctx;
  ctx.Context = this;
  ctx.LanguageId = owner_->GetLanguageId();
  ctx.SortId = owner_->GetSortId();
  ctx.ColumnValue = [this](void*, const void* record, const ExpressionNode& column,
                           ExpressionValue& out) {
    FilterColumnValue(static_cast<const uint8_t*>(record), column, out);
    return true;
  };
  std::vector<uint8_t> record;
  uint32_t n = 0;
  // Visits only records whose bit is still set and can only clear bits, so the caller's bitmap
  // narrows and never gains a record.
  while (FindNextRecord(bitmap, size, n, highest)) {
    // The second argument is how many records remain, this one included: at record 8 of 10 it is
    // 3.
    owner_->ReadRecordForFilter(n, highest - n + 1, record);
    // Taken again after each read, because filling the vector may move its storage.
    ctx.Record = record.data();
    ExpressionValue result;
    EvaluateExpressionValue(node, ctx, result);
    if (!IsTrueValue(result)) ClearRecordBit(n, bitmap, size);
  }
}
