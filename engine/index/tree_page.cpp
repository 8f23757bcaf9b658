/*
 * Edits and searches the decoded entries of one B+-tree page. An edit first tells the watcher,
 * while the old contents can still be read, then changes the entry bytes and brings the count, the
 * cursor and two cached totals back in line: countSum_ for internal pages and head_.bytesUsed for
 * compressed leaves. Searches end in Bound, a binary search over the sorted entries, and leave
 * their result in the cursor, where inserts and removals then work. The Seek methods also advance
 * an ordinal, so a descent calls one on each level and passes the ordinal down.
 */
#include "engine/index/tree_page.h"

#include <algorithm>
#include <cstring>

#include "engine/format/key_encoding.h"
#include "engine/format/le_codec.h"

TPage::TPage(const PageFormat& format, uint32_t offset) : format_(format), offset_(offset) {}

void TPage::Reset() {
  WillChange();
  cursor_ = 1;
  head_.type = kInternalRoot;
  head_.count = 0;
  entries_.clear();
  head_.bytesUsed = 0;
  countSum_ = 0;
  head_.prev = head_.next = 0;
  dirty_ = false;
}

void TPage::SetPageType(uint8_t type) {
  if (type == head_.type) return;
  WillChange();
  bool wasCompressed = Compressed();
  if (head_.count > 0 && DecodedEntrySize(format_, type) != EntrySize()) {
    // Between leaf and internal: the entries change size.
    TPage old(*this);
    old.Unwatch();
    head_.type = type;
    entries_.clear();
    const int n = head_.count;
    // CopyEntriesIn adds to the count, so it starts from zero here. The new type has to be set
    // already, because EntrySize and the choice to convert depend on it.
    head_.count = 0;
    CopyEntriesIn(1, old, 1, n);
  }
  head_.type = type;
  dirty_ = true;
  // Prefixes and bytes used exist only on compressed leaves, so they are rebuilt or zeroed only
  // when the page becomes or stops being one.
  if (wasCompressed != Compressed()) ComputeBytesUsed();
}

// Leaves the watcher, the dirty flag, the cursor and bytes used to the caller. The count is raised
// before RecountSum, which sums over it.
void TPage::CopyEntriesIn(int at, const TPage& source, int from, int count) {
  const size_t size = static_cast<size_t>(EntrySize());
  const size_t offset = static_cast<size_t>(at - 1) * size;
  if (source.EntrySize() == EntrySize()) {
    entries_.Insert(offset, source.Entry(from), static_cast<size_t>(count) * size);
  } else {
    // Key and value carry over; the count or prefix behind them starts at
    // zero (prefixes are recomputed by the caller).
    const size_t kept = static_cast<size_t>(format_.keyLength) + 4;
    PageBytes converted;
    converted.ResizeZeroed(static_cast<size_t>(count) * size);
    for (int i = 0; i < count; ++i) std::memcpy(converted.data() + i * size, source.Entry(from + i), kept);
    entries_.Insert(offset, converted.data(), converted.size());
  }
  head_.count += count;
  RecountSum();
}

// Setting the link it already has neither tells the watcher nor dirties the page. The same holds
// for SetNextPage.
void TPage::SetPrevPage(uint32_t offset) {
  if (offset == head_.prev) return;
  WillChange();
  dirty_ = true;
  head_.prev = offset;
}

void TPage::SetNextPage(uint32_t offset) {
  if (offset == head_.next) return;
  WillChange();
  dirty_ = true;
  head_.next = offset;
}

void TPage::SetCount(int n) {
  if (n == head_.count) return;
  WillChange();
  entries_.ResizeZeroed(static_cast<size_t>(n) * EntrySize());
  head_.count = n;
  RecountSum();
  dirty_ = true;
  if (cursor_ > head_.count) cursor_ = head_.count;
  ComputeBytesUsed();
}

int TPage::Capacity() const { return PageCapacity(format_, head_.type); }

bool TPage::Overflows() const {
  // A compressed leaf has no fixed number of entries, so its encoded bytes are the limit.
  if (Compressed()) return head_.bytesUsed > kPageEntryBytes;
  return head_.count > Capacity();
}

uint32_t TPage::ValueAt(int i) const { return le::GetU32(Entry(i) + format_.keyLength); }

uint32_t TPage::KeyCountAt(int i) const {
  if (IsLeaf()) return 1;
  return le::GetU32(Entry(i) + format_.keyLength + 4);
}

uint16_t TPage::PrefixAt(int i) const {
  return Compressed() ? le::GetU16(Entry(i) + format_.keyLength + 4) : 0;
}

