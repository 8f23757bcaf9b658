// Moving a table's cached changes to disk, all or nothing.
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "engine/blob_file.h"
#include "engine/data_file.h"
#include "engine/index_file.h"
#include "engine/le_codec.h"

namespace {

// What a flush is about to overwrite, so that a flush failing part-way can
// put every file back as it was. Bytes known in memory are kept as given;
// the rest is read back from the file first. Images are packed into chunks
// that never move; appended records, pages and blocks need no image, so the
// bytes are taken as images arrive, a chunk of at most 64 KiB at a time.
class FlushJournal {
 public:
  // images: at most how many images the flush keeps; bytes: at most their size.
  FlushJournal(size_t images, size_t bytes) : expected_(bytes) { images_.reserve(images); }

  // The file's size now, for cutting off what the flush appends. Measured
  // when not given.
  void Track(TFileHandler& file, int64_t size = -1) {
    if (Tracked(file)) return;
    sizes_.push_back({&file, size >= 0 ? size : file.GetFileSize()});
  }
  // Room for what the file holds at [offset, offset + length), all of it
  // inside the file; the caller fills it, or takes it back with DropLast.
  uint8_t* Room(TFileHandler& file, int64_t offset, size_t length) {
    if (chunks_.empty() || chunkUsed_ + length > chunkSize_) {
      constexpr size_t kChunk = 64 * 1024;
      chunkSize_ = std::max(length, std::min(expected_, kChunk));
      chunks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(chunkSize_));
      chunkUsed_ = 0;
    }
    uint8_t* at = chunks_.back().get() + chunkUsed_;
    chunkUsed_ += length;
    expected_ -= std::min(expected_, length);
    images_.push_back({&file, offset, at, length});
    return at;
  }
  // Takes back the last Room (it lies at the end of the newest chunk).
  void DropLast() {
    chunkUsed_ -= images_.back().length;
    expected_ += images_.back().length;
    images_.pop_back();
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
  // Best effort: writes the saved bytes back and cuts each tracked file to
  // its size (a file not tracked was not grown: everything written to it
  // lies over bytes kept).
  void Restore() noexcept {
    for (auto it = images_.rbegin(); it != images_.rend(); ++it) {
      try {
        it->file->Seek(it->offset, 0);
        it->file->Write(it->bytes, static_cast<int32_t>(it->length));
      } catch (...) {
      }
    }
    for (const Size& s : sizes_) {
      try {
        s.file->Seek(s.size, 0);
        s.file->Truncate();
      } catch (...) {
      }
    }
  }

 private:
  struct Image {
    TFileHandler* file;
    int64_t offset;
    uint8_t* bytes;  // in a chunk
    size_t length;
  };
  struct Size {
    TFileHandler* file;
    int64_t size;
  };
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
  std::vector<std::unique_ptr<uint8_t[]>> chunks_;
  size_t chunkSize_ = 0, chunkUsed_ = 0;
  size_t expected_;  // bytes still to come at most
  std::vector<Image> images_;
  std::vector<Size> sizes_;
};

template <typename F>
void Quietly(F&& step) noexcept {
  try {
    step();
  } catch (...) {
  }
}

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
  const size_t blockBytes = withBlobs ? static_cast<size_t>(blobFile_->GetBlockSize()) : 0;
  FlushJournal journal(3 + dirtyRecords.size() + dirtyPages.size() + dirtyBlocks.size(),
                       kDataHeaderSize + kIndexHeaderSize + kBlobHeaderSize + dirtyRecords.size() * recordSize_ +
                           dirtyPages.size() * kIndexPageSize + dirtyBlocks.size() * blockBytes);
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
    }
    for (uint32_t offset : dirtyPages) {
      bool appended = false;
      if (fromMemory && index.KnownPageImage(offset, journal.Room(index, offset, kIndexPageSize), appended))
        continue;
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
    FlushRecords();
    TrimCache();
    WriteHeader();
    if (withIndex) {
      indexFile_->FlushPages();
      indexFile_->TrimPageCache();
      indexFile_->WriteHeader();
      indexFile_->NoteHeaderWritten();
    }
    if (withBlobs) {
      blobFile_->FlushBlocks();
      blobFile_->TrimBlockCache();
      blobFile_->WriteHeader();
    }
  } catch (...) {
    // The files go back to what they were; the caches and header images,
    // which no longer match them, are dropped and read again. A header that
    // cannot be read again keeps the image this write started from, which
    // is what the file holds again.
    journal.Restore();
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
