/*
 * Slides a dataset's rows through a fixed set of buffers by rotating the list, so record contents
 * are not copied. The caller fills the spare, then one of the insert methods turns it into a row,
 * and in a full window the row pushed out becomes the new spare.
 */
#include "classlib/dataset/record_window.h"

#include <algorithm>

int TRecordWindow::SetCapacity(int Capacity, Allocator& A) {
  if (Capacity < 1) Capacity = 1;
  if (Allocated() && Capacity == capacity_) return 0;
  int drop = 0;
  if (Allocated() && count_ > Capacity) {
    if (active_ >= Capacity) {
      // Drops just enough leading rows to make the active one last. From 5 rows with active 4 down
      // to capacity 3, drop is 2 and active becomes 2.
      drop = active_ - Capacity + 1;
      std::rotate(buffers_.begin(), buffers_.begin() + drop, buffers_.begin() + count_);
      count_ -= drop;
      active_ -= drop;
    }
    count_ = std::min(count_, Capacity);
    current_ = -1;
  }
  while (static_cast<int>(buffers_.size()) > Capacity + 1) {
    Free(buffers_.back(), A);
  }
  while (static_cast<int>(buffers_.size()) < Capacity + 1) {
    buffers_.push_back(A.Alloc());
    // Updated after each push, so capacity matches the buffers held if the next Alloc throws.
    capacity_ = static_cast<int>(buffers_.size()) - 1;
  }
  capacity_ = Capacity;
  return drop;
}

void TRecordWindow::Free(TRecordBuffer& buffer, Allocator& A) {
  A.Free(buffer);
  // Removes the last entry whatever was passed, so buffer must be buffers_.back().
  buffers_.pop_back();
}

void TRecordWindow::Release(Allocator& A) {
  while (!buffers_.empty()) Free(buffers_.back(), A);
  capacity_ = 0;
  Clear();
}

void TRecordWindow::Clear() {
  count_ = 0;
  active_ = 0;
  current_ = -1;
}

int TRecordWindow::AppendSpare() {
  if (count_ < capacity_) {
    ++count_;
    return 0;
  }
  // Full window: rows a b c with spare s become b c s, and a is the new spare.
  std::rotate(buffers_.begin(), buffers_.begin() + 1, buffers_.begin() + count_ + 1);
  active_ = std::max(active_ - 1, 0);
  current_ = current_ > 0 ? current_ - 1 : -1;
  return 1;
}

int TRecordWindow::PrependSpare() {
  // Rows a b c with spare s become s a b, with c behind them. That is the spare if the window was
  // full, else still a row.
  std::rotate(buffers_.begin(), buffers_.begin() + count_, buffers_.begin() + count_ + 1);
  if (count_ < capacity_) ++count_;
  if (count_ > 1) active_ = std::min(active_ + 1, count_ - 1);
  if (current_ >= 0) current_ = current_ + 1 < count_ ? current_ + 1 : -1;
  return -1;
}

void TRecordWindow::InsertSpareAt(int i) {
  std::rotate(buffers_.begin() + i, buffers_.begin() + count_, buffers_.begin() + count_ + 1);
  if (count_ < capacity_) ++count_;
  // Active is not adjusted here, unlike in PrependSpare.
  if (current_ >= i) current_ = current_ + 1 < count_ ? current_ + 1 : -1;
}

void TRecordWindow::KeepSpareOnly() {
  std::swap(buffers_[0], buffers_[static_cast<size_t>(count_)]);
  count_ = 1;
  active_ = 0;
  current_ = 0;
}
