// What Browse may do with a link's stored address: only web addresses are
// opened. "http://" and "https://" (any letter case, blanks around the text
// trimmed) open as they stand; "www." gets "http://" in front; an empty text
// opens nothing and says nothing; anything else (a program, a local file,
// another scheme) is refused with kRefusedAddressMessage.
#pragma once

#include <QString>

inline constexpr char kRefusedAddressMessage[] =
    "Only web addresses beginning with http:// or https:// can be opened.";

struct BrowseTarget {
  enum class Action { Nothing, Open, Refuse };
  Action What = Action::Nothing;
  QString Address;  // the address to open (Open only)
};

BrowseTarget BrowseTargetOf(const QString& text);
