/*
 * Classifies a link's text in steps: trim it, look for one of the two web schemes, then test for a
 * bare host name, and refuse what is left. Only the text is examined; no name is looked up.
 */
#include "app/dialogs/web_address.h"

namespace {

// Compares with ASCII ranges, so accented and other non-Latin letters end a label.
bool IsLabelCharacter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Whether address is a host name with at least one dot, then an optional
// ":port", then nothing or a path (or query, or fragment) without blanks.
bool IsBareHostAddress(const QString& address) {
  const int size = static_cast<int>(address.size());
  int i = 0;
  int labels = 0;
  for (;;) {
    const int start = i;
    while (i < size && IsLabelCharacter(address[i])) ++i;
    // Covers a leading dot, two dots in a row and a dot at the end of the host, as in
    // "example.org.".
    if (i == start) return false;  // an empty label
    ++labels;
    if (i < size && address[i] == QLatin1Char('.')) {
      ++i;
      continue;
    }
    break;
  }
  // "localhost" and "localhost:8080" stop here with one label.
  if (labels < 2) return false;
  if (i < size && address[i] == QLatin1Char(':')) {
    const int start = ++i;
    while (i < size && IsDigit(address[i])) ++i;
    // The length test comes before the conversion, so toInt sees at most five digits: 65535
    // passes, 65536 does not.
    if (i == start || i - start > 5 || address.mid(start, i - start).toInt() > 65535) return false;
  }
  if (i == size) return true;
  const QChar next = address[i];
  if (next != QLatin1Char('/') && next != QLatin1Char('?') && next != QLatin1Char('#')) return false;
  for (; i < size; ++i) {
    if (address[i].isSpace()) return false;
  }
  return true;
}

}  // namespace

BrowseTarget BrowseTargetOf(const QString& text) {
  const QString address = text.trimmed();
  if (address.isEmpty()) return {};
  for (const char* scheme : {"http://", "https://"}) {
    if (address.startsWith(QLatin1String(scheme), Qt::CaseInsensitive) &&
        address.size() > static_cast<int>(qstrlen(scheme))) {
      return {BrowseTarget::Action::Open, address};
    }
  }
  if (IsBareHostAddress(address)) return {BrowseTarget::Action::Open, QStringLiteral("http://") + address};
  return {BrowseTarget::Action::Refuse, {}};
}
