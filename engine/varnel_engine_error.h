// EVarnelEngineError: the one exception type of every storage and SQL engine
// failure. Built from a status code and the failure details stored in the
// current engine session; its message is "Varnel Engine Error # <code> "
// followed by the code's text. Declared here because the engine throws it;
// the data-access components re-export it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/exceptions.h"

// One entry of the exception's error list.
struct TVarnelError {
  int32_t ErrorCode = 0;
  int32_t NativeError = 0;  // always 0: no operating-system code is carried
  std::string Message;      // the code's text, as GetEngineErrorText gave it
};

class EVarnelEngineError : public EDatabaseError {
 public:
  // Reads the current session's details; holds exactly one entry.
  explicit EVarnelEngineError(int32_t errorCode);

  int32_t ErrorCode() const { return Errors.empty() ? 0 : Errors.front().ErrorCode; }

  std::vector<TVarnelError> Errors;
};

// Builds the exception for code (details as stored now) and throws it.
[[noreturn]] void RaiseEngineException(int32_t code);
