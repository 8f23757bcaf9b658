// TBlock: one block of a BLOB file as held in the block cache. A block is B
// bytes on disk: an 18-byte block header (previous block, next block, bytes
// used, owner record, total size) and a data area of B - 18 bytes.
//
// The decoded header fields are the working copy; LoadFromDiskImage fills
// them from a disk image and SaveToDiskImage writes them back. Setters mark
// the block dirty only when a value changes. The block cache of its BLOB
// file owns every TBlock and is the block's TBlockOwner (it outlives the
// block); a pinned block is never evicted. A block and its data
// area are one allocation (Make), so a cached block costs little beyond its
// B bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/engine_error_code.h"

inline constexpr int kBlockHeaderSize = 18;

class TBlock;

// What a block needs of the file whose cache holds it: its list of dirty
// blocks, the table's cipher and the file's errors. The BLOB file
// implements it.
class TBlockOwner {
 public:
  virtual ~TBlockOwner() = default;
  // Called by a block that turns dirty or clean.
  virtual void NoteDirty(TBlock& block) = 0;
  // Called before the first change of a block that holds what the file
  // holds at its offset (read from it, or written to it since).
  virtual void BeforeFirstChange(TBlock& block) = 0;
  // Enciphers or deciphers a run in place.
  virtual void Cipher(uint8_t* data, size_t length) const = 0;
  // Raises code naming the file.
  [[noreturn]] virtual void Raise(EngineErrorCode code) const = 0;
};

class TBlock {
 public:
  // A block with a zero-filled data area of blockSize - 18 bytes.
  // owner: the file whose cache takes the block; it must outlive the block.
  static std::unique_ptr<TBlock> Make(TBlockOwner* owner, uint32_t offset, int blockSize);
  static void operator delete(void* p) { ::operator delete(p); }
  TBlock(const TBlock&) = delete;
  TBlock& operator=(const TBlock&) = delete;
  // Leaves its file's list of dirty blocks.
  ~TBlock();

  // Zeroes the header, the data area and every decoded field; not dirty,
  // nor as on disk.
  void Clear();
  // image: B bytes as read from disk; deciphered in place for an encrypted
  // table. Leaves the block clean.
  void LoadFromDiskImage(uint8_t* image);
  // Writes the block's B-byte disk image (enciphered for an encrypted table).
  // The dirty flag is left alone: the flush clears it once the image is on disk.
  void SaveToDiskImage(uint8_t* image) const;
  // The B-byte disk image of a block that is not cached: these header
  // fields, count bytes of data from data and zeros behind them (enciphered
  // through owner, as SaveToDiskImage does).
  static void MakeDiskImage(const TBlockOwner& owner, int blockSize, uint32_t prev, uint32_t next,
                            uint32_t ownerRecord, uint32_t totalSize, const uint8_t* data, int32_t count,
                            uint8_t* image);

  // Copies min(count, bytes used - offset) bytes of the data area from offset;
  // returns that number. offset + count beyond the data area raises 10029.
  int32_t ReadData(int32_t offset, int32_t count, void* destination) const;
  // Copies count bytes to offset, sets bytes used to offset + count and marks
  // the block dirty; returns count. Beyond the data area raises 10029.
  int32_t WriteData(int32_t offset, int32_t count, const void* source);

  uint32_t Offset() const { return offset_; }
  bool Dirty() const { return dirty_; }
  // Keeps the file's list of dirty blocks (TBlobFile::DirtyBlocks) in step.
  // Clean again after a write: the block is what the file holds.
  void SetDirty(bool value);
  bool Pinned() const { return pins_ > 0; }
  int DataSize() const { return static_cast<int>(dataSize_); }
  const uint8_t* Data() const { return DataArea(); }

  uint16_t BytesUsed() const { return bytesUsed_; }
  uint32_t OwnerRecord() const { return ownerRecord_; }
  uint32_t TotalSize() const { return totalSize_; }
  uint32_t PrevBlock() const { return prevBlock_; }
  uint32_t NextBlock() const { return nextBlock_; }
  void SetTotalSize(uint32_t value);
  void SetOwnerRecord(uint32_t value);
  void SetPrevBlock(uint32_t value);
  void SetNextBlock(uint32_t value);

 private:
  friend class TBlockPin;
  friend class TBlobFile;  // keeps dirtySlot_
  TBlock(TBlockOwner* owner, uint32_t offset, size_t dataSize)
      : owner_(owner), offset_(offset), dataSize_(static_cast<uint32_t>(dataSize)) {}
  // The data area, right behind the object in its allocation.
  uint8_t* DataArea() { return reinterpret_cast<uint8_t*>(this) + sizeof(TBlock); }
  const uint8_t* DataArea() const { return reinterpret_cast<const uint8_t*>(this) + sizeof(TBlock); }
  // Sets a header field; a new value makes the block dirty.
  void Change(uint32_t& field, uint32_t value);
  // Before any change: the owner is told of the first one.
  void WillChange() {
    if (!asOnDisk_) return;
    asOnDisk_ = false;
    owner_->BeforeFirstChange(*this);
  }

  TBlockOwner* owner_;  // borrowed: the file whose cache holds the block
  uint32_t offset_;
  uint32_t dataSize_;
  int pins_ = 0;
  bool dirty_ = false;
  // Holds exactly what the file holds at its offset: loaded from a disk
  // image, or clean after a write, and not changed since.
  bool asOnDisk_ = false;
  int32_t dirtySlot_ = -1;  // place in the file's list of dirty blocks
  uint16_t bytesUsed_ = 0;
  uint32_t ownerRecord_ = 0;
  uint32_t totalSize_ = 0;
  uint32_t prevBlock_ = 0;
  uint32_t nextBlock_ = 0;
};

// Holds a block in the cache for as long as it lives: a walk pins the blocks
// it stands on so that fetching the next one can never evict them.
class TBlockPin {
 public:
  TBlockPin() = default;
  explicit TBlockPin(TBlock* block) { Reset(block); }
  ~TBlockPin() { Reset(nullptr); }
  TBlockPin(const TBlockPin&) = delete;
  TBlockPin& operator=(const TBlockPin&) = delete;

  void Reset(TBlock* block) {
    if (block) ++block->pins_;
    if (block_) --block_->pins_;
    block_ = block;
  }
  TBlock* get() const { return block_; }
  TBlock* operator->() const { return block_; }

 private:
  TBlock* block_ = nullptr;
};
