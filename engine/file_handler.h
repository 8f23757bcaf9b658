// TFileHandler: base of the engine's three table files (data, index, BLOB).
// Hides whether the file lies on disk or among the current session's in-memory
// files, opens it shared or exclusively, reads and writes at a position, places
// byte-range locks, and raises every failure as an engine status code naming
// the handler's own full file name.
//
// Ownership: the handler owns its disk descriptor; an in-memory file is owned by
// the session's list and only referenced here while open. Every handler opens
// its own descriptor, so two handlers on one file have independent locks.
// The position is kept by the handler; reads and writes are positional.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/engine_error_code.h"
#include "platform/file.h"

class TMemoryFile;
class TFileHandler;

// Told before a byte of a disk file changes (the rollback journal): the file,
// and the range about to be overwritten, or from offset to the end
// (length < 0) about to be cut off. May raise; the change is then not made.
class TWriteJournal {
 public:
  virtual void BeforeChange(TFileHandler& file, int64_t offset, int64_t length) = 0;
  // True when KeepClean of file is worth making an image for.
  virtual bool KeepsClean(const TFileHandler& file) const = 0;
  // What [offset, offset + length) of file holds on disk now, as a clean
  // cached copy shows it, about to change in memory: spares reading it back
  // before the write. The bytes must be exactly the disk's.
  virtual void KeepClean(TFileHandler& file, int64_t offset, const uint8_t* bytes, size_t length) = 0;

 protected:
  ~TWriteJournal() = default;
};

class TFileHandler {
 public:
  TFileHandler();
  // Closes the file (this class's Close: descendants close their own state in
  // their destructors); never throws.
  virtual ~TFileHandler();
  TFileHandler(const TFileHandler&) = delete;
  TFileHandler& operator=(const TFileHandler&) = delete;

  // Slot 1: the full name of Name (this class: unchanged).
  virtual std::string GetFullFileName(const std::string& name) const;
  virtual void Open();        // opens the existing file; nothing when already open
  virtual void Close();       // closes it; raises nothing
  virtual void CreateFile();  // creates the file empty (exclusive only) and leaves it open
  void DeleteFile();          // deletes the closed file
  void RenameFile(const std::string& newName);  // renames the closed file, never replacing a target
  void CopyFile(const std::string& destName);   // copies the closed file

  // Reads up to count bytes at the position; a short read of a shared file
  // raises 9217, an exclusive one returns the short count.
  int32_t Read(void* buffer, int32_t count);
  // Writes count (> 0) bytes at the position; a short write raises 9218.
  void Write(const void* buffer, int32_t count);
  // Sets the end of the file at the current position.
  void Truncate();
  void Flush();  // forces a disk file's data to disk

  // Origin 0 from the start, 1 from the current position, 2 from the end
  // (size plus offset). A position before the start becomes 0; in memory one
  // past the end becomes the end.
  int64_t Seek(int64_t offset, int origin);
  int64_t GetFileSize();  // leaves the position at the end

  // Never waits; true without doing anything for exclusive or in-memory files.
  bool LockBytes(int64_t offset, int64_t length, bool lock);
  bool FileExists() const;
  size_t HeldLockRanges() const { return file_.HeldRanges(); }

  void SetInMemory(bool value);
  void SetExclusive(bool value);
  void SetReadOnly(bool value);
  void SetFileName(const std::string& name);
  // Takes the in-memory, exclusive and read-only flags and the name of
  // other: a table's index and BLOB files follow its data file.
  void Follow(const TFileHandler& other);

  bool InMemory() const { return inMemory_; }
  bool Exclusive() const { return exclusive_; }
  bool ReadOnly() const { return readOnly_; }
  bool ReadOnlyOnDisk() const { return readOnlyOnDisk_; }
  void SetReadOnlyOnDisk(bool value) { readOnlyOnDisk_ = value; }
  bool IsOpen() const { return open_; }
  const std::string& FileName() const { return fileName_; }

