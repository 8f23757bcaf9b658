// TReportForm: "View/Print Reports": a header strip, one button per listing
// (Rep1But .. Rep5But) stacked below it, an OK button that closes the
// window and an empty status bar. A listing's button runs its statement on
// its report query and previews the listing through the interaction object.
//
// Every button's handler runs inside the message guard; called directly,
// GenReport throws what its work throws.
//
// Ownership: the queries are not owned and must outlive the window.
#pragma once

#include <QDialog>
#include <array>

#include "app/listings/listings.h"

class TVarnelQuery;

// The report queries, in the order of ReportQuery.
using ReportQueries = std::array<TVarnelQuery*, kReportQueryCount>;

// The data module's report queries (Type1ReportQuery .. Type4ReportQuery).
// Requires: the data module exists.
ReportQueries DataModuleReportQueries();

class TReportForm : public QDialog {
 public:
  // A window of 261 x 313 client pixels, centred on the screen, running
  // the data module's report queries. owner (may be null) owns it in Qt's
  // sense; the creator frees it when it closes.
  explicit TReportForm(QWidget* owner);
  // The same on other queries.
  TReportForm(QWidget* owner, const ReportQueries& queries);

  // Listing n: creates the layouts' form (owned by this window), runs the
  // listing's statement, previews its layout and, once the preview has
  // closed, closes the query (its result table goes) and frees the layouts.
  // An error while the query opens leaves the query closed.
  // Requires: 1 <= n <= kListingCount.
  void GenReport(int n);

 private:
  void BuildButtons();

  ReportQueries queries_;
};
