// The pictures of the sample internet links, 128 x 112 pixels: "support"
// (headset with a question mark), "userguid" (open book), "feedback" (speech
// bubbles), "products" (stacked boxes), "zelvobks" (book with a fish),
// "zelvolnk" (chain over a globe), "webcom" (globe under a shop awning) and
// "fenaqu" (aquarium).
#pragma once

#include <QImage>
#include <QString>

inline constexpr int kLinkIconWidth = 128;
inline constexpr int kLinkIconHeight = 112;

// Requires: name is one of the eight above.
QImage DrawLinkIcon(const QString& name);
