#include "ui/report/report.h"

#include <utility>

#include "ui/interaction/interaction.h"
#include "ui/report/paginator.h"
#include "ui/interaction/pdf_output.h"
#include "ui/report/report_painter.h"

Report::Report(ReportLayout layout) : layout_(std::move(layout)) {}

ReportLayout& Report::EditLayout() {
  prepared_ = false;
  pages_.clear();
  return layout_;
}

void Report::Prepare() {
  prepared_ = false;
  pages_ = Paginate(layout_);
  prepared_ = true;
}

const std::vector<ReportPage>& Report::Pages() {
  if (!prepared_) Prepare();
  return pages_;
}

void Report::Preview() {
  Prepare();
  CurrentInteraction().Preview(*this);
}

void Report::Print() {
  Prepare();
  CurrentInteraction().Print(*this);
}

void Report::SaveToPdf(const QString& path) {
  Prepare();
  WriteDocumentPdf(*this, path);
}

int Report::PageCount() { return static_cast<int>(Pages().size()); }

void Report::PaintPage(int index, QPainter& painter) {
  const std::vector<ReportPage>& pages = Pages();
  if (index < 0 || index >= static_cast<int>(pages.size())) return;
  PaintReportPage(pages[static_cast<size_t>(index)], painter);
}
