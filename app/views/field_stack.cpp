/*
 * Turns field rows into bound controls and stacks them by a running y position. FieldStack::Add
 * places a label where the kind needs one, has MakeFieldControl create, name and bind the control,
 * then sizes it and moves y past it. SetControlsReadOnly works on finished controls, so it has to
 * run after the rows it should cover are added.
 */
#include "app/views/field_stack.h"

#include <QLabel>

#include "app/views/category_list.h"
#include "ui/controls/data_check_box.h"
#include "ui/controls/data_combo_box.h"
#include "ui/controls/data_edit.h"
#include "ui/controls/data_image.h"
#include "ui/controls/data_memo.h"
#include "ui/widgets/named.h"

namespace {

constexpr int kLabelHeight = 16;
constexpr int kRowGap = 6;

const char* Suffix(FieldKind kind) {
  switch (kind) {
    case FieldKind::Edit: return "Edit";
    case FieldKind::Category: return "Combo";
    case FieldKind::Memo: return "Memo";
    case FieldKind::Check: return "CheckBox";
    case FieldKind::Picture: return "Image";
  }
  // Reached for a value outside the enumeration; the switch has no default.
  return "";
}

int UsualHeight(FieldKind kind) {
  switch (kind) {
    case FieldKind::Edit:
    case FieldKind::Category: return 21;
    case FieldKind::Memo: return 100;
    case FieldKind::Check: return 17;
    case FieldKind::Picture: return 160;
  }
  return 21;
}

// Hands made over as both the widget and the data control.
template <class Control>
Control* Make(QWidget*& widget, DataControl*& control, Control* made) {
  // Both pointers name the same object, converted here while its full type is known;
  // MakeFieldControl can then name it as a widget and bind it as a data control.
  widget = made;
  control = made;
  return made;
}

}  // namespace

QWidget* MakeFieldControl(QWidget* parent, const FieldRow& row, TDataSource* source) {
  QWidget* widget = nullptr;
  DataControl* control = nullptr;
  switch (row.Kind) {
    case FieldKind::Edit:
      Make(widget, control, new DataEdit(parent));
      break;
    case FieldKind::Category:
      Make(widget, control, new DataComboBox(parent))->SetItems(CategoryList());
      break;
    case FieldKind::Memo:
      Make(widget, control, new DataMemo(parent));
      break;
    case FieldKind::Check:
      // The check box carries its own caption, which is why Add makes no label for this kind.
      Make(widget, control, new DataCheckBox(QString::fromLatin1(row.Label), parent));
      break;
    case FieldKind::Picture: {
      DataImage* image = Make(widget, control, new DataImage(parent));
      image->SetStretch(true);
      image->SetFramed(true);
      break;
    }
  }
  widget->setObjectName(QString::fromLatin1(row.Field) + QString::fromLatin1(Suffix(row.Kind)));
  control->Binding().Bind(source, row.Field);
  return widget;
}

QLabel* PlaceLabel(QWidget* parent, const QString& text, const QString& name, int x, int y) {
  auto* label = Named(new QLabel(text, parent), name);
  // Plain text keeps Qt from reading markup into a text that contains angle brackets.
  label->setTextFormat(Qt::PlainText);
  label->move(x, y);
  label->adjustSize();
  return label;
}

FieldStack::FieldStack(QWidget* parent, TDataSource* source, int x, int y, int width)
    : parent_(parent), source_(source), x_(x), y_(y), width_(width) {}

QWidget* FieldStack::Add(const FieldRow& row) {
  // An Edit row at y 8 with a label puts the label at 8 and the control at 24; at 21 high, it
  // leaves the next row at 24 + 21 + 6 = 51. Without a label the control itself starts at 8.
  if (row.Kind != FieldKind::Check && row.Label[0] != '\0') {
    PlaceLabel(parent_, QString::fromLatin1(row.Label),
               QString::fromLatin1(row.Field) + QStringLiteral("Label"), x_, y_);
    y_ += kLabelHeight;
  }
  QWidget* control = MakeFieldControl(parent_, row, source_);
  const int height = row.Height != 0 ? row.Height : UsualHeight(row.Kind);
  control->setGeometry(x_, y_, row.Width != 0 ? row.Width : width_, height);
  y_ += height + kRowGap;
  return control;
}

void SetControlsReadOnly(QWidget& root, bool on) {
  // findChildren searches all levels below root but leaves root out; labels and other plain
  // widgets fail the cast and are skipped.
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (auto* control = dynamic_cast<DataControl*>(widget)) control->Binding().SetReadOnly(on);
  }
}