void TPage::SetPrefixAt(int i, uint16_t prefix) {
  if (Compressed()) le::PutU16(Entry(i) + format_.keyLength + 4, prefix);
}

void TPage::SetKeyAt(int i, const uint8_t* key) {
  WillChange();
  // memmove, as key may point into this page's own entries.
  std::memmove(Entry(i), key, format_.keyLength);
  dirty_ = true;
  if (Compressed()) {
    RefreshPrefix(i);
    // A prefix is relative to the entry before it, so a new key at i changes the prefix of i + 1
    // too.
    if (i < head_.count) RefreshPrefix(i + 1);
  }
}

void TPage::SetValueAt(int i, uint32_t value) {
  WillChange();
  le::PutU32(Entry(i) + format_.keyLength, value);
  dirty_ = true;
}

void TPage::SetKeyCountAt(int i, uint32_t count) {
  if (IsLeaf()) return;
  // The most frequent change of all (every key operation moves the counts
  // on its path): the watcher keeps the old count, not a copy of the page.
  uint8_t* at = Entry(i) + format_.keyLength + 4;
  const uint32_t old = le::GetU32(at);
  if (watcher_) watcher_->BeforeCountChange(*this, i, old);
  le::PutU32(at, count);
  // Unsigned wraparound makes a decrease work: from 5 to 3 adds 2^32 - 2, which takes 2 off the
  // sum.
  countSum_ += count - old;
  dirty_ = true;
}

// Keeps countSum_ in step like SetKeyCountAt, but a position outside the page is ignored rather
// than written.
void TPage::RestoreKeyCountAt(int i, uint32_t count) {
  if (IsLeaf() || i < 1 || i > head_.count) return;
  uint8_t* at = Entry(i) + format_.keyLength + 4;
  countSum_ += count - le::GetU32(at);
  le::PutU32(at, count);
  dirty_ = true;
}

uint32_t TPage::TotalKeyCount() const {
  return IsLeaf() ? static_cast<uint32_t>(head_.count) : countSum_;
}

// Both ends are included, and to = from - 1 gives 0. Seven counts take one round of four and three
// single steps. Only for internal pages: on a leaf these bytes are not counts.
uint32_t TPage::SumCounts(int from, int to) const {
  // Four sums side by side: the counts lie one entry apart.
  const size_t size = static_cast<size_t>(EntrySize());
  const uint8_t* at = Entry(from) + format_.keyLength + 4;
  uint32_t a = 0, b = 0, c = 0, d = 0;
  int n = to - from + 1;
  for (; n >= 4; n -= 4, at += 4 * size) {
    a += le::GetU32(at);
    b += le::GetU32(at + size);
    c += le::GetU32(at + 2 * size);
    d += le::GetU32(at + 3 * size);
  }
  for (; n > 0; --n, at += size) a += le::GetU32(at);
  return a + b + c + d;
}

void TPage::RecountSum() {
  countSum_ = IsLeaf() || head_.count == 0 ? 0 : SumCounts(1, head_.count);
}

int TPage::EncodedSize(int i) const {
  int prefix = i == 1 ? 0 : PrefixAt(i);
  // With 10-byte keys, an entry sharing 7 bytes with its predecessor takes 10 - 7 + 6 = 9 bytes.
  return format_.keyLength - prefix + 6;
}

void TPage::RefreshPrefix(int i) {
  // The old size is read from the stored prefix, so it must come off before the prefix is
  // overwritten.
  head_.bytesUsed -= EncodedSize(i);
  SetPrefixAt(i, i == 1 ? 0 : static_cast<uint16_t>(CommonPrefixLength(Entry(i - 1), Entry(i))));
  head_.bytesUsed += EncodedSize(i);
}

// The value and subtree count of the new entry are left zero, so countSum_ still holds without an
// update.
void TPage::InsertKeyAfterCursor(const uint8_t* key) {
  WillChange();
  InsertKeyAt(std::clamp(cursor_, 0, head_.count) + 1, key);
}

void TPage::InsertEntryAfterCursor(const uint8_t* key, uint32_t value, uint32_t count) {
  const int at = std::clamp(cursor_, 0, head_.count) + 1;
  // Told before the entry goes in, with the clamped position, which is where a roll back will find
  // the entry.
  if (watcher_) watcher_->BeforeInsert(*this, at);
  InsertKeyAt(at, key);
  uint8_t* entry = Entry(at) + format_.keyLength;
  le::PutU32(entry, value);
  if (!IsLeaf()) {
    le::PutU32(entry + 4, count);
    countSum_ += count;
  }
}

