// Operating-system errors (errno values) to engine status codes, in one table.
#pragma once

#include "engine/engine_error_code.h"

// 0 for 0; an errno without an entry gives 11047.
[[nodiscard]] EngineErrorCode MapOsError(int error);
