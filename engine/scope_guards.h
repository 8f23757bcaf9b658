// Scope guards of the engine and the layers above: the closing half of a
// bracket runs however the scope is left, and a closing step that fails while
// an earlier error is on its way never hides that error.
//
// The brackets are templates over the guarded object, so that a lower folder
// (the index file, the page cache) uses them without including its owner.
#pragma once

#include <string>
#include <utility>

class TFileSession;

// Runs step and drops whatever it raises: a closing step in a destructor or
// on an error path, where the earlier error is the one reported.
template <typename F>
void Quietly(F&& step) noexcept {
  try {
    std::forward<F>(step)();
  } catch (...) {  // the earlier error is the one reported
  }
}

// A closing step run when the scope ends, quietly (an error is on its way or
// the scope is a destructor). Close() runs it before then and lets its error
// through: the path on which nothing failed. Dismiss() drops it.
template <typename F>
class QuietClose {
 public:
  explicit QuietClose(F step) : step_(std::move(step)) {}
  ~QuietClose() {
    if (armed_) Quietly(step_);
  }
  QuietClose(const QuietClose&) = delete;
  QuietClose& operator=(const QuietClose&) = delete;

  void Close() {
    armed_ = false;
    step_();
  }
  void Dismiss() { armed_ = false; }

 private:
  F step_;
  bool armed_ = true;
};

// Begin on the object for the life of the scope, End however the scope is
// left (quietly: see QuietClose). The object (not owned; nullptr: no bracket)
// must outlive the guard.
template <typename T, void (T::*Begin)(), void (T::*End)()>
class Bracket {
 public:
  explicit Bracket(T* object) : object_(object) {
    if (object_) (object_->*Begin)();
  }
  explicit Bracket(T& object) : Bracket(&object) {}
  ~Bracket() {
    if (object_) Quietly([this] { (object_->*End)(); });
  }
  Bracket(const Bracket&) = delete;
  Bracket& operator=(const Bracket&) = delete;

  // Ends the bracket now, raising what End raises.
  void Close() {
    if (T* object = std::exchange(object_, nullptr)) (object->*End)();
  }

 private:
  T* object_;
};

// The read bracket of a table cursor: its index read lock taken and the
// cursor refreshed (nested brackets count).
template <typename Table>
using ReadBracket = Bracket<Table, &Table::BeginRead, &Table::EndRead>;

// The same for the BLOB file's read lock.
template <typename Table>
using BlobReadBracket = Bracket<Table, &Table::BeginBlobRead, &Table::EndBlobRead>;

// Keeps a cached item (a record, an index page: anything with Pin and Unpin)
// in its cache while the guard lives. The item (not owned; nullptr: none)
// must outlive the guard; a move passes the pin on.
template <typename T>
class Pinned {
 public:
  Pinned() = default;
  explicit Pinned(T* item) : item_(item) {
    if (item_) item_->Pin();
  }
  explicit Pinned(T& item) : Pinned(&item) {}
  ~Pinned() {
    if (item_) item_->Unpin();
  }
  Pinned(Pinned&& other) noexcept : item_(std::exchange(other.item_, nullptr)) {}
  Pinned& operator=(Pinned&& other) noexcept {
    if (this != &other) {
      if (item_) item_->Unpin();
      item_ = std::exchange(other.item_, nullptr);
    }
    return *this;
  }
  Pinned(const Pinned&) = delete;
  Pinned& operator=(const Pinned&) = delete;

 private:
  T* item_ = nullptr;
};

// Lends the current engine session a table password for the life of the
// scope when the session lacks it; an empty password lends nothing. The
// session must outlive the guard.
class SessionPassword {
 public:
  explicit SessionPassword(const std::string& password);
  ~SessionPassword();
  SessionPassword(const SessionPassword&) = delete;
  SessionPassword& operator=(const SessionPassword&) = delete;

 private:
  TFileSession* session_ = nullptr;  // the session lent to; nullptr: none
  std::string password_;
};
