/*
 * Holds the process-wide engine state behind State(): whether the engine runs, which session is
 * current, the session the engine owns and the section around in-memory files. InitializeEngine
 * fills it and ShutdownEngine empties it; between the two, GetEngineSession and MemoryFileSection
 * succeed or raise according to what they find there. Durability is kept apart in an atomic, so it
 * needs no running engine.
 */
#include "engine/file_session.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/engine_error.h"
#include "engine/text_utils.h"
#include "platform/file_system.h"
#include "platform/win1252.h"

namespace {

struct EngineState {
  bool initialized = false;
  TFileSession* current = nullptr;
  std::unique_ptr<TFileSession> own;  // the session InitializeEngine made
  std::unique_ptr<platform::CriticalSection> memoryFileSection;
};

// Never destroyed: a shutdown run by an exit handler, or none at all, finds
// it whole, whatever the order in which the process's statics go.
EngineState& State() {
  static EngineState& state = *new EngineState;
  return state;
}

}  // namespace

void TPasswordList::Add(const std::string& password) {
  if (!password.empty()) items_.push_back(password);
}

void TPasswordList::Remove(const std::string& password) {
  // Erases one entry per call: a password added twice is still known after one Remove, and an
  // unknown one changes nothing.
  auto it = std::find_if(items_.begin(), items_.end(),
                         [&](const std::string& p) { return AnsiSameStr(p, password); });
  if (it != items_.end()) items_.erase(it);
}

bool TPasswordList::Contains(const std::string& password) const {
  return std::any_of(items_.begin(), items_.end(),
                     [&](const std::string& p) { return AnsiSameStr(p, password); });
}

std::string TFileSession::GetTempFileName(bool inMemory) {
  const std::string dir = AddBackslash(PrivateDirectory.empty() ? platform::CurrentDirectory() : PrivateDirectory);
  auto candidate = [&dir](uint64_t n) { return dir + "TMP" + std::to_string(n) + ".DAT"; };
  if (inMemory) {
    // Held until the return, so the list cannot change during the search. The name is not
    // reserved: until a file is created under it, a second call returns the same one.
    MemoryFileSection section;
    for (uint64_t n = 0;; ++n) {
      std::string name = candidate(n);
      if (!memoryFiles_.FileExists(name)) return name;
    }
  }
  for (uint64_t n = 0;; ++n) {
    std::string name = candidate(n);
    // A directory of that name blocks it as a file does: with a file TMP0.DAT and a directory
    // TMP1.DAT the result is TMP2.DAT.
    if (!platform::FileExists(name) && !platform::DirectoryExists(name)) return name;
  }
}

void InitializeEngine() {
  EngineState& s = State();
  if (s.initialized) return;
  s.own = std::make_unique<TFileSession>();
  s.memoryFileSection = std::make_unique<platform::CriticalSection>();
  s.current = s.own.get();
  s.initialized = true;
}

void ShutdownEngine() {
  EngineState& s = State();
  if (!s.initialized) return;
  // No MemoryFileSection may be alive here, since its destructor still calls Leave on this object.
  s.memoryFileSection.reset();
  s.own.reset();
  // Also drops a session put in place by SetEngineSession; that one is forgotten here, not freed.
  s.current = nullptr;
  s.initialized = false;
}

bool EngineInitialized() { return State().initialized; }

TFileSession* CurrentEngineSession() {
  const EngineState& s = State();
  // The flag is tested too because SetEngineSession stores its pointer even while the engine is
  // stopped; InitializeEngine later overwrites it.
  return s.initialized ? s.current : nullptr;
}

TFileSession* GetEngineSession() {
  TFileSession* session = CurrentEngineSession();
  if (!session) RaiseEngineError(ec::NotInitialized);
  return session;
}

void SetEngineSession(TFileSession* session) { State().current = session; }

void SetPrivateDirectory(const std::string& dir) { GetEngineSession()->PrivateDirectory = dir; }

std::string GetPrivateDirectory() { return GetEngineSession()->PrivateDirectory; }

namespace {
std::atomic<TDurability> durability{drFull};
}  // namespace

// Relaxed order is enough: the value stands alone and publishes no other data.
void SetDurability(TDurability value) { durability.store(value, std::memory_order_relaxed); }

TDurability GetDurability() { return durability.load(std::memory_order_relaxed); }

TFileSession* CreateFileSession(TFileSession*& session) {
  session = new TFileSession();
  return session;
}

void FreeFileSession(TFileSession* session) {
  EngineState& s = State();
  if (!session || session == s.own.get()) return;  // the engine frees its own
  // Without this, GetEngineSession would hand out a freed session. The engine's own session does
  // not step in: until SetEngineSession is called, GetEngineSession raises.
  if (s.current == session) s.current = nullptr;
  delete session;
}

MemoryFileSection::MemoryFileSection() : section_(State().memoryFileSection.get()) {
  // Raising before Enter keeps the pair balanced: a constructor that throws gets no destructor
  // call, so no Leave runs.
  if (!section_) RaiseEngineError(ec::NotInitialized);
  section_->Enter();
}

MemoryFileSection::~MemoryFileSection() { section_->Leave(); }
