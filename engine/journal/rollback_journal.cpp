// The rollback journal: its image on disk, the parts written before their
// changes, and playback.
//
// Byte layout (little-endian):
//   header, 40 bytes
//     0   8  "ZJOURNL2" ("ZJOURNL1": the same image with the byte-wise
//               checksum of the first journals, still played back)
//     8   4  header length (40)
//    12   8  data file size before the first change
//    20   8  index file size before (-1: no such file)
//    28   8  BLOB file size before (-1: no such file)
//    36   4  checksum of bytes 0..35
//   parts, one after the other
//     0   4  "PART"
//     4   4  payload length P
//     8   P  images, each: 1 slot (0 data, 1 index, 2 BLOB), 8 offset,
//            4 length n, n bytes
//   8+P   4  "DONE", the complete mark
//  12+P   4  checksum of bytes 0..8+P-1 of the part
#include "engine/journal/rollback_journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/engine_error.h"
#include "engine/file_session.h"
#include "engine/format/le_codec.h"
#include "platform/file_system.h"

namespace {

constexpr char kMagic[8] = {'Z', 'J', 'O', 'U', 'R', 'N', 'L', '2'};
constexpr char kMagicFirst[8] = {'Z', 'J', 'O', 'U', 'R', 'N', 'L', '1'};
constexpr size_t kHeaderSize = 40;
constexpr size_t kPartHead = 8;
constexpr size_t kPartTail = 8;
constexpr size_t kImageHead = 13;
// A part is closed once it holds this many bytes, and the next one begins:
// the buffer stays small however much one write journals.
constexpr size_t kPartBytes = size_t{1} << 16;
constexpr size_t kKeptBuffer = size_t{1} << 18;
// KeepClean's images go to the file once they would hold more than this.
constexpr size_t kKeptBytes = size_t{1} << 15;

// Four lanes of eight bytes mixed by a multiply each: a torn or stale part
// shows, and the images cost little more than their copy.
uint32_t Checksum(const uint8_t* bytes, size_t length) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  uint64_t lane[4] = {length, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull};
  size_t i = 0;
  for (; i + 32 <= length; i += 32)
    for (size_t k = 0; k < 4; ++k) {
      const uint64_t x = (lane[k] ^ le::GetU64(bytes + i + 8 * k)) * kMix;
      lane[k] = x ^ (x >> 29);
    }
  uint64_t h = lane[0];
  for (size_t k = 1; k < 4; ++k) h = ((h ^ (h >> 31)) + lane[k]) * kMix;
  for (; i < length; ++i) h = (h ^ bytes[i]) * kMix;
  h ^= h >> 32;
  return static_cast<uint32_t>(h);
}

// The checksum of "ZJOURNL1" journals (FNV-1a): a journal left hot by a
// writer of that version must still be played back.
uint32_t FirstChecksum(const uint8_t* bytes, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; ++i) {
    h ^= bytes[i];
    h *= 16777619u;
  }
  return h;
}

void PutI64(uint8_t* at, int64_t value) {
  le::PutU32(at, static_cast<uint32_t>(static_cast<uint64_t>(value)));
  le::PutU32(at + 4, static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
}

int64_t GetI64(const uint8_t* at) {
  return static_cast<int64_t>(uint64_t{le::GetU32(at)} | (uint64_t{le::GetU32(at + 4)} << 32));
}

}  // namespace

TRollbackJournal::~TRollbackJournal() { out_.Close(); }

void TRollbackJournal::Attach(Slot slot, TFileHandler* file) {
  if (files_[slot]) files_[slot]->SetJournal(nullptr);
  files_[slot] = file;
  if (file) file->SetJournal(this);
}

void TRollbackJournal::DetachAll() {
  for (int s = 0; s < kSlotCount; ++s) Attach(static_cast<Slot>(s), nullptr);
}

bool TRollbackJournal::Present() const { return !path_.empty() && platform::SizeExactly(path_) > 0; }

int TRollbackJournal::SlotOf(const TFileHandler& file) const {
  for (int s = 0; s < kSlotCount; ++s)
    if (files_[s] == &file) return s;
  return -1;
}

