/*
 * Builds a report's list of bands, found by kind with a linear search, and converts the printable
 * part of a page to design pixels.
 */
#include "ui/report/report_layout.h"

#include <QMarginsF>
#include <QPageSize>
#include <cmath>

#include "platform/exceptions.h"
#include "ui/interaction/printable_document.h"

QPageLayout LetterPortrait() {
  return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                     QMarginsF(12.7, 12.7, 12.7, 12.7), QPageLayout::Millimeter);
}

ReportBand& ReportLayout::AddBand(BandKind kind, int height) {
  if (Band(kind) != nullptr) throw Exception("A report holds one band of each kind");
  ReportBand band;
  band.kind = kind;
  band.height = height;
  bands.push_back(std::move(band));
  // The reference points into the vector, so it holds only until the next AddBand, which may move
  // the bands.
  return bands.back();
}

const ReportBand* ReportLayout::Band(BandKind kind) const {
  for (const ReportBand& band : bands) {
    if (band.kind == kind) return &band;
  }
  return nullptr;
}

int BandAreaWidth(const QPageLayout& page) {
  // Letter portrait is 8.5 inches wide; less two margins of 12.7 mm (half an inch) that leaves
  // 7.5, or 720 pixels at 96 per inch.
  return static_cast<int>(std::lround(page.paintRect(QPageLayout::Inch).width() * kDesignDpi));
}

int BandAreaHeight(const QPageLayout& page) {
  return static_cast<int>(std::lround(page.paintRect(QPageLayout::Inch).height() * kDesignDpi));
}
