// TDataSet: the framework of every dataset. It keeps the state (browse,
// edit, insert, ...), a window of buffered rows around the active one, the
// fields and field definitions, and tells its data sources (and through them
// the data links of controls) what happens. Where the rows come from is the
// descendant's business: it overrides the protected Internal... operations
// and the record-buffer operations below, and calls the helpers for
// descendants (CreateFields, BindFields, GetCalcFields, UpdateCursorPos, ...).
//
// Call orders a descendant can rely on:
//   Open     OpenCursor(false) (the base runs InternalOpen; the descendant's
//            InternalOpen makes default fields when DefaultFields() and binds
//            them); buffers allocated; InternalFirst and the first rows
//            fetched; browse state; data sources told. If anything fails:
//            InternalClose (only once InternalOpen began) and CloseCursor, each
//            once; the dataset stays inactive with no field bound; the error
//            passes on.
//   Close    links told (inactive); open BLOBs closed; buffers freed;
//            InternalClose; CloseCursor; fields unbound, default fields freed.
//   Edit     browse-mode check; CanModify (else "Cannot modify a read-only
//            dataset"); positioning; InternalEdit (refills the active buffer);
//            calculated fields; edit state. On an empty dataset Edit inserts.
//            A failure leaves browse state.
//   Insert   browse-mode check; CanModify; positioning on the active row (so
//            that a cancel comes back to it); a buffer opened at the active
//            row; InitRecord (InternalInitRecord); insert state; DoOnNewRecord
//            (OnNewRecord), whose writes do not count as Modified.
//   Post     links' UpdateData (deUpdateRecord) and CheckBrowseMode;
//            positioning (edit only); InternalPost; BLOB fields marked modified
//            are closed (CloseBlob) and unmarked; browse; Resync from the
//            cursor's row. A failure keeps state, buffer and open BLOBs.
//   Cancel   links' CheckBrowseMode; positioning (edit only); InternalCancel;
//            modified BLOBs closed; browse; Resync.
//   Delete   in insert state: Cancel. In edit state: Cancel first. Then
//            CanModify; links' CheckBrowseMode; positioning; InternalDelete;
//            Resync. Empty: "Cannot perform this operation on an empty dataset".
//   Refresh  browse-mode check; positioning; InternalRefresh; Resync.
// Positioning is InternalSetToRecord(active buffer), run only when the
// cursor is not known to stand on that row (CursorPosChanged forgets it), and
// never for an inserted buffer (bookmark flag bfInserted).
//
// Every fetched row (GetRecord of the descendant) should run GetCalcFields:
// calculated-fields state, ClearCalcFields, each lookup field through its
// dataset's Lookup, then OnCalcFields.
//
// Links: DisableControls nests; while it holds, the links hear nothing of
// rows, fields and states (their UpdateData and CheckBrowseMode still run,
// so typed input is never lost); the last EnableControls sends the state (if
// it changed) and one data-set change.
//
// A descendant whose virtuals use its own members must Close() in its own
// destructor: the base destructor can no longer reach them.
//
// Ownership: the dataset owns its field definitions, its record buffers
// (made and freed through AllocRecordBuffer / FreeRecordBuffer) and its
// default fields; it frees every field of Fields when it goes. Data sources
// are not owned: each registers itself and leaves when it goes or changes
// dataset; the dataset detaches the rest when it goes.
// Invariants:
//   1. Active() exactly when the record buffers are allocated and the
//      descendant's cursor is open (from a completed open to a close).
//   2. Every field of Fields() has DataSet() == this; FieldNo() != 0 only
//      while bound, from the descendant's BindFields(true) to the close.
//   3. dataSources_ holds exactly the data sources whose DataSet() is this,
//      and, once the owner has said the dataset goes, those that let go.
//   4. CalcBuffer() is nullptr or one of the allocated record buffers.
//   5. While open, the window has room for BufferCount() rows: as many as
//      the largest link wants, at least 1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classlib/component.h"
#include "classlib/dataset/bookmark.h"
#include "classlib/dataset/dataset_types.h"
#include "classlib/dataset/field_def.h"
#include "classlib/dataset/fields.h"
#include "classlib/dataset/record_window.h"
#include "classlib/stream.h"
#include "classlib/variant.h"
#include "platform/conversions.h"

