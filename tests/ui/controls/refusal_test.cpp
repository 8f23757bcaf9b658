// Input a field refuses (a bad date or number, a character Windows-1252
// cannot hold) keeps the focus in its control and shows the message once.
#include <QApplication>

#include <gtest/gtest.h>

#include "classlib/dataset/field.h"
#include "control_fixture.h"
#include "ui/controls/data_control.h"
#include "ui/controls/data_edit.h"
#include "ui/controls/data_memo.h"
#include "ui/controls/field_text.h"

using control_test::ControlFixture;
using control_test::LoseFocus;
using control_test::TypeKeys;
using Kind = ScriptedInteraction::CallKind;

// Each case types something the field cannot take, then tries to leave twice: by focus loss, which
// shows the message, and by the form's OK, which must fail as well but stay silent.
TEST(DataControlRefusal, KeepsTheFocusShowsTheFieldsMessageAndChangesNothing) {
  struct Case {
    std::string field;
    const char* typed;
    const char* messagePart;
  };
  // February 30 is no date and "4x" no integer. The check mark and the fish are outside
  // Windows-1252. The fish also lies above U+FFFF, so a QString holds it as two surrogates, and
  // the message must still name the single character U+1F41F.
  const std::vector<Case> cases = {
      {"When", "2/30/2024", "2/30/2024"},
      {"Qty", "4x", "4x"},
      {"Name", "Fish \xe2\x9c\x93", "\"\xe2\x9c\x93\" (U+2713)"},
      {"Details", "Betta \xf0\x9f\x90\x9f", "\"\xf0\x9f\x90\x9f\" (U+1F41F)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ControlFixture fx;
    const std::string before = fx.Field(c.field)->AsString();
    QWidget* control = c.field == "Details" ? static_cast<QWidget*>(new DataMemo(&fx.form))
                                            : static_cast<QWidget*>(new DataEdit(&fx.form));
    dynamic_cast<DataControl*>(control)->Binding().Bind(fx.source, c.field);
    control->show();
    control->setFocus();
    // Each qobject_cast gives null for the other class, so exactly one of these two lines selects
    // the old text for replacement.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) memo->selectAll();
    TypeKeys(control, QString::fromUtf8(c.typed));

    LoseFocus(control);
    auto errors = fx.ui->CallsOf(Kind::Error);
    // An ASSERT, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].title, "Zelvo Maintenance Software");
    EXPECT_TRUE(errors[0].text.contains(QString::fromUtf8(c.messagePart))) << errors[0].text.toStdString();
    EXPECT_EQ(QApplication::focusWidget(), control);
    EXPECT_EQ(fx.Field(c.field)->AsString(), before);

    EXPECT_FALSE(WriteDataControls(fx.form)) << "the OK right after";
    EXPECT_EQ(fx.ui->CallsOf(Kind::Error).size(), 1u) << "the same refusal is not shown twice";
    EXPECT_EQ(fx.Field(c.field)->AsString(), before);
    EXPECT_EQ(fx.data->State(), dsEdit) << "the row stays in edit for the correction";
  }
}

TEST(DataControlRefusal, ACorrectionIsWrittenAtTheNextOk) {
  ControlFixture fx;
  auto* edit = new DataEdit(&fx.form);
  edit->Binding().Bind(fx.source, "When");
  edit->selectAll();
  // Dates are read month first, so 13 is refused as a month here, while 1/13/2024 below is
  // accepted.
  TypeKeys(edit, "13/1/2024");
  EXPECT_FALSE(WriteDataControls(fx.form));
  EXPECT_EQ(fx.ui->CallsOf(Kind::Error).size(), 1u);
  // Were the text left selected after the refusal, the next key would wipe it out.
  EXPECT_EQ(edit->selectedText(), "") << "typing goes on where it was";
  edit->selectAll();
  TypeKeys(edit, "1/13/2024");
  EXPECT_TRUE(WriteDataControls(fx.form));
  EXPECT_EQ(fx.Field("When")->AsString(), "1/13/2024");
}

TEST(FieldText, MapsWindows1252ToUtf8AndBackAndMemoLinesToCrLf) {
  struct Case {
    std::string stored;
    const char* shown;  // UTF-8
    // Picks the memo pair of functions, which converts line ends as well as characters.
    bool memo;
  };
  // Each row is checked in both directions. The stored side is one byte per character, the shown
  // side UTF-8: byte 80 is the euro sign, which takes the three bytes e2 82 ac.
  const std::vector<Case> cases = {
      {"Caf\xe9 \x80 5", "Caf\xc3\xa9 \xe2\x82\xac 5", false},
      {"\x93quoted\x94 \x85", "\xe2\x80\x9cquoted\xe2\x80\x9d \xe2\x80\xa6", false},
      {"one\r\ntwo\r\n", "one\ntwo\n", true},
      {"a?b", "a?b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const QString shown = QString::fromUtf8(c.shown);
    EXPECT_EQ(c.memo ? FromMemoText(c.stored) : FromFieldText(c.stored), shown);
    EXPECT_EQ(c.memo ? ToMemoText(shown, "F") : ToFieldText(shown, "F"), c.stored);
  }
  // A CR LF pair stays one line end instead of being doubled, and a lone CR also becomes CR LF.
  EXPECT_EQ(ToMemoText("a\r\nb\rc", "F"), "a\r\nb\r\nc");
}

TEST(FieldText, RefusesACharacterWindows1252CannotHoldAndNamesIt) {
  // Caught by hand because the exact message is compared; FAIL covers the case where nothing is
  // thrown.
  try {
    (void)ToFieldText(QString::fromUtf8("Tank \xe2\x84\x96 3"), "Category");
    FAIL() << "nothing refused";
  } catch (const EConvertError& e) {
    EXPECT_EQ(std::string(e.what()), "The character \"\xe2\x84\x96\" (U+2116) cannot be stored in field 'Category'");
  }
}
