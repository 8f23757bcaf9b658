/*
 * Tells path-like names from plain ones by their characters alone.
 */
#include "components/session/is_path_name.h"

bool IsPathName(std::string_view Name) {
  return Name.empty() || Name.find_first_of(":\\/") != std::string_view::npos;
}
