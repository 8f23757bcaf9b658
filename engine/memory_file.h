// In-memory files: named byte arrays kept per engine session.
//
// TMemoryFile holds the content in one block whose capacity is the size
// rounded up to a multiple of 65535, so appending grows the block only once
// every 65535 bytes. A growth that cannot be allocated (11016) or that would
// pass the 32-bit size limit (11017) leaves the file unchanged.
//
// TMemoryFileList owns its files. Names match after trimming blanks at both
// ends, ignoring letter case. Creating a file counts as an exclusive open by
// its creator, so nobody can open, delete or rename it until the creator
// closes it. The list returns status codes; the file layer raises them.
//
// Not thread-safe: callers hold the engine's in-memory-file section.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_error_code.h"

class TMemoryFile {
 public:
  static constexpr int64_t kBlockStep = 65535;

  explicit TMemoryFile(std::string name);
  TMemoryFile(const TMemoryFile&) = delete;
  TMemoryFile& operator=(const TMemoryFile&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool value) { exclusive_ = value; }
  int32_t Position() const { return position_; }
  int32_t Size() const { return size_; }
  int64_t Capacity() const { return capacity_; }
  int32_t OpenCount() const { return openCount_; }

  // Resizes the content. Grown bytes read as zero. Shrinking to a smaller
  // capacity moves the position to the new size; within the same capacity the
  // position stays. Returns 0, 11016 (no memory) or 11017 (bad length); on
  // failure nothing changes.
  [[nodiscard]] EngineErrorCode SetSize(int64_t newSize);

  void OpenRef();   // count 0: rewinds; then count + 1
  void CloseRef();  // count below 1: rewinds only; else count - 1

  // At the shared position: reads what is there up to count bytes and
  // advances; a short read leaves the position at the size.
  int32_t Read(void* buffer, int32_t count);
  // Writes count bytes at the shared position, growing the file, and
  // advances. 0 bytes do nothing. Returns 0 or the SetSize failure.
  [[nodiscard]] EngineErrorCode Write(const void* buffer, int32_t count);
  // Sets the size to the shared position.
  [[nodiscard]] EngineErrorCode Truncate() { return SetSize(position_); }
  // Origin 0 from the start, 1 from the position, 2 from the end (size plus
  // offset); the result is clamped to 0..size.
  int32_t Seek(int64_t offset, int origin);

  // Positional forms for handlers that keep their own position.
  int32_t ReadAt(int64_t pos, void* buffer, int32_t count) const;
  [[nodiscard]] EngineErrorCode WriteAt(int64_t pos, const void* buffer, int32_t count);

 private:
  bool exclusive_ = false;
  std::string name_;
  int32_t position_ = 0;
  int32_t size_ = 0;
  std::unique_ptr<uint8_t[]> block_;
  int64_t capacity_ = 0;
  int32_t openCount_ = 0;
};

class TMemoryFileList {
 public:
  TMemoryFileList() = default;
  ~TMemoryFileList();  // frees the files first to last
  TMemoryFileList(const TMemoryFileList&) = delete;
  TMemoryFileList& operator=(const TMemoryFileList&) = delete;

  // Creates the file, or empties and reuses one nobody holds, and holds it
  // exclusively for the creator (open count 1). 11010 for an empty name,
  // 10031 when the name is held.
  [[nodiscard]] EngineErrorCode CreateFile(const std::string& name, TMemoryFile** file);
  // 11010 when missing; 11013 when exclusive is asked of a held file or the
  // holder is exclusive. Otherwise takes the file (open count + 1).
  [[nodiscard]] EngineErrorCode OpenFile(const std::string& name, TMemoryFile** file, bool exclusive);
  bool CloseFile(const std::string& name);  // false when missing
  // False when the file is missing or held, or newName denotes another file.
  bool RenameFile(const std::string& oldName, const std::string& newName);
  // Copies source (opened exclusively) to dest (created); returns their codes
  // or 11016 when dest cannot be grown.
  [[nodiscard]] EngineErrorCode CopyFile(const std::string& source, const std::string& dest);
  bool DeleteFile(const std::string& name);  // false when missing or held
  bool FileExists(const std::string& name) const { return Find(name) != nullptr; }

  TMemoryFile* Find(const std::string& name) const;
  bool Contains(const TMemoryFile* file) const;
  size_t Count() const { return files_.size(); }

 private:
  std::vector<std::unique_ptr<TMemoryFile>> files_;
};

// Test hook: makes the next n block allocations of memory files fail.
void FailMemoryFileAllocations(int n);
