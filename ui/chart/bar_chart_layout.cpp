#include "ui/chart/bar_chart_layout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "ui/widgets/form_font.h"

namespace {

constexpr double kMargin = 4;             // around the chart
constexpr double kGap = 3;                // between a text and what it labels
constexpr double kLabelGap = 4;           // between two level category labels
constexpr int kSmallChartHeight = 300;    // below it the axis and labels are 9 pixels
constexpr int kSmallestValuePixels = 7;   // the smallest readable value label
constexpr double kBarShare = 0.8;         // of a bar's slot
constexpr double kSlantAngle = -45;       // rising to the right
constexpr double kSin45 = 0.70710678118654752;
constexpr double kSlantRoomShare = 0.3;   // of the chart's height, for slanted labels
constexpr double kTickSpacing = 2.5;      // lines between two ticks, at least
constexpr double kLargestStep = 1e15;  // beyond it the values are not counts

const QString kEllipsis = QStringLiteral("\u2026");

QFont ChartFont(int pixels, int styles = fsNone) { return FormFont(QStringLiteral("Arial"), pixels, styles); }

double Width(const QFontMetricsF& metrics, const QString& text) { return std::ceil(metrics.horizontalAdvance(text)); }

// text shortened with "…" to width; empty when not even one letter would
// remain before the "…".
QString Fitted(const QFontMetricsF& metrics, const QString& text, double width) {
  if (Width(metrics, text) <= width) return text;
  const QString elided = metrics.elidedText(text, Qt::ElideRight, width);
  if (elided.isEmpty() || elided == kEllipsis || !elided.endsWith(kEllipsis)) return {};
  return elided;
}

// A level text of size width x height with its top left corner at corner.
ChartText LevelText(const QString& text, const QString& whole, const QFont& font, QPointF corner, double width,
                    double height, int alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  ChartText t;
  t.text = text;
  t.whole = whole;
  t.font = font;
  t.anchor = corner;
  t.box = QRectF(0, 0, width, height);
  t.alignment = alignment;
  return t;
}

// The round steps 1, 2, 5, 10, 20, 50, ...
double NextStep(double step) {
  const double decade = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double mantissa = step / decade;
  if (mantissa < 1.5) return 2 * decade;
  if (mantissa < 3.5) return 5 * decade;
  return 10 * decade;
}

struct CategoryLabels {
  std::vector<ChartText> labels;
  int hidden = 0;    // letters of the names not written
  double room = 0;   // height they take below the plot
};

// Letters of whole that text leaves out.
int HiddenLetters(const QString& whole, const QString& text) {
  if (text.isEmpty()) return static_cast<int>(whole.size());
  const int kept = static_cast<int>(text.size() - text.count(kEllipsis));
  return static_cast<int>(whole.size()) - kept;
}

// A label as one line: a level label's line break is a blank.
QString OneLine(const QString& label) { return QString(label).replace(QLatin1Char('\n'), QLatin1Char(' ')); }

// name shortened to width keeping its start and its end around "…": of the
// shortenings that acceptable takes, one with the most letters, as many of
// the start as of the end where they fit so; empty when none fits or none
// is taken.
QString StartAndEnd(const QFontMetricsF& metrics, const QString& name, double width,
                    const std::function<bool(const QString&)>& acceptable) {
  const int letters = static_cast<int>(name.size());
  // The most letters of the start, and of the end, that fit beside "…".
  int starts = 0;
  while (starts < letters - 1 && Width(metrics, name.left(starts + 1) + kEllipsis) <= width) ++starts;
  int ends = 0;
  while (ends < letters - 1 && Width(metrics, kEllipsis + name.right(ends + 1)) <= width) ++ends;
  for (int kept = std::min(letters - 1, starts + ends); kept >= 1; --kept) {
    const int least = std::max(1, kept - ends);
    const int most = std::min(kept, starts);
    const int half = (kept + 1) / 2;
    // The starts nearest half first: half, half - 1, half + 1, half - 2, ...
    for (int step = 0; step <= kept; ++step) {
      const int start = half + (step % 2 == 0 ? step / 2 : -(step + 1) / 2);
      if (start < least || start > most) continue;
      const QString text = name.left(start) + kEllipsis + name.right(kept - start);
      if (Width(metrics, text) <= width && acceptable(text)) return text;
    }
  }
  return {};
}

// Whether label could stand for name: it is the name, or the name's start
// and end around "…" with something left out between them.
bool ReadsAs(const QString& label, const QString& name) {
  const QString line = OneLine(label);
  const qsizetype cut = line.indexOf(kEllipsis);
  if (cut < 0) return line == name;
  const QString start = line.left(cut);
  const QString end = line.mid(cut + 1);
  return name.size() > start.size() + end.size() && name.startsWith(start) && name.endsWith(end);
}

// Makes the labels of one chart tell their names apart: a label that could
// stand for another bar's name as well ("Tank Maint…" for "Tank
// Maintenance" and "Tank Maintenance Weekly") is shortened again by
// reshorten(i, fits), which answers a text that fits accepts (one that
// stands for no other name) or "" (the label is left out; hovering shows
// its name).
void TellApart(const QStringList& names, std::vector<QString>& texts,
               const std::function<QString(int, const std::function<bool(const QString&)>&)>& reshorten) {
  const int count = static_cast<int>(texts.size());
  const auto stands_for_another = [&](int i, const QString& text) {
    for (int j = 0; j < count; ++j) {
      if (names[j] != names[i] && ReadsAs(text, names[j])) return true;
    }
    return false;
  };
  std::vector<int> unclear;
  for (int i = 0; i < count; ++i) {
    if (!texts[i].isEmpty() && stands_for_another(i, texts[i])) unclear.push_back(i);
  }
  for (int i : unclear) {
    texts[i] = reshorten(i, [&](const QString& text) { return !stands_for_another(i, text); });
  }
}

// Shortens the line text to width ("" when nothing fits); lead is what
// stands before it in the label ("" or the first line and its break).
using LineFit = std::function<QString(const QString& lead, const QString& text, double width)>;

// name in at most two lines of width, broken between words: the first line
// as many words as fit, the second the rest (shortened by fit when too
// wide); else one line shortened by fit.
QString TwoLines(const QFontMetricsF& metrics, const QString& name, double width, const LineFit& fit) {
  if (Width(metrics, name) <= width) return name;
  const QStringList words = name.split(QLatin1Char(' '));
  QString first;
  int used = 0;
  for (; used < words.size(); ++used) {
    const QString longer = first.isEmpty() ? words[used] : first + QLatin1Char(' ') + words[used];
    if (Width(metrics, longer) > width) break;
    first = longer;
  }
  if (first.isEmpty() || used == words.size()) return fit({}, name, width);
  const QString lead = first + QLatin1Char('\n');
  const QString second = fit(lead, QStringList(words.mid(used)).join(QLatin1Char(' ')), width);
  return second.isEmpty() ? fit({}, name, width) : lead + second;
}

// Level labels, centred below their slots, in one line or two.
CategoryLabels LevelLabels(const QStringList& names, const QFont& font, double left, double slot, double top) {
  const QFontMetricsF metrics(font);
  const double room = slot - kLabelGap;
  std::vector<QString> texts;
  for (const QString& name : names) {
    texts.push_back(TwoLines(metrics, name, room, [&](const QString&, const QString& text, double width) {
      return Fitted(metrics, text, width);
    }));
  }
  TellApart(names, texts, [&](int i, const std::function<bool(const QString&)>& taken) {
    return TwoLines(metrics, names[i], room, [&](const QString& lead, const QString& text, double width) {
      return StartAndEnd(metrics, text, width, [&](const QString& line) { return taken(lead + line); });
    });
  });
  CategoryLabels result;
  result.room = metrics.height();
  for (int i = 0; i < names.size(); ++i) {
    const QString& text = texts[static_cast<size_t>(i)];
    const bool two = text.contains(QLatin1Char('\n'));
    double width = 0;
    for (const QString& part : text.split(QLatin1Char('\n'))) width = std::max(width, Width(metrics, part));
    const double height = metrics.height() * (two ? 2 : 1);
    const double centre = left + (i + 0.5) * slot;
    result.labels.push_back(LevelText(text, names[i], font, QPointF(centre - width / 2, top), width, height,
                                      Qt::AlignHCenter | Qt::AlignTop));
    result.hidden += HiddenLetters(names[i], QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    result.room = std::max(result.room, height);
  }
  return result;
}

// Labels slanted upwards to the right, each ending below its slot's
// centre, no longer than room allows (nor reaching left of inner_left).
CategoryLabels SlantedLabels(const QStringList& names, const QFont& font, double left, double slot, double top,
                             double inner_left, double room) {
  const QFontMetricsF metrics(font);
  const double height = metrics.height();
  const auto longest = [&](int i) {
    const double centre = left + (i + 0.5) * slot;
    return std::min(room / kSin45 - height, (centre - inner_left) / kSin45);
  };
  std::vector<QString> texts;
  for (int i = 0; i < names.size(); ++i) texts.push_back(Fitted(metrics, names[i], longest(i)));
  TellApart(names, texts, [&](int i, const std::function<bool(const QString&)>& taken) {
    return StartAndEnd(metrics, names[i], longest(i), taken);
  });
  CategoryLabels result;
  result.room = height;
  for (int i = 0; i < names.size(); ++i) {
    const double centre = left + (i + 0.5) * slot;
    const QString& text = texts[static_cast<size_t>(i)];
    const double width = Width(metrics, text);
    ChartText t;
    t.text = text;
    t.whole = names[i];
    t.font = font;
    t.anchor = QPointF(centre, top);
    t.box = QRectF(-width, 0, width, height);
    t.angle = kSlantAngle;
    t.alignment = Qt::AlignRight | Qt::AlignVCenter;
    result.labels.push_back(t);
    result.hidden += HiddenLetters(names[i], text);
    if (!text.isEmpty()) result.room = std::max(result.room, std::ceil(kSin45 * (width + height)));
  }
  return result;
}

// One attempt at the layout with the value axis's labels axis_width wide.
// needed_axis_width receives the width its tick labels turned out to need.
BarChartLayout Attempt(const QRectF& area, const QString& title, const BarChartData& bars, double axis_width,
                       double& needed_axis_width) {
  BarChartLayout layout;
  layout.area = area;
  const int count = static_cast<int>(bars.labels.size());
  const int axis_pixels = area.height() < kSmallChartHeight ? 9 : 11;
  const QFont axis_font = ChartFont(axis_pixels);
  const QFontMetricsF axis(axis_font);
  const double line = axis.height();
  const QRectF inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin);

  const QFont title_font = ChartFont(13, fsBold);
  const QFontMetricsF title_metrics(title_font);
  layout.title = LevelText(Fitted(title_metrics, title, inner.width()), title, title_font, inner.topLeft(),
                           inner.width(), title_metrics.height(), Qt::AlignHCenter | Qt::AlignVCenter);
  const double below_title = inner.top() + (title.isEmpty() ? 0 : title_metrics.height() + kGap);

  // Slots, and the category labels below them.
  const double plot_left = inner.left() + axis_width + kGap;
  const double plot_width = std::max(1.0, inner.right() - plot_left);
  const double slot = plot_width / std::max(1, count);
  const double labels_top_guess = 0;  // moved down below the plot once its bottom is known
  CategoryLabels level = LevelLabels(bars.labels, axis_font, plot_left, slot, labels_top_guess);
  CategoryLabels chosen = level;
  // Slanted labels stay apart while their slots are a line's height apart across the slant.
  if (count > 0 && slot * kSin45 >= line + 1) {
    const double room = std::max(line, area.height() * kSlantRoomShare);
    CategoryLabels slanted =
        SlantedLabels(bars.labels, axis_font, plot_left, slot, labels_top_guess, inner.left(), room);
    if (slanted.hidden < level.hidden) {
      chosen = slanted;
      layout.slanted = true;
    }
  }
  const double plot_top = below_title + line / 2;
  const double plot_bottom = std::max(plot_top + 1, inner.bottom() - (count > 0 ? chosen.room + kGap : line / 2));
  layout.plot = QRectF(QPointF(plot_left, plot_top), QPointF(plot_left + plot_width, plot_bottom));
  for (ChartText& label : chosen.labels) label.anchor.ry() += plot_bottom + kGap;
  layout.categories = chosen.labels;
  const double plot_height = layout.plot.height();

  // The values' size: the largest that fits a bar's width.
  double highest = 0;
  for (double value : bars.values) {
    if (std::isfinite(value)) highest = std::max(highest, value);
  }
  const double bar_width = slot * kBarShare;
  int value_pixels = 0;
  for (int pixels = axis_pixels; pixels >= kSmallestValuePixels && value_pixels == 0; --pixels) {
    const QFontMetricsF metrics(ChartFont(pixels));
    double widest = 0;
    for (double value : bars.values) widest = std::max(widest, Width(metrics, ValueText(value)));
    if (widest <= std::min(bar_width + 2, slot - 2)) value_pixels = pixels;
  }
  const QFont value_font = ChartFont(std::max(value_pixels, kSmallestValuePixels));
  const double value_height = QFontMetricsF(value_font).height();
  double headroom = value_height + kGap;
  if (value_pixels == 0 || plot_height <= headroom + 1) {
    value_pixels = 0;
    headroom = 0;
  }

  // The axis: high enough to hold the tallest bar's value above it, in round
  // steps whose labels stay apart.
  const double needed_top = highest > 0 ? highest * plot_height / (plot_height - headroom) : 1;
  double step = 1;
  for (;;) {
    layout.top = std::max(step, std::ceil(needed_top / step - 1e-9) * step);
    // One interval is as far apart as ticks get.
    if (plot_height * step / layout.top >= kTickSpacing * line || layout.top <= step || step >= kLargestStep) break;
    step = NextStep(step);
  }
  layout.step = step;
  const auto y_of = [&](double value) { return plot_bottom - value / layout.top * plot_height; };
  const bool apart = plot_height * step / layout.top >= line + 2;  // labels apart, if not spaced as wished
  needed_axis_width = 0;
  const long long intervals = std::llround(layout.top / step);
  for (long long k = apart ? 0 : intervals; k <= intervals; ++k) {
    const double tick = static_cast<double>(k) * step;
    layout.ticks.push_back(tick);
    const QString text = ValueText(tick);
    const double width = Width(axis, text);
    needed_axis_width = std::max(needed_axis_width, width);
    layout.tick_labels.push_back(LevelText(text, text, axis_font, QPointF(plot_left - kGap - width, y_of(tick) - line / 2),
                                           width, line, Qt::AlignRight | Qt::AlignVCenter));
  }

  for (int i = 0; i < count; ++i) {
    const double value = std::isfinite(bars.values[static_cast<size_t>(i)])
                             ? std::clamp(bars.values[static_cast<size_t>(i)], 0.0, layout.top)
                             : 0.0;
    const double centre = plot_left + (i + 0.5) * slot;
    const QRectF bar(QPointF(centre - bar_width / 2, y_of(value)), QPointF(centre + bar_width / 2, plot_bottom));
    layout.bars.push_back(bar);
    const QString text = ValueText(bars.values[static_cast<size_t>(i)]);
    const double width = Width(QFontMetricsF(value_font), text);
    layout.values.push_back(LevelText(value_pixels > 0 ? text : QString(), text, value_font,
                                      QPointF(centre - width / 2, bar.top() - kGap - value_height), width,
                                      value_height, Qt::AlignCenter));
  }
  return layout;
}

}  // namespace

