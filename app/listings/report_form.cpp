/*
 * Turns the table of listings into a column of buttons and carries a click through to a preview.
 * The constructor keeps the four query pointers and builds a button per entry of kListings. A
 * click passes its number to GenReport, which picks the query by the entry's ReportQuery value,
 * runs the statement and previews the layout over that same query. The layouts receive the
 * datasets before the query opens, and the query closes before the layouts are freed.
 */
#include "app/listings/report_form.h"

#include <QPushButton>
#include <memory>

#include "app/data/datamodule.h"
#include "app/listings/generic_report_form.h"
#include "app/listings/run_statement.h"
#include "classlib/dataset/dataset.h"
#include "ui/guard/message_guard.h"
#include "ui/report/report.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/header_strip.h"
#include "ui/widgets/kind_button.h"
#include "ui/widgets/named.h"
#include "ui/widgets/status_bar.h"
#include "ui/widgets/window_placement.h"

namespace {

constexpr int kClientWidth = 261;
constexpr int kClientHeight = 313;
constexpr int kButtonWidth = 119;
constexpr int kButtonHeight = 25;
constexpr int kFirstButtonTop = 44;
// Measured from top to top, so 38 - 25 = 13 pixels stay free between two buttons.
constexpr int kButtonStep = 38;

// Closes the query it holds: through Close, or at the end of the scope when
// an error leaves it first (its result table goes either way).
class CloseAtEnd {
 public:
  explicit CloseAtEnd(TDataSet* query) : query_(query) {}
  ~CloseAtEnd() {
    if (query_ == nullptr) return;
    try {
      query_->Close();
    } catch (...) {  // a destructor never throws; the earlier error is the one shown
    }
  }
  CloseAtEnd(const CloseAtEnd&) = delete;
  CloseAtEnd& operator=(const CloseAtEnd&) = delete;

  // Closes now; an error of the close is raised.
  void Close() {
    // To be called once at most, as a second call would go through a null pointer. The member is
    // cleared before the close, so that a close that throws is not tried again by the destructor.
    TDataSet* query = query_;
    query_ = nullptr;
    query->Close();
  }

 private:
  TDataSet* query_;  // not owned; nullptr once closed
};

}  // namespace

// The order must follow ReportQuery, because GenReport uses the enum's value as the index into
// this array.
ReportQueries DataModuleReportQueries() {
  return {Datamodule1->Type1ReportQuery, Datamodule1->Type2ReportQuery,
          Datamodule1->Type3ReportQuery, Datamodule1->Type4ReportQuery};
}

TReportForm::TReportForm(QWidget* owner) : TReportForm(owner, DataModuleReportQueries()) {}

TReportForm::TReportForm(QWidget* owner, const ReportQueries& queries)
    : QDialog(owner), queries_(queries) {
  setObjectName(QStringLiteral("ReportForm"));
  setWindowTitle(QStringLiteral("View/Print Reports"));
  setFont(DefaultFormFont());
  Named(new HeaderStrip(QStringLiteral("Select and Run Report"), this),
        QStringLiteral("HeaderPanel"));
  BuildButtons();
  // Below the last listing button: the top is 44 + 5 * 38 + 12 = 246, the left edge (261 - 75) / 2
  // = 93.
  AddKindButton(this, ButtonKind::Ok, QStringLiteral("OKBut"))
      ->setGeometry((kClientWidth - 75) / 2, kFirstButtonTop + kListingCount * kButtonStep + 12,
                    75, 25);
  AddStatusBar(this, QStringLiteral("StatusBar1"));
  PlaceCentred(this, kClientWidth, kClientHeight);
}

void TReportForm::BuildButtons() {
  for (int n = 1; n <= kListingCount; ++n) {
    const Listing& listing = ListingOf(n);
    auto* button = Placed(new QPushButton(QString::fromLatin1(listing.caption), this),
                          QString::fromLatin1(listing.button), (kClientWidth - kButtonWidth) / 2,
                          kFirstButtonTop + (n - 1) * kButtonStep, kButtonWidth, kButtonHeight);
    // Qt makes push buttons in a dialog auto-default, and Enter would then press the focused
    // listing button.
    button->setAutoDefault(false);
    // n is captured by value, since the loop variable is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, Guarded([this, n] { GenReport(n); }));
  }
}

void TReportForm::GenReport(int n) {
  std::array<TDataSet*, kReportQueryCount> datasets{};
  for (size_t i = 0; i < datasets.size(); ++i) datasets[i] = QueryDataSet(queries_[i]);
  // The layouts go at the end, whatever happens.
  std::unique_ptr<TGenericReportForm> layouts(new TGenericReportForm(this, datasets));
  const Listing& listing = ListingOf(n);
  TVarnelQuery* query = queries_[static_cast<size_t>(listing.query)];
  // Runs before the closer exists: when the open throws, the query is already closed and just the
  // layouts are left to free.
  RunStatement(*query, listing.sql);
  CloseAtEnd close(QueryDataSet(query));
  layouts->Rep(n).Preview();
  // Closing here lets an error of the close reach the caller, where the destructor would swallow
  // it.
  close.Close();
}
