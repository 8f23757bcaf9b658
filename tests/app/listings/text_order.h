// Whether texts appear in a page's text in the given order. Header-only.
#pragma once

#include <QString>
#include <vector>

namespace app_testing {

inline bool InOrder(const QString& text, const std::vector<QString>& texts) {
  qsizetype at = 0;
  for (const QString& t : texts) {
    at = text.indexOf(t, at);
    if (at < 0) return false;
    at += t.size();
  }
  return true;
}

}  // namespace app_testing
