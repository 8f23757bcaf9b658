// Moving a table's cached changes to disk, all or nothing.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/index/index_file.h"
#include "engine/format/le_codec.h"
#include "engine/journal/rollback_journal.h"
#include "engine/scope_guards.h"
#include "platform/file.h"

namespace {

// What a flush is about to overwrite, so that a flush failing part-way can
// put every file back as it was. Bytes known in memory are kept as given;
// the rest is read back from the file first. Images are packed into chunks
// that never move; appended records, pages and blocks need no image, so the
// bytes are taken as images arrive, a chunk of at most 64 KiB at a time.
//
// A flush of a disk table keeps at most two chunks in memory: older ones go
// to an unnamed temporary file beside the table (the flush of an exclusive
// table at its close can be about as large as its three caches together).
// Only chunks already filled go there; the newest stays in memory, so the
// room last handed out is always in memory. When that file cannot be made
// or written, the chunks stay in memory: the flush goes on as it would
// without the file.
class FlushJournal {
 public:
  static constexpr size_t kChunk = 64 * 1024;
  // images: at most how many images the flush keeps; bytes: at most their
  // size. owner: the table's data file; a disk file's folder takes the
  // chunks that do not stay in memory. spare: a chunk of kChunk bytes (or
  // none) kept by the table between flushes, taken and given back.
  FlushJournal(size_t images, size_t bytes, const TFileHandler& owner, std::unique_ptr<uint8_t[]>& spare)
      : expected_(bytes), spare_(spare) {
    images_.reserve(images);
    narrowed_.reserve(images);
    sizes_.reserve(3);
    chunks_.reserve(kChunksInMemory);
    if (!owner.InMemory()) {
      const std::string& name = owner.FileName();
      const size_t slash = name.find_last_of('/');
      spillFolder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    }
  }
  ~FlushJournal() {
    for (Chunk& chunk : chunks_)
      if (!spare_ && chunk.bytes && chunk.size == kChunk) spare_ = std::move(chunk.bytes);
  }
  FlushJournal(const FlushJournal&) = delete;
  FlushJournal& operator=(const FlushJournal&) = delete;

