// The data-aware controls as one table: what each shows, how it follows the
// dataset, when a change puts the row into edit state, and when it is written.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "classlib/dataset/field.h"
#include "control_fixture.h"
#include "ui/controls/data_check_box.h"
#include "ui/controls/data_combo_box.h"
#include "ui/controls/data_control.h"
#include "ui/controls/data_edit.h"
#include "ui/controls/data_image.h"
#include "ui/controls/data_memo.h"

using control_test::ControlFixture;
using control_test::LoseFocus;
using control_test::SmallPicture;
using control_test::TypeKeys;

namespace {

// Turns a picture into text that the table can compare, such as "4x3 #ff0000". Only the top left
// pixel is read, which is enough because the pictures used here are filled with one colour.
QString PictureText(const QImage& image) {
  if (image.isNull()) return QStringLiteral("empty");
  return QStringLiteral("%1x%2 %3").arg(image.width()).arg(image.height()).arg(image.pixelColor(0, 0).name());
}

// Replaces the text with simulated keystrokes, so the control sees a user's change and not a value
// set by code.
void Retype(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  TypeKeys(edit, text);
}

// One row of the table that the tests loop over. The functions hide the control's class behind
// QWidget*, so one test body serves all the kinds. Shown and stored texts are kept apart because
// they can differ: the memo shows "a\nb" while its field holds "a\r\nb".
struct ControlKind {
  const char* name;
  std::string field;
  std::function<QWidget*(QWidget* form)> make;
  std::function<QString(QWidget*)> shown;
  std::function<void(QWidget*)> change;  // the user's change
  QString row1, row2, empty;             // shown
  QString changed;                       // shown after the change
  std::function<QString(TField*)> stored;
  QString storedRow1, storedChanged;
  std::string codeValue;                 // written by code
  QString codeShown;
  // True for the image, whose paste reaches the field immediately; the other kinds hold the change
  // until focus loss, the form's OK or Post.
  bool writesAtOnce = false;
};

std::vector<ControlKind> Kinds() {
  // The static_casts in these functions are unchecked, so a row's functions may only be given a
  // widget that the same row's make has built.
  auto editShown = [](QWidget* w) { return static_cast<QLineEdit*>(w)->text(); };
  auto asString = [](TField* f) { return QString::fromStdString(f->AsString()); };
  auto makeEdit = [](QWidget* form) { return new DataEdit(form); };
  // The returned function keeps just the pointer, which stays valid because the arguments are
  // string literals.
  auto retype = [](const char* text) {
    return [text](QWidget* w) { Retype(static_cast<QLineEdit*>(w), QString::fromUtf8(text)); };
  };
  // For the image, the value written by code is a whole encoded bitmap, shown as "4x3 #00ff00".
  const std::string green = EncodeBmp24(SmallPicture(Qt::green)).toStdString();
  return {
      {"text edit", "Name", makeEdit, editShown, retype("Cleo"), "Anna", "Bert", "", "Cleo", asString, "Anna",
       "Cleo", "Dora", "Dora"},
      {"date edit", "When", makeEdit, editShown, retype("3/15/2024"), "2/29/2024", "3/1/2024", "", "3/15/2024",
       asString, "2/29/2024", "3/15/2024", "4/1/2024", "4/1/2024"},
      {"number edit", "Qty", makeEdit, editShown, retype("42"), "10", "20", "", "42", asString, "10", "42", "7",
       "7"},
      {"memo", "Details", [](QWidget* form) { return new DataMemo(form); },
       [](QWidget* w) { return static_cast<DataMemo*>(w)->toPlainText(); },
       [](QWidget* w) {
         // The typed line feed becomes a line break in the memo and is expected back from the
         // field as CR LF.
         static_cast<DataMemo*>(w)->selectAll();
         TypeKeys(w, "a\nb");
       },
       "first\nsecond", "", "", "a\nb", asString, "first\r\nsecond", "a\r\nb", "x\r\ny", "x\ny"},
      {"combo box", "Category",
       [](QWidget* form) {
         auto* combo = new DataComboBox(form);
         // "Koi pond", typed by the change below, is deliberately not in this list, while the row
         // values and the value written by code are.
         combo->SetItems({"Fish Health", "Feeding Habits", "Research", "Purchases"});
         return combo;
       },
       [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); },
       [](QWidget* w) { Retype(static_cast<QComboBox*>(w)->lineEdit(), "Koi pond"); }, "Fish Health", "Research",
       "", "Koi pond", asString, "Fish Health", "Koi pond", "Purchases", "Purchases"},
      {"check box", "Done", [](QWidget* form) { return new DataCheckBox("Done", form); },
       [](QWidget* w) { return static_cast<QCheckBox*>(w)->isChecked() ? QString("checked") : QString("unchecked"); },
       [](QWidget* w) { static_cast<QCheckBox*>(w)->click(); }, "checked", "unchecked", "unchecked", "unchecked",
       asString, "True", "False", "False", "unchecked"},
      {"image", "Pic", [](QWidget* form) { return new DataImage(form); },
       [](QWidget* w) { return PictureText(static_cast<DataImage*>(w)->Picture()); },
       [](QWidget* w) {
         // Differs from row 1's picture in both size and colour, so a paste that did nothing
         // cannot pass. scaled() ignores the aspect ratio by default and gives exactly 5 x 2.
         QGuiApplication::clipboard()->setImage(SmallPicture(Qt::blue).scaled(5, 2));
         static_cast<DataImage*>(w)->PasteFromClipboard();
       },
       "4x3 #ff0000", "empty", "empty", "5x2 #0000ff",
       [](TField* f) { return PictureText(QImage::fromData(QByteArray::fromStdString(f->AsString()))); },
       "4x3 #ff0000", "5x2 #0000ff", green, "4x3 #00ff00", true},
  };
}