// at is 1 to count + 1, and key must not point into this page, whose entries shift before it is
// copied. Bytes used is adjusted for two entries only. With 8-byte keys, a successor of prefix 3
// gives up 11 bytes; if the new key shares 3 bytes with its predecessor and 5 with the successor,
// 11 and 9 are added, 9 more in all.
void TPage::InsertKeyAt(int at, const uint8_t* key) {
  const int size = EntrySize();
  bool compressed = Compressed();
  if (compressed && at <= head_.count) head_.bytesUsed -= EncodedSize(at);  // its successor changes
  entries_.InsertZeroed(static_cast<size_t>(at - 1) * size, static_cast<size_t>(size));
  ++head_.count;
  std::memcpy(Entry(at), key, format_.keyLength);
  cursor_ = at;
  dirty_ = true;
  if (compressed) {
    SetPrefixAt(at, at == 1 ? 0 : static_cast<uint16_t>(CommonPrefixLength(Entry(at - 1), key)));
    head_.bytesUsed += EncodedSize(at);
    if (at < head_.count) {
      SetPrefixAt(at + 1, static_cast<uint16_t>(CommonPrefixLength(key, Entry(at + 1))));
      head_.bytesUsed += EncodedSize(at + 1);
    }
  }
}

void TPage::RemoveCurrentEntry() {
  if (cursor_ < 1 || cursor_ > head_.count) return;
  int at = cursor_;
  // The entry is still in place here, so the watcher can read its key, value and count.
  if (watcher_) watcher_->BeforeRemove(*this, at);
  bool compressed = Compressed();
  if (compressed) {
    head_.bytesUsed -= EncodedSize(at);
    // The successor's size comes off as well: its prefix refers to the entry being removed and is
    // computed anew below.
    if (at < head_.count) head_.bytesUsed -= EncodedSize(at + 1);
  }
  if (!IsLeaf()) countSum_ -= KeyCountAt(at);
  const int size = EntrySize();
  entries_.Erase(static_cast<size_t>(at - 1) * size, static_cast<size_t>(size));
  --head_.count;
  dirty_ = true;
  if (compressed && at <= head_.count) {
    SetPrefixAt(at, at == 1 ? 0 : static_cast<uint16_t>(CommonPrefixLength(Entry(at - 1), Entry(at))));
    head_.bytesUsed += EncodedSize(at);
  }
  // Removing the last entry of the page leaves the cursor at 0, from where an insert goes to
  // position 1.
  if (cursor_ > head_.count) cursor_ = head_.count;
}

void TPage::AppendEntries(const TPage& source, int from, int count) {
  if (count <= 0) return;
  WillChange();
  CopyEntriesIn(head_.count + 1, source, from, count);
  dirty_ = true;
  // A full recount, since the first copied entry now follows a different key and its prefix from
  // source no longer applies.
  ComputeBytesUsed();
}

// The cursor keeps its number, so it then marks a different entry than before.
void TPage::PrependEntries(const TPage& source, int from, int count) {
  if (count <= 0) return;
  WillChange();
  CopyEntriesIn(1, source, from, count);
  dirty_ = true;
  ComputeBytesUsed();
}

// Asking for more than the page holds empties it. The new first entry loses its predecessor, hence
// the recount of prefixes at the end.
void TPage::DropFirst(int count) {
  count = std::min(count, head_.count);
  if (count <= 0) return;
  WillChange();
  entries_.Erase(0, static_cast<size_t>(count) * EntrySize());
  entries_.Shrink();  // a split or merge may leave much room unused
  head_.count -= count;
  RecountSum();
  dirty_ = true;
  if (cursor_ > head_.count) cursor_ = head_.count;
  ComputeBytesUsed();
}

void TPage::DropLast(int count) {
  count = std::min(count, head_.count);
  if (count <= 0) return;
  WillChange();
  head_.count -= count;
  entries_.ResizeUnset(static_cast<size_t>(head_.count) * EntrySize());
  entries_.Shrink();
  RecountSum();
  dirty_ = true;
  if (cursor_ > head_.count) cursor_ = head_.count;
  ComputeBytesUsed();
}

// Rewrites each prefix before its size is read. The callers above have already told the watcher,
// so WillChange acts only when this is called directly on a watched page.
int TPage::ComputeBytesUsed() {
  WillChange();
  if (!Compressed()) {
    head_.bytesUsed = 0;
    return 0;
  }
  int total = 0;
  for (int i = 1; i <= head_.count; ++i) {
    SetPrefixAt(i, i == 1 ? 0 : static_cast<uint16_t>(CommonPrefixLength(Entry(i - 1), Entry(i))));
    total += EncodedSize(i);
  }
  head_.bytesUsed = total;
  return total;
}

