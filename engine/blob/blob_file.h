// TBlobFile: a table's BLOB file (".BLB"). Every memo or picture value is a
// chain of fixed-size blocks; released blocks form a last-in-first-out free
// list that allocation reuses before the file grows.
//
// Layout: a 512-byte header (change counter at 0, version 3 at 8, free-list
// head at 9, end offset at 13), then blocks of B bytes, block k at 512 + k*B.
//
// The file keeps a cache of recently used blocks (about 256 KB of block data,
// most recently used first), a header-current flag (the header is known to
// match the file while set) and the table of open BLOBs (at most 64) that the
// data file reaches through handles: small positive counters, never pointers.
//
// Ownership: the file owns its cached blocks and its open BLOB buffers; its
// TBlobFileOwner (the table's data file) is borrowed and outlives it.
//
// Safety: every chain walk remembers the blocks it passed and follows only
// links to block boundaries inside the file, so a damaged chain never hangs,
// never frees a block twice and never frees another record's block. The file
// never grows into the lock region at 0x7FFF0001.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/blob/blob_block.h"
#include "engine/blob/blob_buffer.h"
#include "engine/slot_list.h"
#include "engine/engine_error_code.h"
#include "engine/file_handler.h"
#include "engine/region_locks.h"

class TBlobFileOwner;

inline constexpr int kBlobHeaderSize = 512;
inline constexpr uint8_t kBlobFileVersion = 3;
inline constexpr int kBlockCacheBytes = 262140;
// Start of the lock region; no block may reach it.
inline constexpr int64_t kBlobFileLimit = 0x7FFF0001;
inline constexpr int64_t kBlobWriteLockOffset = kRegionWriteLockStart;
inline constexpr int64_t kBlobWriteLockLength = kRegionWriteLockLength;

// The blocks one walk along one chain has passed.
class TChainWalk {
 public:
  bool Visited(uint32_t offset) const { return visited_.count(offset) != 0; }
  void Mark(uint32_t offset) { visited_.insert(offset); }

 private:
  std::unordered_set<uint32_t> visited_;
};

class TBlobFile : public TFileHandler, public TBlockOwner {
 public:
  explicit TBlobFile(TBlobFileOwner* owner);
  ~TBlobFile() override;  // closes; never throws
  // Raises code naming this file (the block's errors too).
  [[noreturn]] void Raise(EngineErrorCode code) const override { TFileHandler::Raise(code); }

  // --- file (blob_file_format.cpp) ---
  // The name trimmed of blanks with its extension replaced by ".BLB".
  std::string GetFullFileName(const std::string& name) const override;
  // Opens and reads the header; 12035 for a version other than 3.
  void Open() override;
  // Frees the open BLOBs and every cached block without writing; closes.
  void Close() override;
  // Creates the file (exclusive use) with a fresh header: 512 bytes, counter 1.
  void CreateFile() override;
  void ReadHeader();
  void WriteHeader();  // counter + 1, then writes the 512 bytes
  // Cuts the file to its header and resets the header image; writes no header.
  void EmptyFile();
  // Re-reads the header and drops the cache when another cursor changed the
  // file; nothing while the header is current.
  void CheckForChanges();
  // The same, with the counter already read under the lock held since.
  void CheckForChanges(uint32_t onDisk);
  // The change counter as the file holds it now: one read, the header is not.
  uint32_t ReadChangeCounter();

  int GetBlockSize() const { return blockSize_; }
  int GetBlockDataSize() const { return blockSize_ - kBlockHeaderSize; }
  // The most one BLOB can hold: the data areas of every block the file has
  // room for below its lock region.
  int64_t MaxBlobSize() const;
  uint32_t GetChangeCounter() const;
  uint8_t GetVersion() const { return header_[8]; }
  uint32_t GetFreeListHead() const;
  void SetFreeListHead(uint32_t offset);
  uint32_t GetEndOffset() const;
  void SetEndOffset(uint32_t offset);
  // The offset the next allocation takes.
  uint32_t GetNextFreeOffset() const;
  // Number of whole blocks below the end offset.
  uint32_t GetBlockCount() const;
  // A link may name only a block boundary at or above 512 and below the end.
  bool IsValidLink(uint32_t offset) const;

