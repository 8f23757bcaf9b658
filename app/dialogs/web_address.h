// What Browse may do with a link's stored address: only web addresses are
// opened. Blanks around the text are trimmed. "http://" and "https://" (any
// letter case) open as they stand; a text without a scheme that begins with
// a host name of at least two labels (letters, digits and hyphens between
// dots, such as "www.example.org" or "aquaclub.example.net"), optionally
// followed by ":port" and a path, opens with "http://" in front; an empty
// text opens nothing and says nothing; anything else (a program, a local
// file, another scheme, a host without a dot) is refused with
// kRefusedAddressMessage.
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
