/*
 * Gives disk files and the session's in-memory files one interface with a current position;
 * inMemory_ decides which of the two each operation uses. A handler is set up while closed, then
 * opened or created, and the settings cannot change until it is closed again. On disk, Read can be
 * served from a window of bytes read ahead, while writes and truncations drop that window, tell
 * the journal first and keep the cached file size in step. Failures are raised as engine errors
 * with the file name.
 */
#include "engine/file_handler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/engine_error.h"
#include "engine/file_session.h"
#include "engine/memory_file.h"
#include "engine/os_error_map.h"
#include "platform/file_system.h"

namespace {

// Callers enter a MemoryFileSection first and hold it for as long as they use the list.
TMemoryFileList& SessionFiles() { return GetEngineSession()->MemoryFiles(); }

}  // namespace

// Returns 0 or an operating system error number and raises nothing. The source is opened first, so
// a missing one leaves the destination untouched; a failure later on leaves a partly written
// destination.
int CopyDiskFile(const std::string& source, const std::string& dest) {
  platform::File from;
  if (int err = from.Open(source, false, false)) return err;
  platform::File to;
  if (int err = to.Create(dest)) return err;
  std::vector<char> chunk(8192);
  // A file of 20000 bytes is copied as 8192, 8192 and 3616 bytes; the next read gets 0 and ends
  // the loop.
  for (int64_t pos = 0;;) {
    size_t got = 0;
    if (int err = from.ReadAt(pos, chunk.data(), chunk.size(), &got)) return err;
    if (got == 0) return 0;
    size_t put = 0;
    if (int err = to.WriteAt(pos, chunk.data(), got, &put)) return err;
    // A short write comes without an error number, so one is supplied here; going on would leave a
    // gap in the copy.
    if (put < got) return EIO;
    pos += static_cast<int64_t>(got);
  }
}

TFileHandler::TFileHandler() = default;

TFileHandler::~TFileHandler() {
  // The qualified name calls this class's own Close, as any derived part is already destroyed at
  // this point.
  if (open_) TFileHandler::Close();
}

// RenameFile, CopyFile and SetFileName pass their names through here; this version leaves them
// unchanged.
std::string TFileHandler::GetFullFileName(const std::string& name) const { return name; }

void TFileHandler::Raise(EngineErrorCode code) const { RaiseEngineError(code, fileName_); }

// Opening an open handler does nothing and keeps its position.
void TFileHandler::Open() {
  if (open_) return;
  position_ = 0;
  knownSize_ = -1;
  if (inMemory_) {
    MemoryFileSection section;
    readOnlyOnDisk_ = false;
    TMemoryFile* file = nullptr;
    if (EngineErrorCode code = SessionFiles().OpenFile(fileName_, &file, exclusive_)) Raise(code);
    memoryFile_ = file;
    open_ = true;
    return;
  }
  // One open answers what a check for the file and for its write bits would:
  // a file read-only on disk opens read-only.
  platform::File::Found found;
  const int err = file_.OpenExisting(fileName_, !readOnly_, exclusive_, &found);
  // The two findings are looked at before err, so a missing file is reported as InvalidPath and
  // not as the mapped system error.
  if (found.noFile) Raise(ec::InvalidPath);
  if (found.readOnlyOnDisk) {
    // Close does not reset this, so a later Open asks for reading only until SetReadOnly changes
    // it.
    readOnly_ = true;
    readOnlyOnDisk_ = true;
  }
  if (err) Raise(MapOsError(err));
  open_ = true;
}

void TFileHandler::Close() {
  if (inMemory_) {
    // The file belongs to the current session's list; close it only while it
    // is still there (the session may have been freed since).
    if (memoryFile_ && EngineInitialized()) {
      MemoryFileSection section;
      TFileSession* session = CurrentEngineSession();
      if (session && session->MemoryFiles().Contains(memoryFile_)) memoryFile_->CloseRef();
    }
    memoryFile_ = nullptr;
  } else {
    file_.Close();
  }
  DropReadWindow();
  knownSize_ = -1;
  open_ = false;
}

