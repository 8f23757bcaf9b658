/*
 * Builds the four record views from one table of specifications, so a change to a view's columns
 * or fields is a change of data. BuildRecordPage creates the grid and the detail pane without a
 * source, using FieldStack for the pane, and returns both in a RecordPage. BindRecordPage later
 * takes that RecordPage and gives the grid and the controls their source. The pane is handed back
 * hidden.
 */
#include "app/views/record_page.h"

#include <QHeaderView>

#include <array>
#include <vector>

#include "app/views/field_stack.h"
#include "ui/controls/data_control.h"
#include "ui/controls/field_binding.h"
#include "ui/grid/data_grid.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/align.h"
#include "ui/widgets/header_strip.h"
#include "ui/widgets/named.h"
#include "ui/widgets/scroll_box.h"
#include "ui/widgets/splitter.h"

namespace {

// What differs between the views; everything else on a page is built alike.
struct RecordPageSpec {
  const char* header;
  int grid_width;
  std::vector<DataGridColumn> columns;
  std::vector<FieldRow> detail;
  // The last row's picture fills the rest of the pane, in its own shape.
  bool picture_fills_rest = false;
};

// The least height of a picture that fills the rest of a pane.
constexpr int kLeastPictureHeight = 100;

// The column width for rows that give none: the journal's title and details are 250 wide, while
// the link rows set 300 themselves.
constexpr int kDetailWidth = 250;

const RecordPageSpec& SpecOf(int view) {
  // Built at the first call and kept for the program's life, so the returned reference stays
  // valid. The entries stand in view order. A picture row has an empty label, so FieldStack puts
  // the picture straight below the row before it.
  static const std::array<RecordPageSpec, 4> specs = {{
      {"Journal Entries",
       310,
       {{"JournalDate", QStringLiteral("Journal Date"), 0},
        {"JournalName", QStringLiteral("Journal Entry Name"), 200}},
       {{"Entry Title", "JournalName", FieldKind::Edit},
        {"Category", "Category", FieldKind::Category, 180},
        {"Date", "JournalDate", FieldKind::Edit, 100},
        {"Journal Details", "Details", FieldKind::Memo, 0, 150}}},
      {"Activity Entries",
       310,
       {{"ActivityDate", QStringLiteral("Activity Date"), 0},
        {"ActivityName", QStringLiteral("Activity Name"), 200}},
       {{"Activity", "ActivityName", FieldKind::Edit},
        {"Category", "Category", FieldKind::Category, 180},
        {"Date", "ActivityDate", FieldKind::Edit, 100},
        {"Due Date", "DueDate", FieldKind::Edit, 100},
        {"Activity Completed", "Done", FieldKind::Check},
        {"Activity Details", "Details", FieldKind::Memo, 0, 84}}},
      {"Photos",
       372,
       {{"ResourceName", QStringLiteral("Photo Name"), 350}},
       {{"Photo Name", "ResourceName", FieldKind::Edit, 210},
        {"Date", "PhotoDate", FieldKind::Edit, 100},
        {"Photo Description:", "Details", FieldKind::Memo, 210, 50},
        {"", "Pic", FieldKind::Picture, 210, kLeastPictureHeight}},
       true},
      {"Internet Links",
       260,
       {{"LinkName", QStringLiteral("Link Name"), 236}},
       {{"Link Name", "LinkName", FieldKind::Edit, 300},
        {"Link URL", "URL", FieldKind::Edit, 300},
        {"Category", "Category", FieldKind::Category, 180},
        {"Link Description:", "Details", FieldKind::Memo, 300, 80},
        {"", "pic", FieldKind::Picture, 64, 64}}},
  }};
  // Views count from 1: view 3 takes specs[2], the photos. The index is not checked, so the caller
  // must keep to 1..4.
  return specs[view - 1];
}

}  // namespace

RecordPage BuildRecordPage(QWidget* page, int view) {
  const RecordPageSpec& spec = SpecOf(view);
  const QString prefix = QStringLiteral("Type%1").arg(view);
  Named(new HeaderStrip(QString::fromLatin1(spec.header), page), prefix + "Header");

  RecordPage built;
  built.Grid = Named(new DataGrid(page), prefix + "Grid");
  built.Grid->resize(spec.grid_width, built.Grid->height());
  built.Grid->SetColumns(spec.columns);
  // One line a row, as many rows as fit.
  built.Grid->setWordWrap(false);
  // Row height follows the grid's font: a font 15 pixels high gives rows of 21.
  built.Grid->verticalHeader()->setDefaultSectionSize(built.Grid->fontMetrics().height() + 6);
  SetAlign(built.Grid, Align::Left);

  auto* splitter = Named(new Splitter(page, Align::Left, 3), prefix + "Splitter");
  splitter->SetColor(Qt::black);

  built.Detail = Named(new ScrollBox(page), prefix + "Detail");
  SetAlign(built.Detail, Align::Client);
  FieldStack stack(built.Detail->Content(), nullptr, 8, 6, kDetailWidth);
  QWidget* last = nullptr;
  // last ends as the control of the final row, which the filling picture below relies on. For the
  // photos the rows start at 6, 49 and 92, and the picture at 164.
  for (const FieldRow& row : spec.detail) last = stack.Add(row);
  if (spec.picture_fills_rest) {
    // The reference cast throws std::bad_cast if the final row is not a picture, so a row added to
    // the photos must go before it.
    dynamic_cast<PictureBox&>(*last).SetProportional(true);
    built.Detail->SetFillRest(last, kLeastPictureHeight);
  }
  // Must follow the stacking: it changes the controls that exist now, and one added later would
  // stay as it was made.
  SetControlsReadOnly(*built.Detail->Content(), true);
  built.Detail->FitContent();
  built.Detail->hide();
  return built;
}

void BindRecordPage(const RecordPage& page, TDataSource* source) {
  page.Grid->SetDataSource(source);
  // The field names were given when the controls were made; here they get the source alone. The
  // search covers nested children, and the labels among them fail the cast.
  for (QWidget* widget : page.Detail->Content()->findChildren<QWidget*>()) {
    if (auto* control = dynamic_cast<DataControl*>(widget)) control->Binding().SetDataSource(source);
  }
}