  // The file's size now, for cutting off what the flush appends. Measured
  // when not given.
  void Track(TFileHandler& file, int64_t size = -1) {
    if (Tracked(file)) return;
    sizes_.push_back({&file, size >= 0 ? size : file.KnownDiskSize()});
  }
  // Room for what the file holds at [offset, offset + length), all of it
  // inside the file; the caller fills it, or takes it back with DropLast,
  // before asking for more room.
  uint8_t* Room(TFileHandler& file, int64_t offset, size_t length) {
    if (chunks_.empty() || chunks_.back().used + length > chunks_.back().size) NewChunk(length);
    Chunk& chunk = chunks_.back();
    uint8_t* at = chunk.bytes.get() + chunk.used;
    images_.push_back({&file, offset, static_cast<uint32_t>(chunks_.size() - 1), static_cast<uint32_t>(chunk.used),
                       static_cast<uint32_t>(length)});
    chunk.used += length;
    expected_ -= std::min(expected_, length);
    return at;
  }
  // Takes back the last Room (it lies at the end of the newest chunk).
  void DropLast() {
    chunks_.back().used -= images_.back().length;
    expected_ += images_.back().length;
    images_.pop_back();
  }
  // The last image shrinks to the runs of 32-byte blocks that after (what
  // the flush will write there, as long as the image) changes.
  void Narrow(const uint8_t* after) {
    constexpr size_t kBlock = 32;
    const Image whole = images_.back();
    DropLast();
    narrowed_.push_back({whole.file, whole.offset, whole.length});
    const uint8_t* before = chunks_.back().bytes.get() + whole.at;
    const size_t length = whole.length;
    auto changed = [&](size_t at) {
      if (length - at < kBlock) return std::memcmp(before + at, after + at, length - at) != 0;
      // A whole block in four words, without a call.
      auto word = [](const uint8_t* at) {
        uint64_t w;
        std::memcpy(&w, at, sizeof w);
        return w;
      };
      const uint8_t* a = before + at;
      const uint8_t* b = after + at;
      return ((word(a) ^ word(b)) | (word(a + 8) ^ word(b + 8)) | (word(a + 16) ^ word(b + 16)) |
              (word(a + 24) ^ word(b + 24))) != 0;
    };
    // Most of a page stays as it was: unchanged spans of eight blocks go by
    // in one comparison each.
    auto nextChanged = [&](size_t at) {
      constexpr size_t kSpan = 8 * kBlock;
      while (at + kSpan <= length && std::memcmp(before + at, after + at, kSpan) == 0) at += kSpan;
      while (at < length && !changed(at)) at += kBlock;
      return std::min(at, length);
    };
    for (size_t i = nextChanged(0); i < length; i = nextChanged(i)) {
      size_t to = i + kBlock;
      while (to < length && changed(to)) to += kBlock;
      to = std::min(to, length);
      // The room lies at or before the bytes it takes (the image was the
      // last of the newest chunk): a forward move.
      std::memmove(Room(*whole.file, whole.offset + static_cast<int64_t>(i), to - i), before + i, to - i);
      i = to;
    }
  }
  void Keep(TFileHandler& file, int64_t offset, const uint8_t* bytes, size_t length) {
    std::memcpy(Room(file, offset, length), bytes, length);
  }
  // Reads back the bytes of [offset, offset + length) that exist in the file.
  void Save(TFileHandler& file, int64_t offset, int64_t length) {
    Track(file);
    const int64_t size = SizeOf(file);
    if (offset >= size) return;
    if (offset + length > size) length = size - offset;
    uint8_t* image = Room(file, offset, static_cast<size_t>(length));
    std::memset(image, 0, static_cast<size_t>(length));
    file.Seek(offset, 0);
    file.Read(image, static_cast<int32_t>(length));
  }
  // Hands every image to the rollback journal as one part, complete on
  // disk before the flush writes anything.
  void WriteTo(TRollbackJournal& disk) {
    disk.BeginPart();
    std::vector<uint8_t> scratch;
    for (const Image& image : images_) {
      const uint8_t* bytes = BytesOf(image, scratch);
      if (!bytes) image.file->Raise(ec::ReadError);
      disk.AddImage(*image.file, image.offset, bytes, image.length);
    }
    for (const Span& span : narrowed_) disk.AddUnchanged(*span.file, span.offset, span.length);
    disk.EndPart();
  }
  // Best effort: writes the saved bytes back and cuts each tracked file to
  // its size (a file not tracked was not grown: everything written to it
  // lies over bytes kept). The images that hold a file's change counter
  // (offset 0) go back last, and only once all the rest did: an old counter
  // never stands over torn bytes. False when any of it failed: the files
  // may still be torn.
  [[nodiscard]] bool Restore() noexcept {
    bool whole = true;
    std::vector<uint8_t> scratch;
    for (auto it = images_.rbegin(); it != images_.rend(); ++it)
      if (it->offset != 0 && !PutBack(*it, scratch)) whole = false;
    for (const Size& s : sizes_) {
      try {
        s.file->Seek(s.size, 0);
        s.file->Truncate();
      } catch (...) {
        whole = false;
      }
    }
    for (auto it = images_.rbegin(); it != images_.rend() && whole; ++it)
      if (it->offset == 0 && !PutBack(*it, scratch)) whole = false;
    return whole;
  }

