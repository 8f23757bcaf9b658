// TVarnelDataSet: the dataset protocol over one engine cursor (TDataFile),
// the base of the table and query components. Where the cursor comes from
// is the descendant's business (CreateHandle); this class reads and writes
// rows through the cursor's current index.
//
// Record buffers follow TRecordLayout: the engine's record image, the
// framework's calculated fields, the record info and the bookmark, which is
// the row's key in the current index (for a non-unique index it ends with
// the record ID), so a bookmark names one row.
//
// Rows that another cursor changed: a bookmark is sought to the nearest key,
// so before Edit locks and before Delete removes, the cursor's key must equal
// the buffer's bookmark and its record ID the buffer's, else the table's
// 8710 and nothing is locked or deleted. BookmarkValid answers the same
// question; navigation keeps the nearest row.
//
// Ranges: six key buffers (TKeyIndex) hold the bounds being assembled
// (set-key state writes fields into KeyBuffer's image), the bounds last
// handed to the cursor and a saved copy; SetCursorRange calls the cursor
// only when the bounds changed.
//
// Ownership: Handle is owned from CreateHandle to DestroyHandle unless the
// cursor's OwnedByQuery is set (then the statement owns it and must keep it
// until DestroyHandle). The key buffers and record buffers are owned.
// Invariants:
//   1. Handle() != nullptr exactly while the cursor is open (IsCursorOpen).
//   2. While open, Layout().BookmarkSize == BookmarkSize() == the current
//      index's key length, and KeySize() is that length too.
//   3. keyBuffers_ holds kKeyBufferCount buffers of Layout().RecordSize
//      bytes from InternalOpen to InternalClose, none otherwise; KeyBuffer()
//      is one of them or nullptr.
//   4. The first KeyFieldCount() entries of KeyFields() are the current
//      index's key field numbers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classlib/dataset/dataset.h"
#include "components/blob/blob_stream_host.h"
#include "components/dataset/key_buffer.h"
#include "components/dataset/record_layout.h"
#include "engine/data_file.h"
#include "components/messages/varnel_engine_error.h"

class TVarnelDataSet : public TDataSet, public TVarnelBlobHost {
 public:
  explicit TVarnelDataSet(TComponent* AOwner);
  ~TVarnelDataSet() override;

  // The engine cursor; nullptr while closed.
  TDataFile* Handle() const { return handle_; }
  const TRecordLayout& Layout() const { return layout_; }