int TPage::CommonPrefixLength(const uint8_t* a, const uint8_t* b) const {
  return static_cast<int>(CommonPrefix(a, b, format_.keyLength));
}

int TPage::Compare(const uint8_t* a, const uint8_t* b, int length) const {
  return CompareBytes(a, b, static_cast<uint16_t>(length), format_.descending ? 1 : 0);
}

namespace {

// A key's leading bytes (up to 8) as one number in index order, so that most
// probes of a search compare one word. Reads 8 bytes at the key or entry.
struct KeyHead {
  // n must be at least 1, since n = 0 would shift by 64; Bound returns before that. For n = 3 the
  // shift is 40, so only the first three bytes of an entry count.
  KeyHead(const uint8_t* key, int n, bool descending) {
    const int m = std::min(n, 8);
    shift = 64 - 8 * m;
    // Inverting the bits that remain reverses their order, so a descending index can use the same
    // < test.
    flip = descending ? ~uint64_t{0} >> shift : 0;
    uint8_t padded[8] = {};
    std::memcpy(padded, key, static_cast<size_t>(m));
    word = Of(padded);
  }
  uint64_t Of(const uint8_t* p) const {
    uint64_t w;
    std::memcpy(&w, p, 8);
    // The byte swap makes the first key byte the most significant, so that number order equals
    // byte order.
    return (__builtin_bswap64(w) >> shift) ^ flip;
  }
  int shift;
  uint64_t flip;
  uint64_t word;
};

}  // namespace

