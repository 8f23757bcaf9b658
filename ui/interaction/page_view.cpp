/*
 * Lays the pages out in one tall column whose coordinates follow from the sheet size, the zoom and
 * a fixed gap, while the scroll bars hold the viewport's offset in it. A new zoom must reach
 * UpdateScrollBars before ShowPage, because a scroll bar clamps its value to its current range.
 * Painting visits only the pages near the viewport and takes their pictures from a cache keyed by
 * page and zoom.
 */
#include "ui/interaction/page_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "ui/interaction/printable_document.h"

namespace {

// Ground around and between the pages, in screen pixels.
constexpr int kGap = 12;
// Pictures of pages kept beyond those in sight.
constexpr size_t kSparePictures = 2;
constexpr qreal kLeastZoom = 0.1;
constexpr qreal kMostZoom = 8;

}  // namespace

PageView::PageView(PrintableDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document) {
  setObjectName(QStringLiteral("PageView"));
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(20);
  horizontalScrollBar()->setSingleStep(20);
}

QSizeF PageView::Sheet() const {
  const QRectF sheet = document_.PageLayout().fullRect(QPageLayout::Inch);
  return sheet.size() * kDesignDpi;
}

// Distance from the top of one page to the top of the next. The height is rounded exactly as in
// PageRect, so gaps stay even: a scaled height of 1055.6 gives 1056 + 12 = 1068.
int PageView::Pitch() const {
  return static_cast<int>(std::lround(Sheet().height() * zoom_)) + kGap;
}

QRect PageView::PageRect(int index) const {
  const QSize size(static_cast<int>(std::lround(Sheet().width() * zoom_)),
                   static_cast<int>(std::lround(Sheet().height() * zoom_)));
  // A page narrower than the viewport is centred, a wider one starts at the gap. For a page 816
  // wide, a viewport of 900 gives a left edge of (900 - 816) / 2 = 42, and one of 600 gives (840 -
  // 816) / 2 = 12.
  const int column = std::max(viewport()->width(), size.width() + 2 * kGap);
  return QRect(QPoint((column - size.width()) / 2, kGap + index * Pitch()), size);
}

void PageView::SetPageCount(int count) {
  count = std::max(0, count);
  if (count == page_count_) return;
  page_count_ = count;
  UpdateScrollBars();
  viewport()->update();
}

int PageView::CurrentPage() const {
  if (page_count_ == 0) return 0;
  // A page becomes current once its slot reaches a quarter of the way down the viewport. With a
  // pitch of 1068 and a viewport 800 high, that happens at scroll value 868, since 868 + 200 =
  // 1068.
  const int top = verticalScrollBar()->value() + viewport()->height() / 4;
  return std::clamp(top / Pitch(), 0, page_count_ - 1);
}

void PageView::ShowPage(int index) {
  if (page_count_ == 0) return;
  index = std::clamp(index, 0, page_count_ - 1);
  verticalScrollBar()->setValue(PageRect(index).top() - kGap);
  // Needed because a scroll bar whose value does not change causes no call to scrollContentsBy.
  TellCurrentPage();
}

void PageView::SetFit(Fit fit) {
  fit_ = fit;
  ApplyFit();
}

void PageView::ZoomBy(qreal factor) {
  // Read before the zoom changes, because CurrentPage divides the scroll offset by a pitch that
  // depends on the zoom.
  const int page = CurrentPage();
  fit_ = Fit::Fixed;
  zoom_ = std::clamp(zoom_ * factor, kLeastZoom, kMostZoom);
  UpdateScrollBars();
  ShowPage(page);
  viewport()->update();
}

void PageView::ApplyFit() {
  if (fit_ == Fit::Fixed) return;
  const int page = CurrentPage();
  const QSizeF sheet = Sheet();
  const qreal across = (viewport()->width() - 2.0 * kGap) / sheet.width();
  const qreal down = (viewport()->height() - 2.0 * kGap) / sheet.height();
  // With a viewport of 840 by 624 and a sheet of 816 by 1056, across is 816 / 816 = 1 and down is
  // 600 / 1056, about 0.57; Fit::Page takes the smaller.
  zoom_ = std::clamp(fit_ == Fit::Width ? across : std::min(across, down), kLeastZoom, kMostZoom);
  UpdateScrollBars();
  ShowPage(page);
  viewport()->update();
}

void PageView::UpdateScrollBars() {
  const QSize view = viewport()->size();
  // Each page brings the gap above it, and one more gap closes the column: 3 pages at a pitch of
  // 1068 make 3216, so a view 800 high scrolls from 0 to 2416.
  const int height = page_count_ == 0 ? 0 : page_count_ * Pitch() + kGap;
  const int width = PageRect(0).width() + 2 * kGap;
  verticalScrollBar()->setPageStep(view.height());
  verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
  horizontalScrollBar()->setPageStep(view.width());
  horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
}

void PageView::TellCurrentPage() {
  const int page = CurrentPage();
  if (page == told_page_) return;
  // Stored before the callback runs, so a handler that scrolls the view does not get the same page
  // reported again. The initial -1 matches no page, so the first call always reports.
  told_page_ = page;
  if (onCurrentPage) onCurrentPage(page);
}

const QImage& PageView::PictureOf(int index) {
  if (const QImage* held = pictures_.Find({index, zoom_})) return *held;
  const qreal ratio = devicePixelRatioF();
  const QSize size = PageRect(index).size();
  // The image is sized in device pixels but painted in logical ones: at a ratio of 2, a page 816
  // wide gets 1632 pixels and stays sharp.
  QImage image(size * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  {
    // The painter has to end before the image is moved into the cache, hence the inner scope.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPageAtScale(document_, index, painter, QSizeF(zoom_, zoom_) * kDesignDpi, PageOrigin::Sheet);
  }
  ++pages_drawn_;
  return pictures_.Add({index, zoom_}, std::move(image));
}

void PageView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
  if (page_count_ == 0) return;
  const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
  const QRect seen = viewport()->rect().translated(scroll);
  const int first = std::clamp(seen.top() / Pitch(), 0, page_count_ - 1);
  const int last = std::clamp(seen.bottom() / Pitch(), 0, page_count_ - 1);
  for (int index = first; index <= last; ++index) {
    const QRect rect = PageRect(index).translated(-scroll);
    // The last index may be a page of which only the gap above is in sight. At a pitch of 1068, a
    // bottom edge at 1070 gives index 1, whose sheet starts at 1080.
    if (!rect.intersects(viewport()->rect())) continue;
    painter.fillRect(rect.translated(3, 3), palette().color(QPalette::Shadow));
    painter.drawImage(rect.topLeft(), PictureOf(index));
  }
  // Trimming waits until the loop is over, so no picture is dropped while its page is being
  // painted. Pages 4 to 6 give 3 + 2 = 5 pictures.
  const size_t keep = static_cast<size_t>(last - first + 1) + kSparePictures;
  pictures_.Keep(keep);
}

void PageView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (fit_ == Fit::Fixed) {
    UpdateScrollBars();
  } else {
    ApplyFit();
  }
}

void PageView::scrollContentsBy(int, int) {
  viewport()->update();
  TellCurrentPage();
}
