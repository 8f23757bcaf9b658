// PreviewWindow: the print preview of a document: a tool bar (first,
// previous, next and last page, the page number, fit width, fit page, zoom
// in and out, print and close) over the page view. It opens at the page's
// width, in a window of one size for every document, with the first page as
// soon as that page is laid out; the document's further pages are laid out
// a few at a time while the window waits for the keeper, and the page count
// grows as they come. Print runs the print dialog and, once printed, closes
// the window.
//
// Ownership: the document is not owned and must outlive the window.
#pragma once

#include <QDialog>
#include <QTimer>

class PageView;
class PrintableDocument;
class QLabel;
class QSpinBox;

class PreviewWindow : public QDialog {
 public:
  // parent may be null.
  PreviewWindow(PrintableDocument& document, QWidget* parent);

  // The size of every preview window: as tall as the screen allows, wide
  // enough for a Letter or A4 page at its full size.
  static QSize WindowSize();

  PageView& View() { return *view_; }
  // Lays out the next few pages of the document (what the window does
  // while it waits); answers whether more remain.
  bool LayOutMore();
  void PrintButClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildToolBar();
  void ShowPageCount();
  void GoTo(int page);
  // Lays out every page (under a progress run) and shows the last.
  void GoToLast();

  PrintableDocument& document_;
  PageView* view_;                 // child
  QSpinBox* page_box_ = nullptr;   // child
  QLabel* page_count_ = nullptr;   // child
  QTimer layout_timer_;
};
