// RangeSet: byte ranges [start, end) of one file, apart from each other and
// in order, for the journal's record of what its images cover. They are
// kept in chunks of at most kChunk ranges with each chunk's last end beside
// them: adding a range in the middle costs a search and a move inside one
// chunk, not one across the whole set, so a journal taking thousands of
// scattered images stays linear. The room of the chunks is kept across
// Clear.
//
// Invariants:
//   1. Every chunk in use holds 1..kChunk ranges; chunks_[0, used_) are in use.
//   2. Over all chunks in use, ranges are in order, each start < end, and
//      a range ends before the next one starts (touching ones are joined).
//   3. lastEnd_[c] is the end of chunk c's last range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class RangeSet {
 public:
  using Range = std::pair<int64_t, int64_t>;  // start, end
  static constexpr size_t kChunk = 128;

  // Adds [from, to) (from < to), joined with the ranges it overlaps or touches.
  void Add(int64_t from, int64_t to);
  // Appends to out the pieces of [from, to) that no range covers, in order.
  void Uncovered(int64_t from, int64_t to, std::vector<Range>& out) const;
  // True when one range holds all of [from, to) (from < to).
  bool Covers(int64_t from, int64_t to) const;
  // Calls f(start, end) for each range in order.
  template <typename F>
  void ForEach(F f) const {
    for (size_t c = 0; c < used_; ++c)
      for (const Range& r : chunks_[c]) f(r.first, r.second);
  }
  void Clear();
  bool Empty() const { return used_ == 0; }
  // True when no range reaches beyond at.
  bool EndsBefore(int64_t at) const { return used_ == 0 || lastEnd_[used_ - 1] <= at; }

 private:
  // The first chunk whose last range ends at or after at (used_ when none).
  size_t ChunkAtOrAfter(int64_t at) const;
  void Split(size_t c);  // a chunk over kChunk ranges becomes two
  void Drop(size_t c);   // an emptied chunk leaves the ones in use

  std::vector<std::vector<Range>> chunks_;
  std::vector<int64_t> lastEnd_;
  size_t used_ = 0;
};
