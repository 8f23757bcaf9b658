// TGenericReportForm: the container of the five listings' layouts, never
// shown: Rep1 .. Rep5 (listing n is Rep(n)), each bound through a data
// source to its report query (Rep2 and Rep3 to the activities' one).
//
// Ownership: the owner (Qt's parent) frees it unless its creator does
// first. The queries are not owned and must outlive it; it owns the layouts
// and the data sources.
#pragma once

#include <QObject>
#include <array>
#include <memory>

#include "app/listings/listings.h"

class Report;
class TDataSet;
class TDataSource;

class TGenericReportForm : public QObject {
 public:
  // queries: the report queries in the order of ReportQuery.
  TGenericReportForm(QObject* owner, const std::array<TDataSet*, kReportQueryCount>& queries);
  ~TGenericReportForm() override;

  // Rep1 .. Rep5. Requires: 1 <= n <= kListingCount.
  Report& Rep(int n);

 private:
  std::array<std::unique_ptr<TDataSource>, kReportQueryCount> sources_;
  std::array<std::unique_ptr<Report>, kListingCount> reports_;  // go before the sources
};