  // --- Framework operations ----------------------------------------------------------
  bool GetFieldData(TField* Field, void* Buffer) override;
  // Requires edit, insert, set-key, calculated-fields, filter, new-value or
  // internal-calc state ("Dataset not in edit or insert mode"); in set-key
  // state only key fields ("Field '%s' is not indexed ..."); a read-only
  // field "Field '%s' cannot be modified". The buffer is unchanged on error.
  void SetFieldData(TField* Field, const void* Buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  void CloseBlob(TField* Field) override;
  bool BCDToCurr(const void* BCD, Currency& Curr) override;
  bool CurrToBCD(Currency Curr, void* BCD, int Precision, int Decimals) override;
  bool GetCurrentRecord(TRecordBuffer Buffer) override;
  int Translate(const char* Src, char* Dest, bool ToOem) override;
  bool IsSequenced() override { return !Filtered(); }
  // False without a cursor, for a bookmark of another size (taken under
  // another index) and for one whose row is gone (no row of exactly that key).
  bool BookmarkValid(const TBookmark& Bookmark) override;
  // Empty bookmarks: both 0, only the second -1, only the first 1. A
  // bookmark of another size than the present one raises "Bookmark does not
  // belong to the dataset's current order".
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;
  void Post() override;
  void Cancel() override;
  void SetRecNo(int Value) override;

  // --- Filters, find, locate and lookup (varnel_dataset_filters.cpp) ------------------
  // A text that does not compile raises and leaves the old filter in force.
  void SetFilterText(const std::string& Value) override;
  void SetFilterOptions(TFilterOptions Value) override;
  // A failed activation undoes the activations made, then raises; Filtered
  // stays as it was.
  void SetFiltered(bool Value) override;
  void SetOnFilterRecord(const TFilterRecordEvent& Value) override;
  // A field KeyFields names that the dataset lacks raises before anything
  // moves. Key seek on the current index, on the lookup cursor, or a scan
  // under a temporary filter that never outlives the call.
  bool Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
  // Null when no row matches; the row shown does not change.
  Variant Lookup(const std::string& KeyFields, const Variant& KeyValues,
                 const std::string& ResultFields) override;
  // The engine's handles of the expression and callback filters; nullptr
  // when none.
  void* ExprFilter() const { return exprFilter_; }
  void* FuncFilter() const { return funcFilter_; }

  // --- Indexes and keys ----------------------------------------------------------------
  int KeySize() const { return keySize_; }
  int KeyFieldCount() const { return keyFieldCount_; }
  bool CaseInsIndex() const { return caseInsIndex_; }
  const std::array<uint16_t, kMaxIndexKeyFields>& KeyFields() const { return keyFields_; }
  // Key field Index of the current index: "Field index out of range",
  // "Cannot access index field '%s'" when the dataset has no such field.
  TField* GetIndexField(int Index);
  void SetIndexField(int Index, const Variant& Value);
  // Whether Fields are the leading key fields of the current index in
  // order and the index's case rule suits the search: a case-insensitive
  // search needs a case-insensitive index; when a field is a string, a
  // case-sensitive search needs a case-sensitive index too.
  bool MapsToIndex(const std::vector<TField*>& Fields, bool CaseInsensitive) const;
  // The key buffer being edited in set-key state (nullptr otherwise).
  TKeyBuffer* KeyBuffer() const { return keyBuffer_; }

  // The table's file name, for the errors of this dataset's cursor.
  std::string TableFileName() const;

  // --- TVarnelBlobHost ----------------------------------------------------------------
  TDataFile* BlobCursor() override { return handle_; }
  TRecordBuffer BlobRecordBuffer() override;
  void HandleBlobException() override { InternalHandleException(); }

 protected:
  // --- New operations for the descendants ------------------------------------------------
  // The opened engine cursor; here nullptr. Ownership as in the header comment.
  virtual TDataFile* CreateHandle();
  // Closes and frees the cursor unless a statement owns it.
  virtual void DestroyHandle();
  virtual void DestroyLookupCursor() {}
  // A cursor on which Locate and Lookup may search KeyFields; here nullptr.
  virtual TDataFile* GetLookupCursor(const std::string& KeyFields, bool CaseInsensitive);
  // Called once the cursor is open and before its first row; here nothing.
  virtual void PrepareCursor() {}

  // --- Framework protocol ---------------------------------------------------------------
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  void GetBookmarkData(TRecordBuffer Buffer, void* Data) override;
  void SetBookmarkData(TRecordBuffer Buffer, const void* Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  int GetRecordSize() override { return layout_.RecordSize; }
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void InternalCancel() override;
  void InternalClose() override;
  void InternalDelete() override;
  void InternalEdit() override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const void* Bookmark) override;
  void InternalInitFieldDefs() override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void InternalOpen() override;
  void InternalPost() override;
  void InternalRefresh() override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  bool IsCursorOpen() override { return handle_ != nullptr; }
  void OpenCursor(bool InfoQuery) override;
  void CloseCursor() override;
  void ClearCalcFields(TRecordBuffer Buffer) override;
  void InitRecord(TRecordBuffer Buffer) override;
  bool GetCanModify() override { return canModify_; }
  int GetRecordCount() override;
  int GetRecNo() override;
  bool GetIsIndexField(TField* Field) override;

  // --- Helpers ---------------------------------------------------------------------------
  // One field definition from an engine descriptor: X, X_1, X_2 for repeated
  // names; nothing for a type without framework type.
  void AddFieldDesc(const FieldDescriptor& Desc);
  // FieldDefs anew from Cursor's logical fields.
  void ReadFieldDefs(TDataFile& Cursor);
  // The layout from the record size, the calculated-fields size and the
  // bookmark size; with ReadSizes the first and last are read from the cursor.
  void SetBufferOffsets(bool ReadSizes);
  // The buffer of the present state (nullptr when none).
  TRecordBuffer GetActiveRecBuf();
  // The row a callback filter is deciding on (the buffer of filter state);
  // not owned, nullptr outside the callback.
  void SetFilterBuffer(TRecordBuffer Buffer) { filterBuffer_ = Buffer; }

  void GetIndexInfo();
  // Selects IndexName on the open cursor. An index the table lacks leaves
  // the previous index, its range and the layout in force, then raises.
  void SwitchToIndex(const std::string& IndexName);
  TKeyBuffer& KeyBuffers(TKeyIndex Index) { return keyBuffers_.at(static_cast<size_t>(Index)); }
  void AllocKeyBuffers();
  void FreeKeyBuffers();
  TKeyBuffer& InitKeyBuffer(TKeyBuffer& Buffer);
  // MasterFields' values into the range bounds (start and end alike). The
  // set-key state ends whatever happens.
  void SetLinkRanges(const std::vector<TField*>& MasterFields);
  // Hands the bounds to the cursor; false (and no cursor call) when they are
  // the ones it has.
  bool SetCursorRange();
  // Removes the cursor's range; false when it had none.
  bool ResetCursorRange();
  void PostKeyBuffer(bool Commit);

  // Filters (varnel_dataset_filters.cpp). Handles are the cursor's; they
  // die with it.
  // A new, inactive expression filter of Text; compiler errors raise.
  void* CreateExprFilter(const std::string& Text, TFilterOptions Options);
  // A new, inactive callback filter running OnFilterRecord.
  void* CreateFuncFilter();
  // Both filters on (a filter the cursor lost is made anew once). When one
  // fails, both go off again and the error is raised. Requires: both off.
  void ActivateFilters();
  void DeactivateFilters();
  // Value replaces Filter on the cursor (before the first row, no lookup
  // cursor); switched on when Filtered.
  void SetFilterHandle(void*& Filter, void* Value);
  void SetFilterData(const std::string& Text, TFilterOptions Options);
  bool FindRecord(bool Restart, bool GoForward) override;
  // Found leaves the dataset's cursor on the row (SyncCursor, or when the
  // search ran on it) and the row in TempBuffer().
  bool LocateRecord(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                    bool SyncCursor);
  // A new, inactive filter: each of Fields equal to its value of Values.
  void* CreateLookupFilter(const std::vector<TField*>& Fields, const Variant& Values,
                           TLocateOptions Options);
  // The engine's callback: judges Record through OnFilterRecord. Never
  // lets an exception out: the handler's error goes to the application.
  static bool FilterCallback(void* UserData, const uint8_t* Record, int32_t PhysicalRecordNumber);

  // 8710 naming the table unless the cursor's row is exactly Buffer's row
  // (its bookmark key and its record ID); the cursor is sought to it first.
  void CheckSameRow(TRecordBuffer Buffer);

 private:
  // Key of the range-start or end buffer into key (KeySize bytes); false
  // when the buffer holds no bound.
  bool BuildRangeKey(TKeyBuffer& Buffer, uint8_t* key);
  void CheckBookmarkSize(const TBookmark& Bookmark) const;

  TDataFile* handle_ = nullptr;  // see Ownership
  TRecordBuffer filterBuffer_ = nullptr;  // the row a callback filter decides on, not owned
  void* exprFilter_ = nullptr;  // the cursor's expression filter (owned by the cursor)
  void* funcFilter_ = nullptr;  // the cursor's callback filter (owned by the cursor)
  std::vector<uint8_t> filterRecord_;  // a dataset-sized copy of the row being judged
  int filterDepth_ = 0;                // callbacks running
  bool FilterRecord(const uint8_t* Record) noexcept;
  void OpenFilters();
  std::array<uint16_t, kMaxIndexKeyFields> keyFields_{};
  bool caseInsIndex_ = false;
  bool canModify_ = false;
  int keySize_ = 0;
  std::vector<TKeyBuffer> keyBuffers_;
  TKeyBuffer* keyBuffer_ = nullptr;  // one of keyBuffers_
  int keyFieldCount_ = 0;
  TRecordLayout layout_;
};
