// The data file's header and descriptor block, and the change check.
#include <algorithm>
#include <vector>

#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/index/index_file.h"
#include "engine/format/le_codec.h"
#include "engine/scope_guards.h"
#include "platform/date_time.h"

int64_t TDataFile::DataStart() const {
  return kDataHeaderSize + int64_t{kFieldDescriptorSize} * header_.fieldCount;
}

int64_t TDataFile::RecordPosition(uint32_t recordNumber) const {
  return DataStart() + (int64_t{recordNumber} - 1) * recordSize_;
}

void TDataFile::ReadHeader() {
  headerImageKnown_ = false;
  ForgetDiskSize();  // it goes with the header read
  uint8_t image[kDataHeaderSize];
  Seek(0, 0);
  if (Read(image, kDataHeaderSize) < kDataHeaderSize) Raise(ec::RecordsCorrupt);
  header_ = DecodeDataHeader(image);
  // Kept as read: decoding drops bytes that encoding would not give back.
  std::copy(image, image + kDataHeaderSize, headerImage_.begin());
  headerImageKnown_ = true;
}

void TDataFile::WriteHeader() {
  headerImageKnown_ = false;  // a failed write leaves the bytes on disk unknown
  header_.changeCounter += 1;
  header_.lastUpdate = Now() - kLastUpdateBias;
  uint8_t image[kDataHeaderSize];
  EncodeDataHeader(header_, image);
  Seek(0, 0);
  Write(image, kDataHeaderSize);
  std::copy(image, image + kDataHeaderSize, headerImage_.begin());
  headerImageKnown_ = true;
}

void TDataFile::CheckLayout() {
  if (EngineErrorCode code = CheckDataHeader(header_, Repairing)) Raise(code);
}

void TDataFile::CheckForChanges() {
  if (headerLocked_ || tableLocked_) return;
  // A current index header means a lock no writer gets past (or no other
  // writer at all), taken after this header was last checked.
  if (indexFile_->IsOpen() && indexFile_->HeaderCurrent()) return;
  uint8_t counter[4];
  Seek(0, 0);
  if (Read(counter, 4) < 4) Raise(ec::RecordsCorrupt);
  if (le::GetU32(counter) == header_.changeCounter) return;
  const DataHeader previous = header_;
  ReadHeader();
  // Another writer may change the counts, never the layout this cursor's
  // buffers and descriptors were made for.
  EngineErrorCode code = CheckDataHeader(header_, Repairing);
  if (!code && (header_.recordSize != previous.recordSize ||
                header_.fieldCount != previous.fieldCount ||
                header_.calculatedAreaSize != previous.calculatedAreaSize))
    code = ec::RecordsCorrupt;
  if (code) {
    header_ = previous;
    Raise(code);
  }
  DropCache();
}

void TDataFile::Refresh() {
  // Inside a read bracket; the bracket refreshes when it takes the read lock.
  const bool refreshed = readDepth_ == 0 && !NeedsNoLocks() && !tableLocked_ &&
                         !indexFile_->HeaderCurrent();
  ReadBracket<TDataFile> read(*this);
  if (!refreshed) RefreshCursor();
  read.Close();
}

void TDataFile::TruncateData() {
  Seek(DataStart(), 0);
  Truncate();
  header_.changeCounter = 0;
  header_.freeHead = 0;
  header_.nextRecordNumber = 1;
  header_.lastRecordId = 0;
  // Cached records lie beyond the new end: writing them back would undo the cut.
  DropCache();
}

void TDataFile::ReadFieldDescs() {
  const size_t count = header_.fieldCount;
  std::vector<uint8_t> block(count * kFieldDescriptorSize);
  Seek(kDataHeaderSize, 0);
  const int32_t wanted = static_cast<int32_t>(block.size());
  if (Read(block.data(), wanted) < wanted) Raise(ec::RecordsCorrupt);
  CipherRecordImage(block.data(), block.size());
  std::vector<FieldDescriptor> fields;
  fields.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    fields.push_back(DecodeFieldDescriptor(block.data() + i * kFieldDescriptorSize));
  }
  if (!Repairing) {
    if (EngineErrorCode code = CheckFieldLayout(fields, header_.recordSize, header_.calculatedAreaSize))
      Raise(code);
  }
  physicalFields_ = std::move(fields);
  hasValidity_ = hasDefaults_ = hasCalculated_ = false;
  for (const FieldDescriptor& f : physicalFields_) {
    if (f.required || !f.minimum.empty() || !f.maximum.empty()) hasValidity_ = true;
    if (!f.defaultValue.empty()) hasDefaults_ = true;
    if (f.calculated) hasCalculated_ = true;
  }
}

void TDataFile::WriteFieldDescs() {
  std::vector<uint8_t> block(physicalFields_.size() * kFieldDescriptorSize);
  for (size_t i = 0; i < physicalFields_.size(); ++i) {
    EncodeFieldDescriptor(physicalFields_[i], block.data() + i * kFieldDescriptorSize);
  }
  CipherRecordImage(block.data(), block.size());
  Seek(kDataHeaderSize, 0);
  Write(block.data(), static_cast<int32_t>(block.size()));
}