QPolygonF ChartText::Outline() const {
  QTransform turn;
  turn.translate(anchor.x(), anchor.y());
  turn.rotate(angle);
  return turn.map(QPolygonF(box));
}

std::vector<const ChartText*> BarChartLayout::WrittenTexts() const {
  std::vector<const ChartText*> texts;
  const auto add = [&](const ChartText& text) {
    if (text.Written()) texts.push_back(&text);
  };
  add(title);
  for (const ChartText& text : tick_labels) add(text);
  for (const ChartText& text : values) add(text);
  for (const ChartText& text : categories) add(text);
  return texts;
}

QString BarChartLayout::ToolTipAt(QPointF at) const {
  for (const ChartText& label : categories) {
    if (label.Written() && label.Shortened() && label.Outline().containsPoint(at, Qt::OddEvenFill)) return label.whole;
  }
  for (size_t i = 0; i < bars.size(); ++i) {
    const QRectF column(bars[i].left(), plot.top(), bars[i].width(), plot.height());
    if (!column.contains(at)) continue;
    if (!values[i].Written() || categories[i].Shortened()) return categories[i].whole + QStringLiteral(": ") + values[i].whole;
  }
  return {};
}

BarChartLayout LayOutBarChart(const QRectF& area, const QString& title, const BarChartData& bars) {
  double axis_width = Width(QFontMetricsF(ChartFont(area.height() < kSmallChartHeight ? 9 : 11)), QStringLiteral("0"));
  BarChartLayout layout;
  for (int pass = 0; pass < 4; ++pass) {
    double needed = 0;
    layout = Attempt(area, title, bars, axis_width, needed);
    if (needed <= axis_width) break;
    axis_width = needed;
  }
  return layout;
}

