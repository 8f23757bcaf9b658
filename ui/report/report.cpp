/*
 * Serves a report's pages from a walk that starts on first need, with a small store of finished
 * pages in front of it. Preview, print and PDF output first renew the walk and empty the store,
 * then hand the report over.
 */
#include "ui/report/report.h"

#include <limits>
#include <utility>

#include "ui/interaction/interaction.h"
#include "ui/interaction/pdf_output.h"
#include "ui/report/paginator.h"
#include "ui/report/report_painter.h"

namespace {

// Pages kept with their content: what a preview shows at once.
constexpr size_t kHeldPages = 4;

}  // namespace

Report::Report(ReportLayout layout) : layout_(std::move(layout)) {}

// Defined here, where Paginator is a complete type, as unique_ptr needs to delete it.
Report::~Report() = default;

ReportLayout& Report::EditLayout() {
  // Both hold results of the old layout; edits made through the reference after a new walk starts
  // do not drop them again.
  walk_.reset();
  held_.Clear();
  return layout_;
}

void Report::Prepare() {
  held_.Clear();
  walk_ = std::make_unique<Paginator>(layout_);
}

Paginator& Report::Walk() {
  if (walk_ == nullptr) Prepare();
  return *walk_;
}

ReportPage Report::Page(int index) {
  if (const ReportPage* held = held_.Find(index)) return *held;
  ReportPage page = Walk().Page(index);
  held_.Add(index, page);
  held_.Keep(kHeldPages);
  return page;
}

void Report::Preview() {
  Prepare();
  CurrentInteraction().Preview(*this);
}

void Report::Print() {
  Prepare();
  CurrentInteraction().Print(*this);
}

bool Report::SaveToPdf(const QString& path, ProgressRun* progress) {
  Prepare();
  return WriteDocumentPdf(*this, path, progress);
}

int Report::PageCount() { return Walk().LayOutPages(std::numeric_limits<int>::max()); }

int Report::LayOutPages(int count) { return Walk().LayOutPages(count); }

bool Report::AllPagesKnown() const { return walk_ != nullptr && walk_->Complete(); }

void Report::PaintPage(int index, QPainter& painter) {
  // An index out of range paints nothing, where Page would throw.
  if (!Walk().HasPage(index)) return;
  PaintReportPage(Page(index), painter);
}