// Probes compare the heads first, then the bytes past the eighth. Entries
// narrower than 8 bytes (keys under 4 bytes) compare byte by byte.
template <bool kUpper>
int TPage::Bound(const uint8_t* key, int n) const {
  // The answer stays within lo..hi, and count + 1 means no entry qualifies. For keys 10, 20, 20,
  // 30 and key 20, the lower bound is 2 and the upper bound 4.
  int lo = 1, hi = head_.count + 1;
  if (n <= 0) return kUpper ? hi : lo;  // every entry equals an empty key
  // An entry the bound lies past: below key, or equal to it for the upper bound.
  auto before = [](int c) { return kUpper ? c <= 0 : c < 0; };
  const size_t size = static_cast<size_t>(EntrySize());
  const uint8_t* base = entries_.data();  // entry i at base + (i - 1) * size
  // Reading 8 bytes at the last of such entries would run past the storage.
  if (size < 8) {
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (before(Compare(base + static_cast<size_t>(mid - 1) * size, key, n))) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  const KeyHead head(key, n, format_.descending);
  const int rest = n - 8;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    const uint8_t* e = base + static_cast<size_t>(mid - 1) * size;
    const uint64_t w = head.Of(e);
    // Equal heads settle the order only for keys of up to 8 bytes; longer ones go on to the
    // remaining bytes.
    const int c = w != head.word ? (w < head.word ? -1 : 1) : rest > 0 ? Compare(e + 8, key + 8, rest) : 0;
    if (before(c)) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

int TPage::UpperBound(const uint8_t* key, int n) const { return Bound<true>(key, n); }

int TPage::LowerBound(const uint8_t* key, int n) const { return Bound<false>(key, n); }

bool TPage::FindExact(const uint8_t* key) { return FindPartial(key, format_.keyLength); }

bool TPage::FindPartial(const uint8_t* key, int n) {
  n = std::clamp(n, 0, static_cast<int>(format_.keyLength));
  cursor_ = 1;
  if (head_.count == 0) return false;
  int last = UpperBound(key, n) - 1;  // last entry not above the key
  cursor_ = std::max(last, 1);
  // An internal page returns false even for an equal key: there the cursor only names the child to
  // descend into.
  return IsLeaf() && last >= 1 && Compare(Entry(last), key, n) == 0;
}

void TPage::FindDeletePosition(const uint8_t* key) { FindExact(key); }

void TPage::FindInsertPosition(const uint8_t* key) {
  // The upper bound places a new key after equal ones, and the insert methods add behind the
  // cursor, so the order is kept.
  cursor_ = head_.count == 0 ? 0 : UpperBound(key, format_.keyLength) - 1;
}

int32_t TPage::SumCountsBefore(int i) const {
  if (IsLeaf()) return i - 1;
  if (i <= 1) return 0;
  // From whichever end is nearer: the page keeps the sum of all its counts.
  if (i - 1 <= head_.count - i + 1) return static_cast<int32_t>(SumCounts(1, i - 1));
  return static_cast<int32_t>(countSum_ - SumCounts(i, head_.count));
}

void TPage::InternalChoose(const uint8_t* key, int32_t& ordinal) {
  // A key below all entries still goes to the first child.
  cursor_ = std::max(UpperBound(key, format_.keyLength) - 1, 1);
  ordinal += SumCountsBefore(cursor_);
}

// On a leaf with keys 10, 20, 30 and ordinal 100, key 25 ends at entry 3 with ordinal 102 if
// nearest, else at entry 2 with ordinal 101; both return false.
bool TPage::SeekKey(const uint8_t* key, int32_t& ordinal, bool nearest) {
  cursor_ = 1;
  if (head_.count == 0) return false;
  if (!IsLeaf()) {
    InternalChoose(key, ordinal);
    return false;
  }
  const int k = format_.keyLength;
  int p = LowerBound(key, k);
  bool found = false;
  // Checked first because there is no entry p to compare in this case.
  if (p > head_.count) cursor_ = head_.count;
  else if (Compare(Entry(p), key, k) == 0) cursor_ = p, found = true;
  else cursor_ = (nearest || p == 1) ? p : p - 1;
  ordinal += cursor_ - 1;
  return found;
}

bool TPage::SeekKeyInRange(const uint8_t* key, const uint8_t* endKey, bool endSet, int32_t& ordinal,
                           bool nearest) {
  if (!endSet) return SeekKey(key, ordinal, nearest);
  cursor_ = 1;
  if (head_.count == 0) return false;
  const int k = format_.keyLength;
  int q = UpperBound(endKey, k);  // first entry above the end key
  if (!IsLeaf()) {
    int last = std::min(UpperBound(key, k), q) - 1;
    cursor_ = std::max(last, 1);
    ordinal += SumCountsBefore(cursor_);
    return false;
  }
  int p = LowerBound(key, k);
  bool found = false;
  // The entry at p is already beyond the end key, so the cursor stays on the last one within it,
  // even with nearest. For keys 10, 20, 30, key 25 and end key 27, p and q are both 3 and the
  // cursor goes to 2. If even the first entry is beyond the end, it stays on 1.
  if (q <= p && q <= head_.count) cursor_ = q > 1 ? q - 1 : 1;
  else if (p > head_.count) cursor_ = head_.count;
  else if (Compare(Entry(p), key, k) == 0) cursor_ = p, found = true;
  else cursor_ = (nearest || p == 1) ? p : p - 1;
  ordinal += cursor_ - 1;
  return found;
}

void TPage::SeekFirst(int32_t& ordinal) {
  (void)ordinal;  // the first key under the page keeps its ordinal
  cursor_ = 1;
}

void TPage::SeekLast(int32_t& ordinal) {
  cursor_ = std::max(head_.count, 1);
  // Skips the keys before the last entry: count - 1 on a leaf, the subtrees of all earlier
  // children on an internal page.
  if (head_.count > 0) ordinal += SumCountsBefore(head_.count);
}

void TPage::SeekAtOrAfter(int32_t& ordinal, const uint8_t* key) {
  cursor_ = 1;
  if (head_.count == 0) return;
  if (!IsLeaf()) return InternalChoose(key, ordinal);
  // When all keys are below key, the cursor stops on the last entry, which is then not at or after
  // it. Nothing is returned to tell this, so the caller has to compare.
  cursor_ = std::min(LowerBound(key, format_.keyLength), head_.count);
  ordinal += cursor_ - 1;
}

void TPage::SeekAtOrBefore(int32_t& ordinal, const uint8_t* key) {
  cursor_ = 1;
  if (head_.count == 0) return;
  if (!IsLeaf()) return InternalChoose(key, ordinal);
  // Lands on the last of equal keys, where SeekAtOrAfter takes the first. A key below all entries
  // gives entry 1, which is above it.
  cursor_ = std::max(UpperBound(key, format_.keyLength) - 1, 1);
  ordinal += cursor_ - 1;
}

// Values 7, 8, 9, 12 with the cursor on the first, n = 5 and direction 1 give 3. A cursor outside
// the entries gives 1 without reading any.
int TPage::CountConsecutive(int n, int direction) const {
  if (n < 1) return 0;
  if (cursor_ < 1 || cursor_ > head_.count) return 1;
  int step = direction == 1 ? 1 : -1;
  int found = 1;
  uint32_t expected = ValueAt(cursor_);
  for (int i = cursor_ + step; found < n && i >= 1 && i <= head_.count; i += step) {
    expected += static_cast<uint32_t>(step);
    if (ValueAt(i) != expected) break;
    ++found;
  }
  return found;
}
