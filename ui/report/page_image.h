// A page of a printable document as a picture: the whole sheet, white, with
// the page drawn inside its margins (for screenshots and checks).
#pragma once

#include <QImage>

#include "ui/interaction/printable_document.h"

// Page index (0-based) of document at dpi dots per inch.
// Requires: 0 <= index < document.PageCount(); 24 <= dpi <= 600.
QImage PageImage(PrintableDocument& document, int index, int dpi = kDesignDpi);
