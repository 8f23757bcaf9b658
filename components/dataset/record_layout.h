// The layout of one record buffer of an engine-backed dataset. Sizes and
// offsets are ints: an engine record image may take 65535 bytes and a key
// 1038, so their sum passes 16 bits.
//
//   0             RecordSize       RecInfoOfs          BookmarkOfs      RecBufSize
//   | engine      | calc fields    | rec no | flag     | bookmark        |
//   | record image| (framework)    | i32 LE | u8       | key of the      |
//   |             |                |        |          | current index   |
//
// The record number is the cursor's sequence number of the row, -1 for a new
// row; the flag is the bookmark flag (current, BOF, EOF, inserted).
#pragma once

#include <cstdint>

#include "classlib/dataset/dataset_types.h"

struct TRecordLayout {
  static constexpr int kRecInfoSize = 5;

  int RecordSize = 0;
  int CalcFieldsSize = 0;
  int BookmarkSize = 0;
  int RecInfoOfs = 0;
  int BookmarkOfs = 0;
  int RecBufSize = 0;

  // Requires: all three sizes >= 0.
  static TRecordLayout Compute(int RecordSize, int CalcFieldsSize, int BookmarkSize) {
    TRecordLayout l;
    l.RecordSize = RecordSize;
    l.CalcFieldsSize = CalcFieldsSize;
    l.BookmarkSize = BookmarkSize;
    l.RecInfoOfs = RecordSize + CalcFieldsSize;
    l.BookmarkOfs = l.RecInfoOfs + kRecInfoSize;
    l.RecBufSize = l.BookmarkOfs + BookmarkSize;
    return l;
  }

  int32_t RecNo(const uint8_t* Buffer) const;
  void SetRecNo(uint8_t* Buffer, int32_t Value) const;
  TBookmarkFlag Flag(const uint8_t* Buffer) const { return static_cast<TBookmarkFlag>(Buffer[RecInfoOfs + 4]); }
  void SetFlag(uint8_t* Buffer, TBookmarkFlag Value) const { Buffer[RecInfoOfs + 4] = Value; }
  uint8_t* Bookmark(uint8_t* Buffer) const { return Buffer + BookmarkOfs; }
  const uint8_t* Bookmark(const uint8_t* Buffer) const { return Buffer + BookmarkOfs; }
};