  bool HeaderCurrent() const { return headerCurrent_; }
  void SetHeaderCurrent(bool value) { headerCurrent_ = value; }
  TBlobFileOwner* Owner() const { return owner_; }

  // Enciphers or deciphers a run in place with the table's record key pair.
  void Cipher(uint8_t* data, size_t length) const override;

  // --- block cache (blob_file_cache.cpp) ---
  // The cached block at offset (a valid link), read from the file when not
  // cached; moved to the front. 8963 for an offset that names no block.
  TBlock* GetBlock(uint32_t offset);
  // Writes every dirty block, sorted by offset, one write per run of adjacent
  // blocks; blocks turn clean only once their run is on disk.
  void FlushBlocks();
  // Offsets of the blocks FlushBlocks would write.
  std::vector<uint32_t> DirtyBlockOffsets() const;
  // Called by a cached block that turns dirty or clean.
  void NoteDirty(TBlock& block) override;
  // An exclusive file's journal keeps the block's disk image now rather
  // than read it back before the block is written.
  void BeforeFirstChange(TBlock& block) override;
  // Drops clean, unpinned blocks from the back until the capacity is met.
  void TrimBlockCache();
  // Frees every cached block, dirty or not.
  void ClearBlockCache();
  int BlockCacheCapacity() const { return capacity_; }

  // --- read-ahead (blob_file_read_ahead.cpp) ---
  // While on (nested calls count), a block read from a disk file brings its
  // neighbours in the direction the pass goes in the same read,
  // from kFirstReadAheadBytes doubling up to kReadAheadBytes while the pass
  // goes on; the reads of those blocks then copy its bytes. The bytes are the
  // handler's read window, which any write or truncation drops (the reads
  // then ask the disk again), so they are always what the disk holds. A pass
  // over many chains in file order (repair, restructure) reads the file in
  // big pieces, and so does the load of one value. On a shared file, which
  // another writer may change, it is on for no longer than one such read.
  static constexpr int32_t kReadAheadBytes = 262144;
  static constexpr int32_t kFirstReadAheadBytes = 8192;
  void BeginReadAhead();
  void EndReadAhead();
  // Writes and truncations of the file also forget the read-ahead.
  void Write(const void* buffer, int32_t count);
  void Truncate();

  // --- write scope (blob_file_cache.cpp) ---
  // BeginWrite .. CommitWrite / RollBackWrite group the block changes of one
  // record write. Inside, every block fetched keeps its before-image and
  // stays; to make room only blocks appended in the scope are written (they
  // lie past the file's end at its start), else the cache grows past its
  // capacity. RollBackWrite puts the before-images back (marked dirty, so
  // the next flush overwrites whatever reached the disk), drops the blocks
  // appended in the scope, cuts off what of them was written and restores
  // the free-list head and end offset. ClearBlockCache ends a scope.
  void BeginWrite();
  void CommitWrite();
  void RollBackWrite();
  // In a write scope, with no free block to reuse, writes a new value of
  // size bytes (owned by recordNumber) as a chain of blocks appended at the
  // end offset, straight to the file in big pieces and not through the
  // cache, and sets first to its first block. Only for a value of at least
  // one flush piece (smaller ones are written with the other dirty blocks);
  // false, with nothing done, otherwise. A roll back of the scope cuts the
  // file back. Raises as AllocateBlock does.
  bool AppendChain(uint32_t recordNumber, const uint8_t* data, int32_t size, uint32_t& first);
  bool InWriteScope() const { return inScope_; }
  // For a flush's undo journal (blob_file_cache.cpp): the disk image
  // (enciphered as stored) of the dirty block at offset as the scope found
  // it, when known without reading; appended tells a block appended in the
  // scope. The header as the scope found it, and the file size measured by
  // an append in the scope (-1: none).
  bool KnownBlockImage(uint32_t offset, uint8_t* image, bool& appended) const;
  void ScopeHeaderImage(uint8_t* image) const;
  int64_t ScopeFileSize() const { return inScope_ ? scopeFileSize_ : -1; }
  int BlockCacheCount() const { return static_cast<int>(cache_.size()); }
  bool IsCached(uint32_t offset) const { return index_.count(offset) != 0; }

