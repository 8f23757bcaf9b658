// Heap high-water of the engine. The benchmark replaces the global operator
// new and delete; while a HeapCounting scope is alive every block allocated
// is tagged and counted, and freeing a tagged block (at any time) takes its
// bytes off again. Blocks allocated outside a scope are never counted.
// Single-threaded, as the engine is.
#pragma once

#include <cstdint>

namespace bench {

// Bytes of counted blocks alive now, and the most there were since the
// last ResetHeapPeak.
int64_t HeapInUse();
int64_t HeapPeak();
void ResetHeapPeak();  // peak := bytes in use now

// Counts the allocations made while it lives (scopes nest).
class HeapCounting {
 public:
  HeapCounting();
  ~HeapCounting();
  HeapCounting(const HeapCounting&) = delete;
  HeapCounting& operator=(const HeapCounting&) = delete;
};

}  // namespace bench
