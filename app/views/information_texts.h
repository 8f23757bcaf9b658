// The fixed texts of the five information pages, Memo1 .. Memo5: colours
// and identification, feeding habits, personality traits, health tips and
// definitions. Lines are separated by '\n'.
#pragma once

#include <QString>

// Requires: 1 <= page <= 5.
QString InformationText(int page);
