// PageMap: finds a cached page's node by its key in constant time. The key
// is the page's file offset plus its descriptor slot: offsets are multiples
// of 4096 and slots below 64, so the two never mix, and no page lies at
// offset 0, so key 0 marks an empty cell.
//
// Open addressing with linear probing in a power-of-two table kept at most
// half full; an erase shifts the cells behind it back, so no tombstones.
//
// Ownership: holds T* without owning them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class PageMap {
 public:
  static uint32_t KeyOf(int slot, uint32_t offset) { return offset + static_cast<uint32_t>(slot); }

  T* Find(uint32_t key) const {
    if (cells_.empty()) return nullptr;
    size_t i = Home(key);
    // Most finds end at the home cell.
    if (cells_[i].key == key) [[likely]]
      return cells_[i].value;
    while (cells_[i].key != 0) {
      i = (i + 1) & mask_;
      if (cells_[i].key == key) return cells_[i].value;
    }
    return nullptr;
  }

  // Requires: key != 0 and not in the map.
  void Insert(uint32_t key, T* value) {
    if ((size_ + 1) * 2 > cells_.size()) Grow();
    size_t i = Home(key);
    while (cells_[i].key != 0) i = (i + 1) & mask_;
    cells_[i] = Cell{key, value};
    ++size_;
  }

  void Erase(uint32_t key) {
    if (cells_.empty()) return;
    size_t i = Home(key);
    while (cells_[i].key != key) {
      if (cells_[i].key == 0) return;
      i = (i + 1) & mask_;
    }
    // Moves back every later cell of the run that may live at i.
    for (size_t j = (i + 1) & mask_; cells_[j].key != 0; j = (j + 1) & mask_) {
      const size_t home = Home(cells_[j].key);
      // The cell at j stays when its home lies cyclically in (i, j].
      const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (stays) continue;
      cells_[i] = cells_[j];
      i = j;
    }
    cells_[i] = Cell{};
    --size_;
  }

  void Clear() {
    for (Cell& c : cells_) c = Cell{};
    size_ = 0;
  }

  size_t Size() const { return size_; }

 private:
  struct Cell {
    uint32_t key = 0;
    T* value = nullptr;
  };

  // Multiplicative hashing: the product's top bits depend on every bit of the key.
  size_t Home(uint32_t key) const { return static_cast<size_t>(key * 0x9E3779B1u >> shift_); }

  void Grow() {
    std::vector<Cell> old = std::move(cells_);
    const size_t n = old.empty() ? 256 : old.size() * 2;
    cells_.assign(n, Cell{});
    mask_ = n - 1;
    shift_ = 32;
    for (size_t m = n; m > 1; m >>= 1) --shift_;
    size_ = 0;
    for (const Cell& c : old)
      if (c.key != 0) Insert(c.key, c.value);
  }

  std::vector<Cell> cells_;
  size_t mask_ = 0;
  int shift_ = 32;
  size_t size_ = 0;
};
