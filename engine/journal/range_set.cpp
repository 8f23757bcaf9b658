/*
 * Merges, splits and searches sorted byte ranges for the rollback journal, which asks through
 * Uncovered and Covers which bytes still need an image and records the answer through Add. Each
 * operation first picks a chunk by binary search over the chunks' last ends, then a range inside
 * it. Add alone changes the ranges, calling Split when a chunk overfills and Drop when a join
 * empties one. Chunks past used_ are spares, so searches stop at used_.
 */
#include "engine/journal/range_set.h"

#include <algorithm>

namespace {

using Range = RangeSet::Range;

// The first range of a chunk that ends at or after at.
std::vector<Range>::iterator EndingAtOrAfter(std::vector<Range>& ranges, int64_t at) {
  return std::lower_bound(ranges.begin(), ranges.end(), at, [](const Range& r, int64_t x) { return r.second < x; });
}

// Strictly after: a range ending exactly at the position holds none of the bytes from there on.
std::vector<Range>::const_iterator EndingAfter(const std::vector<Range>& ranges, int64_t at) {
  return std::upper_bound(ranges.begin(), ranges.end(), at, [](int64_t x, const Range& r) { return x < r.second; });
}

}  // namespace

size_t RangeSet::ChunkAtOrAfter(int64_t at) const {
  // Entries past used_ are stale, so the search must not reach them.
  return static_cast<size_t>(std::lower_bound(lastEnd_.begin(), lastEnd_.begin() + static_cast<std::ptrdiff_t>(used_), at) -
                             lastEnd_.begin());
}

void RangeSet::Add(int64_t from, int64_t to) {
  // Ranges mostly come in order: after the last one, or touching its end.
  if (used_ > 0 && from >= lastEnd_[used_ - 1]) {
    std::vector<Range>& last = chunks_[used_ - 1];
    if (from == lastEnd_[used_ - 1]) {
      last.back().second = to;
      lastEnd_[used_ - 1] = to;
      return;
    }
    if (last.size() < kChunk) {
      last.push_back({from, to});
      lastEnd_[used_ - 1] = to;
      return;
    }
  }
  size_t c = ChunkAtOrAfter(from);
  if (c == used_) {
    // After every range: onto the last chunk, or a new one.
    if (used_ == 0 || chunks_[used_ - 1].size() >= kChunk) {
      // A spare left by Clear or Drop is reused; otherwise both vectors grow together to keep
      // their indexes matched.
      if (used_ == chunks_.size()) {
        chunks_.emplace_back();
        lastEnd_.push_back(0);
      }
      chunks_[used_].clear();
      ++used_;
    }
    chunks_[used_ - 1].push_back({from, to});
    lastEnd_[used_ - 1] = to;
    return;
  }
  std::vector<Range>& first = chunks_[c];
  // Never the end iterator, since this chunk's last end is at or after from.
  auto at = EndingAtOrAfter(first, from);
  if (at->first > to) {
    // Apart from every range: in its place.
    first.insert(at, {from, to});
    if (first.size() > kChunk) Split(c);
    return;
  }
  // Joined with every range from at on that starts at or before to, in this
  // chunk and the ones after it.
  const auto index = at - first.begin();
  from = std::min(from, at->first);
  auto end = at;
  // With [10,20) [30,40) [60,70), adding [15,35) starts from 10, stretches to to 40 and stops at
  // 60, leaving [10,40) [60,70).
  while (end != first.end() && end->first <= to) {
    to = std::max(to, end->second);
    ++end;
  }
  bool onward = end == first.end();
  first.erase(at + 1, end);
  for (size_t next = c + 1; onward && next < used_;) {
    std::vector<Range>& later = chunks_[next];
    auto stop = later.begin();
    while (stop != later.end() && stop->first <= to) {
      to = std::max(to, stop->second);
      ++stop;
    }
    onward = stop == later.end();
    later.erase(later.begin(), stop);
    // next isn't advanced, because Drop moves the following chunk into that index.
    if (onward) Drop(next);  // the chunks after it move up
  }
  first[static_cast<size_t>(index)] = {from, to};
  lastEnd_[c] = first.back().second;
}

void RangeSet::Split(size_t c) {
  if (used_ == chunks_.size()) {
    chunks_.emplace_back();
    lastEnd_.push_back(0);
  }
  // The spare chunk at used_ moves in after c.
  std::rotate(chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1, chunks_.begin() + static_cast<std::ptrdiff_t>(used_),
              chunks_.begin() + static_cast<std::ptrdiff_t>(used_) + 1);
  std::rotate(lastEnd_.begin() + static_cast<std::ptrdiff_t>(c) + 1, lastEnd_.begin() + static_cast<std::ptrdiff_t>(used_),
              lastEnd_.begin() + static_cast<std::ptrdiff_t>(used_) + 1);
  ++used_;
  std::vector<Range>& full = chunks_[c];
  std::vector<Range>& half = chunks_[c + 1];
  // 129 ranges become 64 and 65.
  const auto middle = full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2);
  half.assign(middle, full.end());
  full.erase(middle, full.end());
  lastEnd_[c] = full.back().second;
  lastEnd_[c + 1] = half.back().second;
}

void RangeSet::Drop(size_t c) {
  chunks_[c].clear();
  std::rotate(chunks_.begin() + static_cast<std::ptrdiff_t>(c), chunks_.begin() + static_cast<std::ptrdiff_t>(c) + 1,
              chunks_.begin() + static_cast<std::ptrdiff_t>(used_));
  std::rotate(lastEnd_.begin() + static_cast<std::ptrdiff_t>(c), lastEnd_.begin() + static_cast<std::ptrdiff_t>(c) + 1,
              lastEnd_.begin() + static_cast<std::ptrdiff_t>(used_));
  --used_;
}

bool RangeSet::Covers(int64_t from, int64_t to) const {
  // Ends are whole numbers, so from + 1 finds a last end strictly beyond from.
  const size_t c = ChunkAtOrAfter(from + 1);
  if (c == used_) return false;
  const auto it = EndingAfter(chunks_[c], from);
  // One range is enough to test, as touching ranges are always joined.
  return it->first <= from && it->second >= to;
}

void RangeSet::Uncovered(int64_t from, int64_t to, std::vector<Range>& out) const {
  if (used_ == 0 || from >= lastEnd_[used_ - 1]) {
    out.push_back({from, to});
    return;
  }
  int64_t at = from;
  for (size_t c = ChunkAtOrAfter(from + 1); c < used_; ++c) {
    const std::vector<Range>& ranges = chunks_[c];
    // Only the first chunk needs the search; its last range ends beyond from, so at has moved on
    // by the next chunk.
    for (auto it = at == from ? EndingAfter(ranges, from) : ranges.begin(); it != ranges.end(); ++it) {
      if (it->first >= to) {
        out.push_back({at, to});
        return;
      }
      if (it->first > at) out.push_back({at, it->first});
      // For [15,35) against [10,20) [30,40), at goes 15, 20, 40 and only [20,30) is reported.
      at = std::max(at, it->second);
      if (at >= to) return;
    }
  }
  if (at < to) out.push_back({at, to});
}

void RangeSet::Clear() {
  for (size_t c = 0; c < used_; ++c) chunks_[c].clear();
  used_ = 0;
}
