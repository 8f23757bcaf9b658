// Engine sessions and engine start and stop.
//
// A TFileSession holds one session's state: the private directory for
// temporary tables, the details of the last engine failure, the passwords of
// encrypted tables it knows, and its in-memory files (owned; they vanish with
// the session). While the engine runs one session is current; every engine
// operation reads it.
//
// InitializeEngine creates the engine's own first session (owned by the
// engine) and the in-memory-file section; ShutdownEngine frees exactly that
// session, never one created by CreateFileSession, whose owner frees it.
// One thread runs the engine; nothing here is guarded except the in-memory
// files (MemoryFileSection).
#pragma once

#include <string>
#include <vector>

#include "engine/memory_file.h"
#include "platform/critical_section.h"

// Table passwords, compared case-sensitively; duplicates allowed.
class TPasswordList {
 public:
  void Add(const std::string& password);     // an empty one is ignored
  void Remove(const std::string& password);  // the first equal entry
  void Clear() { items_.clear(); }
  bool Contains(const std::string& password) const;
  size_t Count() const { return items_.size(); }

 private:
  std::vector<std::string> items_;
};

class TFileSession {
 public:
  TFileSession() = default;
  ~TFileSession() = default;  // frees the passwords, then the in-memory files
  TFileSession(const TFileSession&) = delete;
  TFileSession& operator=(const TFileSession&) = delete;

  // Folder for temporary tables; empty: the process's current directory.
  std::string PrivateDirectory;
  // Details of the last failure.
  std::string FieldName;
  std::string DataFileName;
  std::string Message;
  std::string IndexName;

  TMemoryFileList& MemoryFiles() { return memoryFiles_; }
  TPasswordList& Passwords() { return passwords_; }

  void AddPassword(const std::string& password) { passwords_.Add(password); }
  void RemovePassword(const std::string& password) { passwords_.Remove(password); }
  void RemoveAllPasswords() { passwords_.Clear(); }
  bool HasPassword(const std::string& password) const { return passwords_.Contains(password); }

  // The first free name "TMP<n>.DAT" (n = 0, 1, ...) in the private directory
  // or the current directory: free on disk, or among this session's
  // in-memory files. Nothing is created.
  std::string GetTempFileName(bool inMemory);

 private:
  TMemoryFileList memoryFiles_;
  TPasswordList passwords_;
};

void InitializeEngine();  // a second call does nothing
// Frees the engine's own session; a second call does nothing, and a call
// from an exit handler is as safe as any other.
void ShutdownEngine();
bool EngineInitialized();

TFileSession* GetEngineSession();  // raises 10758 when the engine is not running
TFileSession* CurrentEngineSession();  // nullptr when none; never raises
void SetEngineSession(TFileSession* session);  // not owned

void SetPrivateDirectory(const std::string& dir);  // 10758 when not running
std::string GetPrivateDirectory();                 // 10758 when not running

// How this process's writes reach the disk, for every table it writes (each
// process decides for its own). drFull, the default: a write's journal is
// forced to the disk before the table changes and the table before the
// journal is cut, so a power cut leaves each table as before or after the
// write under way. drOff: nothing is forced (for bulk work and benchmarks);
// a killed process still tears nothing, a power cut may. Needs no running
// engine; kept across its start and stop.
enum TDurability : int { drFull = 0, drOff = 1 };
void SetDurability(TDurability value);
TDurability GetDurability();

// A session for a caller that owns it; free it with FreeFileSession.
TFileSession* CreateFileSession(TFileSession*& session);
void FreeFileSession(TFileSession* session);  // nullptr allowed

// Holds the engine's in-memory-file section (recursive) for its lifetime.
// Raises 10758 when the engine is not running.
class MemoryFileSection {
 public:
  MemoryFileSection();
  ~MemoryFileSection();
  MemoryFileSection(const MemoryFileSection&) = delete;
  MemoryFileSection& operator=(const MemoryFileSection&) = delete;

 private:
  platform::CriticalSection* section_;
};
