// Raising the SQL engine's own failures: status 11949, whose text is
// "SQL - " followed by the message.
#pragma once

#include <string_view>

[[noreturn]] void RaiseSqlError(std::string_view message);
