/*
 * Cuts a ';'-separated list into trimmed names, one call of ExtractFieldName per name.
 */
#include "classlib/dataset/field_list.h"

namespace {

// Control characters count as blanks; the casts keep bytes above 127 from comparing as negative.
std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

std::string ExtractFieldName(const std::string& Fields, size_t& Pos) {
  const size_t start = Pos;
  size_t end = Fields.find(';', start);
  if (end == std::string::npos) end = Fields.size();
  // For "A;B" Pos goes 0, 2, 3; reaching the size ends the loop in SplitFieldNames.
  Pos = end < Fields.size() ? end + 1 : end;
  return Trim(Fields.substr(start, end - start));
}

std::vector<std::string> SplitFieldNames(const std::string& Fields) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos < Fields.size()) names.push_back(ExtractFieldName(Fields, pos));
  return names;
}