 private:
  static constexpr size_t kChunksInMemory = 2;
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;  // null once spilled
    size_t size = 0;
    size_t used = 0;
    int64_t spilledAt = -1;  // its place in the spill file
  };
  struct Image {
    TFileHandler* file;
    int64_t offset;
    uint32_t chunk;
    uint32_t at;  // in the chunk
    uint32_t length;
  };
  struct Size {
    TFileHandler* file;
    int64_t size;
  };
  // The bytes of an image: in its chunk, or read back from the spill file
  // into scratch; nullptr when that read fails.
  const uint8_t* BytesOf(const Image& image, std::vector<uint8_t>& scratch) {
    const Chunk& chunk = chunks_[image.chunk];
    if (chunk.bytes) return chunk.bytes.get() + image.at;
    scratch.resize(image.length);
    size_t done = 0;
    if (spill_.ReadAt(chunk.spilledAt + static_cast<int64_t>(image.at), scratch.data(), image.length, &done) != 0 ||
        done != image.length)
      return nullptr;
    return scratch.data();
  }
  // Writes one image back into its file; false when it cannot.
  bool PutBack(const Image& image, std::vector<uint8_t>& scratch) noexcept {
    try {
      const uint8_t* bytes = BytesOf(image, scratch);
      if (!bytes) return false;
      image.file->Seek(image.offset, 0);
      image.file->Write(bytes, static_cast<int32_t>(image.length));
      return true;
    } catch (...) {
      return false;
    }
  }
  struct Span {
    TFileHandler* file;
    int64_t offset;
    int64_t length;
  };
  void NewChunk(size_t length) {
    Chunk chunk;
    chunk.size = std::max(length, std::min(expected_, kChunk));
    size_t held = 0;
    for (const Chunk& c : chunks_) held += c.bytes ? 1 : 0;
    if (held >= kChunksInMemory && !spillFolder_.empty()) {
      // Every filled chunk leaves memory; a buffer big enough serves again.
      for (Chunk& c : chunks_) {
        if (!c.bytes) continue;
        if (!Spill(c)) {
          spillFolder_.clear();
          break;
        }
        if (!chunk.bytes && c.size >= chunk.size) {
          chunk.size = c.size;
          chunk.bytes = std::move(c.bytes);
        }
        c.bytes.reset();
      }
    }
    if (!chunk.bytes && spare_ && chunk.size <= kChunk) {
      chunk.size = kChunk;
      chunk.bytes = std::move(spare_);
    }
    if (!chunk.bytes) chunk.bytes = std::make_unique_for_overwrite<uint8_t[]>(chunk.size);
    chunks_.push_back(std::move(chunk));
  }
  // Writes a filled chunk to the temporary file; false when it cannot.
  bool Spill(Chunk& chunk) {
    if (!spill_.IsOpen() && spill_.OpenTemporary(spillFolder_) != 0) return false;
    size_t done = 0;
    if (spill_.WriteAt(spillEnd_, chunk.bytes.get(), chunk.used, &done) != 0 || done != chunk.used) return false;
    chunk.spilledAt = spillEnd_;
    spillEnd_ += static_cast<int64_t>(chunk.used);
    return true;
  }
  bool Tracked(const TFileHandler& file) const {
    for (const Size& s : sizes_)
      if (s.file == &file) return true;
    return false;
  }
  int64_t SizeOf(const TFileHandler& file) const {
    for (const Size& s : sizes_) {
      if (s.file == &file) return s.size;
    }
    return 0;
  }
  std::vector<Chunk> chunks_;
  size_t expected_;  // bytes still to come at most
  std::vector<Image> images_;
  std::vector<Size> sizes_;
  std::vector<Span> narrowed_;  // images cut to what the flush changes
  std::unique_ptr<uint8_t[]>& spare_;
  std::string spillFolder_;  // empty: everything stays in memory
  platform::File spill_;
  int64_t spillEnd_ = 0;
};

}  // namespace

void TDataFile::Flush() { Flush({}); }

