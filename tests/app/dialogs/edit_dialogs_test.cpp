// The edit dialogs on the current row: what OK and Cancel leave, the
// clipboard buttons, refused input, and what Browse may open.
#include "app/journal_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

#include "app/dialogs/type1_edit_form.h"
#include "app/dialogs/type4_edit_form.h"
#include "app/forms/main_form.h"
#include "support/file_faults/fault_injection.h"
#include "ui/interaction/modal_result.h"
#include "ui/picture/bmp_writer.h"

using app_testing::JournalTest;
using app_testing::Kind;
using app_testing::PressKey;
using app_testing::StoredRows;
using app_testing::TypeKeys;

namespace {

// Looks through all descendants, not just direct children. A missing or wrongly typed one fails
// the test with its name and comes back null.
template <class T = QWidget>
T* Find(const QWidget& dialog, const char* name) {
  T* child = dialog.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Finds the widget that takes the keys: a combo box passes its typing to an inner line edit, so
// that one is returned in its place.
QWidget* Typing(const QWidget& dialog, const char* name) {
  QWidget* widget = Find(dialog, name);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
  return widget;
}

// Returns the result as it stands after the click. A dialog that refused to close has not been
// given mrOk, which the tests below rely on.
int Click(QDialog& dialog, const char* button) {
  Find<QPushButton>(dialog, button)->click();
  return dialog.result();
}

// A small picture in the form the table stores, so the tests can compare bytes and not just
// images.
std::string BitmapBytes(QColor colour) {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(colour);
  return EncodeBmp24(image).toStdString();
}

// The main form is shown before each test body, as the dialogs open from it and work on its
// current row.
class EditDialogsTest : public JournalTest {
 protected:
  EditDialogsTest() { form_.show(); }
  TMainForm form_;
};

// Cut and Paste both change the row before the dialog closes, so Cancel has to undo an edit
// already begun.
TEST_F(EditDialogsTest, CancelAfterCutOrPasteLeavesTheStoredPictureByteForByte) {
  const std::string original = BitmapBytes(Qt::blue);
  TVarnelTable* photos = Module().Type3Table;
  photos->Insert();
  photos->FieldByName("ResourceName")->SetAsString("Blue");
  photos->FieldByName("Pic")->SetAsString(original);
  photos->Post();
  form_.Type3ButClick();
  QImage red(5, 5, QImage::Format_RGB32);
  red.fill(Qt::red);
  for (const char* button : {"CutBut", "PasteBut"}) {
    SCOPED_TRACE(button);
    // Set again in each round, so Paste finds the red picture whatever Cut left on the clipboard.
    QApplication::clipboard()->setImage(red);
    // The script is only registered here; it runs when EditButClick below opens the dialog.
    ui_->ScriptDialog(
        [&](QDialog& dialog) {
          Click(dialog, button);
          EXPECT_EQ(photos->State(), dsEdit);  // the change reached the row
          return Click(dialog, "CancelBut");
        },
        "Type3EditForm");
    form_.EditButClick();
    // Asserted before the row is indexed. The count also shows that Cancel neither added nor lost
    // a row.
    ASSERT_EQ(StoredRows("type3.dat").size(), 1u);
    EXPECT_EQ(StoredRows("type3.dat")[0]["Pic"], original);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(EditDialogsTest, PasteWithoutAnImageOnTheClipboardChangesNothing) {
  AddRow(3, "Plain", 1000);
  form_.Type3ButClick();
  QApplication::clipboard()->setText(QStringLiteral("not a picture"));
  ui_->ScriptDialog(
      [&](QDialog& dialog) {
        Click(dialog, "PasteBut");
        // Still browsing: the refused paste must not even have put the row into edit state.
        EXPECT_EQ(Module().Type3Table->State(), dsBrowse);
        return Click(dialog, "OKBut");
      },
      "Type3EditForm");
  // Counted after AddRow has done its writing, so any increase comes from the dialog alone.
  const uint64_t writes = platform::fault::Calls(platform::fault::Op::kWrite);
  form_.EditButClick();
  EXPECT_EQ(platform::fault::Calls(platform::fault::Op::kWrite), writes);
  EXPECT_EQ(StoredRows("type3.dat")[0]["Pic"], "");
}

// OK closes the dialog with mrOk but must not write an unchanged row. The write count would show
// even a post that stored the same values.
TEST_F(EditDialogsTest, OkWithoutAChangePostsNothing) {
  AddRow(1, "Unchanged", 1000);
  form_.PersonButClick();
  ui_->ScriptDialog(ScriptedInteraction::Clicking("OKBut"), "Type1EditForm");
  const uint64_t writes = platform::fault::Calls(platform::fault::Op::kWrite);
  form_.EditButClick();
  EXPECT_EQ(platform::fault::Calls(platform::fault::Op::kWrite), writes);
  EXPECT_EQ(Module().Type1Table->State(), dsBrowse);
  EXPECT_EQ(ui_->Calls().back().result, mrOk);
}

TEST_F(EditDialogsTest, AnUnparsableDateKeepsTheDialogOpenWithTheFieldsMessage) {
  AddRow(1, "Dated", 1000);
  // The dialog is created directly here, not through the main form, so the test has to place the
  // table on a row itself.
  Module().Type1Table->First();
  TType1EditForm dialog(&form_);
  dialog.show();
  QWidget* date = Typing(dialog, "JournalDateEdit");
  TypeKeys(date, "31/31/2026");
  // There is no month 31, so the field refuses the text and OK leaves the dialog open for mending.
  EXPECT_NE(Click(dialog, "OKBut"), mrOk);
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Errors()[0].text.contains("31/31/2026")) << Errors()[0].text.toStdString();
  // Mended, OK closes it.
  static_cast<QLineEdit*>(date)->selectAll();
  // The old text is selected, so typing replaces it instead of adding to it.
  TypeKeys(date, "3/31/2026");
  EXPECT_EQ(Click(dialog, "OKBut"), mrOk);
  // Read from the table's current row, not from the file; the Cancel that follows ends any edit
  // still open.
  EXPECT_EQ(Module().Type1Table->FieldByName("JournalDate")->AsString(), "3/31/2026");
  Module().Type1Table->Cancel();
}

TEST_F(EditDialogsTest, TextOutsideWindows1252IsRefusedAndKeepsTheDialogOpen) {
  AddRow(1, "Plain", 1000);
  Module().Type1Table->First();
  TType1EditForm dialog(&form_);
  dialog.show();
  // The two bytes are the UTF-8 form of one letter, A with a macron, which Windows-1252 cannot
  // hold.
  TypeKeys(Typing(dialog, "JournalNameEdit"), QString::fromUtf8("\xC4\x80"));  // U+0100
  EXPECT_NE(Click(dialog, "OKBut"), mrOk);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Errors().size(), 1u);
  // Ends the edit before the file is read, so "Plain" below shows that nothing of the refused text
  // was stored.
  Module().Type1Table->Cancel();
  EXPECT_EQ(StoredRows("type1.dat")[0]["JournalName"], "Plain");
}

TEST_F(EditDialogsTest, ACategoryTypedOutsideTheListIsStoredCutToFortyCharacters) {
  AddRow(4, "Link", 1000);
  form_.InternetLinks1Click();
  // 46 characters long; the first 40 end after "than", and that is what must be stored.
  const std::string typed = "My own category that is much longer than forty";
  ui_->ScriptDialog(
      [&](QDialog& dialog) {
        TypeKeys(Typing(dialog, "CategoryCombo"), QString::fromStdString(typed));
        return Click(dialog, "OKBut");
      },
      "Type4EditForm");
  form_.EditButClick();
  EXPECT_EQ(StoredRows("type4.dat")[0]["Category"], typed.substr(0, 40));
}

TEST_F(EditDialogsTest, TheCloseBoxEndsADialogWithCancel) {
  AddRow(1, "Kept", 1000);
  form_.PersonButClick();
  ui_->ScriptDialog(
      [&](QDialog& dialog) {
        TypeKeys(Typing(dialog, "CategoryCombo"), "Research");
        // Closes the window without a button. The dialog must turn this into mrCancel, and the
        // typed "Research" is dropped.
        dialog.close();
        return dialog.result();
      },
      "Type1EditForm");
  form_.EditButClick();
  EXPECT_EQ(ui_->Calls().back().result, mrCancel);
  EXPECT_EQ(StoredRows("type1.dat")[0]["Category"], "");
}

// Fault: Browse handed any stored text to the shell, so a "URL" could
// start a program or open a local file. An address typed without "http://"
// still opens when it begins with a host name.
TEST_F(EditDialogsTest, BrowseOpensOnlyWebAddressesAndTheOneBeingTyped) {
  // Three outcomes are told apart: an address opens, a message refuses it, or, with opened empty
  // and refused false, nothing happens at all.
  struct Case {
    QString typed;
    QString opened;  // "" when nothing opens
    bool refused;
  };
  const QString refused = "Only web addresses beginning with http:// or https:// can be opened.";
  const Case cases[] = {
      {"https://example.com/a", "https://example.com/a", false},
      {"HTTP://X", "HTTP://X", false},
      {" www.example.org ", "http://www.example.org", false},
      {"aquaclub.example.net/forum", "http://aquaclub.example.net/forum", false},
      {"Aqua-Club.example.net:8080/a?b=1", "http://Aqua-Club.example.net:8080/a?b=1", false},
      {"localhost", "", true},
      {"localhost:8080/forum", "", true},
      {"ftp://example.net/file", "", true},
      {"file:/etc/passwd", "", true},
      {"mailto:keeper@example.net", "", true},
      {"keeper@example.net", "", true},
      {"example..net", "", true},
      {"example.net:99999", "", true},
      {"example.net/a b", "", true},
      {"", "", false},
      {"   ", "", false},
      {"/bin/sh", "", true},
      {"file:///etc/passwd", "", true},
      {"javascript:alert(1)", "", true},
      {"mailto:a@b", "", true},
      {QString(250, 'x'), "", true},
      {"https://" + QString(242, 'y'), "https://" + QString(242, 'y'), false},
  };
  AddRow(4, "Link", 1000);
  Module().Type4Table->First();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.left(40).toStdString());
    TType4EditForm dialog(&form_);
    dialog.show();
    auto* url = static_cast<QLineEdit*>(Typing(dialog, "URLEdit"));
    url->selectAll();
    // Empties the field first; in the rows that type nothing or only blanks, no earlier address
    // may remain.
    PressKey(url, Qt::Key_Delete);
    TypeKeys(url, c.typed);  // typed, not posted
    // The recorder keeps the calls of earlier cases, so each case looks only at what was added
    // since.
    const size_t before = ui_->Calls().size();
    dialog.ConnectButClick();
    const auto& calls = ui_->Calls();
    if (!c.opened.isEmpty()) {
      ASSERT_EQ(calls.size(), before + 1);
      EXPECT_EQ(calls.back().kind, Kind::WebAddress);
      EXPECT_EQ(calls.back().text, c.opened);
    } else if (c.refused) {
      ASSERT_EQ(calls.size(), before + 1);
      EXPECT_EQ(calls.back().kind, Kind::Information);
      EXPECT_EQ(calls.back().text, refused);
    } else {
      // An empty or blank address is passed over in silence, with neither a browser nor a message.
      EXPECT_EQ(calls.size(), before);
    }
    // Drops what was typed, so the next dialog starts from the stored row.
    Module().Type4Table->Cancel();
  }
  // The stored address is still empty after all cases: Browse used the text in the field and
  // posted nothing.
  EXPECT_EQ(StoredRows("type4.dat")[0]["URL"], "");
}

}  // namespace
