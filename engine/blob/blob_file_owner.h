// What a BLOB file needs of the table that owns it. The table's data file
// implements this; the BLOB file only borrows it (never owns it) and asks it
// for the block size and the cipher, logs repairs through it and stores the
// first-block offsets in its records.
#pragma once

#include <cstdint>
#include <string>

class TBlobFileOwner {
 public:
  virtual ~TBlobFileOwner() = default;

  // B, the block size kept in the data-file header (a stored 0 means 512).
  virtual uint16_t GetBlobBlockSize() const = 0;

  // True when the table's blocks are enciphered; then GetRecordKeyPair gives
  // the starting pair used for records, pages and blocks.
  virtual bool IsEncrypted() const = 0;
  virtual void GetRecordKeyPair(uint8_t& keyLow, uint8_t& keyHigh) const = 0;

  // True while the table is being repaired.
  virtual bool IsRepairing() const = 0;

  // One line of the repair log (at most 255 characters).
  virtual void DoRepairLog(const std::string& message) = 0;

  // Writes firstBlock into BLOB field fieldNumber of record (logical or
  // physical field numbering).
  virtual void StoreBlobPointer(bool logical, uint16_t fieldNumber, uint8_t* record,
                                uint32_t firstBlock) = 0;
};
