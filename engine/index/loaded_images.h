// LoadedImages: the plain images of the last few pages read from the index
// file, exactly as read, each under the serial of its read. A page decoded
// from one of them names that serial; while the image is still here and
// nothing has written its offset since, it is the page's bytes on disk, also
// where the page would not encode back to them. The page cache reads into
// the room Next gives, so keeping them costs no copy.
//
// Invariants:
// 1. A slot's serial is 0 or the serial of the read that filled it; serials
//    count from 1 and never repeat within 2^32 reads.
// 2. Image(serial, offset) is non-null only for the slot that read filled
//    with offset's bytes, and only until Forget(offset) or Clear.
//
// Ownership: owns its room (kSlots pages, made at the first read).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/format/index_page.h"

class LoadedImages {
 public:
  static constexpr uint32_t kSlots = 8;

  // Room for the next read of offset; the read's serial in serial. The
  // image counts once Filled(serial) says the read succeeded.
  uint8_t* Next(uint32_t offset, uint32_t& serial) {
    if (!bytes_) bytes_ = std::make_unique_for_overwrite<uint8_t[]>(size_t{kSlots} * kIndexPageSize);
    if (++serial_ == 0) {  // after 2^32 reads: no old serial may match again
      Clear();
      serial_ = 1;
    }
    serial = serial_;
    Slot& slot = slots_[serial % kSlots];
    slot = {0, offset};
    return At(serial);
  }
  void Filled(uint32_t serial) { slots_[serial % kSlots].serial = serial; }

  // The image read under serial for offset, or nullptr once it is gone.
  const uint8_t* Image(uint32_t serial, uint32_t offset) const {
    if (serial == 0) return nullptr;
    const Slot& slot = slots_[serial % kSlots];
    return slot.serial == serial && slot.offset == offset ? At(serial) : nullptr;
  }

  // The file at offset is about to change, or has: its images no longer hold.
  void Forget(uint32_t offset) {
    for (Slot& slot : slots_)
      if (slot.offset == offset) slot.serial = 0;
  }
  void Clear() {
    for (Slot& slot : slots_) slot.serial = 0;
  }

 private:
  struct Slot {
    uint32_t serial = 0;
    uint32_t offset = 0;
  };
  uint8_t* At(uint32_t serial) const { return bytes_.get() + size_t{serial % kSlots} * kIndexPageSize; }

  std::unique_ptr<uint8_t[]> bytes_;
  std::array<Slot, kSlots> slots_{};
  uint32_t serial_ = 0;
};
