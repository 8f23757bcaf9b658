#include "ui/report/band_content.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <string>

#include "classlib/dataset/dataset.h"
#include "classlib/dataset/field.h"
#include "platform/exceptions.h"
#include "platform/win1252.h"
#include "ui/report/text_wrap.h"
#include "ui/widgets/form_font.h"

namespace {

// A growing text: its design box, how far it moved and how far it grew.
struct Growth {
  QRectF box;
  qreal shift = 0;
  qreal by = 0;
};

qreal LineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

TField* FieldOf(TDataSet* data, const QString& name) {
  if (data == nullptr) throw EDatabaseError("Report field '" + name.toStdString() + "' has no dataset");
  return data->FieldByName(name.toStdString());
}

QString FieldText(TDataSet* data, const QString& name) {
  return QString::fromStdString(Win1252ToUtf8(FieldOf(data, name)->DisplayText()));
}

QByteArray FieldPicture(TDataSet* data, const QString& name) {
  TField* field = FieldOf(data, name);
  if (field->IsNull()) return {};
  const std::string bytes = field->AsString();
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// How far an element whose design box is box moves down: as far as the
// growing texts that end above its top moved and grew (a caption moves with
// the field beside it, which lies below the same growing text).
qreal ShiftOf(const QRectF& box, const std::vector<Growth>& growths) {
  qreal shift = 0;
  for (const Growth& growth : growths) {
    if (growth.box.bottom() <= box.top()) shift = std::max(shift, growth.shift + growth.by);
  }
  return shift;
}

}  // namespace

QFont DrawnReportFont(const ReportFont& report_font) {
  return FormFont(report_font.family, report_font.pixels, report_font.bold ? fsBold : fsNone);
}

BandContent LayOutBand(const ReportBand& band, const ReportFont& report_font, TDataSet* data,
                       BandPictures pictures) {
  BandContent content;
  // Growing texts first: what they add moves the rest.
  std::vector<Growth> growths;
  std::vector<QStringList> text_lines;
  for (const ReportDataText& text : band.texts) {
    const ReportFont font = text.font.value_or(report_font);
    const QFont drawn = DrawnReportFont(font);
    const qreal line_height = LineHeight(drawn);
    const QString value = FieldText(data, text.field);
    QStringList lines = text.grows ? WrapText(value, drawn, std::max(1, text.width))
                                   : QStringList{SingleLine(value)};
    if (text.grows) {
      const QRectF box(text.position, QSizeF(text.width, line_height));
      growths.push_back({box, 0, line_height * static_cast<qreal>(lines.size() - 1)});
    }
    text_lines.push_back(std::move(lines));
  }
  // Growths push growths below them too: settle them top to bottom.
  std::vector<size_t> order(growths.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return growths[a].box.top() < growths[b].box.top(); });
  for (size_t i : order) growths[i].shift = ShiftOf(growths[i].box, growths);

  // The band grows by the most any element moved or grew past its design box.
  qreal grown = 0;
  auto place_bottom = [&grown](const QRectF& design, qreal moved_bottom) {
    grown = std::max(grown, moved_bottom - design.bottom());
  };
  for (const ReportLabel& label : band.labels) {
    const ReportFont font = label.font.value_or(report_font);
    const qreal line_height = LineHeight(DrawnReportFont(font));
    const QRectF box(label.position, QSizeF(1, line_height));
    const qreal shift = ShiftOf(box, growths);
    content.items.texts.push_back({box.topLeft() + QPointF(0, shift), line_height, label.text, font});
    place_bottom(box, box.bottom() + shift);
  }
  for (size_t t = 0; t < band.texts.size(); ++t) {
    const ReportDataText& text = band.texts[t];
    const ReportFont font = text.font.value_or(report_font);
    const qreal line_height = LineHeight(DrawnReportFont(font));
    const QRectF box(text.position, QSizeF(std::max(1, text.width), line_height));
    const qreal shift = ShiftOf(box, growths);
    const QStringList& lines = text_lines[t];
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QPointF at(box.left(), box.top() + shift + line_height * static_cast<qreal>(i));
      content.items.texts.push_back({at, line_height, lines[i], font, qreal(text.width)});
    }
    place_bottom(box, box.bottom() + shift + line_height * static_cast<qreal>(lines.size() - 1));
  }
  for (const ReportDataPicture& picture : band.pictures) {
    const QRectF box(picture.rect);
    const qreal shift = ShiftOf(box, growths);
    if (pictures == BandPictures::Leave) FieldOf(data, picture.field);  // the field must exist
    content.items.pictures.push_back(
        {box.translated(0, shift),
         pictures == BandPictures::Read ? FieldPicture(data, picture.field) : QByteArray(),
         picture.stretched});
    place_bottom(box, box.bottom() + shift);
  }
  for (const ReportHorizontalLine& line : band.lines) {
    const QRectF box(QPointF(line.x1, line.y), QPointF(line.x2, line.y + 1));
    const qreal shift = ShiftOf(box, growths);
    content.items.lines.push_back({qreal(line.x1), qreal(line.x2), line.y + shift});
  }
  content.height = band.height + grown;
  return content;
}