// The buffer stays the caller's and must live until the window is dropped or replaced. A failed
// read raises nothing here: there is simply no window, and Read goes to the file and reports the
// error itself.
void TFileHandler::FillReadWindow(int64_t offset, uint8_t* buffer, int32_t length) {
  DropReadWindow();
  if (inMemory_ || !open_ || length <= 0) return;
  size_t got = 0;
  if (file_.ReadAt(offset, buffer, static_cast<size_t>(length), &got) != 0) return;
  window_ = buffer;
  // Near the end of the file fewer bytes may arrive than asked for, and only those count as the
  // window.
  windowSize_ = static_cast<int32_t>(got);
  windowOffset_ = offset;
}

void TFileHandler::DropReadWindow() {
  window_ = nullptr;
  windowSize_ = 0;
}

void TFileHandler::CreateFile() {
  if (open_) Raise(ec::AlreadyInUse);
  // A file can be created only by a handler set to exclusive.
  if (!exclusive_) Raise(ec::NeedsExclusive);
  position_ = 0;
  if (inMemory_) {
    MemoryFileSection section;
    TMemoryFile* file = nullptr;
    if (EngineErrorCode code = SessionFiles().CreateFile(fileName_, &file)) Raise(code);
    memoryFile_ = file;
  } else {
    if (int err = file_.Create(fileName_)) Raise(MapOsError(err));
  }
  open_ = true;
}

void TFileHandler::DeleteFile() {
  if (open_) Raise(ec::AlreadyInUse);
  if (inMemory_) {
    MemoryFileSection section;
    if (!SessionFiles().DeleteFile(fileName_)) Raise(ec::CannotDelete);
    return;
  }
  if (platform::DeleteFile(fileName_) != 0) Raise(ec::CannotDelete);
}

void TFileHandler::RenameFile(const std::string& newName) {
  if (open_) Raise(ec::AlreadyInUse);
  std::string fullName = GetFullFileName(newName);
  if (inMemory_) {
    MemoryFileSection section;
    if (!SessionFiles().RenameFile(fileName_, fullName)) Raise(ec::UnknownError);
  } else if (platform::RenameFile(fileName_, fullName) != 0) {
    Raise(ec::UnknownError);
  }
  // Changed only after the rename has succeeded, so a failure leaves the handler on the old name.
  fileName_ = std::move(fullName);
}

void TFileHandler::CopyFile(const std::string& destName) {
  if (open_) Raise(ec::AlreadyInUse);
  const std::string fullName = GetFullFileName(destName);
  if (inMemory_) {
    MemoryFileSection section;
    if (SessionFiles().CopyFile(fileName_, fullName) != ec::None) Raise(ec::UnknownError);
    return;
  }
  if (int err = CopyDiskFile(fileName_, fullName)) Raise(MapOsError(err));
}

int32_t TFileHandler::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  int32_t got = 0;
  if (inMemory_) {
    MemoryFileSection section;
    if (!memoryFile_) Raise(ec::ReadError);
    // The window serves a read completely or not at all. With 100 bytes from offset 1000, a read
    // of 20 at 1080 fits (80 <= 80), while one at 1081 goes to the file. A count above the window
    // size makes the right side negative and never fits.
    got = memoryFile_->ReadAt(position_, buffer, count);
  } else if (window_ && position_ >= windowOffset_ && position_ - windowOffset_ <= int64_t{windowSize_} - count) {
    // The window's bytes: read at once with the ones this open read before.
    std::memcpy(buffer, window_ + (position_ - windowOffset_), static_cast<size_t>(count));
    got = count;
  } else {
    size_t done = 0;
    if (file_.ReadAt(position_, buffer, static_cast<size_t>(count), &done) != 0) Raise(ec::ReadError);
    got = static_cast<int32_t>(done);
  }
  position_ += got;
  // Only an exclusive handler gets a short count back, for instance at the end of the file; a
  // shared one raises, with the position already moved by the bytes it got.
  if (got < count && !exclusive_) Raise(ec::ReadError);
  return got;
}