// A control of kind on fx's form, bound to its field.
QWidget* Bound(ControlFixture& fx, const ControlKind& kind) {
  QWidget* control = kind.make(&fx.form);
  // DataControl is reached by a cross-cast from QWidget, which needs dynamic_cast. The result is
  // not tested for null, so each make in the table must return a DataControl.
  dynamic_cast<DataControl*>(control)->Binding().Bind(fx.source, kind.field);
  // The form is already visible, and Qt does not show a child added later by itself.
  control->show();
  return control;
}

FieldBinding& BindingOf(QWidget* control) { return dynamic_cast<DataControl*>(control)->Binding(); }

}  // namespace

// Walks one control through the dataset's events in an order where each step leaves the start of
// the next. The same code value is written twice: first cancelled, so row 1's text must return,
// then posted, so it must survive Close and Open.
TEST(DataControls, FollowScrollPostCancelCloseAndReopen) {
  for (const ControlKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    ControlFixture fx;
    QWidget* control = Bound(fx, kind);
    EXPECT_EQ(kind.shown(control), kind.row1);
    fx.data->Next();
    EXPECT_EQ(kind.shown(control), kind.row2);
    fx.data->Prior();
    EXPECT_EQ(kind.shown(control), kind.row1);
    fx.data->Edit();
    fx.Field(kind.field)->SetAsString(kind.codeValue);
    EXPECT_EQ(kind.shown(control), kind.codeShown) << "a write by code";
    fx.data->Cancel();
    EXPECT_EQ(kind.shown(control), kind.row1) << "cancel";
    fx.data->Edit();
    fx.Field(kind.field)->SetAsString(kind.codeValue);
    fx.data->Post();
    EXPECT_EQ(kind.shown(control), kind.codeShown) << "post";
    fx.data->Close();
    // With the dataset closed there is no row to show: texts go blank, the check box is unchecked
    // and the image is empty.
    EXPECT_EQ(kind.shown(control), kind.empty) << "close";
    fx.data->Open();
    EXPECT_EQ(kind.shown(control), kind.codeShown) << "reopen";
    EXPECT_TRUE(fx.ui->Calls().empty());
  }
}

TEST(DataControls, ReadOnlyOnesNeverChangeTheDatasetsState) {
  for (const bool readOnlyData : {false, true}) {
    for (const ControlKind& kind : Kinds()) {
      SCOPED_TRACE(std::string(kind.name) + (readOnlyData ? " on a read-only dataset" : " set read-only"));
      ControlFixture fx;
      fx.data->ReadOnlyData = readOnlyData;
      QWidget* control = Bound(fx, kind);
      // Set only when the dataset itself is writable, so each of the two ways of being read-only
      // is tested without help from the other.
      if (!readOnlyData) BindingOf(control).SetReadOnly(true);
      kind.change(control);
      // A refused change must not be written late either, so the control also gets its usual
      // moment for writing before the checks.
      LoseFocus(control);
      EXPECT_EQ(fx.data->State(), dsBrowse);
      EXPECT_EQ(fx.EditCalls(), 0);
      EXPECT_EQ(kind.shown(control), kind.row1);
      EXPECT_EQ(kind.stored(fx.Field(kind.field)), kind.storedRow1);
      EXPECT_TRUE(fx.ui->Calls().empty());
    }
  }
}

TEST(DataControls, TheFirstChangeOfAnExistingRowCallsEditOnceAndKeepsTheChange) {
  for (const ControlKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    ControlFixture fx;
    QWidget* control = Bound(fx, kind);
    kind.change(control);
    EXPECT_EQ(fx.data->State(), dsEdit);
    EXPECT_EQ(fx.EditCalls(), 1);
    EXPECT_EQ(kind.shown(control), kind.changed);
    // The result of the second change is not compared, since a second click turns the check box
    // back; only the number of Edit calls matters.
    kind.change(control);
    EXPECT_EQ(fx.EditCalls(), 1) << "a later change";
  }
}