class TDataSource;
class TDataLink;
class TField;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  // --- Opening and closing -------------------------------------------------------
  bool Active() const { return state_ != dsInactive; }
  // While loading only remembered: Loaded opens.
  void SetActive(bool Value);
  // Nothing when open.
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  // Raises "Cannot perform this operation on a closed dataset" when closed.
  void CheckActive() const;
  // Raises "Cannot perform this operation on an open dataset" when open.
  void CheckInactive() const;
  // Active check, links' CheckBrowseMode, then a pending edit or insert is
  // posted when modified and cancelled otherwise (set-key: posted).
  void CheckBrowseMode();

  // --- Navigation ---------------------------------------------------------------
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves Distance rows (negative: back); answers how many it moved. Stops at
  // either end, which sets Eof / Bof.
  int MoveBy(int Distance);
  // Bof: at the first row after First or a move that found no earlier row.
  bool Bof() const { return bof_; }
  // Eof: after Last or a move that found no further row; also when empty.
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return window_.Count() == 0; }
  int RecNo() { return GetRecNo(); }
  virtual void SetRecNo(int Value);
  int RecordCount() { return GetRecordCount(); }
  void Refresh();
  // Reloads the window from the row the cursor stands on. rmExact: that row
  // must be there ("Record not found"); otherwise the next, then the prior
  // row is taken, and none empties the window. rmCenter puts the row in the
  // middle of the window, else at the active row's place. Sends a data-set
  // change.
  void Resync(TResyncMode Mode);

  // --- Editing ------------------------------------------------------------------
  void Insert();
  void Edit();
  virtual void Post();
  virtual void Cancel();
  void Delete();
  // Links' UpdateData. Requires edit, insert or set-key state (else "Dataset
  // not in edit or insert mode").
  void UpdateRecord();
  bool Modified() const { return modified_; }
  bool CanModify() { return GetCanModify(); }

  // --- Fields -------------------------------------------------------------------
  TFields& Fields() { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  TField* FindField(const std::string& FieldName) const { return fields_.FindField(FieldName); }
  // A missing name raises "Field '%s' not found".
  TField* FieldByName(const std::string& FieldName) const { return fields_.FieldByName(FieldName); }
  // The fields named in FieldNames (';'-separated), in that order; a missing
  // one raises "Field '%s' not found" before anything is returned.
  std::vector<TField*> GetFieldList(const std::string& FieldNames) const;
  // The value of one field, or an array of the values of several.
  Variant FieldValues(const std::string& FieldNames) const;
  // True when the fields are made from the field definitions at open.
  bool DefaultFields() const { return defaultFields_; }
  // Bytes of the calculation area of each buffer (set by BindFields).
  int CalcFieldsSize() const { return calcFieldsSize_; }

  // --- Filters, find, locate and lookup ------------------------------------------
  // The base only keeps the values; a descendant applies them.
  const std::string& Filter() const { return filterText_; }
  virtual void SetFilterText(const std::string& Value);
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool Value);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  virtual void SetFilterOptions(TFilterOptions Value);
  const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
  virtual void SetOnFilterRecord(const TFilterRecordEvent& Value);
  bool FindFirst();
  bool FindNext();
  bool FindPrior();
  bool FindLast();
  // Whether the last Find... found a row.
  bool Found() const { return found_; }
  // The base finds nothing.
  virtual bool Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  // The base answers Null.
  virtual Variant Lookup(const std::string& KeyFields, const Variant& KeyValues,
                         const std::string& ResultFields);

  // --- Bookmarks ----------------------------------------------------------------
  // The active row's bookmark; empty when there is none (empty dataset, an
  // inserted row).
  TBookmark GetBookmark();
  // Makes Bookmark's row active (centred). An empty bookmark does nothing; one
  // of another size raises "Bookmark does not belong to the dataset's current
  // order".
  void GotoBookmark(const TBookmark& Bookmark);
  void FreeBookmark(TBookmark& Bookmark) { Bookmark = TBookmark(); }
  // The base answers false.
  virtual bool BookmarkValid(const TBookmark& Bookmark);
  // -1, 0 or 1; the base answers 0.
  virtual int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2);
  int BookmarkSize() const { return bookmarkSize_; }
  // The active row has a bookmark.
  bool BookmarkAvailable();

  // --- Data sources and controls ----------------------------------------------------
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }
  // The master data source the dataset is linked to; the base has none.
  virtual TDataSource* GetDataSource();
  // Handles one event and passes it to the data sources (see the header
  // comment for what DisableControls holds back).
  virtual void DataEvent(TDataEvent Event, TDataEventInfo Info = {});

  // --- Field data (for fields; overridden by descendants) -------------------------------
  // Copies Field's native value from the buffer of the present state into
  // Buffer (nullptr: only the NULL test); false when NULL or when there is no
  // buffer. The base answers false.
  virtual bool GetFieldData(TField* Field, void* Buffer);
  // Writes Field's native value (nullptr: NULL) into the buffer of the state;
  // a descendant runs Field->Validate first and sends deFieldChange after.
  // The base raises "Dataset not in edit or insert mode".
  virtual void SetFieldData(TField* Field, const void* Buffer);
  // A stream over Field's BLOB in the buffer of the state, or nullptr when the
  // dataset has none (the base).
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode);
  // Ends the life of Field's open BLOB in the active buffer; the base does nothing.
  virtual void CloseBlob(TField* Field);
  // Decimal values: the 8 native bytes of a BCD field to currency and back;
  // the base cannot (false).
  virtual bool BCDToCurr(const void* BCD, Currency& Curr);
  virtual bool CurrToBCD(Currency Curr, void* BCD, int Precision, int Decimals);
  // Copies the current row of the cursor into Buffer; the base answers false.
  virtual bool GetCurrentRecord(TRecordBuffer Buffer);
  // Copies the zero-terminated Src to Dest (no character conversion); answers
  // the length.
  virtual int Translate(const char* Src, char* Dest, bool ToOem);
  // Whether RecNo numbers the rows in order; the base answers true.
  virtual bool IsSequenced();
  // Fills FieldDefs: through the open cursor, or with a cursor opened for
  // the purpose (OpenCursor(true)) and closed again.
  virtual void InitFieldDefs();
  // Brings a descendant's index definitions up to date; the base has none.
  virtual void UpdateIndexDefs();

  // --- Events ---------------------------------------------------------------------
  TDataSetNotifyEvent BeforeScroll;
  TDataSetNotifyEvent AfterScroll;
  TDataSetNotifyEvent OnCalcFields;
  TDataSetNotifyEvent OnNewRecord;

 protected:
  // --- The protocol a descendant implements ----------------------------------------
  virtual TRecordBuffer AllocRecordBuffer();           // base: GetRecordSize() bytes
  virtual void FreeRecordBuffer(TRecordBuffer& Buffer);  // base: frees AllocRecordBuffer's block
  virtual void GetBookmarkData(TRecordBuffer Buffer, void* Data);
  virtual void SetBookmarkData(TRecordBuffer Buffer, const void* Data);
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer);
  virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value);
  // Fetches the current, next or prior row into Buffer (with GetCalcFields).
  // grBOF / grEOF at the ends, no exception; grError otherwise, raising only
  // when DoCheck.
  virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck);
  virtual int GetRecordSize();
  virtual void InternalAddRecord(TRecordBuffer Buffer, bool Append);
  virtual void InternalCancel();
  virtual void InternalClose();
  virtual void InternalDelete();
  virtual void InternalEdit();
  virtual void InternalFirst();
  virtual void InternalLast();
  virtual void InternalGotoBookmark(const void* Bookmark);
  // Hands the exception being handled to the application's handler.
  virtual void InternalHandleException();
  virtual void InternalInitFieldDefs();
  virtual void InternalInitRecord(TRecordBuffer Buffer);
  virtual void InternalOpen();
  virtual void InternalPost();
  virtual void InternalRefresh();
  virtual void InternalSetToRecord(TRecordBuffer Buffer);
  virtual bool IsCursorOpen();
  // InfoQuery: only for the field definitions (InternalInitFieldDefs);
  // otherwise the open proper (InternalOpen).
  virtual void OpenCursor(bool InfoQuery);
  virtual void CloseCursor();
  // Clears the calculation area of Buffer; the base does nothing.
  virtual void ClearCalcFields(TRecordBuffer Buffer);
  // InternalInitRecord, ClearCalcFields, bookmark flag bfInserted.
  virtual void InitRecord(TRecordBuffer Buffer);
  virtual bool GetCanModify();
  virtual int GetRecordCount();  // base: -1
  virtual int GetRecNo();        // base: -1
  virtual bool FindRecord(bool Restart, bool GoForward);
  virtual bool GetIsIndexField(TField* Field);
  // OnNewRecord.
  virtual void DoOnNewRecord();
  // A streamed Active opens.
  void Loaded() override;

  // --- Helpers for descendants ---------------------------------------------------------
  // Makes a field of each field definition, owned by the dataset.
  void CreateFields();
  // Frees the fields the dataset owns (default fields).
  void DestroyFields();
  // Binding: each data or internal-calc field to the definition of its name
  // (a missing one raises "Field '%s' not found"; another type or size "Type
  // mismatch ..." / "Size mismatch ..."), each calculated and lookup field to
  // its place in the calculation area, whose size it sets. Unbinding resets.
  void BindFields(bool Binding);
  void SetBookmarkSize(int Value) { bookmarkSize_ = Value; }
  // Computes the calculated and lookup fields of Buffer (see header comment)
  // in a temporary calculated-fields state; nothing when there are none.
  void GetCalcFields(TRecordBuffer Buffer);
  // The computation itself, in the present state: Buffer becomes the
  // calculation buffer (and stays it until another is calculated), its
  // calculation area is cleared, lookup fields are looked up, OnCalcFields
  // runs. For a descendant's Lookup, which reads a found row's values in a
  // calculated-fields state of its own.
  void CalculateFields(TRecordBuffer Buffer);
  // The cursor is no longer known to stand on any buffered row.
  void CursorPosChanged() { window_.SetCurrent(-1); }
  // Brings the cursor to the active row unless it stands there.
  void UpdateCursorPos();
  // Forgets the buffered rows (buffers kept).
  void ClearBuffers();
  // Frees every record buffer (for a change of the buffer layout) ...
  void EmptyBufferList();
  // ... and allocates them again for the buffer count (no rows; follow with Resync).
  void RebuildBufferList();
  TRecordBuffer ActiveBuffer() const;
  // The buffer last calculated (read in calculated-fields state).
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  // The spare buffer: free for a descendant's scratch work between fetches.
  TRecordBuffer TempBuffer() const;
  int BufferCount() const { return bufferCount_; }
  int ActiveRecord() const { return window_.Active(); }
  void SetState(TDataSetState Value);
  void SetModified(bool Value) { modified_ = Value; }
  void CheckCanModify();
  void DoBeforeScroll();
  void DoAfterScroll();
  // BLOB fields marked modified are closed and unmarked.
  void FreeFieldBuffers();

  // A temporary state for the life of the scope: entered and left without
  // events, links silent meanwhile, Modified restored at the end.
  class TTempState {
   public:
    TTempState(TDataSet& DataSet, TDataSetState State);
    ~TTempState();
    TTempState(const TTempState&) = delete;
    TTempState& operator=(const TTempState&) = delete;

   private:
    TDataSet& dataSet_;
    TDataSetState saved_;
    bool modified_;
  };

 private:
  friend class TField;
  friend class TDataSource;
  friend class TDataLink;

  class BufferAllocator : public TRecordWindow::Allocator {
   public:
    explicit BufferAllocator(TDataSet& d) : d_(d) {}
    TRecordBuffer Alloc() override { return d_.AllocRecordBuffer(); }
    void Free(TRecordBuffer& Buffer) override { d_.FreeRecordBuffer(Buffer); }

   private:
    TDataSet& d_;
  };

  // The common end of Post and Cancel: in edit or insert state, links'
  // CheckBrowseMode, positioning (edit only), Internal (InternalPost or
  // InternalCancel), modified BLOBs closed, browse, Resync.
  void EndEdit(void (TDataSet::*Internal)());

  // Opening and closing (dataset.cpp).
  void OpenDataSet();
  void CloseDataSet();
  void CleanUpAfterFailedOpen();
  void ReleaseBuffers();

  // The window (dataset_navigation.cpp).
  void SetCurrentRecord(int Index);
  // Fetch one row after the last / before the first buffered one; Shift
  // gains the rows' movement in the window.
  bool GetNextRecord(int& Shift);
  bool GetPriorRecord(int& Shift);
  // Fill the window after / before its rows while there is room.
  void GetNextRecords();
  void GetPriorRecords(int& Shift);
  void FirstRows();
  int WantedBufferCount() const;
  void UpdateBufferCount();
  void CalcLookupValue(TField* Field);

  // Data sources and links.
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);
  void NotifyDataSources(TDataEvent Event, TDataEventInfo Info);
  int WindowCount() const { return window_.Count(); }
  void SetActiveRecordIndex(int Index);

  TDataSetState state_ = dsInactive;
  TFields fields_;
  TFieldDefs fieldDefs_;
  TRecordWindow window_;
  int bufferCount_ = 1;
  TRecordBuffer calcBuffer_ = nullptr;  // the window's buffer last calculated, or nullptr
  std::vector<TDataSource*> dataSources_;  // not owned; they detach themselves
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool found_ = false;
  bool defaultFields_ = false;
  bool internalOpenBegan_ = false;
  bool streamedActive_ = false;
  int calcFieldsSize_ = 0;
  int bookmarkSize_ = 0;
  int disableCount_ = 0;
  int silentCount_ = 0;                  // temporary states in force
  TDataSetState disableState_ = dsInactive;
  std::string filterText_;
  bool filtered_ = false;
  TFilterOptions filterOptions_;
  TFilterRecordEvent onFilterRecord_;
};