void TFileHandler::Write(const void* buffer, int32_t count) {
  if (count <= 0) return;
  // The window would still show the old bytes after the write.
  DropReadWindow();
  if (inMemory_) {
    MemoryFileSection section;
    if (!memoryFile_ || readOnly_) Raise(ec::WriteError);
    if (EngineErrorCode code = memoryFile_->WriteAt(position_, buffer, count)) Raise(code);
  } else {
    // Must run before WriteAt, while the old bytes are still in the file.
    if (journal_) journal_->BeforeChange(*this, position_, count);
    size_t done = 0;
    const int err = file_.WriteAt(position_, buffer, static_cast<size_t>(count), &done);
    // Size and position follow the bytes actually written, and do so before the error is raised,
    // so both still hold after a partial write.
    FollowWrite(position_, done, err == 0);
    position_ += static_cast<int64_t>(done);
    if (err != 0 || done < static_cast<size_t>(count)) Raise(ec::WriteError);
    return;
  }
  position_ += count;
}

// Cuts the file at the current position, so callers seek to the new size first.
void TFileHandler::Truncate() {
  DropReadWindow();
  if (inMemory_) {
    MemoryFileSection section;
    if (!memoryFile_ || readOnly_) Raise(ec::WriteError);
    if (EngineErrorCode code = memoryFile_->SetSize(position_)) Raise(code);
    return;
  }
  if (readOnly_) Raise(ec::WriteError);
  if (journal_) journal_->BeforeChange(*this, position_, -1);
  const bool cut = file_.Truncate(position_) == 0;
  FollowTruncate(position_, cut);
  if (!cut) Raise(ec::WriteError);
}

// For disk files only. Goes past the window and leaves the position alone, and returns a short
// count where Read on a shared handler would raise.
int32_t TFileHandler::ReadAt(int64_t offset, void* buffer, int32_t count) {
  if (count <= 0) return 0;
  size_t done = 0;
  if (file_.ReadAt(offset, buffer, static_cast<size_t>(count), &done) != 0) Raise(ec::ReadError);
  return static_cast<int32_t>(done);
}

int64_t TFileHandler::DiskSize() {
  int64_t size = 0;
  if (int err = file_.Size(&size)) Raise(MapOsError(err));
  return size;
}

// Asks the system once and then relies on FollowWrite and FollowTruncate to keep the number right.
// On disk the position stays put; in memory GetFileSize moves it to the end.
int64_t TFileHandler::KnownDiskSize() {
  if (inMemory_) return GetFileSize();
  if (knownSize_ < 0) knownSize_ = DiskSize();
  return knownSize_;
}

// With a known size of 1000, writing 50 bytes at 980 gives 1030, and writing them at 100 leaves
// 1000. A negative size means unknown and stays so until KnownDiskSize asks again.
void TFileHandler::FollowWrite(int64_t offset, size_t done, bool whole) {
  if (knownSize_ < 0) return;
  // A failed write may have grown the file by any part of it.
  knownSize_ = whole ? std::max(knownSize_, offset + static_cast<int64_t>(done)) : -1;
}

void TFileHandler::FollowTruncate(int64_t size, bool cut) {
  if (knownSize_ < 0) return;
  knownSize_ = cut ? size : -1;
}

namespace {
// Lets a read-only handle write for as long as it lives.
class PermitWrites {
 public:
  explicit PermitWrites(platform::File& file) : file_(file), was_(file.writable()) { file_.PermitWrites(true); }
  // Puts back the earlier state, so a handle that was writable before stays writable. This also
  // runs when Raise leaves the recovery functions by an exception.
  ~PermitWrites() { file_.PermitWrites(was_); }
  PermitWrites(const PermitWrites&) = delete;
  PermitWrites& operator=(const PermitWrites&) = delete;

