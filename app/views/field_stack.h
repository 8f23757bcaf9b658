// FieldStack: lays labelled data-aware controls out in a column, top down:
// each label above its control, the controls as wide as the column unless
// a row says otherwise. The record pages' detail panes and the edit
// dialogs are built from it.
//
//   FieldStack stack(pane, Datamodule1->Type1Source, 8, 8, 260);
//   stack.Add({"Entry Title", "JournalName", FieldKind::Edit});
//
// Ownership: every control and label is a child of parent (Qt owns them).
// The data source is not owned and may be null (bound later or never).
#pragma once

#include <QString>

class QLabel;
class QWidget;
class TDataSource;

enum class FieldKind { Edit, Category, Memo, Check, Picture };

struct FieldRow {
  const char* Label;  // above the control; the check box's own caption
  const char* Field;
  FieldKind Kind;
  int Width = 0;   // 0: the column's width
  int Height = 0;  // 0: the kind's usual height
};

class FieldStack {
 public:
  FieldStack(QWidget* parent, TDataSource* source, int x, int y, int width);

  // Adds the row below the last one and returns its control, named after
  // the field and kind ("JournalNameEdit", "CategoryCombo", "DetailsMemo",
  // "DoneCheckBox", "PicImage"); the label is "<Field>Label".
  QWidget* Add(const FieldRow& row);
  // Moves the next row down by pixels.
  void Skip(int pixels) { y_ += pixels; }
  int Bottom() const { return y_; }

 private:
  QWidget* parent_;        // not owned
  TDataSource* source_;    // not owned; may be null
  int x_;
  int y_;
  int width_;
};

// The control of kind for field on parent, bound to source (when not null).
QWidget* MakeFieldControl(QWidget* parent, const FieldRow& row, TDataSource* source);
// A plain-text label named name at x, y.
QLabel* PlaceLabel(QWidget* parent, const QString& text, const QString& name, int x, int y);
// Makes every data-aware control below root read-only (or writable again).
void SetControlsReadOnly(QWidget& root, bool on);
