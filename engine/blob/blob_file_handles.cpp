// TBlobFile: the open BLOBs and their handles. The handle operations return
// their status instead of raising; loads and saves raise.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/blob/blob_file.h"
#include "engine/region_locks.h"
#include "engine/blob/blob_file_owner.h"

// Holds opened BLOBs as memory buffers in openBlobs_, each reached by a handle and tied to a
// field, a record and the first block of its chain. OpenBlob loads an existing chain; reads,
// writes and truncation then work on the buffer, and SaveBlobs moves the modified ones to blocks.
// Saving can change a first block, so StoreBlobPointers has to run after it for the record to get
// the final offset.
EngineErrorCode TBlobFile::OpenBlob(uint32_t firstBlock, uint16_t fieldNumber, uint32_t recordNumber,
                                    int32_t& handle) {
  handle = 0;
  TBlobBuffer* blob = openBlobs_.Add(this);
  if (!blob) return ec::TooManyBlobs;
  blob->SetFieldNumber(fieldNumber);
  blob->SetFirstBlock(firstBlock);
  blob->SetRecordNumber(recordNumber);
  // A first block of 0 means no stored value: the BLOB starts empty and nothing is read.
  if (firstBlock != 0) {
    try {
      blob->Load(recordNumber);
    } catch (...) {
      openBlobs_.Remove(blob->Handle());  // a failed load keeps no slot
      throw;
    }
  }
  handle = blob->Handle();
  return ec::None;
}

EngineErrorCode TBlobFile::CloseBlob(int32_t handle, uint32_t& firstBlock) {
  TBlobBuffer* blob = openBlobs_.Find(handle);
  if (!blob) return ec::InvalidBlobHandle;
  // Taken before Remove, which gives up the slot. Nothing is saved here, so the caller gets the
  // offset as of the last save or load.
  firstBlock = blob->FirstBlock();
  openBlobs_.Remove(handle);
  return ec::None;
}

EngineErrorCode TBlobFile::ReadBlob(int32_t handle, int32_t offset, void* buffer, int32_t count,
                                    int32_t& bytesRead) {
  bytesRead = 0;
  TBlobBuffer* blob = openBlobs_.Find(handle);
  if (!blob) return ec::InvalidBlobHandle;
  if (offset < 0 || count < 0) return ec::InvalidBlobLength;
  const int64_t size = blob->Size();
  EngineErrorCode code = ec::None;
  int64_t n = count;
  // Reading past the end is a partial success: with 100 bytes stored, 20 from offset 90 give 10
  // bytes and EndOfBlob, and offset 100 gives 0 bytes. The sum is 64-bit so that it cannot
  // overflow.
  if (int64_t{offset} + count > size) {
    code = ec::EndOfBlob;
    n = offset < size ? size - offset : 0;
  }
  if (n > 0) std::memcpy(buffer, blob->GetData() + offset, static_cast<size_t>(n));
  bytesRead = static_cast<int32_t>(n);
  return code;
}

EngineErrorCode TBlobFile::WriteBlob(int32_t handle, int32_t offset, const void* buffer,
                                     int32_t count) {
  TBlobBuffer* blob = openBlobs_.Find(handle);
  if (!blob) return ec::InvalidBlobHandle;
  const int64_t end = int64_t{offset} + count;
  if (offset < 0 || count < 0 || end > MaxBlobSize()) return ec::InvalidBlobLength;
  // An empty write can still grow the value: count 0 at offset 50 makes a 20-byte BLOB 50 bytes
  // long, while at offset 10 it changes nothing.
  if (count > 0)
    std::memcpy(blob->Room(offset, count), buffer, static_cast<size_t>(count));
  else if (end > blob->Size())
    blob->SetSize(static_cast<int32_t>(end));
  return ec::None;
}

EngineErrorCode TBlobFile::TruncateBlob(int32_t handle, int32_t newSize) {
  TBlobBuffer* blob = openBlobs_.Find(handle);
  if (!blob) return ec::InvalidBlobHandle;
  if (newSize < 0 || newSize > MaxBlobSize()) return ec::InvalidBlobLength;
  // A size above the current one is accepted too, so this also extends the value.
  blob->SetSize(newSize);
  return ec::None;
}

EngineErrorCode TBlobFile::GetBlobSize(int32_t handle, int32_t& size) {
  size = 0;
  TBlobBuffer* blob = openBlobs_.Find(handle);
  if (!blob) return ec::InvalidBlobHandle;
  size = blob->Size();
  return ec::None;
}

int64_t TBlobFile::MaxBlobSize() const {
  // Blocks up to the lock region, each with its data area.
  const int64_t blocks = (kRegionWriteLockStart - kBlobHeaderSize) / blockSize_;
  // Capped at INT32_MAX because offsets and sizes are passed as int32_t.
  return std::min<int64_t>(INT32_MAX, blocks * GetBlockDataSize());
}

bool TBlobFile::IsValidBlobHandle(int32_t handle) const { return openBlobs_.Find(handle) != nullptr; }

TBlobBuffer* TBlobFile::GetBlobBuffer(int32_t handle) const { return openBlobs_.Find(handle); }

// Applies to every open BLOB, modified or not. A BLOB opened with record number 0 needs this
// before SaveBlobs, which refuses to store a value without its record.
void TBlobFile::SetBlobRecordNumber(uint32_t recordNumber) {
  for (int i = 0; i < openBlobs_.Count(); ++i) openBlobs_.At(i)->SetRecordNumber(recordNumber);
}

void TBlobFile::SaveBlobs() {
  // One record's BLOBs only, checked before anything is written.
  uint32_t previous = 0;
  for (int i = 0; i < openBlobs_.Count(); ++i) {
    TBlobBuffer* blob = openBlobs_.At(i);
    if (!blob->Modified()) continue;
    // An empty value without a chain needs no block written or freed, so it may still lack a
    // record number.
    const bool hasWork = blob->Size() > 0 || blob->FirstBlock() != 0;
    if (hasWork && blob->RecordNumber() == 0) Raise(ec::BlobsCorrupt);
    if (previous != 0 && blob->RecordNumber() != previous) Raise(ec::BlobsCorrupt);
    previous = blob->RecordNumber();
  }
  for (int i = 0; i < openBlobs_.Count(); ++i) {
    TBlobBuffer* blob = openBlobs_.At(i);
    if (!blob->Modified()) continue;
    // An empty value keeps no blocks: its old chain is freed instead of saved.
    if (blob->Size() > 0)
      blob->Save();
    else
      blob->FreeChain();
  }
}

void TBlobFile::StoreBlobPointers(bool logical, uint8_t* record) {
  for (int i = 0; i < openBlobs_.Count(); ++i) {
    TBlobBuffer* blob = openBlobs_.At(i);
    // Unmodified BLOBs are stored as well. Only the record buffer changes here; writing the record
    // is left to the caller.
    owner_->StoreBlobPointer(logical, blob->FieldNumber(), record, blob->FirstBlock());
  }
}

// Saves nothing: changes not yet passed through SaveBlobs are lost.
void TBlobFile::FreeBlobBuffers() { openBlobs_.Clear(); }
