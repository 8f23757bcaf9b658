#include "engine/varnel_engine_error.h"

#include "engine/engine_error.h"

namespace {

std::string TextOf(int32_t code) {
  // Codes beyond 16 bits have no text of their own; 0 gives the generic one.
  const bool inRange = code >= 0 && code <= 0xFFFF;
  return GetEngineErrorText(inRange ? static_cast<EngineErrorCode>(code) : ec::None);
}

}  // namespace

EVarnelEngineError::EVarnelEngineError(int32_t errorCode) : EDatabaseError(std::string()) {
  std::string text = TextOf(errorCode);
  Message = "Varnel Engine Error # " + std::to_string(errorCode) + " " + text;
  Errors.push_back(TVarnelError{errorCode, 0, std::move(text)});
}

void RaiseEngineException(int32_t code) { throw EVarnelEngineError(code); }
