/*
 * Appends elements to a band's lists and returns the same band, so calls can be chained; elements
 * of one kind keep the order of the calls. Positions, widths and field names are stored as given,
 * without checks.
 */
#include "ui/report/report_band.h"

#include <utility>

ReportBand& ReportBand::AddLabel(const QString& text, int x, int y,
                                 std::optional<ReportFont> font) {
  labels.push_back({text, QPoint(x, y), std::move(font)});
  return *this;
}

ReportBand& ReportBand::AddDataText(const QString& field, int x, int y, int width, bool grows,
                                    std::optional<ReportFont> font) {
  texts.push_back({field, QPoint(x, y), width, grows, std::move(font)});
  return *this;
}

ReportBand& ReportBand::AddDataPicture(const QString& field, const QRect& rect, bool stretched) {
  pictures.push_back({field, rect, stretched});
  return *this;
}

ReportBand& ReportBand::AddLine(int x1, int x2, int y) {
  lines.push_back({x1, x2, y});
  return *this;
}
