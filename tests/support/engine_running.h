// The engine for the life of the object: InitializeEngine, then
// ShutdownEngine. Shared by the tests and the benchmark.
#pragma once

#include "engine/file_session.h"

class EngineRunning {
 public:
  EngineRunning() { InitializeEngine(); }
  ~EngineRunning() { ShutdownEngine(); }
  EngineRunning(const EngineRunning&) = delete;
  EngineRunning& operator=(const EngineRunning&) = delete;
};
