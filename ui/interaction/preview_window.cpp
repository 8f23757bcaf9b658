/*
 * Opens with the first page laid out and lets a timer lay out the rest in short slices between
 * events. Every path that lays out pages passes the new count to the view and then calls
 * ShowPageCount, which keeps the page box's range and the label in step. Going to the last page
 * and printing both run their own layout, so they stop the timer first and restart it if the
 * window stays open with pages still unknown.
 */
#include "ui/interaction/preview_window.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "ui/interaction/document_printing.h"
#include "ui/interaction/interaction.h"
#include "ui/interaction/page_view.h"
#include "ui/interaction/printable_document.h"
#include "ui/interaction/progress_run.h"

namespace {

// The longest the window goes without serving the keeper while it lays out
// pages, in milliseconds.
constexpr int kLayoutSlice = 30;
// The window's client size where the screen has room: a Letter page at
// 96 dots per inch across, with the ground and a scroll bar beside it.
constexpr int kWidth = 880;
constexpr int kHeight = 900;

}  // namespace

QSize PreviewWindow::WindowSize() {
  QSize size(kWidth, kHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Room for the window's frame and the desktop's panels.
    size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 80));
  }
  // The minimum is applied last and wins over the screen limit. An available area of 1366 by 728
  // gives 880 by 648, while one of 400 by 300 gives 360 by 220 and is raised to 400 by 300.
  return size.expandedTo(QSize(400, 300));
}

PreviewWindow::PreviewWindow(PrintableDocument& document, QWidget* parent)
    : QDialog(parent), document_(document), view_(new PageView(document, this)) {
  setObjectName(QStringLiteral("PreviewWindow"));
  setWindowTitle(document.Title());
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Needs the layout to exist, since it adds the bar to it, and comes before the view so that the
  // bar sits on top. It also creates page_box_, which the callback below uses.
  BuildToolBar();
  layout->addWidget(view_, 1);
  view_->onCurrentPage = [this](int page) {
    if (page_box_->value() != page + 1) page_box_->setValue(page + 1);
  };
  resize(WindowSize());
  // A zero interval fires once the waiting events have been handled. Being single-shot, the timer
  // runs again only when LayOutMore reports remaining pages, so an idle window does no work.
  layout_timer_.setSingleShot(true);
  layout_timer_.setInterval(0);
  connect(&layout_timer_, &QTimer::timeout, this, [this] {
    if (LayOutMore()) layout_timer_.start();
  });
}

void PreviewWindow::BuildToolBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("PreviewToolBar"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  layout()->addWidget(bar);
  auto add = [this, bar](const QString& name, const QString& text, auto handler) {
    QAction* action = bar->addAction(text);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    return action;
  };
  add(QStringLiteral("FirstPage"), QStringLiteral("First"), [this] { GoTo(0); });
  add(QStringLiteral("PriorPage"), QStringLiteral("Previous"), [this] { GoTo(view_->CurrentPage() - 1); });
  page_box_ = new QSpinBox(bar);
  page_box_->setObjectName(QStringLiteral("PageBox"));
  page_box_->setRange(1, 1);
  // Without this, typing 120 would jump to pages 1 and 12 on the way.
  page_box_->setKeyboardTracking(false);
  bar->addWidget(page_box_);
  page_count_ = new QLabel(bar);
  page_count_->setObjectName(QStringLiteral("PageCountLabel"));
  // The reserved width keeps the buttons to the right from shifting as the count grows.
  page_count_->setMinimumWidth(page_count_->fontMetrics().horizontalAdvance(QStringLiteral(" of 000000+ ")));
  bar->addWidget(page_count_);
  connect(page_box_, &QSpinBox::valueChanged, this, [this](int page) {
    // When scrolling changes the current page, the view's callback sets this box and the signal
    // arrives here. The comparison ends that round trip; otherwise GoTo would snap the view to the
    // top of the page while the user scrolls.
    if (view_->CurrentPage() != page - 1) GoTo(page - 1);
  });
  add(QStringLiteral("NextPage"), QStringLiteral("Next"), [this] { GoTo(view_->CurrentPage() + 1); });
  add(QStringLiteral("LastPage"), QStringLiteral("Last"), [this] { GoToLast(); });
  bar->addSeparator();
  add(QStringLiteral("FitWidth"), QStringLiteral("Fit Width"), [this] { view_->SetFit(PageView::Fit::Width); });
  add(QStringLiteral("FitPage"), QStringLiteral("Fit Page"), [this] { view_->SetFit(PageView::Fit::Page); });
  // The two factors cancel out, 1.25 * 0.8 = 1, so zooming in and then out returns to the same
  // size unless a zoom limit was hit.
  add(QStringLiteral("ZoomIn"), QStringLiteral("Zoom In"), [this] { view_->ZoomBy(1.25); });
  add(QStringLiteral("ZoomOut"), QStringLiteral("Zoom Out"), [this] { view_->ZoomBy(0.8); });
  bar->addSeparator();
  add(QStringLiteral("PrintBut"), QStringLiteral("Print..."), [this] { PrintButClick(); });
  add(QStringLiteral("CloseBut"), QStringLiteral("Close"), [this] { reject(); });
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A count of 0 marks the first showing; hiding and showing the window again keeps the pages it
  // has.
  if (view_->PageCount() == 0) {
    view_->SetPageCount(document_.LayOutPages(1));
    ShowPageCount();
    if (!document_.AllPagesKnown()) layout_timer_.start();
  }
}

