// The engine error exception as the components see it: EVarnelEngineError,
// TVarnelError and RaiseEngineException are declared by the engine, which
// throws them; CheckEngineStatus turns a returned status into the exception.
#pragma once

#include "engine/engine_error.h"         // IWYU pragma: export
#include "engine/varnel_engine_error.h"  // IWYU pragma: export
