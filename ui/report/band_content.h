// BandContent: one band laid out for the current row: its items relative to
// the band's top and the height it takes, grown by its growing texts.
#pragma once

#include <QFont>

#include "ui/report/page_model.h"
#include "ui/report/report_band.h"

class TDataSet;

struct BandContent {
  PageItems items;
  qreal height = 0;
};

// The font that draws report_font.
QFont DrawnReportFont(const ReportFont& report_font);

// Whether laying out a band reads its pictures' bytes (to draw the band) or
// leaves them (to measure it: the pictures' places do not depend on them).
enum class BandPictures { Read, Leave };

// Lays band out with the values of data's current row. A growing text adds
// its extra lines to the band's height, and every element lying wholly below
// it moves down with it (elements beside it stay). A data text is cut off at
// its width; a growing one wraps inside it.
// Requires: data is open when band holds data texts or pictures; their fields
// exist (a missing one raises the dataset's "Field not found" error).
BandContent LayOutBand(const ReportBand& band, const ReportFont& report_font, TDataSet* data,
                       BandPictures pictures = BandPictures::Read);
