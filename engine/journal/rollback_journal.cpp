// The rollback journal: its image on disk, the parts written before their
// changes, and playback.
//
// Byte layout (little-endian):
//   header, 40 bytes
//     0   8  "ZJOURNL1"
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
#include "engine/format/le_codec.h"
#include "platform/file_system.h"

namespace {

constexpr char kMagic[8] = {'Z', 'J', 'O', 'U', 'R', 'N', 'L', '1'};
constexpr size_t kHeaderSize = 40;
constexpr size_t kPartHead = 8;
constexpr size_t kPartTail = 8;
constexpr size_t kImageHead = 13;
constexpr size_t kPartBytes = size_t{1} << 20;

uint32_t Checksum(const uint8_t* bytes, size_t length) {
  uint32_t h = 2166136261u;  // FNV-1a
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
    sizes_[s] = files_[s] && files_[s]->IsOpen() && !files_[s]->InMemory() ? files_[s]->DiskSize() : -1;
    covered_[s].clear();
  }
  // The file stays, open and cut to nothing between writes: no file is made
  // or removed per write (several writers share it, one at a time).
  if (!out_.IsOpen()) {
    int err = out_.Open(path_, true, false);
    if (err == ENOENT) {
      platform::CreateNewFile(path_);
      err = out_.Open(path_, true, false);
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
  header_.assign(kHeaderSize, 0);
  std::memcpy(header_.data(), kMagic, sizeof kMagic);
  le::PutU32(&header_[8], kHeaderSize);
  for (int s = 0; s < kSlotCount; ++s) PutI64(&header_[12 + 8 * static_cast<size_t>(s)], sizes_[s]);
  le::PutU32(&header_[36], Checksum(header_.data(), 36));
  end_ = 0;
  started_ = true;
}

void TRollbackJournal::Append(const uint8_t* bytes, size_t length) {
  if (broken_) RaiseWrite();
  std::vector<uint8_t> joined;
  const bool withHeader = !header_.empty();
  if (withHeader) joined = header_;
  if (length > 0) joined.insert(joined.end(), bytes, bytes + length);
  if (joined.empty()) return;
  size_t done = 0;
  if (out_.WriteAt(end_, joined.data(), joined.size(), &done) != 0 || done != joined.size()) {
    // What was written of it goes again, so the journal stays whole; when
    // it cannot, the journal takes nothing more until it is finished.
    if (done > 0 && out_.Truncate(end_) != 0) broken_ = true;
    RaiseWrite();
  }
  end_ += static_cast<int64_t>(joined.size());
  header_.clear();
}

void TRollbackJournal::TakeGaps(int slot, int64_t offset, int64_t end,
                                std::vector<std::pair<int64_t, int64_t>>& gaps) {
  gaps.clear();
  end = std::min(end, sizes_[slot]);
  if (offset >= end) return;
  std::map<int64_t, int64_t>& covered = covered_[slot];
  // The first covered range that could reach offset.
  auto it = covered.upper_bound(offset);
  if (it != covered.begin()) --it;
  int64_t at = offset;
  for (; it != covered.end() && it->first < end; ++it) {
    if (it->second <= at) continue;
    if (it->first > at) gaps.push_back({at, it->first});
    at = std::max(at, it->second);
  }
  if (at < end) gaps.push_back({at, end});
  // A gap of the part under way is not taken twice.
  for (const Range& r : pendingCover_) {
    if (r.slot != slot) continue;
    std::vector<std::pair<int64_t, int64_t>> left;
    for (const auto& [from, to] : gaps) {
      if (r.to <= from || r.from >= to) {
        left.push_back({from, to});
        continue;
      }
      if (from < r.from) left.push_back({from, r.from});
      if (r.to < to) left.push_back({r.to, to});
    }
    gaps.swap(left);
  }
  for (const auto& [from, to] : gaps) pendingCover_.push_back({slot, from, to});
}

void TRollbackJournal::Cover(int slot, int64_t from, int64_t to) {
  std::map<int64_t, int64_t>& covered = covered_[slot];
  auto next = covered.lower_bound(from);
  if (next != covered.begin()) {
    auto prev = std::prev(next);
    if (prev->second >= from) {
      from = prev->first;
      to = std::max(to, prev->second);
      covered.erase(prev);
    }
  }
  for (next = covered.lower_bound(from); next != covered.end() && next->first <= to;) {
    to = std::max(to, next->second);
    next = covered.erase(next);
  }
  covered[from] = to;
}

void TRollbackJournal::ClearState() {
  inPart_ = false;
  part_.clear();
  pendingCover_.clear();
  header_.clear();
  for (auto& c : covered_) c.clear();
  started_ = false;
  broken_ = false;
}

void TRollbackJournal::BeginPart() {
  Start();
  pendingCover_.clear();
  part_.assign(kPartHead, 0);
  inPart_ = true;
}

void TRollbackJournal::AddImage(TFileHandler& file, int64_t offset, const uint8_t* bytes, size_t length) {
  const int slot = SlotOf(file);
  if (slot < 0 || !inPart_) return;
  std::vector<std::pair<int64_t, int64_t>> gaps;
  TakeGaps(slot, offset, offset + static_cast<int64_t>(length), gaps);
  for (const auto& [from, to] : gaps) {
    const size_t n = static_cast<size_t>(to - from);
    std::memcpy(PutImage(slot, from, n), bytes + (from - offset), n);
  }
}

uint8_t* TRollbackJournal::PutImage(int slot, int64_t offset, size_t length) {
  const size_t at = part_.size();
  part_.resize(at + kImageHead + length);
  part_[at] = static_cast<uint8_t>(slot);
  PutI64(&part_[at + 1], offset);
  le::PutU32(&part_[at + 9], static_cast<uint32_t>(length));
  return &part_[at + kImageHead];
}

void TRollbackJournal::EndPart() {
  if (!inPart_) return;
  inPart_ = false;
  std::vector<uint8_t> part = std::move(part_);
  part_.clear();
  std::vector<Range> cover = std::move(pendingCover_);
  pendingCover_.clear();
  if (part.size() == kPartHead) {
    Append(nullptr, 0);  // the header at least, before any change
    return;
  }
  std::memcpy(part.data(), "PART", 4);
  le::PutU32(&part[4], static_cast<uint32_t>(part.size() - kPartHead));
  const size_t body = part.size();
  part.resize(body + kPartTail);
  std::memcpy(&part[body], "DONE", 4);
  le::PutU32(&part[body + 4], Checksum(part.data(), body));
  Append(part.data(), part.size());
  for (const Range& r : cover) Cover(r.slot, r.from, r.to);
}

void TRollbackJournal::BeforeChange(TFileHandler& file, int64_t offset, int64_t length) {
  if (!Armed() || file.InMemory()) return;
  const int slot = SlotOf(file);
  if (slot < 0) return;
  Start();
  const int64_t end = length < 0 ? sizes_[slot] : offset + length;
  pendingCover_.clear();
  std::vector<std::pair<int64_t, int64_t>> gaps;
  TakeGaps(slot, offset, end, gaps);
  pendingCover_.clear();
  if (gaps.empty()) {
    Append(nullptr, 0);  // the header at least, before any change
    return;
  }
  // Parts of at most kPartBytes of images each (a cut can take a whole file).
  for (size_t g = 0; g < gaps.size();) {
    BeginPart();
    size_t bytes = 0;
    for (; g < gaps.size() && bytes < kPartBytes; ++g) {
      int64_t from = gaps[g].first;
      const int64_t to = std::min(gaps[g].second, from + static_cast<int64_t>(kPartBytes - bytes));
      const size_t n = static_cast<size_t>(to - from);
      uint8_t* image = PutImage(slot, from, n);
      // Bytes the file no longer has (cut off and covered before) stay zero.
      std::memset(image, 0, n);
      file.ReadAt(from, image, static_cast<int32_t>(n));
      pendingCover_.push_back({slot, from, to});
      bytes += n;
      if (to < gaps[g].second) {
        gaps[g].first = to;
        break;
      }
    }
    EndPart();
  }
}

void TRollbackJournal::Finish() {
  if (!started_) return;
  ClearState();
  // Cut to nothing, which no playback acts on.
  if (out_.Truncate(0) != 0) {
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
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      le::GetU32(&bytes[8]) != kHeaderSize || le::GetU32(&bytes[36]) != Checksum(bytes.data(), 36))
    return false;
  std::array<int64_t, kSlotCount> sizes{};
  for (int s = 0; s < kSlotCount; ++s) sizes[s] = GetI64(&bytes[12 + 8 * static_cast<size_t>(s)]);
  // The complete parts; the first that is not whole ends them.
  size_t pos = kHeaderSize;
  while (bytes.size() - pos >= kPartHead + kPartTail) {
    const uint8_t* part = &bytes[pos];
    if (std::memcmp(part, "PART", 4) != 0) break;
    const size_t payload = le::GetU32(part + 4);
    if (payload > bytes.size() - pos - kPartHead - kPartTail) break;
    const size_t body = kPartHead + payload;
    if (std::memcmp(part + body, "DONE", 4) != 0 || le::GetU32(part + body + 4) != Checksum(part, body)) break;
    for (size_t at = kPartHead; at + kImageHead <= body;) {
      const int slot = part[at];
      const int64_t offset = GetI64(part + at + 1);
      const size_t n = le::GetU32(part + at + 9);
      if (slot >= kSlotCount || offset < 0 || n > body - at - kImageHead) break;
      TFileHandler* file = files[static_cast<size_t>(slot)];
      if (file && file->IsOpen() && n > 0) file->RecoveryWrite(offset, part + at + kImageHead, static_cast<int32_t>(n));
      at += kImageHead + n;
    }
    pos += body + kPartTail;
  }
  for (int s = 0; s < kSlotCount; ++s) {
    TFileHandler* file = files[static_cast<size_t>(s)];
    if (sizes[s] >= 0 && file && file->IsOpen() && file->DiskSize() != sizes[s]) file->RecoveryTruncate(sizes[s]);
  }
  return true;
}