void TDataFile::Flush(const std::vector<KnownRecordImage>& knownRecords) {
  if (readOnly_) return;
  const bool withIndex = indexFile_->IsOpen();
  const bool withBlobs = HasBlobFields() && blobFile_->IsOpen();
  // On a shared table every cached record, page and block was read in full
  // under a lock (a short read raises) and dropped when another writer moved
  // a change counter; the refresh of this write checked the counters under
  // its locks. So what memory holds of the file as this write found it is
  // what the file holds. An exclusive table flushes changes of many writes,
  // whose before-images are gone: it reads back.
  const bool fromMemory = !NeedsNoLocks();
  // What the flush will write.
  const std::vector<TRecord*> dirtyRecords = cache_.DirtyRecords();
  std::vector<uint32_t> dirtyPages, dirtyBlocks;
  if (withIndex) dirtyPages = indexFile_->Cache().DirtyOffsets();
  if (withBlobs) dirtyBlocks = blobFile_->DirtyBlockOffsets();
  // In file order, the journal's ranges grow at their end.
  std::sort(dirtyPages.begin(), dirtyPages.end());
  std::sort(dirtyBlocks.begin(), dirtyBlocks.end());
  const size_t blockBytes = withBlobs ? static_cast<size_t>(blobFile_->GetBlockSize()) : 0;
  // An index header image made for this flush serves no later one.
  QuietClose dropHeader([&] {
    if (withIndex) indexFile_->DropPendingHeaderImage();
  });
  FlushJournal journal(3 + dirtyRecords.size() + dirtyPages.size() + dirtyBlocks.size(),
                       kDataHeaderSize + kIndexHeaderSize + kBlobHeaderSize + dirtyRecords.size() * recordSize_ +
                           dirtyPages.size() * kIndexPageSize + dirtyBlocks.size() * blockBytes,
                       *this, flushSpare_);
  // Data file. The header image is the one last read or written; the same
  // counter as the header means no write since (every write moves it).
  if (fromMemory && headerImageKnown_ && le::GetU32(headerImage_.data()) == header_.changeCounter)
    journal.Keep(*this, 0, headerImage_.data(), kDataHeaderSize);
  else
    journal.Save(*this, 0, kDataHeaderSize);
  for (TRecord* record : dirtyRecords) {
    const int64_t at = RecordPosition(record->RecordNumber());
    auto known = std::find_if(knownRecords.begin(), knownRecords.end(), [&](const KnownRecordImage& k) {
      return k.recordNumber == record->RecordNumber() && k.image.size() == recordSize_;
    });
    if (fromMemory && known != knownRecords.end())
      journal.Keep(*this, at, known->image.data(), recordSize_);
    else
      journal.Save(*this, at, recordSize_);  // an appended record: the size to cut back to
  }
  // Known images are made straight into their room; one not known gives the
  // room back and is read.
  if (withIndex) {
    TIndexFile& index = *indexFile_;
    if (!fromMemory || !index.KnownHeaderImage(journal.Room(index, 0, kIndexHeaderSize))) {
      if (fromMemory) journal.DropLast();
      journal.Save(index, 0, kIndexHeaderSize);
    } else if (const uint8_t* after = index.PendingPlainHeaderImage()) {
      journal.Narrow(after);  // a write moves a few of its bytes
    }
    for (uint32_t offset : dirtyPages) {
      bool appended = false;
      if (fromMemory && index.KnownPageImage(offset, journal.Room(index, offset, kIndexPageSize), appended)) {
        // Only the bytes the page write changes need their before-image;
        // the image compared is the one the write takes.
        if (const uint8_t* after = index.PendingPlainImage(offset)) journal.Narrow(after);
        continue;
      }
      if (fromMemory) journal.DropLast();
      journal.Save(index, offset, kIndexPageSize);
    }
  }
  if (withBlobs) {
    TBlobFile& blobs = *blobFile_;
    const bool scoped = fromMemory && blobs.InWriteScope();
    const size_t blockSize = static_cast<size_t>(blobs.GetBlockSize());
    if (scoped) {
      // The header as this write's scope found it, after the refresh.
      blobs.ScopeHeaderImage(journal.Room(blobs, 0, kBlobHeaderSize));
      // An append measured the file before anything of this write reached it.
      if (blobs.ScopeFileSize() >= 0) journal.Track(blobs, blobs.ScopeFileSize());
    } else {
      journal.Save(blobs, 0, kBlobHeaderSize);
    }
    for (uint32_t offset : dirtyBlocks) {
      bool appended = false;
      if (scoped && blobs.KnownBlockImage(offset, journal.Room(blobs, offset, blockSize), appended)) continue;
      if (scoped) journal.DropLast();
      journal.Save(blobs, offset, blobs.GetBlockSize());
    }
  }
  try {
    // Every before-image on disk first; the journal goes once all is written.
    if (journal_.Armed()) journal.WriteTo(journal_);
    // The index and BLOB headers, whose change counters move, before any
    // record, page or block: a reader that finds a counter where it left it
    // knows that nothing it reads has changed (see TakeReadLock).
    if (withIndex) {
      indexFile_->WriteHeader();
      indexFile_->NoteHeaderWritten();
    }
    if (withBlobs) blobFile_->WriteHeader();
    FlushRecords();
    TrimCache();
    WriteHeader();
    if (withIndex) {
      indexFile_->FlushPages();
      indexFile_->TrimPageCache();
    }
    if (withBlobs) {
      blobFile_->FlushBlocks();
      blobFile_->TrimBlockCache();
    }
    journal_.Finish();
    if (withIndex && !exclusive_) headersReadAt_ = indexFile_->GetChangeCounter();
  } catch (...) {
    headersReadAt_.reset();
    // The files go back to what they were; the caches and header images,
    // which no longer match them, are dropped and read again. A header that
    // cannot be read again keeps the image this write started from, which
    // is what the file holds again.
    // The bytes put back are the journal's own: nothing new to journal. An
    // exclusive table keeps its journal (the next open plays it back).
    // When they cannot all go back, the journal on disk stays hot: it holds
    // every before-image, and the next lock on the table plays it back.
    const bool armed = journal_.Armed();
    journal_.DropUnchanged();  // the bytes are as before again: later images read them
    journal_.SetArmed(false);
    if (!journal.Restore() && armed && !exclusive_) journal_.Abandon();
    journal_.SetArmed(armed);
    headerImageKnown_ = false;
    DropCache();
    Quietly([&] { ReadHeader(); });
    if (withIndex) {
      indexFile_->ForgetHeaderImage();
      Quietly([&] { indexFile_->RollBackWrite(); });
      indexFile_->ClearPageCache();
      Quietly([&] { indexFile_->ReadHeader(); });
    }
    if (withBlobs) {
      Quietly([&] { blobFile_->RollBackWrite(); });
      blobFile_->ClearBlockCache();
      Quietly([&] { blobFile_->ReadHeader(); });
    }
    throw;
  }
}