void PaintChartText(QPainter& painter, const ChartText& text) {
  if (!text.Written()) return;
  painter.save();
  painter.translate(text.anchor);
  painter.rotate(text.angle);
  painter.setFont(text.font);
  painter.drawText(text.box, text.alignment, text.text);
  painter.restore();
}

void PaintBarChart(QPainter& painter, const BarChartLayout& layout) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(layout.area, Qt::white);
  const QRectF& plot = layout.plot;
  painter.setPen(QPen(QColor(220, 220, 220), 1));
  for (double tick : layout.ticks) {
    if (tick <= 0) continue;
    const double y = plot.bottom() - tick / layout.top * plot.height();
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
  }
  painter.setPen(QPen(QColor(96, 96, 96), 1));
  painter.drawLine(plot.topLeft(), plot.bottomLeft());
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  const QColor bar_colour(Qt::red);
  painter.setPen(QPen(bar_colour.darker(140), 1));
  painter.setBrush(bar_colour);
  for (const QRectF& bar : layout.bars) {
    if (bar.height() > 0) painter.drawRect(bar);
  }
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  for (const ChartText* text : layout.WrittenTexts()) PaintChartText(painter, *text);
  painter.restore();
}

QString ValueText(double value) {
  if (std::isfinite(value) && std::abs(value) < 1e15 && value == std::floor(value)) {
    return QString::number(static_cast<qint64>(value));
  }
  return QString::number(value, 'g', 6);
}
