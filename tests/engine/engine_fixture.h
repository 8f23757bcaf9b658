// Engine test fixtures: the engine started for the life of the object.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/file_session.h"
#include "engine/varnel_engine_error.h"

// InitializeEngine on construction, ShutdownEngine on destruction.
class EngineRunning {
 public:
  EngineRunning() { InitializeEngine(); }
  ~EngineRunning() { ShutdownEngine(); }
  EngineRunning(const EngineRunning&) = delete;
  EngineRunning& operator=(const EngineRunning&) = delete;
};

// A test with the engine running.
class EngineTest : public ::testing::Test {
 protected:
  EngineRunning engine_;
};

// Runs body and returns the engine error it raised; fails the test when it
// raises nothing (the result then has code 0).
inline EVarnelEngineError CatchEngineError(const std::function<void()>& body) {
  try {
    body();
  } catch (const EVarnelEngineError& e) {
    return e;
  }
  ADD_FAILURE() << "no engine error raised";
  return EVarnelEngineError(0);
}
