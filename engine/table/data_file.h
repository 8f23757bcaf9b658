// TDataFile: one open table and its cursor. The data file (".DAT") holds a
// 127-byte header, one 768-byte descriptor per field and the fixed-size
// records; physical record n (from 1) starts at
//   127 + 768 x field count + (n - 1) x record size.
// Every record read or written passes through the record cache: most
// recently used first, read-ahead of consecutive records in one read, changed
// records kept until a flush writes them sorted, one write per run of
// consecutive record numbers. Deleted records form a free chain headed in the
// header, which allocation reuses before the file grows.
//
// Other cursors on the same table, in this process or another, share nothing
// in memory: they learn of changes through the change counter at offset 0.
//
// Ownership: the cursor owns its header image, its descriptors, its record
// cache, its locked-record list, its index file and its BLOB file (opened
// only when the table has BLOB fields). Its owner (the component or
// statement that created it) is only remembered, never used.
//
// Trust: a header or descriptor block that breaks the record layout is
// refused at open (8962, 8963 or 12035 naming the file) before anything is
// written. Records never reach the lock region beyond the data.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/blob/blob_file_owner.h"
#include "engine/format/data_header.h"
#include "engine/expr/expression_node.h"
#include "engine/format/field_descriptor.h"
#include "engine/file_handler.h"
#include "engine/table/filter_handle.h"
#include "engine/format/index_descriptor.h"
#include "engine/index/index_owner.h"
#include "engine/journal/rollback_journal.h"
#include "engine/table/record.h"
#include "engine/table/record_cache.h"
#include "engine/repair/restructure_events.h"

class TBlobFile;
class TIndexFile;

// Asks the session for a table password; true: look again, false: give up.
using TPasswordRequestEvent = std::function<bool()>;
// One line of the repair log; sender is the data file.
using TRepairLogEvent = std::function<void(void* sender, const std::string& message)>;
// Progress of a repair or restructure: the physical record just processed and
// the whole percent done; sender is the data file.
using TProgressEvent = std::function<void(void* sender, int32_t currentRecord, uint16_t percentDone)>;

enum TReadDirection : int { rdForward = 1, rdBackward = 2 };

// The callback filter (as in index_file.h): false hides the record.
using TRecordFilterFunc = bool (*)(void* userData, const uint8_t* record, int32_t physicalRecordNumber);

// Data-file byte locks, beyond any data.
inline constexpr int64_t kHeaderLockOffset = 0x7FFFFFFF;
inline constexpr int64_t kTableLockLength = 2000000;
inline constexpr int64_t kTableLockOffset = kHeaderLockOffset - kTableLockLength;
inline constexpr int kRecordCacheBytes = 262140;
inline constexpr int kHeaderLockRetries = 8192;

