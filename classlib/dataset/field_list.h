// Field lists: names separated by ';' ("Category;JournalDate"), blanks
// around a name ignored. An empty text is an empty list; "A;" is one name.
#pragma once

#include <string>
#include <vector>

// The name starting at Pos (blanks trimmed); Pos moves past its ';'.
std::string ExtractFieldName(const std::string& Fields, size_t& Pos);
std::vector<std::string> SplitFieldNames(const std::string& Fields);
