// TRecordWindow: the rows a dataset keeps in record buffers. Capacity rows
// (the dataset's BufferCount) around the active one, plus one spare buffer
// into which the next row is fetched before it takes its place. The window
// also remembers which row the source's cursor stands on (Current), so that
// the dataset repositions the cursor only when it has to.
//
// Layout of the buffer list (Capacity + 1 buffers):
//
//   index:  0 .. Count-1        Count      Count+1 .. Capacity
//           rows, in order      the spare  unused
//
// Ownership: the window owns the buffer list; the buffers themselves are made
// and freed by the dataset (Allocator), which must Release the window before
// it goes.
// Invariants:
//   1. Allocated(): buffers_.size() == Capacity() + 1 >= 2; else no buffers.
//   2. 0 <= Count() <= Capacity().
//   3. Active() is 0 when Count() is 0, else 0 <= Active() < Count().
//   4. Current() is -1 (unknown) or 0 <= Current() < Count().
#pragma once

#include <vector>

#include "classlib/dataset/dataset_types.h"

class TRecordWindow {
 public:
  class Allocator {
   public:
    virtual TRecordBuffer Alloc() = 0;
    virtual void Free(TRecordBuffer& Buffer) = 0;

   protected:
    ~Allocator() = default;
  };

  TRecordWindow() = default;
  TRecordWindow(const TRecordWindow&) = delete;
  TRecordWindow& operator=(const TRecordWindow&) = delete;

  bool Allocated() const { return !buffers_.empty(); }
  int Capacity() const { return capacity_; }
  int Count() const { return count_; }
  int Active() const { return active_; }
  int Current() const { return current_; }
  bool Full() const { return count_ == capacity_; }

  // Row i's buffer. Requires: 0 <= i <= Capacity().
  TRecordBuffer Buffer(int i) const { return buffers_[static_cast<size_t>(i)]; }
  TRecordBuffer Spare() const { return buffers_[static_cast<size_t>(count_)]; }

  // Grows or shrinks to Capacity rows (>= 1). Shrinking keeps the active row:
  // rows before it leave first when it would fall out (answers how many: the
  // shift of the rows); Current becomes unknown if rows left. A failed
  // allocation leaves the window consistent at the capacity reached.
  int SetCapacity(int Capacity, Allocator& A);
  // Frees every buffer; no rows, capacity 0.
  void Release(Allocator& A);

  // No rows (buffers kept).
  void Clear();
  void SetActive(int i) { active_ = i; }
  void SetCurrent(int i) { current_ = i; }

  // The spare becomes the last row. A full window loses its first row to
  // become the spare: answers the shift of the rows (1), else 0. Active and
  // Current follow their rows (a lost Current becomes -1, a lost Active 0).
  int AppendSpare();
  // The spare becomes row 0, the rows move down one; a full window loses its
  // last row. Answers -1 (the shift). Active and Current follow their rows.
  int PrependSpare();
  // The spare becomes row i, the rows from i move down one; a full window
  // loses its last row. Current follows its row.
  void InsertSpareAt(int i);
  // The spare becomes the only row, active and current.
  void KeepSpareOnly();

 private:
  void Free(TRecordBuffer& buffer, Allocator& A);

  std::vector<TRecordBuffer> buffers_;  // Capacity + 1, made by the Allocator
  int capacity_ = 0;
  int count_ = 0;
  int active_ = 0;
  int current_ = -1;
};
