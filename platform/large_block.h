// platform::LargeBlock: memory for one large byte value held whole (an open
// BLOB). Blocks of kMappedBytes and more are mapped from the system with
// huge pages asked for, so that filling a value of many megabytes costs a
// page fault per 2 MiB instead of one per 4 KiB, and they grow by remapping,
// not by copying; smaller blocks come from the heap.
//
// Ownership: the block owns its memory and frees it when reset or destroyed.
// Invariants:
//   1. data() is nullptr exactly when capacity() is 0.
//   2. A failed Resize leaves the block as it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class LargeBlock {
 public:
  static constexpr size_t kMappedBytes = size_t{2} << 20;

  LargeBlock() = default;
  ~LargeBlock() { Reset(); }
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  uint8_t* data() const { return data_; }
  size_t capacity() const { return capacity_; }

  // Room for at least capacity bytes (more when mapped), keeping the first
  // keep bytes (keep <= both capacities); false, with nothing changed, when
  // the memory cannot be had.
  [[nodiscard]] bool Resize(size_t capacity, size_t keep);
  void Reset();

 private:
  uint8_t* data_ = nullptr;
  size_t capacity_ = 0;
  bool mapped_ = false;
};

}  // namespace platform
