// PageView: the pages of a printable document one under another on a grey
// ground, at a zoom, scrolled by the view's scroll bars. A page is drawn
// when it comes into sight, into a picture kept for the next paints; only
// the last few such pictures are kept, however long the document.
//
// Ownership: the document is not owned and must outlive the view.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <utility>

#include "ui/interaction/recent_list.h"

class PrintableDocument;

class PageView : public QAbstractScrollArea {
 public:
  // How the zoom follows the view's size: the page's width fills the view,
  // the whole page fits in it, or the zoom stays as it was set.
  enum class Fit { Width, Page, Fixed };

  // Shows no page until SetPageCount. parent may be null.
  PageView(PrintableDocument& document, QWidget* parent);

  // The pages shown are the document's first count (those it knows).
  void SetPageCount(int count);
  int PageCount() const { return page_count_; }

  // The page at the top of the view (0-based; 0 when there is none).
  int CurrentPage() const;
  // Scrolls page index to the top of the view.
  void ShowPage(int index);

  void SetFit(Fit fit);
  Fit FitMode() const { return fit_; }
  // Multiplies the zoom by factor (within 10 % .. 800 %); the zoom then stays.
  void ZoomBy(qreal factor);
  // Screen pixels per design pixel of the page.
  qreal Zoom() const { return zoom_; }

  // Pictures of pages kept for the next paints.
  int PicturesHeld() const { return static_cast<int>(pictures_.Size()); }
  // Pages drawn into pictures since the view was made.
  int PagesDrawn() const { return pages_drawn_; }

  // Told of the current page whenever it changes.
  std::function<void(int page)> onCurrentPage;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The sheet's size in design pixels.
  QSizeF Sheet() const;
  // Where page index lies in the whole column of pages, in screen pixels.
  QRect PageRect(int index) const;
  int Pitch() const;
  void ApplyFit();
  void UpdateScrollBars();
  void TellCurrentPage();
  const QImage& PictureOf(int index);

  PrintableDocument& document_;
  int page_count_ = 0;
  Fit fit_ = Fit::Width;
  qreal zoom_ = 1;
  RecentList<std::pair<int, qreal>, QImage> pictures_;  // by page and zoom
  int pages_drawn_ = 0;
  int told_page_ = -1;
};