void TRollbackJournal::RaiseWrite() const { RaiseEngineError(ec::WriteError, path_); }

void TRollbackJournal::Start() {
  if (started_) return;
  for (int s = 0; s < kSlotCount; ++s) {
    sizes_[s] = files_[s] && files_[s]->IsOpen() && !files_[s]->InMemory() ? files_[s]->KnownDiskSize() : -1;
    covered_[s].Clear();
  }
  // The file stays, open and cut to nothing between writes: no file is made
  // or removed per write (several writers share it, one at a time).
  if (!out_.IsOpen()) {
    int err = out_.Open(path_, true, false);
    if (err == ENOENT) {
      platform::CreateNewFile(path_);
      err = out_.Open(path_, true, false);
      folderPending_ = true;  // its name reaches the disk with its first part
    }
    if (err != 0) RaiseWrite();
    // Anything there is no hot journal (the lock this write holds showed
    // none): its bytes must not follow ours.
    int64_t size = 0;
    if (out_.Size(&size) != 0 || (size > 0 && out_.Truncate(0) != 0)) {
      out_.Close();
      RaiseWrite();
    }
  }
  durable_ = GetDurability() == drFull;
  changed_.fill(false);
  std::memcpy(header_.data(), kMagic, sizeof kMagic);
  le::PutU32(&header_[8], kHeaderSize);
  for (int s = 0; s < kSlotCount; ++s) PutI64(&header_[12 + 8 * static_cast<size_t>(s)], sizes_[s]);
  le::PutU32(&header_[36], Checksum(header_.data(), 36));
  headerPending_ = true;
  end_ = 0;
  started_ = true;
}

void TRollbackJournal::OpenBuffer() {
  used_ = 0;
  taken_.clear();  // a buffer that failed to go is not on disk
  if (headerPending_) std::memcpy(Grow(kHeaderSize), header_.data(), kHeaderSize);
}

uint8_t* TRollbackJournal::Grow(size_t length) {
  if (capacity_ - used_ < length) {
    const size_t capacity = std::max({capacity_ * 2, used_ + length, size_t{4096}});
    auto bigger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (used_ > 0) std::memcpy(bigger.get(), buffer_.get(), used_);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
  }
  uint8_t* at = buffer_.get() + used_;
  used_ += length;
  return at;
}

void TRollbackJournal::WriteBuffer(bool sync) {
  if (broken_) RaiseWrite();
  if (used_ == 0) return;
  size_t done = 0;
  if (out_.WriteAt(end_, buffer_.get(), used_, &done) != 0 || done != used_) {
    // What was written of it goes again, so the journal stays whole; when
    // it cannot, the journal takes nothing more until it is finished.
    if (done > 0 && out_.Truncate(end_) != 0) broken_ = true;
    RaiseWrite();
  }
  end_ += static_cast<int64_t>(used_);
  headerPending_ = false;
  used_ = 0;
  for (const Taken& t : taken_) covered_[t.slot].Add(t.from, t.to);
  taken_.clear();
  // What was written is on the disk before the change it allows.
  if (sync && durable_) SyncOut();
}

void TRollbackJournal::SyncOut() {
  if (out_.DataSync() != 0) RaiseWrite();
  if (folderPending_) {
    if (platform::SyncDirectory(platform::ExtractFileDir(out_.path())) != 0) RaiseWrite();
    folderPending_ = false;
  }
}

void TRollbackJournal::TakeGaps(int slot, int64_t offset, int64_t end,
                                std::vector<std::pair<int64_t, int64_t>>& gaps) {
  gaps.clear();
  end = std::min(end, sizes_[slot]);
  if (offset >= end) return;
  // The first part of a write, its images in file order: all of it.
  if (covered_[slot].Empty() && unchanged_[slot].Empty() && pending_[slot].EndsBefore(offset)) {
    gaps.push_back({offset, end});
    pending_[slot].Add(offset, end);
    return;
  }
  // Not covered by an earlier part, nor taken by the parts under way.
  scratch_.clear();
  covered_[slot].Uncovered(offset, end, scratch_);
  if (!unchanged_[slot].Empty()) {
    scratch2_.clear();
    for (const auto& [from, to] : scratch_) unchanged_[slot].Uncovered(from, to, scratch2_);
    scratch_.swap(scratch2_);
  }
  if (!pending_[slot].Empty()) {
    for (const auto& [from, to] : scratch_) pending_[slot].Uncovered(from, to, gaps);
  } else {
    gaps.swap(scratch_);
  }
  for (const auto& [from, to] : gaps) pending_[slot].Add(from, to);
}

