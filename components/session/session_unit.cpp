#include "components/session/session_unit.h"

#include <memory>

#include "classlib/database_error.h"
#include "components/session/session.h"
#include "components/session/session_list.h"
#include "sql/sql_services.h"

namespace {

// The list, and the end of a program that never called
// EndDataAccessComponents: run among the exit handlers, once.
struct Unit {
  std::unique_ptr<TVarnelSessionList> list;
  Unit() = default;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  ~Unit() { EndDataAccessComponents(); }
};

std::unique_ptr<TVarnelSessionList>& TheList() {
  static Unit unit;
  return unit.list;
}

}  // namespace

void StartDataAccessComponents() {
  if (TheList()) return;
  TheList() = std::make_unique<TVarnelSessionList>();
  auto* session = new TVarnelSession(nullptr);  // the list frees it
  session->SetSessionName("Default");
  InitializeSqlServices();
}

void EndDataAccessComponents() {
  if (!TheList()) return;
  // The sessions go while Sessions() still answers.
  TheList()->CloseAll();
  TheList().reset();
}

void ResetDataAccessComponents() {
  if (TheList()) EndDataAccessComponents();
  StartDataAccessComponents();
}

bool DataAccessComponentsStarted() { return TheList() != nullptr; }

TVarnelSessionList& Sessions() {
  if (!TheList()) DatabaseError("The data-access components are not started");
  return *TheList();
}

TVarnelSession* Session() {
  TVarnelSessionList& list = Sessions();
  if (list.Count() == 0 || !list.Sessions(0)->IsDefault()) return nullptr;
  return list.Sessions(0);
}