TEST(DataControls, WriteOnFocusLossOnTheFormsOkAndOnPost) {
  for (const ControlKind& kind : Kinds()) {
    SCOPED_TRACE(kind.name);
    ControlFixture fx;
    QWidget* control = Bound(fx, kind);
    TField* field = fx.Field(kind.field);

    kind.change(control);
    // The image has nothing pending after its change, so the stages below, which rely on an
    // unwritten change, do not apply to it.
    if (kind.writesAtOnce) {
      EXPECT_EQ(kind.stored(field), kind.storedChanged);
      continue;
    }
    EXPECT_EQ(kind.stored(field), kind.storedRow1) << "before the focus leaves";
    // Switching to another window is not leaving the control, so the change has to stay pending
    // until the ordinary focus loss that follows.
    LoseFocus(control, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(kind.stored(field), kind.storedRow1) << "another window took the focus";
    LoseFocus(control);
    EXPECT_EQ(kind.stored(field), kind.storedChanged) << "focus loss";

    // Brings row 1's value back so the next stage starts with a real change. Without it the check
    // box, now unchecked, would be clicked back to "True" and miss the expected "False".
    fx.data->Cancel();
    kind.change(control);
    EXPECT_TRUE(WriteDataControls(fx.form));
    EXPECT_EQ(kind.stored(field), kind.storedChanged) << "the form's OK";

    fx.data->Cancel();
    kind.change(control);
    // No focus loss or OK comes first, so Post itself has to collect the text still waiting in the
    // control.
    fx.data->Post();
    EXPECT_EQ(kind.stored(field), kind.storedChanged) << "post";
    EXPECT_EQ(fx.data->State(), dsBrowse);
    EXPECT_TRUE(fx.ui->Calls().empty());
  }
}

TEST(DataControls, AnInsertedRowTakesTheChangeWithoutEdit) {
  ControlFixture fx;
  auto* edit = new DataEdit(&fx.form);
  edit->Binding().Bind(fx.source, "Name");
  fx.data->Insert();
  EXPECT_EQ(edit->text(), "");
  Retype(edit, "Eve");
  // An inserted row already accepts changes, so typing must leave it in insert state; going
  // through Edit would show up in the count below.
  EXPECT_EQ(fx.data->State(), dsInsert);
  EXPECT_EQ(fx.EditCalls(), 0);
  fx.data->Post();
  // Rows are counted from 0 here, so index 2 is the third row, added after the fixture's two.
  EXPECT_EQ(fx.data->RowString(2, "Name"), "Eve");
}

TEST(DataControls, ALongTextShowsFromItsStartReadOnlyOrNot) {
  // These 39 characters fit the field's 40, so nothing is cut in storage, yet they are meant to be
  // too long for the 120 pixel control below.
  const QString whole = QStringLiteral("Long Character Category Name For Testin");
  // The first 12 characters, "Long Charact", stand for the expected picture. They must be wide
  // enough to fill the left half of the control, or the comparison below would fail for a text
  // correctly shown from its start.
  const QString start = whole.left(12);
  for (const bool read_only : {true, false}) {
    for (const bool combo : {true, false}) {
      SCOPED_TRACE(std::string(combo ? "combo box" : "edit") + (read_only ? ", read-only" : ""));
      ControlFixture fx;
      // The cast gives both branches of the conditional one common type.
      QWidget* control = combo ? static_cast<QWidget*>(new DataComboBox(&fx.form)) : new DataEdit(&fx.form);
      BindingOf(control).Bind(fx.source, "Category");
      BindingOf(control).SetReadOnly(read_only);
      control->setGeometry(10, 10, 120, control->sizeHint().height());
      control->show();
      // The combo box draws its text in an inner line edit, so that is the widget to grab.
      QLineEdit* edit = combo ? static_cast<QComboBox*>(control)->lineEdit() : static_cast<QLineEdit*>(control);
      // The field's text as the control draws it, left of the middle.
      const auto drawn = [&](const QString& text) {
        fx.data->Edit();
        fx.Field("Category")->SetAsString(text.toStdString());
        fx.data->Post();
        const QImage image = edit->grab().toImage();
        // The right half is dropped because the long text runs on there while the short one may
        // already have ended.
        return image.copy(0, 0, image.width() / 2, image.height());
      };
      const QImage shown = drawn(whole);
      // Has to come before the next call of drawn, which replaces the field's text with the short
      // one.
      EXPECT_EQ(edit->text(), whole);
      EXPECT_EQ(shown, drawn(start));
    }
  }
}