bool TRollbackJournal::NeedsImage(int slot, int64_t offset, int64_t end) {
  end = std::min(end, sizes_[slot]);
  if (offset >= end) return false;
  // Mostly one range of a part's images, or of the bytes left as they are,
  // holds the change whole.
  if (covered_[slot].Covers(offset, end) || unchanged_[slot].Covers(offset, end)) return false;
  scratch_.clear();
  covered_[slot].Uncovered(offset, end, scratch_);
  if (scratch_.empty() || unchanged_[slot].Empty()) return !scratch_.empty();
  scratch2_.clear();
  for (const auto& [from, to] : scratch_) unchanged_[slot].Uncovered(from, to, scratch2_);
  return !scratch2_.empty();
}

void TRollbackJournal::ClearState() {
  inPart_ = false;
  headerPending_ = false;
  used_ = 0;
  // A large part's room is not kept between writes.
  if (capacity_ > kKeptBuffer) {
    buffer_.reset();
    capacity_ = 0;
  }
  for (auto& c : covered_) c.Clear();
  for (auto& p : pending_) p.Clear();
  taken_.clear();
  kept_.clear();
  for (auto& k : keptRanges_) k.Clear();
  if (kept_.capacity() > kKeptBuffer) kept_.shrink_to_fit();
  DropUnchanged();
  started_ = false;
  broken_ = false;
}

void TRollbackJournal::BeginPart() {
  Start();
  for (auto& p : pending_) p.Clear();
  OpenBuffer();
  partAt_ = used_;
  Grow(kPartHead);
  inPart_ = true;
  PutKept();
}

void TRollbackJournal::KeepClean(TFileHandler& file, int64_t offset, const uint8_t* bytes, size_t length) {
  if (!Armed() || file.InMemory()) return;
  const int slot = SlotOf(file);
  if (slot < 0) return;
  Start();
  const int64_t end = std::min(offset + static_cast<int64_t>(length), sizes_[slot]);
  if (offset >= end) return;
  gaps_.clear();
  scratch_.clear();
  covered_[slot].Uncovered(offset, end, scratch_);
  for (const auto& [from, to] : scratch_) keptRanges_[slot].Uncovered(from, to, gaps_);
  for (const auto& [from, to] : gaps_) {
    const size_t n = static_cast<size_t>(to - from);
    // What is kept goes to the file first when this would make it more
    // than a small part, to keep the memory small.
    if (!kept_.empty() && kept_.size() + kImageHead + n > kKeptBytes) {
      BeginPart();
      EndPart();
    }
    if (kept_.capacity() == 0) kept_.reserve(kKeptBytes);
    uint8_t head[kImageHead];
    head[0] = static_cast<uint8_t>(slot);
    PutI64(head + 1, from);
    le::PutU32(head + 9, static_cast<uint32_t>(n));
    kept_.insert(kept_.end(), head, head + kImageHead);
    kept_.insert(kept_.end(), bytes + (from - offset), bytes + (to - offset));
    keptRanges_[slot].Add(from, to);
  }
}

void TRollbackJournal::PutKept() {
  for (size_t at = 0; at < kept_.size();) {
    const int slot = kept_[at];
    const int64_t offset = GetI64(&kept_[at + 1]);
    const size_t n = le::GetU32(&kept_[at + 9]);
    std::memcpy(PutImage(slot, offset, n), &kept_[at + kImageHead], n);
    pending_[slot].Add(offset, offset + static_cast<int64_t>(n));
    at += kImageHead + n;
  }
  kept_.clear();
  for (auto& k : keptRanges_) k.Clear();
}

