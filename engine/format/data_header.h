// The 127-byte header at offset 0 of a table's data file: the change counter
// other cursors watch, the record layout, the free chain, the next physical
// record number and the record IDs issued, the table's description, password
// and locale. Decoded from and encoded to its little-endian image field by
// field; the texts are kept as stored (enciphered for an encrypted table).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/engine_error_code.h"

inline constexpr int kDataHeaderSize = 127;
inline constexpr uint8_t kDataFileVersion = 3;
inline constexpr uint16_t kMaxFieldCount = 1024;
inline constexpr uint16_t kMaxBlobFieldCount = 32;
inline constexpr uint16_t kDefaultBlobBlockSize = 512;
inline constexpr size_t kDescriptionLength = 50;
inline constexpr size_t kPasswordLength = 15;
// Days between 1 January of year 1 and the date-time origin (30 December 1899).
inline constexpr double kLastUpdateBias = 693594.0;

struct DataHeader {
  uint32_t changeCounter = 0;
  uint32_t blobBlockSize = 0;  // 0 counts as 512
  uint8_t version = kDataFileVersion;
  uint32_t freeHead = 0;          // first deleted physical record, 0 for none
  uint32_t nextRecordNumber = 1;  // number an appended record gets
  uint32_t lastRecordId = 0;
  uint16_t recordSize = 0;
  uint16_t fieldCount = 0;
  uint16_t blobFieldCount = 0;
  double lastUpdate = 0;     // date-time of the last header write minus 693594
  std::string description;   // as stored, at most 50 characters
  uint8_t encrypted = 0;     // 1: descriptors and records are enciphered
  std::string password;      // as stored, at most 15 characters
  uint16_t languageId = 0;
  uint16_t sortId = 0;
  uint16_t userWord1 = 0;
  uint16_t userWord2 = 0;
  uint16_t calculatedAreaSize = 0;  // calculated fields behind a record in memory

  uint32_t BlobBlockSize() const { return blobBlockSize ? blobBlockSize : kDefaultBlobBlockSize; }
  // Physical records in the file, deleted ones included.
  uint32_t RecordCount() const { return nextRecordNumber ? nextRecordNumber - 1 : 0; }
};

DataHeader DecodeDataHeader(const uint8_t* image);          // reads 127 bytes
void EncodeDataHeader(const DataHeader& header, uint8_t* image);  // writes 127 bytes

// Checks what a later step would trust: 0 when the header may be used, else the
// status to refuse the file with. While repairing only the bounds that keep
// memory safe apply (the repair recomputes the layout).
[[nodiscard]] EngineErrorCode CheckDataHeader(const DataHeader& header, bool repairing);

// The description and password characters are enciphered each as one run from
// the header key pair; the transform is its own inverse.
std::string CipherHeaderText(std::string_view text);
