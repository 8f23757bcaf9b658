// Whether a database name is a path rather than the name of a database
// component: empty, or holding ':', '\' or '/'.
#pragma once

#include <string_view>

bool IsPathName(std::string_view Name);
