/*
 * Runs a handler and returns whether it finished; anything it throws goes to the application's
 * exception handler and gives false.
 */
#include "app/guard/message_guard.h"

bool Guarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (...) {
    Application().HandleException(nullptr);
    return false;
  }
}