 private:
  platform::File& file_;
  bool was_;
};
}  // namespace

// Unlike Write, this takes its own offset, leaves the position alone and does not call the
// journal.
void TFileHandler::RecoveryWrite(int64_t offset, const void* buffer, int32_t count) {
  if (count <= 0) return;
  DropReadWindow();
  PermitWrites permit(file_);
  size_t done = 0;
  const int err = file_.WriteAt(offset, buffer, static_cast<size_t>(count), &done);
  FollowWrite(offset, done, err == 0);
  if (err != 0 || done != static_cast<size_t>(count)) Raise(ec::WriteError);
}

void TFileHandler::RecoveryTruncate(int64_t size) {
  DropReadWindow();
  PermitWrites permit(file_);
  const bool cut = file_.Truncate(size) == 0;
  FollowTruncate(size, cut);
  if (!cut) Raise(ec::WriteError);
}

void TFileHandler::Flush() {
  if (inMemory_ || !file_.IsOpen()) return;
  if (file_.DataSync() != 0) Raise(ec::WriteError);
}

// Origin 0 counts from the start, 1 from the current position and 2 from the end. In a file of 100
// bytes, offset -10 from the end gives 90; offset 20 from the end gives 120 on disk but 100 in
// memory.
int64_t TFileHandler::Seek(int64_t offset, int origin) {
  int64_t size = 0;
  if (inMemory_) {
    MemoryFileSection section;
    if (!memoryFile_) return 0;
    size = memoryFile_->Size();
  } else if (origin == 2) {
    if (int err = file_.Size(&size)) Raise(MapOsError(err));
  }
  int64_t base = 0;
  if (origin == 1) base = position_;
  if (origin == 2) base = size;
  // A position before the start stops at 0; in memory, one past the end
  // stops at the end.
  int64_t target = std::max<int64_t>(base + offset, 0);
  if (inMemory_) target = std::min(target, size);
  position_ = target;
  return position_;
}

// Moves the position to the end of the file; callers that go on reading have to seek back.
int64_t TFileHandler::GetFileSize() { return Seek(0, 2); }

bool TFileHandler::LockBytes(int64_t offset, int64_t length, bool lock) {
  // No other handler has to be kept out in these two cases, so success is reported without a lock.
  if (exclusive_ || inMemory_) return true;
  return lock ? file_.Lock(offset, length) : file_.Unlock(offset, length);
}

bool TFileHandler::FileExists() const {
  if (inMemory_) {
    MemoryFileSection section;
    return SessionFiles().FileExists(fileName_);
  }
  return platform::FileExists(fileName_);
}

void TFileHandler::SetInMemory(bool value) {
  // Setting the value it already has is allowed while open; the other setters follow the same
  // rule.
  if (value != inMemory_ && open_) Raise(ec::AlreadyInUse);
  inMemory_ = value;
}

void TFileHandler::SetExclusive(bool value) {
  if (value != exclusive_ && open_) Raise(ec::AlreadyInUse);
  exclusive_ = value;
}

void TFileHandler::SetReadOnly(bool value) {
  if (value != readOnly_ && open_) Raise(ec::AlreadyInUse);
  readOnly_ = value;
}

// On an open handler this passes only if all four settings already match; otherwise the first
// difference raises, and nothing has changed by then.
void TFileHandler::Follow(const TFileHandler& other) {
  SetInMemory(other.InMemory());
  SetExclusive(other.Exclusive());
  SetReadOnly(other.ReadOnly());
  SetFileName(other.FileName());
}

void TFileHandler::SetFileName(const std::string& name) {
  if (name != fileName_ && open_) Raise(ec::AlreadyInUse);
  fileName_ = GetFullFileName(name);
}