  [[noreturn]] void Raise(EngineErrorCode code) const;  // raises code naming this file

  // The journal told before each write and truncation of the disk file;
  // nullptr: none. Not owned: it must stay until it is set to nullptr.
  void SetJournal(TWriteJournal* journal) { journal_ = journal; }
  // For the caches of an exclusive file: whether the journal takes the clean
  // image of what is about to change first (KeepClean), and handing it over.
  // Only bytes known to be exactly what the disk holds may be handed over.
  bool KeepsClean() const { return exclusive_ && journal_ && journal_->KeepsClean(*this); }
  void KeepClean(int64_t offset, const uint8_t* bytes, size_t length) {
    if (journal_) journal_->KeepClean(*this, offset, bytes, length);
  }
  // Reads up to count bytes at offset of a disk file, leaving the position
  // as it is; 9217 when the read fails.
  int32_t ReadAt(int64_t offset, void* buffer, int32_t count);
  // The disk file's size, leaving the position as it is.
  int64_t DiskSize();
  // The same, measured once and then followed through this handler's own
  // writes and truncations, with no system call. Only for callers that hold
  // the file's header current (under the table's write locks, or alone):
  // whoever finds that another handle changed the file forgets it.
  int64_t KnownDiskSize();
  void ForgetDiskSize() { knownSize_ = -1; }
  // Putting a file back from the journal, also through a read-only handle
  // whose descriptor can write; no journal is told (9218 on failure).
  void RecoveryWrite(int64_t offset, const void* buffer, int32_t count);
  void RecoveryTruncate(int64_t size);

  // Reads of an open: one read of length bytes at offset of a disk file into
  // buffer (the caller's, kept until the window is dropped) serves every Read
  // lying wholly inside the bytes it got. Only for reads the caller makes in
  // one go, with nothing written and no lock released in between, so that
  // they are the bytes the disk would give. A failed read leaves no window
  // (Read then asks the disk and reports the failure itself). Write,
  // Truncate and Close drop it.
  void FillReadWindow(int64_t offset, uint8_t* buffer, int32_t length);
  void DropReadWindow();

 protected:
  bool inMemory_ = false;
  TMemoryFile* memoryFile_ = nullptr;  // not owned
  std::string fileName_;
  platform::File file_;                 // the disk descriptor, closed when unused
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool readOnlyOnDisk_ = false;
  bool open_ = false;
  int64_t position_ = 0;

 private:
  // Keeps KnownDiskSize after a write of done bytes at offset (whole: no
  // error).
  void FollowWrite(int64_t offset, size_t done, bool whole);
  // The same after cutting the file to size (cut: it succeeded).
  void FollowTruncate(int64_t size, bool cut);

  TWriteJournal* journal_ = nullptr;  // not owned
  int64_t knownSize_ = -1;            // KnownDiskSize; -1: ask the system
  const uint8_t* window_ = nullptr;  // FillReadWindow's bytes, not owned
  int32_t windowSize_ = 0;
  int64_t windowOffset_ = 0;
};

// Holds a read window of up to kBytes bytes of an open handler for a block.
class ReadWindowScope {
 public:
  static constexpr int32_t kBytes = 8192;

  ReadWindowScope(TFileHandler& file, int64_t offset, int32_t length) : file_(file) {
    file_.FillReadWindow(offset, bytes_.data(), std::min(length, kBytes));
  }
  ~ReadWindowScope() { file_.DropReadWindow(); }
  ReadWindowScope(const ReadWindowScope&) = delete;
  ReadWindowScope& operator=(const ReadWindowScope&) = delete;

 private:
  TFileHandler& file_;
  std::array<uint8_t, kBytes> bytes_;
};

// Copies a disk file: Source opened shared for reading, Dest created (always);
// 8192 bytes at a time. Returns 0 or the errno of the failed open, create,
// read or write.
int CopyDiskFile(const std::string& source, const std::string& dest);
