// Replacement of the global allocation functions. Each block carries a
// header in front of the caller's bytes: its size and whether it is counted.
#include "bench/heap_counter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
namespace {

// Blocks are counted while at least one HeapCounting object lives; a depth rather than a flag lets
// such objects nest.
int countingDepth = 0;
int64_t inUse = 0;
int64_t peak = 0;

struct Header {
  size_t size;
  size_t counted;
};
constexpr size_t kBaseAlign = alignof(std::max_align_t);
// Keeps the header within one alignment unit, which the space reckoned in Allocate relies on.
static_assert(sizeof(Header) <= kBaseAlign);

// The header sits right before the user block; the block starts offset
// bytes after what malloc returned (offset stored just before the header).
void* Allocate(size_t size, size_t align, bool nothrow) {
  if (align < kBaseAlign) align = kBaseAlign;
  const size_t front = align + sizeof(size_t);  // room for offset and header
  // Rounds up to a multiple of align so that the caller's bytes stay aligned. With 8-byte size_t
  // and align 16, front is 24 and lead 32: the offset lies at bytes 8 to 15, the header at 16 to
  // 31, and the user block starts at 32.
  const size_t lead = (front + align - 1) / align * align;
  void* raw = nullptr;
  // The size check keeps lead + size from wrapping round. aligned_alloc is given a multiple of the
  // alignment: for align 64 and size 100, lead is 128 and the 228 bytes become 256. A request for
  // zero bytes still gets a block, since lead is never zero.
  if (size <= SIZE_MAX - lead) raw = align == kBaseAlign ? std::malloc(lead + size) : std::aligned_alloc(align, (lead + size + align - 1) / align * align);
  if (!raw) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  char* user = static_cast<char*>(raw) + lead;
  auto* header = reinterpret_cast<Header*>(user - sizeof(Header));
  header->size = size;
  // The choice is stored with the block, so Release subtracts just what was added, even if
  // counting has started or stopped in between.
  header->counted = countingDepth > 0 ? 1 : 0;
  auto* offset = reinterpret_cast<size_t*>(user - sizeof(Header) - sizeof(size_t));
  *offset = lead;
  if (header->counted) {
    // Only the bytes asked for are counted, not the header or padding.
    inUse += static_cast<int64_t>(size);
    if (inUse > peak) peak = inUse;
  }
  return user;
}

void Release(void* p) {
  if (!p) return;
  char* user = static_cast<char*>(p);
  auto* header = reinterpret_cast<Header*>(user - sizeof(Header));
  if (header->counted) inUse -= static_cast<int64_t>(header->size);
  // Read before the block is freed, as it gives the way back to the address malloc or
  // aligned_alloc returned.
  const size_t lead = *reinterpret_cast<size_t*>(user - sizeof(Header) - sizeof(size_t));
  std::free(user - lead);
}

}  // namespace

int64_t HeapInUse() { return inUse; }
int64_t HeapPeak() { return peak; }
// The peak restarts from the present use, not zero, because blocks still held count towards the
// next high.
void ResetHeapPeak() { peak = inUse; }

HeapCounting::HeapCounting() { ++countingDepth; }
HeapCounting::~HeapCounting() { --countingDepth; }

}  // namespace bench

// Alignment 0 means no special wish; Allocate raises it to the base alignment.
void* operator new(size_t n) { return bench::Allocate(n, 0, false); }
void* operator new[](size_t n) { return bench::Allocate(n, 0, false); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return bench::Allocate(n, 0, true); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return bench::Allocate(n, 0, true); }
void* operator new(size_t n, std::align_val_t a) { return bench::Allocate(n, static_cast<size_t>(a), false); }
void* operator new[](size_t n, std::align_val_t a) { return bench::Allocate(n, static_cast<size_t>(a), false); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return bench::Allocate(n, static_cast<size_t>(a), true);
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return bench::Allocate(n, static_cast<size_t>(a), true);
}
// All forms of delete lead to the same Release: size and offset come from the block itself, so the
// size and alignment arguments are not needed. New and delete must be replaced together, because
// Release expects a header before every block.
void operator delete(void* p) noexcept { bench::Release(p); }
void operator delete[](void* p) noexcept { bench::Release(p); }
void operator delete(void* p, size_t) noexcept { bench::Release(p); }
void operator delete[](void* p, size_t) noexcept { bench::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { bench::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { bench::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { bench::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { bench::Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { bench::Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { bench::Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { bench::Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { bench::Release(p); }
