/*
 * Keeps the sessions as raw pointers in a vector, finds them by name and hands out reusable
 * numbers from a vector of bits. Position matters: an empty name resolves to the front entry, and
 * the session added to an empty list is marked as the default. The number methods take the engine
 * lock here; the list itself is read and changed without it.
 */
#include "components/session/session_list.h"

#include <algorithm>

#include "classlib/database_error.h"
#include "components/messages/component_messages.h"
#include "components/session/pointer_list.h"
#include "components/session/session.h"
#include "components/session/session_unit.h"
#include "platform/win1252.h"

TVarnelSessionList::~TVarnelSessionList() { CloseAll(); }

void TVarnelSessionList::AddSession(TVarnelSession* ASession) {
  if (list_.empty()) ASession->SetDefault();
  list_.push_back(ASession);
}

void TVarnelSessionList::RemoveSession(TVarnelSession* ASession) { RemoveItem(list_, ASession); }

void TVarnelSessionList::CloseAll() {
  // Each session leaves the list in its destructor.
  while (!list_.empty()) {
    TVarnelSession* last = list_.back();
    delete last;
    // Takes the entry out by hand if the destructor left it there, so the loop still ends. The old
    // pointer is only compared, not followed.
    if (!list_.empty() && list_.back() == last) list_.pop_back();
  }
}

TVarnelSession* TVarnelSessionList::FindSession(const std::string& SessionName) const {
  if (SessionName.empty()) return list_.empty() ? nullptr : list_.front();
  for (TVarnelSession* s : list_)
    if (AnsiSameText(s->SessionName(), SessionName)) return s;
  return nullptr;
}

TVarnelSession* TVarnelSessionList::GetSession(const std::string& SessionName) const {
  TVarnelSession* s = FindSession(SessionName);
  if (s == nullptr) DatabaseErrorFmt(dbbase::SInvalidSessionName, {SessionName});
  return s;
}

int TVarnelSessionList::TakeSessionNumber() {
  platform::CriticalSectionGuard guard(engineLock_);
  // With 0 and 2 taken (true, false, true) the search stops at 1; with no gap it stops at the end
  // and the vector grows by one.
  auto it = std::find(sessionNumbers_.begin(), sessionNumbers_.end(), false);
  int number = static_cast<int>(it - sessionNumbers_.begin());
  if (it == sessionNumbers_.end())
    sessionNumbers_.push_back(true);
  else
    *it = true;
  return number;
}

void TVarnelSessionList::ReleaseSessionNumber(int Number) {
  platform::CriticalSectionGuard guard(engineLock_);
  // The -1 that a session starts with falls out here.
  if (Number >= 0 && Number < static_cast<int>(sessionNumbers_.size()))
    sessionNumbers_[static_cast<size_t>(Number)] = false;
}