  // --- chains (blob_file_chain.cpp) ---
  // A cleared block from the free list, or a new one appended at the end
  // offset. 8963 when the free-list head is no block or the file is longer
  // than its end offset says; 9218 when the file would reach the lock region.
  TBlock* AllocateBlock();
  // Puts block at the head of the free list.
  void ReleaseBlock(TBlock* block);
  // Releases the chain starting at first, owned by recordNumber, continuing
  // walk. A bad link (no block, a block passed before, another record's
  // block) is reported to the repair log and the chain is cut there.
  void ReleaseChain(TChainWalk& walk, uint32_t first, uint32_t recordNumber);
  // Releases a whole chain (a new walk) and sets first to 0.
  void FreeBlob(uint32_t& first, uint32_t recordNumber);

  // --- repair (blob_file_repair.cpp); every fix goes to the repair log ---
  // Cuts a torn last block, resets the header (version 3, no free list, end
  // offset at the file's end) and starts a count of the blocks in use.
  void RepairHeader();
  // Checks and mends the chain of one BLOB field of live record
  // recordNumber: a bad first block makes first 0; a bad link, a short block
  // or a block already in another chain ends the chain there; the total size
  // becomes the bytes counted. A kept chain's blocks count as in use.
  void VerifyBlob(uint32_t& first, uint32_t recordNumber);
  // Gives unused blocks at the end back to the file system and puts every
  // other block no verified chain uses on the free list.
  void RebuildFreeList();

  // --- locks (blob_file_lock.cpp) ---
  // A lock whose unlock failed stays this handle's and is noted as held: the
  // next lock routine takes it over (same kind) or releases it first (the
  // other kind), so the routines never wait on a range they hold themselves.
  void WriteLock();    // 10249 after the retries
  void WriteUnlock();  // 10242 when the unlock fails; clears header-current
  void ReadLock();     // one random byte inside the write-lock region
  void ReadUnlock();
  bool WriteLockHeld() const { return locks_.WriteLockHeld(); }
  bool ReadLockHeld() const { return locks_.ReadLockHeld(); }
  uint16_t ReadLockByte() const { return locks_.ReadLockByte(); }

  // --- open BLOBs (blob_file_handles.cpp); codes returned, not raised ---
  // 9494 when 64 are open. Loads a chain owned by recordNumber; a failed load
  // frees the slot and raises.
  [[nodiscard]] EngineErrorCode OpenBlob(uint32_t firstBlock, uint16_t fieldNumber, uint32_t recordNumber,
                           int32_t& handle);
  [[nodiscard]] EngineErrorCode CloseBlob(int32_t handle, uint32_t& firstBlock);
  [[nodiscard]] EngineErrorCode ReadBlob(int32_t handle, int32_t offset, void* buffer, int32_t count,
                           int32_t& bytesRead);
  [[nodiscard]] EngineErrorCode WriteBlob(int32_t handle, int32_t offset, const void* buffer, int32_t count);
  [[nodiscard]] EngineErrorCode TruncateBlob(int32_t handle, int32_t newSize);
  [[nodiscard]] EngineErrorCode GetBlobSize(int32_t handle, int32_t& size);
  bool IsValidBlobHandle(int32_t handle) const;
  // The open BLOB of handle, or nullptr.
  TBlobBuffer* GetBlobBuffer(int32_t handle) const;
  int OpenBlobCount() const { return openBlobs_.Count(); }

  void SetBlobRecordNumber(uint32_t recordNumber);
  // Saves every modified open BLOB; 8963 (before anything is saved) when they
  // belong to different records.
  void SaveBlobs();
  void StoreBlobPointers(bool logical, uint8_t* record);
  void FreeBlobBuffers();

 private:
  using BlockList = std::list<std::unique_ptr<TBlock>>;

