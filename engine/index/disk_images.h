// DiskImages: what the page cache knows of the index file's bytes without
// reading them: the page images known to be well formed, the offsets whose
// clean cached page may not be the disk's image, the images read last, and
// the images a flush is about to write (encoded once, for the journal to
// compare and the flush to write).
//
// A page image once checked, or written from a page, is known to be well
// formed and is not checked again when read back, until Clear: a change by
// another writer moves the file's change counter, and the index file clears
// the cache when it sees that. A sole writer (an exclusive open) takes no
// before-images from cached pages, so the images it reads are not compared
// with what their pages encode to.
//
// Invariants:
// 1. A verified offset holds on disk an image that decodes as a well-formed
//    page: checked when read, or written from a page. A failed write, a
//    change of the sole-writer mode or Clear forgets them all.
// 2. offDisk_ holds every offset whose clean cached page may not encode to
//    the disk's bytes: appended and not written since, or (not a sole
//    writer) read from an image that does not encode back the same.
// 3. A pending image was encoded from its page (compared by address, never
//    reached through) with no fetch, append, roll back or clear since.
//
// Ownership: owns its images.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/format/page_bytes.h"
#include "engine/index/loaded_images.h"
#include "engine/index/tree_page.h"

class DiskImages {
 public:
  // On while this process is the file's only writer.
  void SetSoleWriter(bool on) {
    soleWriter_ = on;
    verified_.clear();
  }
  bool SoleWriter() const { return soleWriter_; }

  // --- reading ---
  // Room for the read of offset (LoadedImages::Next); Read(serial) once the
  // read succeeded.
  uint8_t* ReadRoom(uint32_t offset, uint32_t& serial) { return loaded_.Next(offset, serial); }
  void Read(uint32_t serial) { loaded_.Filled(serial); }
  // The image read under serial at offset, still the disk's, or nullptr.
  const uint8_t* ReadImage(uint32_t serial, uint32_t offset) const { return loaded_.Image(serial, offset); }
  bool Verified(uint32_t offset) const {
    const size_t page = offset / kIndexPageSize;
    return page / 64 < verified_.size() && (verified_[page / 64] >> (page % 64) & 1) != 0;
  }
  void NoteVerified(uint32_t offset) {
    const size_t page = offset / kIndexPageSize;
    if (page / 64 >= verified_.size()) verified_.resize(page / 64 + 1, 0);
    verified_[page / 64] |= uint64_t{1} << (page % 64);
  }
  // The clean page at offset may not be the disk's image (invariant 2).
  void NoteOffDisk(uint32_t offset) {
    if (!OffDisk(offset)) offDisk_.push_back(offset);
  }
  bool OffDisk(uint32_t offset) const { return std::find(offDisk_.begin(), offDisk_.end(), offset) != offDisk_.end(); }

  // --- writing ---
  // offset is about to be written: the images read there no longer hold,
  // whether the write succeeds or not.
  void Writing(uint32_t offset) { loaded_.Forget(offset); }
  // offset now holds exactly what its page encodes to.
  void Written(uint32_t offset) {
    NoteVerified(offset);
    if (!offDisk_.empty()) offDisk_.erase(std::remove(offDisk_.begin(), offDisk_.end(), offset), offDisk_.end());
  }
  // What reached the disk is unknown.
  void WriteFailed() { verified_.clear(); }

  // --- pending images ---
  // page's image, encoded now and kept, or nullptr when it does not encode;
  // valid until the next call of the cache.
  const uint8_t* KeepPending(const TPage& page, uint32_t offset) {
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
      pending_.push_back({&page, offset, at});
    } catch (...) {
      pendingBytes_.ResizeUnset(at);
      throw;
    }
    return image;
  }
  // Begins meeting the pending images in ascending offset order.
  void SortPending() {
    if (pending_.size() > 1)
      std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) { return a.offset < b.offset; });
    nextPending_ = 0;
  }
  // The pending image of page (met in ascending offset order since
  // SortPending), or nullptr.
  const uint8_t* PendingOf(const TPage& page) {
    while (nextPending_ < pending_.size() && pending_[nextPending_].offset < page.Offset()) ++nextPending_;
    if (nextPending_ == pending_.size() || pending_[nextPending_].page != &page) return nullptr;
    return pendingBytes_.data() + pending_[nextPending_].at;
  }
  void ForgetPending() {
    pending_.clear();
    pendingBytes_.clear();
    // Room for the images of a usual flush stays for the next one; the
    // room a large one took is given back.
    if (pendingBytes_.capacity() > 64 * kIndexPageSize) pendingBytes_ = PageBytes();
  }

  void Clear() {
    verified_.clear();
    offDisk_.clear();
    loaded_.Clear();
    ForgetPending();
  }

 private:
  bool soleWriter_ = false;
  std::vector<uint64_t> verified_;  // one bit per page of the file
  std::vector<uint32_t> offDisk_;
  LoadedImages loaded_;
  struct Pending {
    const TPage* page;
    uint32_t offset;
    size_t at;  // in pendingBytes_
  };
  std::vector<Pending> pending_;
  PageBytes pendingBytes_;  // the pending images, one after the other
  size_t nextPending_ = 0;  // PendingOf's place
};
