// BandContent: one band laid out for the current row: its items relative to
// the band's top and the height it takes, grown by its growing texts.
#pragma once

#include "ui/report/page_model.h"
#include "ui/report/report_band.h"

class TDataSet;

struct BandContent {
  PageItems items;
  qreal height = 0;
};

// The font that draws report_font.
QFont DrawnReportFont(const ReportFont& report_font);

// Lays band out with the values of data's current row. A growing text adds
// its extra lines to the band's height, and every element lying wholly below
// it moves down with it (elements beside it stay).
// Requires: data is open when band holds data texts or pictures; their fields
// exist (a missing one raises the dataset's "Field not found" error).
BandContent LayOutBand(const ReportBand& band, const ReportFont& report_font, TDataSet* data);
