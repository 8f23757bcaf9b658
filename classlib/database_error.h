// Raising the class library's database error (EDatabaseError of the platform),
// the error of every misuse of a dataset, field or data component.
#pragma once

#include <initializer_list>
#include <string_view>

#include "classlib/format.h"
#include "platform/exceptions.h"

[[noreturn]] void DatabaseError(std::string_view message);
// DatabaseErrorFmt(dbconsts::SFieldNotFound, {name}): the text with its "%s"
// and "%d" filled in order (see format.h).
[[noreturn]] void DatabaseErrorFmt(std::string_view text, std::initializer_list<FormatArg> args);
