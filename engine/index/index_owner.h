// What an index file needs of the table that owns it. The table's data file
// implements this; the index file only borrows it (never owns it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FieldDescriptor;

class TIndexFileOwner {
 public:
  virtual ~TIndexFileOwner() = default;

  // True when the table's pages are enciphered; then GetRecordKeyPair gives
  // the starting pair used for records, pages and blocks.
  virtual bool IsEncrypted() const = 0;
  virtual void GetRecordKeyPair(uint8_t& keyLow, uint8_t& keyHigh) const = 0;

  // True while repair opens the table: the trees may be damaged, so open
  // neither checks them nor moves the cursor.
  virtual bool IsRepairing() const = 0;

  // The physical descriptor of field fieldNumber (raises 9985 when unknown).
  virtual const FieldDescriptor& GetIndexFieldDesc(uint16_t fieldNumber) const = 0;
  // Whether GetIndexFieldDesc knows field fieldNumber.
  virtual bool HasIndexField(uint16_t fieldNumber) const = 0;

  // Physical records of the data file (the size of the record bitmaps).
  virtual uint32_t GetPhysicalRecordCount() const = 0;

  // A private copy of physical record recordNumber for the callback filter.
  virtual void CopyRecordForFilter(uint32_t recordNumber, std::vector<uint8_t>& record) = 0;

  // After another cursor changed the index file: re-apply the range and
  // rebuild the bitmaps, then put the cursor back on its current record.
  virtual void ResetCursor() = 0;
  virtual void ResyncCursor() = 0;

  // --- cursor filters ---
  // The physical descriptor of the field named name, ignoring case (raises
  // 9985 when there is none). Filter blobs name their columns this way.
  virtual const FieldDescriptor& GetFilterFieldDesc(const std::string& name) const;
  // A copy of physical record recordNumber for record-by-record filtering;
  // readAhead is how many records the walk will read next.
  virtual void ReadRecordForFilter(uint32_t recordNumber, uint32_t readAhead,
                                   std::vector<uint8_t>& record) {
    (void)readAhead;
    CopyRecordForFilter(recordNumber, record);
  }
  // The table's language and sort ids (0: no locale).
  virtual uint8_t GetLanguageId() const { return 0; }
  virtual uint8_t GetSortId() const { return 0; }
};
