// Report: a banded report ready to preview, print or save: its layout, and
// the pages it printed at its last preparation.
//
//   Report report(layout);        // layout.dataSource -> an open query
//   report.Preview();             // returns when the preview closes
//   report.SaveToPdf(path);
//
// Preview, Print and SaveToPdf prepare the pages afresh from the current
// rows; PageCount and PaintPage (the printable document, for the interaction
// object) prepare them only when there are none yet.
#pragma once

#include <vector>

#include "ui/interaction/printable_document.h"
#include "ui/report/page_model.h"
#include "ui/report/report_layout.h"

class Report : public PrintableDocument {
 public:
  explicit Report(ReportLayout layout);

  const ReportLayout& Layout() const { return layout_; }
  // Changing the layout drops the prepared pages.
  ReportLayout& EditLayout();

  // Walks the data source's rows into pages. Throws what reading them throws.
  void Prepare();
  // The prepared pages (prepared now when there are none).
  const std::vector<ReportPage>& Pages();

  // The preview through the interaction object, with its page navigation,
  // zoom and print; returns when it is closed.
  void Preview();
  // Prints through the interaction object.
  void Print();
  // Writes the report into the PDF file path, titled with the report's title.
  void SaveToPdf(const QString& path);

  QString Title() const override { return layout_.title; }
  QPageLayout PageLayout() const override { return layout_.page; }
  int PageCount() override;
  void PaintPage(int index, QPainter& painter) override;

 private:
  ReportLayout layout_;
  std::vector<ReportPage> pages_;
  bool prepared_ = false;
};
