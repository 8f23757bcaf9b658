// TFilterHandle: names one filter of a cursor, as AddFilter hands it out.
// An empty handle (the default, or nullptr) stands for every filter where an
// operation allows that (drop, activate, deactivate). A handle stays valid
// until its filter is dropped; it owns nothing.
#pragma once

#include <cstddef>

class TFilterHandle {
 public:
  constexpr TFilterHandle() = default;
  constexpr TFilterHandle(std::nullptr_t) {}  // NOLINT: nullptr is "every filter"
  explicit operator bool() const { return id_ != nullptr; }
  friend bool operator==(TFilterHandle, TFilterHandle) = default;

  // For the index file, which makes the handles: the filter's identity.
  static TFilterHandle Of(const void* id) {
    TFilterHandle h;
    h.id_ = id;
    return h;
  }
  const void* Id() const { return id_; }

 private:
  const void* id_ = nullptr;
};