bool PreviewWindow::LayOutMore() {
  QElapsedTimer slice;
  slice.start();
  int known = view_->PageCount();
  // The clock is checked only between pages, so a slice can overrun by part of a page: at 12 ms a
  // page it stops after three, at 36 ms.
  while (!document_.AllPagesKnown() && slice.elapsed() < kLayoutSlice) {
    known = document_.LayOutPages(known + 1);
  }
  view_->SetPageCount(known);
  ShowPageCount();
  return !document_.AllPagesKnown();
}

void PreviewWindow::ShowPageCount() {
  // The page box starts at 1, so its maximum must not fall to 0 even when there are no pages. The
  // "+" in the label marks a count that may still grow.
  const int count = std::max(1, view_->PageCount());
  page_box_->setMaximum(count);
  page_count_->setText(document_.AllPagesKnown() ? QStringLiteral(" of %1 ").arg(count)
                                                 : QStringLiteral(" of %1+ ").arg(count));
}

// page is 0-based and may be out of range. With 3 pages shown and more to come, Next on the last
// one calls GoTo(3), which asks for 4 pages. If the document ends sooner, or Previous on the first
// page passes -1, ShowPage clamps the index.
void PreviewWindow::GoTo(int page) {
  if (page >= view_->PageCount() && !document_.AllPagesKnown()) {
    view_->SetPageCount(document_.LayOutPages(page + 1));
    ShowPageCount();
  }
  view_->ShowPage(page);
}

void PreviewWindow::GoToLast() {
  if (!document_.AllPagesKnown()) {
    layout_timer_.stop();
    const std::unique_ptr<ProgressRun> progress =
        CurrentInteraction().StartProgress(document_.Title(), QStringLiteral("Preparing the pages"));
    const bool all = LayOutAllPages(document_, progress.get());
    // Asks for no more pages than the view already has, which serves to read how many the document
    // knows now, including those laid out before a cancel.
    view_->SetPageCount(document_.LayOutPages(view_->PageCount()));
    ShowPageCount();
    if (!all) {
      // After a cancel the view stays on its page and layout goes on in the background.
      layout_timer_.start();
      return;
    }
  }
  view_->ShowPage(view_->PageCount() - 1);
}

void PreviewWindow::PrintButClick() {
  // PrintWithDialog runs event loops of its own, in which a running timer would fire and lay out
  // the same document in the middle of printing.
  layout_timer_.stop();
  if (PrintWithDialog(document_, this)) {
    accept();
    return;
  }
  // A print that was cancelled may still have laid out further pages, so the view catches up with
  // the document before the timer resumes.
  view_->SetPageCount(document_.LayOutPages(view_->PageCount()));
  ShowPageCount();
  if (!document_.AllPagesKnown()) layout_timer_.start();
}
