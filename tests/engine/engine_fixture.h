// Engine test fixtures: the engine started for the life of the object.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/file_session.h"
#include "engine/varnel_engine_error.h"
#include "support/engine_tables.h"

// The engine tests define their tables with TableSchema.
using testing_support::TableSchema;

// A test with the engine running.
class EngineTest : public ::testing::Test {
 protected:
  EngineRunning engine_;
};
