// Report: a banded report ready to preview, print or save: its layout, and
// the walk of its rows into pages since its last preparation.
//
//   Report report(layout);        // layout.dataSource -> an open query
//   report.Preview();             // returns when the preview closes
//   report.SaveToPdf(path);
//
// Preview, Print and SaveToPdf prepare the walk afresh from the current
// rows. Pages are laid out as they are needed: the first page of a long
// listing is drawn once it alone is laid out, and a page's pictures are read
// only to draw it. A few recently drawn pages are kept.
#pragma once

#include <memory>

#include "ui/interaction/printable_document.h"
#include "ui/interaction/recent_list.h"
#include "ui/report/page_model.h"
#include "ui/report/report_layout.h"

class Paginator;
class ProgressRun;

class Report : public PrintableDocument {
 public:
  explicit Report(ReportLayout layout);
  ~Report() override;

  const ReportLayout& Layout() const { return layout_; }
  // Changing the layout drops the walk.
  ReportLayout& EditLayout();

  // Starts the walk of the data source's rows afresh; no page is laid out yet.
  void Prepare();
  // Page index with its pictures' bytes (laid out now, or kept from a recent
  // call). Throws Exception when the report has no such page.
  ReportPage Page(int index);
  // How many pages are kept with their content right now (a few at most,
  // however long the report).
  int PagesHeld() const { return static_cast<int>(held_.Size()); }

  // The preview through the interaction object, with its page navigation,
  // zoom and print; returns when it is closed.
  void Preview();
  // Prints through the interaction object.
  void Print();
  // Writes the report into the PDF file path, titled with the report's
  // title; progress (may be null) hears of each page and may stop the run:
  // then no file is left under path and the answer is false. Throws
  // Exception when the file cannot be written.
  bool SaveToPdf(const QString& path, ProgressRun* progress = nullptr);

  QString Title() const override { return layout_.title; }
  QPageLayout PageLayout() const override { return layout_.page; }
  int PageCount() override;
  int LayOutPages(int count) override;
  bool AllPagesKnown() const override;
  void PaintPage(int index, QPainter& painter) override;

 private:
  Paginator& Walk();

  ReportLayout layout_;
  std::unique_ptr<Paginator> walk_;  // null until prepared
  RecentList<int, ReportPage> held_;  // the pages drawn last, by index
};
