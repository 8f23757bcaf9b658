/*
 * Wraps each report query in one data source, then builds every listing's layout on the source its
 * query index selects, so listings with the same index share a source.
 */
#include "app/listings/generic_report_form.h"

#include "app/listings/listing_layouts.h"
#include "classlib/dataset/data_source.h"
#include "ui/report/report.h"

TGenericReportForm::TGenericReportForm(QObject* owner,
                                       const std::array<TDataSet*, kReportQueryCount>& queries)
    : QObject(owner) {
  setObjectName(QStringLiteral("GenericReportForm"));
  for (size_t i = 0; i < sources_.size(); ++i) {
    sources_[i] = std::make_unique<TDataSource>(nullptr);
    sources_[i]->SetDataSet(queries[i]);
  }
  for (int n = 1; n <= kListingCount; ++n) {
    TDataSource* source = sources_[static_cast<size_t>(ListingOf(n).query)].get();
    reports_[static_cast<size_t>(n - 1)] = std::make_unique<Report>(ListingLayout(n, source));
  }
}

// Defined here, where Report and TDataSource are complete types, as unique_ptr needs to delete
// them.
TGenericReportForm::~TGenericReportForm() = default;

// at() throws std::out_of_range for a wrong number; 0 becomes a huge index and is caught too.
Report& TGenericReportForm::Rep(int n) { return *reports_.at(static_cast<size_t>(n - 1)); }
