// A record page of the main window's notebook: a header strip, on the left
// a read-only grid of the kind's rows, a black splitter, and on the right
// the detail pane (a scroll box, hidden until enabled) with read-only
// data-aware controls of the current row. The photo's picture fills the
// rest of its pane, whole, in its own shape. Built unbound; Bind hands the
// grid and every control the kind's data source.
//
// Names: "Type<n>Header", "Type<n>Grid", "Type<n>Splitter", "Type<n>Detail";
// the controls as FieldStack names them.
#pragma once

class DataGrid;
class ScrollBox;
class QWidget;
class TDataSource;

struct RecordPage {
  DataGrid* Grid = nullptr;      // a child of the page
  ScrollBox* Detail = nullptr;   // a child of the page
};

// Fills page with record view view's widgets (view 1..4).
// Requires: 1 <= view <= 4; page is empty.
RecordPage BuildRecordPage(QWidget* page, int view);
// Binds the grid and the detail pane's controls to source (null unbinds).
void BindRecordPage(const RecordPage& page, TDataSource* source);