void TRollbackJournal::AddImage(TFileHandler& file, int64_t offset, const uint8_t* bytes, size_t length) {
  const int slot = SlotOf(file);
  if (slot < 0 || !inPart_) return;
  TakeGaps(slot, offset, offset + static_cast<int64_t>(length), gaps_);
  for (const auto& [from, to] : gaps_) {
    const size_t n = static_cast<size_t>(to - from);
    std::memcpy(PutImage(slot, from, n), bytes + (from - offset), n);
  }
}

void TRollbackJournal::AddUnchanged(TFileHandler& file, int64_t offset, int64_t length) {
  const int slot = SlotOf(file);
  if (slot >= 0 && started_ && length > 0) unchanged_[slot].Add(offset, offset + length);
}

void TRollbackJournal::DropUnchanged() {
  for (auto& u : unchanged_) u.Clear();
}

void TRollbackJournal::SealPart() {
  const size_t body = used_ - partAt_;
  if (body == kPartHead) {
    used_ = partAt_;  // no image: no part
    return;
  }
  uint8_t* tail = Grow(kPartTail);
  uint8_t* part = buffer_.get() + partAt_;
  std::memcpy(part, "PART", 4);
  le::PutU32(part + 4, static_cast<uint32_t>(body - kPartHead));
  std::memcpy(tail, "DONE", 4);
  le::PutU32(tail + 4, Checksum(part, body));
}

uint8_t* TRollbackJournal::PutImage(int slot, int64_t offset, size_t length) {
  if (used_ - partAt_ > kPartHead && used_ - partAt_ + kImageHead + length > kPartBytes) {
    // A full part goes to the file now; the sync waits for the last one.
    SealPart();
    WriteBuffer(false);
    partAt_ = used_;
    Grow(kPartHead);
  }
  taken_.push_back({slot, offset, offset + static_cast<int64_t>(length)});
  uint8_t* at = Grow(kImageHead + length);
  at[0] = static_cast<uint8_t>(slot);
  PutI64(at + 1, offset);
  le::PutU32(at + 9, static_cast<uint32_t>(length));
  return at + kImageHead;
}

void TRollbackJournal::EndPart() {
  if (!inPart_) return;
  inPart_ = false;
  SealPart();
  WriteBuffer();  // the header at least, before any change
  for (auto& p : pending_) p.Clear();
}

void TRollbackJournal::BeforeChange(TFileHandler& file, int64_t offset, int64_t length) {
  if (!Armed() || file.InMemory()) return;
  const int slot = SlotOf(file);
  if (slot < 0) return;
  Start();
  changed_[slot] = true;
  const int64_t end = length < 0 ? sizes_[slot] : offset + length;
  if (broken_) RaiseWrite();
  // The header is on disk before any change; after it, a part only when
  // the change needs an image: the images kept wait for the write that
  // needs one of them, and go with it, together.
  if (!headerPending_ && !NeedsImage(slot, offset, end)) return;
  BeginPart();
  TakeGaps(slot, offset, end, gaps_);
  // Read in pieces no larger than a part (a cut can take a whole file).
  for (const auto& [from, to] : gaps_)
    for (int64_t at = from; at < to;) {
      constexpr int64_t kMost = static_cast<int64_t>(kPartBytes - kPartHead - kImageHead);
      const size_t n = static_cast<size_t>(std::min(to - at, kMost));
      uint8_t* image = PutImage(slot, at, n);
      // Bytes the file no longer has (cut off and covered before) stay zero.
      std::memset(image, 0, n);
      file.ReadAt(at, image, static_cast<int32_t>(n));
      at += static_cast<int64_t>(n);
    }
  EndPart();
}

void TRollbackJournal::Finish() {
  if (!started_) return;
  // The files as the write left them are on the disk before the journal
  // that could take them back goes.
  if (durable_)
    for (int s = 0; s < kSlotCount; ++s)
      if (changed_[s] && files_[s] && files_[s]->IsOpen()) files_[s]->Flush();
  const bool durable = durable_;
  ClearState();
  // Cut to nothing, which no playback acts on; forced, so that no later
  // write's header meets this write's parts.
  if (out_.Truncate(0) != 0 || (durable && out_.DataSync() != 0)) {
    out_.Close();
    RaiseWrite();
  }
}

void TRollbackJournal::Abandon() noexcept {
  out_.Close();
  ClearState();
}