// The data file's raw operations (Read, Write, Seek, Truncate, Flush, the
// read window) are the cursor's own: TFileHandler is a protected base, and
// only its naming, open and lock members are public here.
class TDataFile : protected TFileHandler,
                  public TBlobFileOwner,
                  public TIndexFileOwner,
                  public TRecordOwner {
 public:
  explicit TDataFile(void* owner = nullptr);
  ~TDataFile() override;  // closes the table; never throws

  // --- the file's public members ---
  using TFileHandler::CopyFile;
  using TFileHandler::DeleteFile;
  using TFileHandler::Exclusive;
  using TFileHandler::FileExists;
  using TFileHandler::FileName;
  using TFileHandler::GetFileSize;
  using TFileHandler::HeldLockRanges;
  using TFileHandler::InMemory;
  using TFileHandler::IsOpen;
  using TFileHandler::LockBytes;
  using TFileHandler::Raise;
  using TFileHandler::ReadOnly;
  using TFileHandler::ReadOnlyOnDisk;
  using TFileHandler::RenameFile;
  using TFileHandler::SetExclusive;
  using TFileHandler::SetFileName;
  using TFileHandler::SetInMemory;
  using TFileHandler::SetReadOnly;
  using TFileHandler::SetReadOnlyOnDisk;

  // --- naming, open and close (data_file_open.cpp) ---
  // Blanks trimmed; an extension other than ".DAT" (any case) replaced by it.
  std::string GetFullFileName(const std::string& name) const override;
  // Opens the data file, checks and loads header and descriptors, then the
  // index file and the BLOB file. A failure closes everything again, writing nothing.
  void Open() override;
  // Flushes an exclusive writable table, releases the cursor's locks, closes
  // the files and drops the cache; deletes a temporary table's files.
  void Close() override;
  // Creates the data file and the index file (and the BLOB file when the
  // header image counts BLOB fields) with a fresh header image; writes no
  // data header.
  void CreateFile() override;
  // Deletes the table's files (the table must be closed).
  void DeleteTable();
  void OpenTable() { Open(); }
  void CloseTable() { Close(); }
  void LockHeader();    // 10249 after 8193 refused tries 10 ms apart
  void UnlockHeader();  // 10242 when the byte cannot be released
  void SetPasswordEvent(TPasswordRequestEvent event) { passwordRequest_ = std::move(event); }
  bool DoPassword();

  // --- format (data_file_format.cpp) ---
  void ReadHeader();   // 8962 when the file is shorter than a header
  void WriteHeader();  // change counter + 1, last update := now
  // Re-reads the header and drops the cache when another cursor moved the
  // change counter; nothing while header-locked or table-locked.
  void CheckForChanges();
  // Change check and a fresh copy of the current record.
  void Refresh();
  // Cuts the records off; resets the free chain, numbers and counter in the
  // header image (the caller's flush writes it).
  void TruncateData();
  void ReadFieldDescs();   // 8962 for descriptors that break the layout
  void WriteFieldDescs();
  int64_t RecordPosition(uint32_t recordNumber) const;
  int64_t DataStart() const;

  // --- records and the cache (data_file_records.cpp) ---
  // Record n through the cache; nullptr for 0. 8962 for a number at or beyond
  // the next physical record number (only AllocateRecord appends) or one that
  // cannot be read.
  TRecord* GetRecord(uint32_t recordNumber, uint32_t readAhead, TReadDirection direction);
  // Reads up to count consecutive records ending (backward) or starting
  // (forward) at n in one read, clamped to the records that exist; modified
  // or pinned cached copies are kept. Record n ends at the front.
  TRecord* ReadRecords(uint32_t recordNumber, uint32_t count, TReadDirection direction);
  // Frees the least recently used clean, unpinned record (flushing once when
  // there is none); 8962 when still none.
  void EvictRecord();
  // Writes modified, unpinned records sorted, one write per run; a record
  // turns clean only once its run is written.
  void FlushRecords();
  void DropCache();  // discards every cached record, then trims
  // Capacity from the logical record size; frees clean, unpinned records
  // beyond it from the least recently used end.
  void TrimCache();
  // The free-chain head when there is one (8962 unless it names a deleted
  // record), else the next physical record number.
  uint32_t NextRecordNumber();
  // Takes the free-chain head or appends a new record (refused with 9218
  // before anything changes when it would reach the lock region).
  TRecord* AllocateRecord();
  // Puts record at the head of the free chain. 8962 for the current head
  // and, outside repair, for a record already deleted.
  void FreeRecord(TRecord* record);
  void SetFreeHead(uint32_t recordNumber) { header_.freeHead = recordNumber; }

  void AddLockedRecord(uint32_t recordNumber) { lockedRecords_.push_back(recordNumber); }
  void RemoveLockedRecord(uint32_t recordNumber);
  void ClearLockedRecords() { lockedRecords_.clear(); }
  void UnlockAllRecords();  // last taken first
  const std::vector<uint32_t>& LockedRecords() const { return lockedRecords_; }

  // --- locks (data_file_locks.cpp) ---
  void LockRecord(uint32_t recordNumber);    // 0: the current record
  void UnlockRecord(uint32_t recordNumber);  // 0: the current record
  void UnlockTable();

  // --- flush (data_file_flush.cpp) ---
  // Records, trim, header; then the index file, then the BLOB file, each
  // file's header after its contents. Nothing when read-only.
  void Flush();
  // A record's bytes as the file holds them (record size, enciphered as
  // stored), known to a write that found the record clean.
  struct KnownRecordImage {
    uint32_t recordNumber;
    std::vector<uint8_t> image;
  };
  // Flush, taking the before-images the undo journal needs from what is
  // known in memory (records, pages, blocks and headers as this write found
  // them on a shared table) and reading back only the rest.
  void Flush(const std::vector<KnownRecordImage>& knownRecords);

  // --- fields (data_file_fields.cpp) ---
  // The logical fields become a copy of the stored ones.
  void ResetLogicalFields();
  // Issues the next record ID (0 while restructuring).
  uint32_t NextRecordID() override;
  // Re-evaluates the calculated fields of record. Filled in with the
  // expression evaluator; nothing to do while the table has none.
  void CalculateFields(uint8_t* record);
  // Stores a value in storage form (nullptr: NULL): strings cut and trimmed
  // (empty is NULL), booleans 0 or 1, BLOB references present when they name
  // a non-empty BLOB, AutoInc as the record ID; a calculated field only with
  // force. Then the calculated fields (data_file_values.cpp).
  void SetFieldValue(bool logical, uint16_t fieldNumber, uint8_t* record, const uint8_t* value,
                     bool force);
  // Refuses, with SetFieldValue's conversion error, a NaN or an infinity in a
  // stored field of record, unless stored (the table's record it replaces;
  // nullptr for a new one) holds the very same bytes there or the table
  // keeps them (KeepNonFinite).
  void CheckFiniteValues(const uint8_t* record, const uint8_t* stored) const;
  const FieldDescriptor& GetFieldDesc(bool logical, uint16_t fieldNumber) const;  // 9985

  // --- tables: creation, rename, emptying (data_file_create.cpp) ---
  // Checks the whole definition before any file is touched (completing it in
  // place), then creates the three files and defines the indexes; a failure
  // afterwards deletes the files again. indexDefs[0] is the primary index.
  // The cursor must be exclusive, writable and closed; it is closed at the end.
  void CreateTable(uint16_t languageId, uint16_t sortId, uint16_t userWord1, uint16_t userWord2,
                   bool encrypted, const std::string& password, const std::string& description,
                   uint16_t blobBlockSize, std::vector<FieldDescriptor>& fieldDefs,
                   std::vector<IndexDescriptor>& indexDefs);
  void ValidateTableDefinition(uint16_t languageId, uint16_t sortId, bool encrypted,
                               const std::string& password, uint16_t blobBlockSize,
                               std::vector<FieldDescriptor>& fieldDefs,
                               std::vector<IndexDescriptor>& indexDefs);
  void ValidateFieldDefs(bool assignOffsets, std::vector<FieldDescriptor>& fieldDefs);
  void ValidateIndexDefs(uint16_t languageId, uint16_t sortId,
                         const std::vector<FieldDescriptor>& fieldDefs,
                         std::vector<IndexDescriptor>& indexDefs);
  static bool IsValidValueText(const std::string& text, FieldTypeCode type);
  // Renames the closed table's files; every target must be free and every
  // source closed first, nothing is replaced, and a failed step undoes the
  // renames before it (11047).
  void RenameTable(const std::string& newName);
  // Cuts an open exclusive table back to no records (10253, 11013).
  void EmptyTable();

  // --- logical fields and field values (data_file_values.cpp) ---
  // Replaces the logical field list (checked first; calculated fields placed
  // behind the record); 9477 when the logical record passes 65535 bytes.
  void SetLogicalFields(std::vector<FieldDescriptor> fieldDefs);
  void AddCalculatedField();
  void RemoveCalculatedField();
  // isNull of field n; its storage bytes copied into value when given.
  void GetFieldValue(bool logical, uint16_t fieldNumber, const uint8_t* record, uint8_t* value,
                     bool& isNull);
  const FieldDescriptor& GetFieldDescByName(bool logical, const std::string& name) const;  // 9985
  const FieldDescriptor& FindFieldDescInList(uint16_t fieldNumber,
                                             const std::vector<FieldDescriptor>& list) const;
  // Name, number, subtype, description, required flag and value texts of a
  // stored field of an exclusive table (10253, 11013, 9985).
  void UpdateFieldAttributes(uint16_t fieldNumber, const FieldDescriptor& source);

  // --- index keys and bookmarks (data_file_keys.cpp) ---
  // Key of record under index slot (the selected one); the record-ID suffix
  // of a non-unique secondary index from idRecord. Refused in physical order.
  void BuildKey(uint8_t slot, const uint8_t* record, uint8_t* key, const uint8_t* idRecord);
  void BuildDeletedKey(const uint8_t* record, uint8_t* key, const uint8_t* idRecord);
  // Writes value's encoding at dest + 1 (dest[0] is the caller's presence byte)
  // and inverts the field when descending.
  void EncodeKeyField(const FieldDescriptor& field, const uint8_t* value, uint8_t* dest,
                      bool caseInsensitive, bool descending) const;
  static void InvertBytes(uint8_t* buffer, int count);
  // Key length of the selected index; 4 in physical order, where a key is the
  // physical record number (big-endian).
  uint16_t GetKeyLength() const;
  void GetCurrentKey(uint8_t* key);
  void GotoKey(const uint8_t* key);
  int32_t CompareKeys(const uint8_t* keyA, const uint8_t* keyB) const;

  // --- table lock and read brackets (data_file_table_locks.cpp) ---
  void LockTable();  // 10241 after the retries; refreshes the cursor
  // Index read lock and change check for one operation; nested calls count.
  void BeginRead();
  void EndRead();
  void BeginBlobRead();
  void EndBlobRead();
  // The one refresh after other cursors' changes: the data file first (cache
  // and header), then the index file with the cursor reset, then the current
  // record, then the BLOB file.
  void RefreshCursor();

  // --- record initialisation, calculated fields, validation (data_file_init.cpp) ---
  // Zeroes the logical record and stores each field's default ("NOW",
  // "DATE", "TIME" any case; the moment from the platform clock). A text that
  // does not convert raises the conversion error.
  void InitRecord(uint8_t* buffer);
  // Raises 9732, 9730 or 9731 naming the first field whose required,
  // minimum or maximum rule the record breaks (NULL counts as zero there).
  void ValidateRecord(const uint8_t* record);
  // True when value (storage form of field) lies on the allowed side of
  // limitText; equal always passes.
  bool CheckLimit(const std::string& limitText, bool isMaximum, const uint8_t* value,
                  const FieldDescriptor& field);
  // Gives calculated field n of the logical list its tree (the cursor owns
  // it); null removes it. A field with an expression text and no tree is
  // compiled, at its first calculation, by the expression compiler; one
  // whose text does not compile is tried once per cursor and reads empty.
  void SetCalculatedExpression(uint16_t fieldNumber, std::unique_ptr<ExpressionNode> tree);
  // Turns a calculated field's expression text into a checked tree for this
  // table; installed once at engine start by the layer that parses
  // expressions (InitializeSqlServices). Returns null when it cannot.
  using TExpressionCompiler =
      std::function<std::unique_ptr<ExpressionNode>(TDataFile& table, const FieldDescriptor& field)>;
  static void SetExpressionCompiler(TExpressionCompiler compiler);
  // The data file's column reader for the evaluator: context is the
  // TDataFile; the column's field (a physical field number) from record.
  static bool ColumnValue(void* context, const void* record, const ExpressionNode& column,
                          ExpressionValue& out);

  // --- record writes (data_file_write.cpp) ---
  // Each write runs under the header, index-file and BLOB-file write locks
  // (in that order; a write takes only those it does not hold), works on
  // headers brought up to other cursors' changes, checks everything that can
  // be checked (validation, every unique key, the record it stands on still
  // being there: 8710) before its first change, and on a shared table is on
  // disk when it returns. A write that fails after its first change leaves
  // the records, pages, blocks and headers as they were. Only the BLOBs open
  // in the buffer being written are saved. 11013 on a read-only table.
  //
  // Adds record (logical record size) as a new row and makes it current; the
  // row's record ID is written into record.
  void InsertRecord(uint8_t* record);
  // Replaces the current record's stored fields. On a shared table this
  // cursor must hold the record's lock or the table lock (else 8710, nothing
  // written). unlockAfter releases the record lock after a completed write;
  // after a failure it stays held.
  void ModifyRecord(uint8_t* record, bool unlockAfter);
  // Removes the current record (taking its lock: 10258 when another holds
  // it) and gives every block of its BLOB chains back.
  void DeleteRecord();
  static uint32_t GetRecordIDOf(const uint8_t* record) { return RecordIdOf(record); }
  static void SetRecordIDOf(uint32_t id, uint8_t* record) { SetRecordIdOf(record, id); }

  // --- BLOB fields of a record (data_file_blobs.cpp) ---
  // Statuses returned, not raised: 10753 for a field that is not a BLOB,
  // 10030 when the field holds no open handle, 9494 when 64 BLOBs are open,
  // 8711 for a read past the end. 9985 for a bad field number is raised, as
  // are the BLOB file's load errors. While open, the field holds the negated
  // handle and its presence byte follows the BLOB's size.
  [[nodiscard]] EngineErrorCode OpenBlob(bool logical, uint16_t fieldNumber, uint8_t* record);
  // OpenBlob without the BLOB read lock (for callers holding the write lock).
  [[nodiscard]] EngineErrorCode InternalOpenBlob(bool logical, uint16_t fieldNumber, uint8_t* record);
  // Frees the open BLOB without saving; the field gets its first-block offset back.
  [[nodiscard]] EngineErrorCode CloseBlob(bool logical, uint16_t fieldNumber, uint8_t* record);
  [[nodiscard]] EngineErrorCode ReadBlob(bool logical, uint16_t fieldNumber, const uint8_t* record, int32_t offset,
                           void* buffer, int32_t count, int32_t& countRead);
  [[nodiscard]] EngineErrorCode WriteBlob(bool logical, uint16_t fieldNumber, uint8_t* record, int32_t offset,
                            const void* buffer, int32_t count);
  [[nodiscard]] EngineErrorCode TruncateBlob(bool logical, uint16_t fieldNumber, uint8_t* record, int32_t newSize);
  [[nodiscard]] EngineErrorCode GetBlobSize(bool logical, uint16_t fieldNumber, const uint8_t* record, int32_t& size);
  // The bytes of the open BLOB (nullptr when it is empty), valid until the
  // BLOB changes or closes.
  [[nodiscard]] EngineErrorCode GetBlobBytes(bool logical, uint16_t fieldNumber, const uint8_t* record,
                                             const uint8_t*& bytes, int32_t& size);
  bool IsBlobOpen(bool logical, uint16_t fieldNumber, const uint8_t* record);
  // Opens every BLOB of the current record and truncates it to 0; the
  // caller saves them (the repair dropping a record). Raises what OpenBlob returns.
  void ReleaseRecordBlobs();
  // Frees every open BLOB without saving.
  void FreeBlobBuffers();

  // --- cursor filters (data_file_filters.cpp) ---
  const FieldDescriptor& GetFilterFieldDesc(const std::string& name) const override;
  void ReadRecordForFilter(uint32_t recordNumber, uint32_t readAhead,
                           std::vector<uint8_t>& record) override;
  uint8_t GetLanguageId() const override { return static_cast<uint8_t>(header_.languageId & 0xFF); }
  uint8_t GetSortId() const override { return static_cast<uint8_t>(header_.sortId & 0xFF); }
  uint8_t GetLanguageID() const { return GetLanguageId(); }
  uint8_t GetSortID() const { return GetSortId(); }

  // --- state ---
  const DataHeader& Header() const { return header_; }
  DataHeader& HeaderImage() { return header_; }  // for creation and repair
  uint16_t RecordSize() const override { return recordSize_; }
  uint16_t CalculatedAreaSize() const { return calculatedAreaSize_; }
  int LogicalRecordSize() const override { return int{recordSize_} + int{calculatedAreaSize_}; }
  uint32_t ReadAheadLimit() const { return readAheadLimit_; }
  uint16_t FieldCount() const { return static_cast<uint16_t>(physicalFields_.size()); }
  uint16_t LogicalFieldCount() const { return static_cast<uint16_t>(logicalFields_.size()); }
  std::vector<FieldDescriptor>& PhysicalFields() { return physicalFields_; }
  const RecordCache& Cache() const { return cache_; }
  TRecord* CurrentRecord() const { return cache_.Current(); }
  void SetCurrentRecord(TRecord* record) { cache_.SetCurrent(record); }
  TBlobFile* BlobFile() const { return blobFile_.get(); }
  TIndexFile* IndexFile() const { return indexFile_.get(); }
  bool HasBlobFields() const { return header_.blobFieldCount > 0; }
  bool HeaderLocked() const { return headerLocked_; }
  void SetHeaderLocked(bool value) { headerLocked_ = value; }
  bool TableLocked() const { return tableLocked_; }
  bool HasValidity() const { return hasValidity_; }
  bool HasDefaults() const { return hasDefaults_; }
  bool HasCalculated() const { return hasCalculated_; }
  void* Owner() const { return owner_; }

  // Exclusive or read-only on disk: no locks, no change checks.
  bool NeedsNoLocks() const { return exclusive_ || readOnlyOnDisk_; }
  std::string GetPassword() const;  // deciphered; empty unless open and encrypted

  uint8_t LockRetryCount = 15;
  uint16_t LockWaitTime = 100;  // milliseconds
  bool Temporary = false;       // delete the files at close
  bool OwnedByQuery = false;
  bool SkipUniqueChecks = false;
  // A statement's result table: a NaN or an infinity goes in as it is (the
  // copy of what a source table holds, or what was computed from it).
  bool KeepNonFinite = false;
  bool Restructuring = false;
  bool Repairing = false;
  TRepairLogEvent OnRepairLog;
  void DoRepairLog(const std::string& message) override;
  TProgressEvent OnRepairProgress;
  void DoRepairProgress(int32_t currentRecord, uint16_t percentDone);

  // --- repair (data_file_repair*.cpp) ---
  // Checks a closed, exclusive, writable table's three files and rebuilds
  // what can be derived: record layout and counts, every index, the free
  // chain, the BLOB chains and free list, the record IDs. Each fix goes to
  // OnRepairLog. Nothing is written when the table cannot be opened or its
  // descriptors cannot be trusted; the table is closed again at the end.
  // An in-memory table is left alone.
  void RepairTable();

  // --- restructure (data_file_restructure*.cpp) ---
  // Brings a closed, exclusive, writable table to a new definition: in place
  // when only names, descriptions, the password or the user words change,
  // else by a rebuild into a new table that is swapped in crash-safely, the
  // old files kept as ".DBK", ".IBK", ".BBK" (table_swap.h). Field numbers
  // of fieldDefs name the old field whose values each takes over; the
  // definitions are completed in place. A rebuild stopped through OnDataLost
  // raises 9733 and leaves the table byte-identical; any other failure
  // leaves it as it was too. The table is closed again at the end.
  void RestructureTable(uint16_t languageId, uint16_t sortId, uint16_t userWord1, uint16_t userWord2,
                        bool encrypted, const std::string& password, const std::string& description,
                        uint16_t blobBlockSize, std::vector<FieldDescriptor>& fieldDefs,
                        std::vector<IndexDescriptor>& indexDefs);
  static bool FieldDefsDiffer(const FieldDescriptor& oldField, const FieldDescriptor& newField);
  // Flags, key length and key fields (with their descending flags) compared;
  // the name is not.
  bool IndexDefsDiffer(const IndexDescriptor& oldIndex, const std::vector<FieldDescriptor>& oldFields,
                       const IndexDescriptor& newIndex,
                       const std::vector<FieldDescriptor>& newFields) const;
  TProgressEvent OnRestructureProgress;
  TDataLostEvent OnDataLost;
  void DoRestructureProgress(int32_t currentRecord, uint16_t percentDone);
  void DoDataLost(TDataLossCause cause, bool& continueRestructure, bool& stopAsking);

  // --- TBlobFileOwner ---
  uint16_t GetBlobBlockSize() const override;
  bool IsEncrypted() const override { return open_ && header_.encrypted != 0; }
  void GetRecordKeyPair(uint8_t& keyLow, uint8_t& keyHigh) const override;
  bool IsRepairing() const override { return Repairing; }
  void StoreBlobPointer(bool logical, uint16_t fieldNumber, uint8_t* record,
                        uint32_t firstBlock) override;

  // --- TIndexFileOwner ---
  const FieldDescriptor& GetIndexFieldDesc(uint16_t fieldNumber) const override {
    return GetFieldDesc(false, fieldNumber);
  }
  bool HasIndexField(uint16_t fieldNumber) const override;
  uint32_t GetPhysicalRecordCount() const override { return header_.RecordCount(); }
  void CopyRecordForFilter(uint32_t recordNumber, std::vector<uint8_t>& record) override;
  // Cursor reset (the range applied again) and resync (back on the current
  // record's key, or the nearest after it) after a change (data_file_keys.cpp).
  void ResetCursor() override;
  void ResyncCursor() override;
  // ResetCursor after an insert that appended record appended (0: none):
  // where the index file can bring its bitmaps up to date with the one
  // record, they are not rebuilt; the cursor ends the same either way.
  void ResetCursorAfterAppend(uint32_t appended);

  // --- cursor navigation (data_file_navigate.cpp) ---
  // Each operation below but the plain accessors runs in a read bracket and
  // ends with the change check and the record under the index cursor made
  // current. The readers return 0, 8705 (before the first record) or 8706
  // (after the last); a buffer gets the logical record, or a blank record
  // (InitRecord) with 8705 and 8706.
  void First();  // before the first record
  void Last();   // after the last record
  // The n-th record of the view (1-based); in physical order physical record
  // n, or the nearest visible one after it.
  void GotoPosition(int32_t n);
  // With lock, the record lock is taken (and kept) before the record is
  // re-read, its retries outside the index read lock so that its holder can
  // post meanwhile; 8710, nothing locked, when the record this cursor stood on was
  // deleted or reused by another cursor meanwhile.
  [[nodiscard]] EngineErrorCode GetCurrentRecord(uint8_t* buffer, bool lock);
  [[nodiscard]] EngineErrorCode GetNextRecord(uint8_t* buffer);   // current record unchanged on 8706
  [[nodiscard]] EngineErrorCode GetPriorRecord(uint8_t* buffer);  // current record unchanged on 8705
  // Plain reads: records visible through range and filters; the cursor's
  // position (the physical record number in physical order).
  int32_t GetRecordCount() const;
  int32_t GetSequenceNumber() const;
  uint16_t GetFieldCount() const { return FieldCount(); }
  uint16_t GetLogicalFieldCount() const { return LogicalFieldCount(); }
  int GetRecordSize() const { return LogicalRecordSize(); }
  uint16_t GetPhysicalRecordSize() const { return recordSize_; }
  const uint8_t* GetCurrentRecordBuffer() const;  // null without a current record
  void SetTemporary(bool value);                  // 10031 while open

  // --- index selection, key search and ranges (data_file_search.cpp) ---
  // A defined slot or 255 (physical order); the range goes, the cursor stays
  // on its record in the new order.
  void SelectIndex(uint8_t slot);
  // An empty name is the primary index; an unknown one raises 10022 with the
  // primary index selected.
  void SelectIndexByName(const std::string& name);
  uint8_t GetCurrentIndex() const;
  std::string GetCurrentIndexName() const;  // empty for the primary index and physical order
  uint8_t GetIndexCount() const;            // secondary indexes
  uint8_t GetKeyFieldCount() const;         // of the selected index; 0 in physical order
  bool IsIndexUnique() const;
  std::array<uint16_t, kMaxIndexKeyFields> GetIndexFields(uint8_t slot) const;
  IndexDescriptor GetIndexDescriptor(uint8_t slot) const;
  // Seeks a key (rawKey: source is a key of the selected index, else a
  // record). fieldCount > 0 matches the first fieldCount key fields;
  // partialLength > 0 the first partialLength bytes of the field after them.
  // Both are clamped to the key. A miss without nearest leaves the cursor
  // where it was; with nearest it stands on the next visible key (the last
  // record past the end). outRecord gets the current record. False in
  // physical order and for a null source.
  bool FindKey(bool rawKey, const uint8_t* source, int fieldCount, bool nearest, int partialLength,
               uint8_t* outRecord);
  // The first record whose key equals record's (ignoring the record-ID
  // suffix of a non-unique index); no visibility test.
  bool FindRecordKey(const uint8_t* record, uint8_t* outRecord);
  // Start and end as keys (rawKeys) or records; a field count of 0 is the
  // whole key. A missing bound leaves the range open on that side.
  void SetRange(bool rawKeys, const uint8_t* start, int startFieldCount, const uint8_t* end,
                int endFieldCount);
  void CancelRange();
  bool IsRangeSet() const;

  // --- clones and cursor filters (data_file_clone.cpp) ---
  // A second shared cursor on this table (in memory when this one is) with
  // the same fields, index, range, filters, lock settings and record. 11013
  // for an exclusive table. The caller owns the result.
  std::unique_ptr<TDataFile> CloneCursor();
  // Onto the record current in other (a cursor on the same table): 0, or
  // 8710 with the cursor unmoved when this cursor does not show it.
  [[nodiscard]] EngineErrorCode GotoRecordOf(TDataFile& other);
  // As TIndexFile's, with at most 128 filters in the list (9482, nothing
  // added and a tree left the caller's).
  [[nodiscard]] EngineErrorCode AddFilter(void* callbackData, const uint8_t* blob, size_t blobSize,
                                          ExpressionPtr&& tree, TRecordFilterFunc callback,
                                          bool cumulative, TFilterHandle& handle);
  // These rebuild the cursor bitmap and put the cursor back on its record,
  // or the next visible one; status 0, 10050 or 10051.
  [[nodiscard]] EngineErrorCode DropFilter(TFilterHandle handle);
  [[nodiscard]] EngineErrorCode ActivateFilter(TFilterHandle handle);
  [[nodiscard]] EngineErrorCode DeactivateFilter(TFilterHandle handle);
  [[nodiscard]] EngineErrorCode UpdateFilter(const uint8_t* blob, size_t blobSize, ExpressionPtr&& tree,
                                             TFilterHandle handle);

  // Enciphers or deciphers a record-key run in place (nothing unless encrypted).
  void CipherRecordImage(uint8_t* data, size_t length) const override;

 private:
  friend class TableRepair;  // data_file_repair.h
  class RecordWrite;  // one write: locks, checks and undo (data_file_write.cpp)
  void ClearOpenState();
  // --- the rollback journal (data_file_journal.cpp) ---
  // Plays back the journal left by a dead writer into files (those given)
  // and deletes it; every file's change counter then stands above both its
  // journalled and its torn value, so that no cursor keeps torn bytes.
  // Requires: the index and BLOB write locks (or an exclusive open).
  void PlayBackJournal(const TRollbackJournal::Files& files);
  // Takes the index write lock, then the BLOB one, looks again and plays a
  // journal back; the locks go again. Requires: no read lock of this cursor.
  void RecoverUnderWriteLocks();
  // Called right after a lock that every writer holds while its journal
  // exists: true when a journal lies there (it is hot).
  bool HotJournal() const { return !NeedsNoLocks() && journal_.Present(); }
  // The read lock of the first of nested read brackets on file (the index or
  // the BLOB file), then its refresh. mayBeHot, asked under each lock taken,
  // tells whether a dead writer's journal can lie there; only then is it
  // looked for (see data_file_table_locks.cpp).
  template <typename File, typename MayBeHot, typename RefreshStep>
  void TakeReadLock(File& file, int& depth, bool& taken, MayBeHot mayBeHot, RefreshStep refresh);
  // RefreshCursor with the index file's counter read under the lock held
  // (none: read here).
  void RefreshCursor(std::optional<uint32_t> indexCounter);
  TRollbackJournal::Files JournalFiles();  // this cursor's open files
  // The journal and the lock of an open, before any header is read.
  class OpenLook;
  // Open's part after the data file is open: the journal's look, then the
  // headers, descriptors, the index file and the BLOB file.
  void OpenWithJournalLook();
  void OpenContents();
  void AttachJournal();
  // Closes the BLOB file and the data file, drops the cache and descriptors;
  // writes nothing.
  void CloseFiles();
  void CheckLayout();  // raises what CheckDataHeader finds
  void CheckRecordLayout();  // 8962 unless the descriptors make up the header's record
  TRecord* Append();   // the record at the next physical record number
  void CheckFreeHead();
  void SetReadAheadLimit();

  void* owner_;
  DataHeader header_;
  uint16_t recordSize_ = 0;
  uint32_t readAheadLimit_ = 0;
  uint16_t calculatedAreaSize_ = 0;
  bool headerLocked_ = false;
  bool tableLocked_ = false;
  bool hasValidity_ = false;
  bool hasDefaults_ = false;
  bool hasCalculated_ = false;
  TRollbackJournal journal_;  // refers to this file, the index and BLOB files
  std::unique_ptr<TIndexFile> indexFile_;
  std::unique_ptr<TBlobFile> blobFile_;
  std::vector<uint32_t> lockedRecords_;
  std::vector<FieldDescriptor> physicalFields_;
  std::vector<FieldDescriptor> logicalFields_;
  RecordCache cache_;
  // The header bytes last read from or written to the file, while known.
  std::array<uint8_t, kDataHeaderSize> headerImage_{};
  bool headerImageKnown_ = false;
  TPasswordRequestEvent passwordRequest_;
  // etable: read bracket depth, and whether the outermost one took the lock.
  int readDepth_ = 0;
  bool readLockTaken_ = false;
  int blobReadDepth_ = 0;
  bool blobReadLockTaken_ = false;
  std::vector<uint32_t> nestedRecordLocks_;  // record locks asked for again while held
  std::vector<uint8_t> rememberedKey_;       // the key a refresh resyncs to
  // The index file's change counter when this cursor last had all three
  // headers as the files hold them, with the files whole (a refresh that
  // read them under a lock after the look for a journal, or its own flush).
  // Every flush moves all three counters, so while the index counter still
  // reads this value none of the headers needs a read, and no journal a look
  // (TakeReadLock). None after a write that failed, a journal played back or
  // a reopen.
  std::optional<uint32_t> headersReadAt_;
  // Before-images of the records a write touches, kept from write to write
  // so that a write allocates none; taken while writeImagesBusy_.
  std::vector<uint8_t> writeImages_;
  bool writeImagesBusy_ = false;
  std::vector<uint8_t> insertKeys_;  // InsertRecord's keys, one index after the other
  // A flush's first chunk of before-images, kept from flush to flush.
  std::unique_ptr<uint8_t[]> flushSpare_;
  std::vector<FieldDescriptor> hiddenFields_;  // logical fields hidden by RemoveCalculatedField
  // compiled calculated fields: logical field number, its expression text, tree
  struct CalculatedTree {
    uint16_t fieldNumber;
    std::string expression;
    std::shared_ptr<ExpressionNode> tree;
  };
  std::vector<CalculatedTree> calculatedTrees_;
};
