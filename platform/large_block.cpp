/*
 * Keeps one resizable byte buffer either on the heap or in an anonymous mapping, with mapped_
 * telling which release call it needs. Resize carries the bytes from one kind to the other when
 * the capacity crosses kMappedBytes. The members change only once the new memory is in hand, so a
 * failure leaves the old block usable.
 */
#include "platform/large_block.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// Huge pages where the system offers them (advice only: no error matters).
void AdviseHuge(void* at, size_t length) {
#ifdef MADV_HUGEPAGE
  (void)madvise(at, length, MADV_HUGEPAGE);
#else
  (void)at;
  (void)length;
#endif
}

}  // namespace

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    // Frees the block held so far, which the exchanges below would otherwise leak.
    Reset();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

bool LargeBlock::Resize(size_t capacity, size_t keep) {
  if (capacity == 0) {
    Reset();
    return true;
  }
  if (capacity < kMappedBytes) {
    void* bytes = nullptr;
    if (mapped_) {
      bytes = std::malloc(capacity);
      if (!bytes) return false;
      if (keep > 0) std::memcpy(bytes, data_, keep);
      munmap(data_, capacity_);
    } else {
      // With data_ still null this acts as malloc; on failure the old block stays valid.
      bytes = std::realloc(data_, capacity);
      if (!bytes) return false;
    }
    data_ = static_cast<uint8_t*>(bytes);
    capacity_ = capacity;
    mapped_ = false;
    return true;
  }
  // Whole 2 MiB pieces.
  capacity = (capacity + kMappedBytes - 1) / kMappedBytes * kMappedBytes;
  // The capacity is now rounded up: 2 MiB plus one byte has become 4 MiB.
  void* bytes = MAP_FAILED;
  if (mapped_) {
    // keep plays no part here, since remapping preserves the contents up to the smaller size.
    bytes = mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
    if (bytes == MAP_FAILED) return false;
  } else {
    bytes = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (bytes == MAP_FAILED) return false;
    if (keep > 0) std::memcpy(bytes, data_, keep);
    std::free(data_);
  }
  AdviseHuge(bytes, capacity);
  data_ = static_cast<uint8_t*>(bytes);
  capacity_ = capacity;
  mapped_ = true;
  return true;
}

void LargeBlock::Reset() {
  if (mapped_)
    munmap(data_, capacity_);
  else
    std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
  mapped_ = false;
}

}  // namespace platform
