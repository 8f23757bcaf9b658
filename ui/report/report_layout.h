// ReportLayout: the whole design of a banded report: its title, paper, font,
// options, bands and the data source its detail band walks.
//
// Ownership: dataSource is not owned and must outlive every preparation of
// the report (a layout without one prints no detail bands).
#pragma once

#include <QPageLayout>
#include <QString>
#include <vector>

#include "ui/report/report_band.h"

class TDataSource;

// Letter paper, portrait, margins of 12.7 mm on every side.
QPageLayout LetterPortrait();

struct ReportOptions {
  bool firstPageHeader = true;  // the page header band prints on page 1 too
  bool lastPageFooter = true;   // the page footer band prints on the last page too
};

struct ReportLayout {
  QString title;  // the print job's, the preview's and the PDF's title
  QPageLayout page = LetterPortrait();
  int columns = 1;
  ReportFont font;  // Times New Roman, 13 pixels
  ReportOptions options;
  std::vector<ReportBand> bands;
  TDataSource* dataSource = nullptr;  // not owned

  // Adds a band of kind and height and returns it to be filled.
  // Requires: no band of that kind yet (one band per kind).
  ReportBand& AddBand(BandKind kind, int height);
  // The band of kind, or nullptr.
  const ReportBand* Band(BandKind kind) const;
};

// Width of the band area in design pixels (the page's printable width).
int BandAreaWidth(const QPageLayout& page);
// Height of the printable area in design pixels.
int BandAreaHeight(const QPageLayout& page);