bool TRollbackJournal::PlayBack(const std::string& path, const Files& files) {
  platform::File in;
  if (int err = in.Open(path, false, false)) {
    if (err == ENOENT) return false;
    RaiseEngineError(ec::ReadError, path);
  }
  int64_t size = 0;
  if (in.Size(&size) != 0) RaiseEngineError(ec::ReadError, path);
  if (size < static_cast<int64_t>(kHeaderSize)) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  size_t done = 0;
  if (in.ReadAt(0, bytes.data(), bytes.size(), &done) != 0) RaiseEngineError(ec::ReadError, path);
  bytes.resize(done);
  if (bytes.size() < kHeaderSize) return false;
  uint32_t (*sum)(const uint8_t*, size_t) = nullptr;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0) sum = Checksum;
  if (std::memcmp(bytes.data(), kMagicFirst, sizeof kMagicFirst) == 0) sum = FirstChecksum;
  if (!sum || le::GetU32(&bytes[8]) != kHeaderSize || le::GetU32(&bytes[36]) != sum(bytes.data(), 36)) return false;
  std::array<int64_t, kSlotCount> sizes{};
  for (int s = 0; s < kSlotCount; ++s) sizes[s] = GetI64(&bytes[12 + 8 * static_cast<size_t>(s)]);
  // Each file's change counter (its first 4 bytes) goes back last, after
  // everything else: a reader that finds its old counter there finds the
  // files whole (see TDataFile::TakeReadLock).
  constexpr size_t kCounterBytes = 4;
  std::array<std::array<uint8_t, kCounterBytes>, kSlotCount> counters{};
  std::array<std::array<bool, kCounterBytes>, kSlotCount> counterKept{};
  // The complete parts; the first that is not whole ends them.
  size_t pos = kHeaderSize;
  while (bytes.size() - pos >= kPartHead + kPartTail) {
    const uint8_t* part = &bytes[pos];
    if (std::memcmp(part, "PART", 4) != 0) break;
    const size_t payload = le::GetU32(part + 4);
    if (payload > bytes.size() - pos - kPartHead - kPartTail) break;
    const size_t body = kPartHead + payload;
    if (std::memcmp(part + body, "DONE", 4) != 0 || le::GetU32(part + body + 4) != sum(part, body)) break;
    for (size_t at = kPartHead; at + kImageHead <= body;) {
      const int slot = part[at];
      const int64_t offset = GetI64(part + at + 1);
      const size_t n = le::GetU32(part + at + 9);
      if (slot >= kSlotCount || offset < 0 || n > body - at - kImageHead) break;
      TFileHandler* file = files[static_cast<size_t>(slot)];
      const uint8_t* image = part + at + kImageHead;
      size_t skip = 0;
      for (; skip < n && offset + static_cast<int64_t>(skip) < static_cast<int64_t>(kCounterBytes); ++skip) {
        counters[static_cast<size_t>(slot)][static_cast<size_t>(offset) + skip] = image[skip];
        counterKept[static_cast<size_t>(slot)][static_cast<size_t>(offset) + skip] = true;
      }
      if (file && file->IsOpen() && n > skip)
        file->RecoveryWrite(offset + static_cast<int64_t>(skip), image + skip, static_cast<int32_t>(n - skip));
      at += kImageHead + n;
    }
    pos += body + kPartTail;
  }
  for (int s = 0; s < kSlotCount; ++s) {
    TFileHandler* file = files[static_cast<size_t>(s)];
    if (sizes[s] >= 0 && file && file->IsOpen() && file->DiskSize() != sizes[s]) file->RecoveryTruncate(sizes[s]);
  }
  for (size_t s = 0; s < kSlotCount; ++s) {
    TFileHandler* file = files[s];
    if (!file || !file->IsOpen()) continue;
    // In runs of the bytes kept (all four, as a rule: one write).
    for (size_t i = 0; i < kCounterBytes;) {
      if (!counterKept[s][i]) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < kCounterBytes && counterKept[s][end]) ++end;
      file->RecoveryWrite(static_cast<int64_t>(i), &counters[s][i], static_cast<int32_t>(end - i));
      i = end;
    }
  }
  return true;
}
