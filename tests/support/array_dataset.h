// TArrayDataSet: a dataset over rows held in memory, for the tests of every
// layer above the framework. It implements the protocol the way the engine-backed dataset does
// (native values in a record image, a calculation area, record info and a
// bookmark per buffer; state rules in SetFieldData) and logs each protocol
// call it receives, so tests can check call orders.
//
// Record image: per column a presence byte, then the column's native bytes
// (BLOB columns: the presence byte only; their values live beside the row).
// Buffer: [image][calculation area][row id i32, bookmark flag u8][bookmark: row id i32].
// Rows keep increasing ids; a bookmark is the row id, found again as the
// first row whose id is not below it (the nearest, as an index seek would).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"

struct ArrayColumn {
  std::string Name;
  TFieldType Type;
  int Size = 0;
  bool Required = false;
};

class TArrayDataSet : public TDataSet {
 public:
  TArrayDataSet(TComponent* AOwner, std::vector<ArrayColumn> Columns);
  ~TArrayDataSet() override;

  // --- Rows, seeded and read without the framework ---------------------------------
  // Values: Null, Integer (integer kinds), String (strings; BLOB columns).
  void AddRow(const std::vector<Variant>& Values);
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Presence byte and native bytes of column Name in row Row.
  std::vector<uint8_t> RowBytes(int Row, const std::string& Name) const;
  void SetRowBytes(int Row, const std::string& Name, const std::vector<uint8_t>& Bytes);
  std::string RowString(int Row, const std::string& Name) const;
  int32_t RowInteger(int Row, const std::string& Name) const;
  std::string RowBlob(int Row, const std::string& Name) const;
  // Presence byte and native bytes of column Name in the active buffer.
  std::vector<uint8_t> ActiveBytes(const std::string& Name);

  // --- Test controls ----------------------------------------------------------------
  // The protocol calls received, in order ("OpenCursor", "GetRecord(next)",
  // "InternalSetToRecord(3)", "CloseBlob(Details)", ...). Links may append.
  std::vector<std::string> Log;
  // Calls named here raise EDatabaseError "<name> failed" (InternalOpen after
  // the fields are bound).
  std::set<std::string> FailOn;
  bool ReadOnlyData = false;

  // --- Protocol ---------------------------------------------------------------------
  bool GetFieldData(TField* Field, void* Buffer) override;
  void SetFieldData(TField* Field, const void* Buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  void CloseBlob(TField* Field) override;
  bool BCDToCurr(const void* BCD, Currency& Curr) override;
  bool CurrToBCD(Currency Curr, void* BCD, int Precision, int Decimals) override;
  Variant Lookup(const std::string& KeyFields, const Variant& KeyValues,
                 const std::string& ResultFields) override;
  bool BookmarkValid(const TBookmark& Bookmark) override;
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) override;

  // Exposed for the tests of the framework's helpers.
  using TDataSet::ActiveBuffer;
  using TDataSet::CursorPosChanged;
  // Runs Work in a temporary State (set-key, new-value and internal-calc
  // states work on the active buffer here).
  template <typename Work>
  void InTempState(TDataSetState State, Work&& work) {
    TTempState temp(*this, State);
    work();
  }

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  void GetBookmarkData(TRecordBuffer Buffer, void* Data) override;
  void SetBookmarkData(TRecordBuffer Buffer, const void* Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  int GetRecordSize() override { return imageSize_; }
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
  bool IsCursorOpen() override { return open_; }
  void OpenCursor(bool InfoQuery) override;
  void CloseCursor() override;
  void ClearCalcFields(TRecordBuffer Buffer) override;
  void InitRecord(TRecordBuffer Buffer) override;
  bool GetCanModify() override { return !ReadOnlyData; }
  int GetRecordCount() override { return static_cast<int>(rows_.size()); }
  int GetRecNo() override;
  void DoOnNewRecord() override;

 private:
  friend class TArrayBlobStream;
  struct Row {
    int32_t id = 0;
    std::vector<uint8_t> image;
    std::map<int, std::string> blobs;  // by field number
  };

  void Call(const std::string& name);
  int ColumnIndex(const std::string& name) const;
  int NativeSize(const ArrayColumn& column) const;
  TRecordBuffer GetActiveRecBuf();
  int32_t BufferRowId(TRecordBuffer buffer) const;
  int SeekRow(int32_t id) const;
  const Row* RowOfBuffer(TRecordBuffer buffer) const;
  std::string BlobValue(TField* field, TRecordBuffer buffer) const;

  std::vector<ArrayColumn> columns_;
  std::vector<int> offsets_;  // of each column's presence byte in the image
  int imageSize_ = 0;
  int infoOffset_ = 0;
  int recBufSize_ = 0;
  std::vector<Row> rows_;
  int32_t nextId_ = 1;
  int pos_ = -1;  // -1 before the first row, rows_.size() after the last
  bool open_ = false;
  std::map<int, std::string> pendingBlobs_;  // written in the present edit, by field number
  std::vector<uint8_t> lookupBuffer_;        // the row Lookup is comparing
  bool lookingUp_ = false;
};
