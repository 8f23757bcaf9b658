// The start and end of the data-access components, an explicit pair.
//
// StartDataAccessComponents: creates the session list (and with it the global
// engine lock), then the default session "Default", inactive, and installs
// the SQL layer's process-wide services (calculated fields compute before any
// query). EndDataAccessComponents: frees the session list; its CloseAll frees
// every session, last first, which stops the engine. A program that never
// calls it has it run among its exit handlers.
//
// Invariants:
//   1. Between start and end, Sessions() holds Session() as its first entry.
//   2. Session() is not owned by any component; the list frees it.
#pragma once

class TVarnelSessionList;
class TVarnelSession;

// A second start without an end does nothing.
void StartDataAccessComponents();
// Without a start does nothing. Never throws.
void EndDataAccessComponents();
// End, then start: a fresh list and an inactive default session (for tests).
void ResetDataAccessComponents();
bool DataAccessComponentsStarted();

// The session list. Raises the class library's database error when the
// components are not started.
TVarnelSessionList& Sessions();
// The default session "Default" (nullptr once freed, during the end).
// Raises like Sessions(). Inside members of
// classes that have their own Session(), call it as ::Session().
TVarnelSession* Session();
