// Writing a cache's dirty entries (records, index pages, BLOB blocks) back to
// their file: in file order, in runs of entries that lie one right behind the
// other, one write per run.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The most entries of entryBytes each in one run when the writer bounds its
// buffer: 32 KB, or 64 entries where they are larger.
inline size_t RunEntryLimit(size_t entryBytes) {
  constexpr size_t kRunBytes = 32768;
  constexpr size_t kRunEntries = 64;
  return std::max(kRunEntries, kRunBytes / std::max<size_t>(entryBytes, 1));
}

// Sorts entries by positionOf(entry) (a number: an offset, a record number;
// entries already in order are left as they are) and calls writeRun(run)
// for each run, a span of at most most entries whose positions follow one
// another by stride, in ascending order. writeRun makes the run's one write;
// when it throws, the runs behind it are not offered.
template <typename Entry, typename PositionOf, typename WriteRun>
void WriteInRuns(std::vector<Entry>& entries, PositionOf positionOf, int64_t stride, size_t most,
                 WriteRun&& writeRun) {
  auto before = [&positionOf](const Entry& a, const Entry& b) { return positionOf(a) < positionOf(b); };
  if (!std::is_sorted(entries.begin(), entries.end(), before)) std::sort(entries.begin(), entries.end(), before);
  for (size_t begin = 0; begin < entries.size();) {
    size_t end = begin + 1;
    while (end < entries.size() && end - begin < most &&
           static_cast<int64_t>(positionOf(entries[end])) ==
               static_cast<int64_t>(positionOf(entries[end - 1])) + stride)
      ++end;
    writeRun(std::span<Entry>(entries.data() + begin, end - begin));
    begin = end;
  }
}
