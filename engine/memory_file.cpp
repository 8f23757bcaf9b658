/*
 * Keeps files in memory: a list finds them by name and hands out plain pointers, and each file
 * holds its content in one heap block. Growing, cutting and emptying all go through SetSize, where
 * the block, capacity and size change together. Read and Write apply ReadAt and WriteAt at a
 * position that all holders of a file share. The open count bars deletion, renaming and
 * re-creation while a file is held, so a successful open or create needs a matching close.
 */
#include "engine/memory_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "engine/text_utils.h"
#include "platform/win1252.h"

namespace {

int failAllocations = 0;

// Returns null both for a real shortage and for a failure asked for by the test hook, so SetSize
// has one path for both. The bytes are not cleared; SetSize zeroes those that become content.
std::unique_ptr<uint8_t[]> AllocateBlock(int64_t bytes) {
  if (failAllocations > 0) {
    --failAllocations;
    return nullptr;
  }
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
}

// 0 stays 0, 1 gives 65535 and 65536 gives 131070. The largest size, 2147483647, gives 2147516415,
// which is why capacities are 64-bit.
int64_t RoundUpToStep(int64_t size) {
  return (size + TMemoryFile::kBlockStep - 1) / TMemoryFile::kBlockStep * TMemoryFile::kBlockStep;
}

// Trims every byte up to 0x20, control characters included. Without the unsigned cast, bytes from
// 0x80 up could compare as negative and be trimmed too.
std::string TrimBlanks(const std::string& s) {
  size_t first = 0;
  size_t last = s.size();
  while (first < last && static_cast<unsigned char>(s[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') --last;
  return s.substr(first, last - first);
}

bool SameName(const std::string& a, const std::string& b) { return AnsiSameText(TrimBlanks(a), TrimBlanks(b)); }

// The name without its extension, trimmed: what must not be empty.
std::string StemOf(const std::string& name) { return TrimBlanks(RemoveFileExt(TrimBlanks(name))); }

}  // namespace

void FailMemoryFileAllocations(int n) { failAllocations = n; }

TMemoryFile::TMemoryFile(std::string name) : name_(std::move(name)) {}

EngineErrorCode TMemoryFile::SetSize(int64_t newSize) {
  if (newSize < 0 || newSize > std::numeric_limits<int32_t>::max()) return ec::InvalidMemoryFileLength;
  const int64_t newCapacity = RoundUpToStep(newSize);
  if (newCapacity == capacity_) {
    // An earlier cut within this capacity leaves its old bytes in the block, so they are zeroed
    // before they count as content again.
    if (newSize > size_) std::memset(block_.get() + size_, 0, static_cast<size_t>(newSize - size_));
    size_ = static_cast<int32_t>(newSize);
    return ec::None;
  }
  if (newCapacity == 0) {
    block_.reset();
    capacity_ = 0;
    size_ = 0;
    position_ = 0;
    return ec::None;
  }
  // The old block stays in place until the new one is filled, so a failed allocation returns with
  // no member changed.
  std::unique_ptr<uint8_t[]> block = AllocateBlock(newCapacity);
  if (!block) return ec::OutOfMemory;
  const int64_t kept = std::min<int64_t>(size_, newSize);
  if (kept > 0) std::memcpy(block.get(), block_.get(), static_cast<size_t>(kept));
  if (newSize > kept) std::memset(block.get() + kept, 0, static_cast<size_t>(newSize - kept));
  const bool shrinking = newCapacity < capacity_;
  block_ = std::move(block);
  capacity_ = newCapacity;
  size_ = static_cast<int32_t>(newSize);
  if (shrinking) position_ = size_;
  return ec::None;
}

void TMemoryFile::OpenRef() {
  if (openCount_ == 0) position_ = 0;
  ++openCount_;
}

void TMemoryFile::CloseRef() {
  if (openCount_ < 1) {
    position_ = 0;
    return;
  }
  --openCount_;
}

int32_t TMemoryFile::ReadAt(int64_t pos, void* buffer, int32_t count) const {
  if (count <= 0 || pos < 0 || pos >= size_) return 0;
  // With size 10, a read of 5 at position 8 gives 2 bytes.
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size_ - pos));
  std::memcpy(buffer, block_.get() + pos, static_cast<size_t>(n));
  return n;
}

EngineErrorCode TMemoryFile::WriteAt(int64_t pos, const void* buffer, int32_t count) {
  if (count <= 0) return ec::None;
  if (pos < 0) return ec::InvalidMemoryFileLength;
  const int64_t end = pos + count;
  // Growing comes before copying, so a failure writes nothing. A write past the end leaves zeros
  // between: with size 10, 4 bytes at 20 make the size 24 and bytes 10 to 19 zero.
  if (end > size_) {
    const int32_t keepPosition = position_;
    if (EngineErrorCode code = SetSize(end)) return code;
    position_ = keepPosition;  // growing never moves the shared position
  }
  std::memcpy(block_.get() + pos, buffer, static_cast<size_t>(count));
  return ec::None;
}

int32_t TMemoryFile::Read(void* buffer, int32_t count) {
  const int32_t n = ReadAt(position_, buffer, count);
  if (n < count) {
    // Also brings back a position that a cut within the same capacity left beyond the size.
    position_ = size_;
  } else {
    position_ += n;
  }
  return n;
}

EngineErrorCode TMemoryFile::Write(const void* buffer, int32_t count) {
  if (count <= 0) return ec::None;
  if (EngineErrorCode code = WriteAt(position_, buffer, count)) return code;
  position_ += count;
  return ec::None;
}

int32_t TMemoryFile::Seek(int64_t offset, int origin) {
  int64_t base = 0;
  if (origin == 1) base = position_;
  if (origin == 2) base = size_;
  // With size 100 and origin 2, offset -30 gives 70 and offset 5 gives 100. An origin other than 1
  // or 2 counts from the start.
  position_ = static_cast<int32_t>(std::clamp<int64_t>(base + offset, 0, size_));
  return position_;
}

TMemoryFileList::~TMemoryFileList() {
  for (auto& file : files_) file.reset();
}

TMemoryFile* TMemoryFileList::Find(const std::string& name) const {
  for (const auto& file : files_) {
    if (SameName(file->Name(), name)) return file.get();
  }
  return nullptr;
}

bool TMemoryFileList::Contains(const TMemoryFile* file) const {
  // Compares addresses only and never reads through the pointer asked about.
  return std::any_of(files_.begin(), files_.end(), [file](const auto& f) { return f.get() == file; });
}

EngineErrorCode TMemoryFileList::CreateFile(const std::string& name, TMemoryFile** file) {
  *file = nullptr;
  if (StemOf(name).empty()) return ec::InvalidPath;
  TMemoryFile* found = Find(name);
  if (found) {
    if (found->OpenCount() > 0) return ec::AlreadyInUse;
    if (EngineErrorCode code = found->SetSize(0)) return code;
  } else {
    files_.push_back(std::make_unique<TMemoryFile>(name));
    found = files_.back().get();
  }
  found->SetExclusive(true);
  found->OpenRef();
  *file = found;
  return ec::None;
}

EngineErrorCode TMemoryFileList::OpenFile(const std::string& name, TMemoryFile** file, bool exclusive) {
  *file = nullptr;
  TMemoryFile* found = Find(name);
  if (!found) return ec::InvalidPath;
  if (found->OpenCount() == 0) {
    // The first holder sets the mode, replacing whatever the last one left; later opens succeed
    // only if both sides are shared.
    found->SetExclusive(exclusive);
  } else if (found->Exclusive() || exclusive) {
    return ec::AccessDenied;
  }
  found->OpenRef();
  *file = found;
  return ec::None;
}

bool TMemoryFileList::CloseFile(const std::string& name) {
  TMemoryFile* found = Find(name);
  if (!found) return false;
  found->CloseRef();
  return true;
}

bool TMemoryFileList::RenameFile(const std::string& oldName, const std::string& newName) {
  TMemoryFile* found = Find(oldName);
  if (!found || found->OpenCount() > 0) return false;
  TMemoryFile* target = Find(newName);
  // A target equal to the file itself is allowed, so a name can change just its letter case or
  // outer blanks.
  if (target && target != found) return false;
  found->SetName(newName);
  return true;
}

EngineErrorCode TMemoryFileList::CopyFile(const std::string& source, const std::string& dest) {
  TMemoryFile* from = nullptr;
  if (EngineErrorCode code = OpenFile(source, &from, true)) return code;
  TMemoryFile* to = nullptr;
  // The source is already held here, so copying a file onto its own name fails with AlreadyInUse.
  // Adding dest to the list may move the list's pointers but not the file that from points to.
  if (EngineErrorCode code = CreateFile(dest, &to)) {
    from->CloseRef();
    return code;
  }
  EngineErrorCode result = ec::None;
  std::vector<uint8_t> chunk(8192);
  // The position is below the size, so each read gives at least one byte and the loop ends: 20000
  // bytes go as 8192, 8192 and 3616. An empty source gives an empty dest.
  for (int64_t pos = 0; pos < from->Size() && result == ec::None;) {
    const int32_t n = from->ReadAt(pos, chunk.data(), static_cast<int32_t>(chunk.size()));
    result = to->WriteAt(pos, chunk.data(), n);
    pos += n;
  }
  to->CloseRef();
  from->CloseRef();
  return result;
}

bool TMemoryFileList::DeleteFile(const std::string& name) {
  for (auto it = files_.begin(); it != files_.end(); ++it) {
    if (SameName((*it)->Name(), name)) {
      if ((*it)->OpenCount() > 0) return false;
      files_.erase(it);
      return true;
    }
  }
  return false;
}
