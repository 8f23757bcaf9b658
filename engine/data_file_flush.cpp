// Moving a table's cached changes to disk, all or nothing.
#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "engine/blob_file.h"
#include "engine/data_file.h"
#include "engine/index_file.h"
#include "engine/le_codec.h"

namespace {

// What a flush is about to overwrite, so that a flush failing part-way can
// put every file back as it was. Bytes known in memory are kept as given;
// the rest is read back from the file first.
class FlushJournal {
 public:
  // The file's size now, for cutting off what the flush appends. Measured
  // when not given.
  void Track(TFileHandler& file, int64_t size = -1) {
    if (Tracked(file)) return;
    sizes_.push_back({&file, size >= 0 ? size : file.GetFileSize()});
  }
  // bytes: what the file holds at [offset, offset + length), all of it
  // inside the file.
  void Keep(TFileHandler& file, int64_t offset, const uint8_t* bytes, size_t length) {
    images_.push_back({&file, offset, std::vector<uint8_t>(bytes, bytes + length)});
  }
  // Reads back the bytes of [offset, offset + length) that exist in the file.
  void Save(TFileHandler& file, int64_t offset, int64_t length) {
    Track(file);
    const int64_t size = SizeOf(file);
    if (offset >= size) return;
    if (offset + length > size) length = size - offset;
    Image image{&file, offset, std::vector<uint8_t>(static_cast<size_t>(length))};
    file.Seek(offset, 0);
    file.Read(image.bytes.data(), static_cast<int32_t>(length));
    images_.push_back(std::move(image));
  }
  // Best effort: writes the saved bytes back and cuts each tracked file to
  // its size (a file not tracked was not grown: everything written to it
  // lies over bytes kept).
  void Restore() noexcept {
    for (auto it = images_.rbegin(); it != images_.rend(); ++it) {
      try {
        it->file->Seek(it->offset, 0);
        it->file->Write(it->bytes.data(), static_cast<int32_t>(it->bytes.size()));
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
    std::vector<uint8_t> bytes;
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
  FlushJournal journal;
  // Data file. The header image is the one last read or written; the same
  // counter as the header means no write since (every write moves it).
  if (fromMemory && headerImageKnown_ && le::GetU32(headerImage_.data()) == header_.changeCounter)
    journal.Keep(*this, 0, headerImage_.data(), kDataHeaderSize);
  else
    journal.Save(*this, 0, kDataHeaderSize);
  for (TRecord* record : cache_.DirtyRecords()) {
    const int64_t at = RecordPosition(record->RecordNumber());
    auto known = std::find_if(knownRecords.begin(), knownRecords.end(), [&](const KnownRecordImage& k) {
      return k.recordNumber == record->RecordNumber() && k.image.size() == recordSize_;
    });
    if (fromMemory && known != knownRecords.end())
      journal.Keep(*this, at, known->image.data(), recordSize_);
    else
      journal.Save(*this, at, recordSize_);  // an appended record: the size to cut back to
  }
  if (withIndex) {
    TIndexFile& index = *indexFile_;
    std::vector<uint8_t> image(kIndexHeaderSize);
    if (fromMemory && index.KnownHeaderImage(image.data()))
      journal.Keep(index, 0, image.data(), kIndexHeaderSize);
    else
      journal.Save(index, 0, kIndexHeaderSize);
    image.resize(kIndexPageSize);
    for (uint32_t offset : index.Cache().DirtyOffsets()) {
      bool appended = false;
      if (fromMemory && index.KnownPageImage(offset, image.data(), appended))
        journal.Keep(index, offset, image.data(), kIndexPageSize);
      else
        journal.Save(index, offset, kIndexPageSize);
    }
  }
  if (withBlobs) {
    TBlobFile& blobs = *blobFile_;
    const bool scoped = fromMemory && blobs.InWriteScope();
    std::vector<uint8_t> image(kBlobHeaderSize);
    if (scoped) {
      // The header as this write's scope found it, after the refresh.
      blobs.ScopeHeaderImage(image.data());
      journal.Keep(blobs, 0, image.data(), kBlobHeaderSize);
      // An append measured the file before anything of this write reached it.
      if (blobs.ScopeFileSize() >= 0) journal.Track(blobs, blobs.ScopeFileSize());
    } else {
      journal.Save(blobs, 0, kBlobHeaderSize);
    }
    image.resize(static_cast<size_t>(blobs.GetBlockSize()));
    for (uint32_t offset : blobs.DirtyBlockOffsets()) {
      bool appended = false;
      if (scoped && blobs.KnownBlockImage(offset, image.data(), appended))
        journal.Keep(blobs, offset, image.data(), image.size());
      else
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
