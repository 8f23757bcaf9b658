// TBlobBuffer: one open BLOB, its whole value held in memory. Reads, writes
// and size changes work on that memory; Load fills it from the value's block
// chain and Save writes it back, reusing the chain's blocks, taking new ones
// and releasing the surplus.
//
// TOpenBlobTable: the open BLOBs of one BLOB file (at most 64), in the order
// they were opened, each reached through its handle: a small positive
// counter that stays valid until the BLOB is closed. The memory of closed
// BLOBs (a few heap blocks of moderate size) is kept for the next ones, so
// that a pass opening a value on every record does not give its memory back
// to the system and take it again each time.
//
// Ownership: the table owns its buffers and the kept memory; a buffer
// borrows its TBlobFile.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/large_block.h"

class TBlobFile;

class TBlobBuffer {
 public:
  explicit TBlobBuffer(TBlobFile* owner);
  TBlobBuffer(const TBlobBuffer&) = delete;
  TBlobBuffer& operator=(const TBlobBuffer&) = delete;

  // Resizes the contents to exactly newSize bytes (0 or less frees them); new
  // bytes are zero. Any change of size marks the BLOB modified.
  void SetSize(int32_t newSize);
  // Room for count (> 0) bytes at offset (>= 0), which the caller fills at
  // once: the contents grow to at least offset + count bytes, and only the
  // new bytes before offset are made zero. Marks the BLOB modified.
  uint8_t* Room(int32_t offset, int32_t count);
  // The contents (nullptr when the size is 0).
  uint8_t* GetData() { return size_ ? data_.data() : nullptr; }
  const uint8_t* GetData() const { return size_ ? data_.data() : nullptr; }
  int32_t Size() const { return size_; }

  // Reads the chain at FirstBlock, owned by expectedOwner. 8963 for a chain
  // that leaves its blocks, loops, belongs to another record, claims more
  // bytes than the file holds or holds more bytes than its size; 8711 for a
  // chain shorter than its size.
  void Load(uint32_t expectedOwner);
  // Writes the contents (size above 0) as the chain of RecordNumber.
  void Save();
  // Releases the chain and sets FirstBlock to 0.
  void FreeChain();

  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  uint32_t RecordNumber() const { return recordNumber_; }
  void SetRecordNumber(uint32_t value) { recordNumber_ = value; }
  uint16_t FieldNumber() const { return fieldNumber_; }
  void SetFieldNumber(uint16_t value) { fieldNumber_ = value; }
  uint32_t FirstBlock() const { return firstBlock_; }
  void SetFirstBlock(uint32_t value) { firstBlock_ = value; }
  int32_t Handle() const { return handle_; }

 private:
  friend class TOpenBlobTable;
  // Room for at least size bytes, growing by doubling; the file's out of
  // memory status when there is none.
  void Reserve(size_t size);

  TBlobFile* owner_;
  bool modified_ = false;
  uint32_t recordNumber_ = 0;
  uint16_t fieldNumber_ = 0;
  uint32_t firstBlock_ = 0;
  platform::LargeBlock data_;  // of which the first size_ bytes are the value
  int32_t size_ = 0;
  int32_t handle_ = 0;
};

class TOpenBlobTable {
 public:
  static constexpr int kCapacity = 64;

  // Closed BLOBs' memory kept: at most kSpareCount blocks of at most
  // kSpareBytes each.
  static constexpr size_t kSpareCount = 4;
  static constexpr size_t kSpareBytes = 262144;

  // A new buffer with a fresh handle, appended, holding the largest block
  // kept; nullptr when the table is full.
  TBlobBuffer* Add(TBlobFile* owner);
  // The buffer of handle, or nullptr (0 and unknown handles).
  TBlobBuffer* Find(int32_t handle) const;
  // Frees the buffer of handle, its memory kept when it fits; later buffers
  // move down. False when unknown.
  bool Remove(int32_t handle);
  void Clear();
  // Frees the kept memory too.
  void Release();
  int Count() const { return static_cast<int>(slots_.size()); }
  TBlobBuffer* At(int index) const { return slots_[static_cast<size_t>(index)].get(); }

 private:
  // Keeps the memory of slot, displacing a smaller block when full.
  void Keep(TBlobBuffer& slot);

  std::vector<std::unique_ptr<TBlobBuffer>> slots_;
  std::vector<platform::LargeBlock> spares_;
  int32_t lastHandle_ = 0;
};
