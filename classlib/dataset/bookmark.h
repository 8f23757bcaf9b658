// TBookmark: a copy of a row's bookmark, which names the row in the
// dataset's present order. It keeps its own size, so a bookmark taken under
// another order (another bookmark size) is recognised and refused. An empty
// bookmark names no row.
#pragma once

#include <cstdint>
#include <vector>

class TBookmark {
 public:
  TBookmark() = default;
  TBookmark(const uint8_t* data, int size) : bytes_(data, data + (size > 0 ? size : 0)) {}

  bool Empty() const { return bytes_.empty(); }
  int Size() const { return static_cast<int>(bytes_.size()); }
  const uint8_t* Data() const { return bytes_.data(); }

  friend bool operator==(const TBookmark&, const TBookmark&) = default;

 private:
  std::vector<uint8_t> bytes_;
};
