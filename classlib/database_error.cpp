/*
 * Both functions throw EDatabaseError and never return; the second formats its text first.
 */
#include "classlib/database_error.h"

#include <string>

void DatabaseError(std::string_view message) { throw EDatabaseError(std::string(message)); }

void DatabaseErrorFmt(std::string_view text, std::initializer_list<FormatArg> args) {
  throw EDatabaseError(Format(text, args));
}
