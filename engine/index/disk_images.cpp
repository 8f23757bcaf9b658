/*
 * Encodes pages into one growing buffer for a coming flush, and resets what is known of the disk.
 */
#include "engine/index/disk_images.h"

const uint8_t* DiskImages::KeepPending(const TPage& page, uint32_t offset) {
  const size_t at = pendingBytes_.size();
  // Doubling: the images kept so far are copied along a few times only.
  if (at + kIndexPageSize > pendingBytes_.capacity())
    pendingBytes_.Reserve(std::max(at + kIndexPageSize, 2 * pendingBytes_.capacity()));
  pendingBytes_.ResizeUnset(at + kIndexPageSize);
  uint8_t* const image = pendingBytes_.data() + at;
  try {
    if (!page.EncodeImage(image)) {
      pendingBytes_.ResizeUnset(at);
      return nullptr;
    }
    // Keeps the position, not the pointer, because later growth can move the buffer.
    pending_.push_back({&page, offset, at});
  } catch (...) {
    pendingBytes_.ResizeUnset(at);
    throw;
  }
  return image;
}

// The sole-writer mode is left as it was.
void DiskImages::Clear() {
  verified_.clear();
  offDisk_.clear();
  loaded_.Clear();
  ForgetPending();
}
