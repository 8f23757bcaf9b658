// Moving a table's cached changes to disk, all or nothing.
#include <exception>
#include <vector>

#include "engine/blob_file.h"
#include "engine/data_file.h"
#include "engine/index_file.h"

namespace {

// What a flush is about to overwrite, read back from the files first, so that
// a flush failing part-way can put every file back as it was.
class FlushJournal {
 public:
  void Track(TFileHandler& file) {
    sizes_.push_back({&file, file.GetFileSize()});
  }
  // Saves the bytes of [offset, offset + length) that exist in the file.
  void Save(TFileHandler& file, int64_t offset, int64_t length) {
    const int64_t size = SizeOf(file);
    if (offset >= size) return;
    if (offset + length > size) length = size - offset;
    Image image{&file, offset, std::vector<uint8_t>(static_cast<size_t>(length))};
    file.Seek(offset, 0);
    file.Read(image.bytes.data(), static_cast<int32_t>(length));
    images_.push_back(std::move(image));
  }
  // Best effort: writes the saved bytes back and cuts each file to its size.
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
  int64_t SizeOf(const TFileHandler& file) const {
    for (const Size& s : sizes_) {
      if (s.file == &file) return s.size;
    }
    return 0;
  }
  std::vector<Image> images_;
  std::vector<Size> sizes_;
};

}  // namespace

void TDataFile::Flush() {
  if (readOnly_) return;
  const bool withIndex = indexFile_->IsOpen();
  const bool withBlobs = HasBlobFields() && blobFile_->IsOpen();
  FlushJournal journal;
  journal.Track(*this);
  journal.Save(*this, 0, kDataHeaderSize);
  for (TRecord* record : cache_.DirtyRecords())
    journal.Save(*this, RecordPosition(record->RecordNumber()), recordSize_);
  if (withIndex) {
    journal.Track(*indexFile_);
    journal.Save(*indexFile_, 0, kIndexHeaderSize);
    for (uint32_t offset : indexFile_->Cache().DirtyOffsets())
      journal.Save(*indexFile_, offset, kIndexPageSize);
  }
  if (withBlobs) {
    journal.Track(*blobFile_);
    journal.Save(*blobFile_, 0, kBlobHeaderSize);
    for (uint32_t offset : blobFile_->DirtyBlockOffsets())
      journal.Save(*blobFile_, offset, blobFile_->GetBlockSize());
  }
  try {
    FlushRecords();
    TrimCache();
    WriteHeader();
    if (withIndex) {
      indexFile_->FlushPages();
      indexFile_->TrimPageCache();
      indexFile_->WriteHeader();
    }
    if (withBlobs) {
      blobFile_->FlushBlocks();
      blobFile_->TrimBlockCache();
      blobFile_->WriteHeader();
    }
  } catch (...) {
    // The files go back to what they were; the caches and header images,
    // which no longer match them, are dropped and read again.
    journal.Restore();
    DropCache();
    try {
      ReadHeader();
      if (withIndex) {
        indexFile_->ClearPageCache();
        indexFile_->ReadHeader();
      }
      if (withBlobs) {
        blobFile_->ClearBlockCache();
        blobFile_->ReadHeader();
      }
    } catch (...) {
    }
    throw;
  }
}
