// TVarnelSessionList: every session of the process, in order of creation, and
// the global engine lock. The first session added is the default session.
//
// Ownership: the list does not own its sessions in the list sense, but its
// destructor (CloseAll) frees every one still listed. A session removes
// itself from the list when it is freed.
// Invariants:
//   1. Each session is listed once, in order of creation.
//   2. Bit n of the automatic-name numbers is set exactly while a session
//      with AutoSessionName on holds number n (or was freed holding it).
#pragma once

#include <string>
#include <vector>

#include "platform/critical_section.h"

class TVarnelSession;

class TVarnelSessionList {
 public:
  TVarnelSessionList() = default;
  // CloseAll; never throws.
  ~TVarnelSessionList();
  TVarnelSessionList(const TVarnelSessionList&) = delete;
  TVarnelSessionList& operator=(const TVarnelSessionList&) = delete;

  int Count() const { return static_cast<int>(list_.size()); }
  // Requires: 0 <= Index < Count().
  TVarnelSession* Sessions(int Index) const { return list_.at(static_cast<size_t>(Index)); }

  // The first session added becomes the default one.
  void AddSession(TVarnelSession* ASession);
  void RemoveSession(TVarnelSession* ASession);
  // Frees every session, last first. Never throws.
  void CloseAll();

  // Empty name: the default session; otherwise the first session of that
  // name, letter case ignored; nullptr when none.
  TVarnelSession* FindSession(const std::string& SessionName) const;
  // Like FindSession; a missing session raises "Session name %s is not valid.".
  TVarnelSession* GetSession(const std::string& SessionName) const;

  // The process-wide lock around session start and stop, a session's Lock
  // and the automatic-name numbers (recursive).
  platform::CriticalSection& EngineLock() { return engineLock_; }

  // The lowest free automatic-name number, now taken; and giving one back.
  // Both under the global engine lock.
  int TakeSessionNumber();
  void ReleaseSessionNumber(int Number);

 private:
  platform::CriticalSection engineLock_;
  std::vector<TVarnelSession*> list_;  // not owned; freed by CloseAll
  std::vector<bool> sessionNumbers_;
};
