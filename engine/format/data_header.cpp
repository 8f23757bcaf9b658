/*
 * Converts between the header's byte image and DataHeader, using the same fixed offsets in both
 * directions, and decides separately whether the values are usable. Decoding accepts whatever
 * bytes it is given, so CheckDataHeader has to pass before sizes and counts are relied on. Texts
 * pass through unchanged; CipherHeaderText is a step for the caller.
 */
#include "engine/format/data_header.h"

#include <cstring>

#include "engine/format/le_codec.h"
#include "engine/format/table_cipher.h"

DataHeader DecodeDataHeader(const uint8_t* p) {
  DataHeader h;
  h.changeCounter = le::GetU32(p + 0);
  h.blobBlockSize = le::GetU32(p + 4);
  h.version = p[8];
  h.freeHead = le::GetU32(p + 9);
  h.nextRecordNumber = le::GetU32(p + 13);
  h.lastRecordId = le::GetU32(p + 17);
  h.recordSize = le::GetU16(p + 21);
  h.fieldCount = le::GetU16(p + 23);
  h.blobFieldCount = le::GetU16(p + 25);
  h.lastUpdate = le::GetF64(p + 27);
  // The slot runs from 35 to 85, one byte more than the 50 characters; the password's runs from 87
  // to 102, again one more than its 15.
  h.description = le::GetText(p + 35, kDescriptionLength);
  h.encrypted = p[86];
  h.password = le::GetText(p + 87, kPasswordLength);
  h.languageId = le::GetU16(p + 103);
  h.sortId = le::GetU16(p + 105);
  h.userWord1 = le::GetU16(p + 107);
  h.userWord2 = le::GetU16(p + 109);
  h.calculatedAreaSize = le::GetU16(p + 111);
  return h;
}

void EncodeDataHeader(const DataHeader& h, uint8_t* p) {
  // The last field ends at byte 112, so this is what gives bytes 113 to 126 a defined value.
  std::memset(p, 0, kDataHeaderSize);
  le::PutU32(p + 0, h.changeCounter);
  le::PutU32(p + 4, h.blobBlockSize);
  p[8] = h.version;
  le::PutU32(p + 9, h.freeHead);
  le::PutU32(p + 13, h.nextRecordNumber);
  le::PutU32(p + 17, h.lastRecordId);
  le::PutU16(p + 21, h.recordSize);
  le::PutU16(p + 23, h.fieldCount);
  le::PutU16(p + 25, h.blobFieldCount);
  le::PutF64(p + 27, h.lastUpdate);
  le::PutText(p + 35, kDescriptionLength, h.description);
  p[86] = h.encrypted;
  le::PutText(p + 87, kPasswordLength, h.password);
  le::PutU16(p + 103, h.languageId);
  le::PutU16(p + 105, h.sortId);
  le::PutU16(p + 107, h.userWord1);
  le::PutU16(p + 109, h.userWord2);
  le::PutU16(p + 111, h.calculatedAreaSize);
}

[[nodiscard]] EngineErrorCode CheckDataHeader(const DataHeader& h, bool repairing) {
  if (h.version != kDataFileVersion) return ec::WrongVersion;
  // Memory bounds: a record must hold its 9-byte header, the descriptors must
  // fit their tables, and a record with its calculated area fits a Word.
  if (h.recordSize < 9 || h.fieldCount > kMaxFieldCount ||
      int{h.recordSize} + int{h.calculatedAreaSize} > 65535)
    return ec::RecordsCorrupt;
  // A repair gets past a zero next record number and bad BLOB counts or block sizes, but not past
  // a wrong version or the bounds above.
  if (repairing) return ec::None;
  // An empty table holds 1 here, as RecordCount is this number less one.
  if (h.nextRecordNumber == 0) return ec::RecordsCorrupt;
  if (h.blobFieldCount > kMaxBlobFieldCount || h.blobFieldCount > h.fieldCount)
    return ec::BlobsCorrupt;
  // 0 passes because BlobBlockSize() turns it into 512; 63 is refused, 64 accepted.
  if (h.blobBlockSize != 0 && (h.blobBlockSize < 64 || h.blobBlockSize > 65535))
    return ec::BlobsCorrupt;
  return ec::None;
}

std::string CipherHeaderText(std::string_view text) {
  // The cipher works in place, so it gets a copy and the caller's text stays as it was.
  std::string out(text);
  EncryptBuffer(out.data(), out.size(), HeaderKeyPair);
  return out;
}