  TBlock* AppendBlock();
  TBlock* ReadBlock(uint32_t offset);
  // Fills the read-ahead from offset unless it already holds the block there.
  void ReadAhead(uint32_t offset);
  void ForgetReadAhead() { aheadSize_ = 0; }
  // Takes the least recently used clean, unpinned block out of the cache
  // (never the front one), flushing first when there is none; the caller
  // frees or reuses it. Inside a write scope nullptr when none can go (the
  // cache grows); outside, 8963 when even a flush frees none.
  std::unique_ptr<TBlock> EvictBlock();
  std::unique_ptr<TBlock> EvictOne();  // nullptr: none can go
  TBlock* PutFront(std::unique_ptr<TBlock> block);
  // Keeps the before-image of a block the scope fetches.
  void Remember(TBlock* block);
  // Writes blocks (dirty) sorted by offset, one write per run of adjacent
  // blocks; each run turns clean once on disk.
  void WriteBlocks(std::vector<TBlock*> dirty);
  // Writes the dirty blocks appended in the scope; false when there are none.
  bool WriteScopeAppends();
  void DropBlock(uint32_t offset);
  void ReportBadLink(const char* what, uint32_t recordNumber);
  // The block next leads to in the chain of recordNumber, or nullptr with
  // what is wrong with the link ("Invalid", "Recursive") in bad. With
  // claimedBad, a block a verified chain holds is invalid too.
  TBlock* FollowLink(const TChainWalk& walk, uint32_t next, uint32_t recordNumber, bool claimedBad,
                     const char*& bad);
  bool InUse(uint32_t offset) const;
  void MarkInUse(uint32_t offset);

  TBlobFileOwner* owner_;
  std::array<uint8_t, kBlobHeaderSize> header_{};
  bool headerCurrent_ = false;
  TRegionLocks locks_{*this};
  int blockSize_ = 512;
  int capacity_ = kBlockCacheBytes / 512;
  TOpenBlobTable openBlobs_;
  // The dirty blocks of the cache, in no order; declared before the cache,
  // whose blocks leave it as they are destroyed.
  SlotList<TBlock, &TBlock::dirtySlot_> dirtyBlocks_;
  bool scopeFull_ = false;  // in a write scope: no block could be evicted
  bool scopeWroteAhead_ = false;  // appended blocks of the scope were written
  BlockList cache_;
  std::unordered_map<uint32_t, BlockList::iterator> index_;
  // Write scope: before-images by offset of the blocks it fetched (those at
  // or past scopeEndOffset_ were appended in it).
  bool inScope_ = false;
  std::unordered_map<uint32_t, std::vector<uint8_t>> before_;
  uint32_t scopeFreeHead_ = 0;
  uint32_t scopeEndOffset_ = 0;
  std::array<uint8_t, kBlobHeaderSize> scopeHeader_{};  // plain, at BeginWrite
  std::vector<uint32_t> scopeDirty_;  // blocks already changed when remembered
  int64_t scopeFileSize_ = -1;
  // Blocks appended and not written yet (sorted): no disk image behind them.
  std::vector<uint32_t> offDisk_;
  std::vector<bool> inUse_;  // repair: blocks of verified chains, by block number
  // Read-ahead: the buffer lent to the handler's read window while on (kept,
  // at most kReadAheadBytes, until the file closes), and the range last asked
  // for (the window may hold less, or be dropped).
  int readAheadDepth_ = 0;
  std::vector<uint8_t> readImage_;  // ReadBlock's disk image, kept between reads
  std::vector<uint8_t> cleanImage_;  // BeforeFirstChange's, kept likewise
  std::vector<uint8_t> aheadBytes_;
  std::vector<uint8_t> chainImage_;  // AppendChain's piece, kept until the file closes
  int64_t aheadOffset_ = 0;
  int64_t aheadSize_ = 0;
};

// Read-ahead on a BLOB file for the life of the scope. The file (not owned;
// nullptr: none) must stay open until the scope ends.
class TBlobReadAhead {
 public:
  explicit TBlobReadAhead(TBlobFile* file) : file_(file) {
    if (file_) file_->BeginReadAhead();
  }
  ~TBlobReadAhead() {
    if (file_) file_->EndReadAhead();
  }
  TBlobReadAhead(const TBlobReadAhead&) = delete;
  TBlobReadAhead& operator=(const TBlobReadAhead&) = delete;

 private:
  TBlobFile* file_;
};
