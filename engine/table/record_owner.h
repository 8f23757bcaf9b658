// What the record cache and its records need of the table that owns them:
// the sizes of a record, the next record ID and the record cipher. The
// table's data file implements it; the cache and its records only borrow it.
#pragma once

#include <cstddef>
#include <cstdint>

class TRecordOwner {
 public:
  virtual ~TRecordOwner() = default;

  // Bytes of a record on disk (header and stored fields).
  virtual uint16_t RecordSize() const = 0;
  // Bytes of a record in memory: the record size plus the calculated area.
  virtual int LogicalRecordSize() const = 0;
  // The record ID for a new record (advances the table's last record ID).
  virtual uint32_t NextRecordID() = 0;
  // Enciphers or deciphers length bytes of record images in place (the
  // cipher is its own inverse); nothing for a table without encryption.
  virtual void CipherRecordImage(uint8_t* data, size_t length) const = 0;
};
