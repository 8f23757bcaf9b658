// PageBytes: the growable byte array behind a decoded index page. Every
// operation moves bytes with memcpy/memmove; growth leaves new bytes unset
// unless the operation says it zeroes them (a decoded page writes every byte
// itself). Capacity grows by an eighth beyond the size asked for, so a page
// that gains one entry at a time reallocates rarely and never holds much
// more than it uses.
//
// Ownership: owns its storage. Copies copy the used bytes only; assignment
// reuses the target's storage when it is large enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

// Two fixed-size copies that overlap in the middle cover any length from N
// to 2N.
template <size_t N>
inline void CopyTwice(uint8_t* to, const uint8_t* from, size_t n) {
  std::memcpy(to, from, N);
  std::memcpy(to + n - N, from + n - N, N);
}

// Copies n bytes between non-overlapping places without a library call:
// the entries of a page are short and copied by the thousand. Reads and
// writes stay within the n bytes.
inline void CopyShort(uint8_t* to, const uint8_t* from, size_t n) {
  if (n > 64) return static_cast<void>(std::memcpy(to, from, n));
  if (n >= 32) return CopyTwice<32>(to, from, n);
  if (n >= 16) return CopyTwice<16>(to, from, n);
  if (n >= 8) return CopyTwice<8>(to, from, n);
  if (n >= 4) return CopyTwice<4>(to, from, n);
  for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

class PageBytes {
 public:
  PageBytes() = default;
  PageBytes(const PageBytes& other) { Assign(other.data(), other.size_); }
  PageBytes& operator=(const PageBytes& other) {
    if (this != &other) Assign(other.data(), other.size_);
    return *this;
  }
  PageBytes(PageBytes&& other) noexcept { Take(other); }
  PageBytes& operator=(PageBytes&& other) noexcept {
    if (this != &other) Take(other);
    return *this;
  }

  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }

  void clear() { size_ = 0; }

  // New bytes past the old size are left unset.
  void ResizeUnset(size_t n) {
    Reserve(n);
    size_ = n;
  }
  // New bytes past the old size are zero.
  void ResizeZeroed(size_t n) {
    const size_t old = size_;
    ResizeUnset(n);
    if (n > old) std::memset(data() + old, 0, n - old);
  }

  // Opens n zero bytes at position at (at <= size).
  void InsertZeroed(size_t at, size_t n) {
    OpenGap(at, n);
    std::memset(data() + at, 0, n);
  }
  // Copies n bytes of source (which may lie in this array) to position at.
  void Insert(size_t at, const uint8_t* source, size_t n) {
    const uint8_t* own = data();
    if (own && source >= own && source < own + size_) {
      // Our own bytes: move them out of the way of the gap first.
      PageBytes copy;
      copy.Assign(source, n);
      Insert(at, copy.data(), n);
      return;
    }
    OpenGap(at, n);
    if (n > 0) std::memcpy(data() + at, source, n);
  }
  void Erase(size_t at, size_t n) {
    std::memmove(data() + at, data() + at + n, size_ - at - n);
    size_ -= n;
  }
  // Gives back room well beyond the size (more than a quarter over it),
  // keeping an eighth.
  void Shrink() {
    if (capacity_ <= size_ + size_ / 4 + 64) return;
    PageBytes kept;
    kept.Assign(data(), size_);
    Take(kept);
  }
  // Room for at least n bytes (and an eighth more) without a reallocation.
  void Reserve(size_t n) {
    if (n <= capacity_) return;
    if (size_ == 0) bytes_.reset();  // nothing to keep: never hold both
    const size_t capacity = n + n / 8;
    std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = capacity;
  }

 private:
  void Assign(const uint8_t* source, size_t n) {
    if (n > capacity_) clear();  // nothing to carry over
    ResizeUnset(n);
    if (n > 0) std::memcpy(data(), source, n);
  }
  void Take(PageBytes& other) noexcept {
    bytes_ = std::move(other.bytes_);
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.size_ = other.capacity_ = 0;
  }
  void OpenGap(size_t at, size_t n) {
    const size_t old = size_;
    ResizeUnset(old + n);
    if (old > at) std::memmove(data() + at + n, data() + at, old - at);
  }

  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};
