// Raising engine failures. The details of the last failure (data file, field,
// index, message) live in the current engine session; every raise clears them
// before storing its own, so one failure never shows the names of another.
#pragma once

#include <string>
#include <string_view>

#include "engine/engine_error_code.h"

// Clears the stored details, stores the given ones and throws EVarnelEngineError
// with the code's text. Never returns. With no engine running, throws 10758
// without touching details.
[[noreturn]] void RaiseEngineError(EngineErrorCode code, std::string_view fileName = {},
                                   std::string_view fieldName = {}, std::string_view indexName = {},
                                   std::string_view message = {});

// Raises a returned code (non-zero) as the exception, naming fileName as the
// data file (the stored details are cleared first); 0 does nothing.
void CheckEngineStatus(EngineErrorCode code, std::string_view fileName = {});

void SetEngineErrorInfo(EngineErrorCode code, std::string_view fileName, std::string_view fieldName,
                        std::string_view indexName, std::string_view message);
void ClearEngineErrorInfo();

// The code's text built from the stored details, cut to 127 characters.
std::string GetEngineErrorText(EngineErrorCode code);
