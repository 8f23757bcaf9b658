// The road of an entry, end to end and offscreen, in the journal as it
// runs after its first start: for each kind, New (typed through the
// controls, OK), Edit (a change, OK), New then Cancel, Delete answered No
// and Yes, each step checked on disk through a second table component.
#include "app/journal_start_fixture.h"

#include "app/journal_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/forms/main_form.h"
#include "ui/interaction/modal_result.h"

using app_testing::JournalStartTest;
using app_testing::Kind;
using app_testing::Row;
using app_testing::TypeKeys;

namespace {

struct Typed {
  const char* control;  // objectName in the dialog
  const char* text;     // typed keys ('\n' is Return)
  const char* field;    // the field it lands in
  const char* stored;   // the field's stored text
};

struct RoadCase {
  int kind;
  const char* dialog;
  const char* table;
  const char* name_control;
  const char* name_field;
  std::vector<Typed> typed;
  const char* picture_field;  // pasted from the clipboard; "" for none
};

const std::vector<RoadCase>& Cases() {
  static const std::vector<RoadCase> cases = {
      {1, "Type1EditForm", "type1.dat", "JournalNameEdit", "JournalName",
       {{"JournalNameEdit", "Tank day", "JournalName", "Tank day"},
        {"CategoryCombo", "Fish Health", "Category", "Fish Health"},
        {"JournalDateEdit", "12/24/2026", "JournalDate", "12/24/2026"},
        {"DetailsMemo", "Line one\nLine two", "Details", "Line one\r\nLine two"}},
       ""},
      {2, "Type2EditForm", "type2.dat", "ActivityNameEdit", "ActivityName",
       {{"ActivityNameEdit", "Clean filter", "ActivityName", "Clean filter"},
        {"CategoryCombo", "Tank Maintenance", "Category", "Tank Maintenance"},
        {"ActivityDateEdit", "1/5/2027", "ActivityDate", "1/5/2027"},
        {"DueDateEdit", "1/9/2027", "DueDate", "1/9/2027"},
        {"DetailsMemo", "Rinse\nRefit", "Details", "Rinse\r\nRefit"}},
       ""},
      {3, "Type3EditForm", "type3.dat", "ResourceNameEdit", "ResourceName",
       {{"ResourceNameEdit", "Red male", "ResourceName", "Red male"},
        {"PhotoDateEdit", "2/1/2027", "PhotoDate", "2/1/2027"},
        {"DetailsMemo", "Morning\nLight", "Details", "Morning\r\nLight"}},
       "Pic"},
      {4, "Type4EditForm", "type4.dat", "LinkNameEdit", "LinkName",
       {{"LinkNameEdit", "Care pages", "LinkName", "Care pages"},
        {"URLEdit", "https://example.org/care", "URL", "https://example.org/care"},
        {"CategoryCombo", "Research", "Category", "Research"},
        {"DetailsMemo", "Read\nLater", "Details", "Read\r\nLater"}},
       "pic"},
  };
  return cases;
}

QWidget* Control(QDialog& dialog, const char* name) {
  auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->lineEdit();
  return widget;
}

int Click(QDialog& dialog, const char* button) {
  dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
  return dialog.result();
}

class EntryRoadTest : public JournalStartTest {
 protected:
  // The keeper's rows of table: those numbered from 1000 on.
  std::vector<Row> KeepersRows(const char* table, int kind) const {
    std::vector<Row> rows;
    for (const Row& row : Rows(table)) {
      if (std::stoi(row.at("Type" + std::to_string(kind) + "Num")) >= 1000) rows.push_back(row);
    }
    return rows;
  }
  int Counter(int kind) const {
    return std::stoi(Counters().at("NextType" + std::to_string(kind) + "Num"));
  }
  void Road(TMainForm& form);
};

TEST_F(EntryRoadTest, EachKindIsAddedEditedCancelledAndDeletedThroughItsDialog) {
  ASSERT_EQ(Run(), 0);  // the first run, with its samples
  ASSERT_EQ(Run([&](TMainForm& form) { Road(form); }), 0);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(ui_->UnusedAnswers(), 0u);
}

void EntryRoadTest::Road(TMainForm& form_) {
  QImage pasted(12, 9, QImage::Format_RGB32);
  pasted.fill(QColor(200, 30, 30));
  for (const RoadCase& c : Cases()) {
    SCOPED_TRACE(c.dialog);
    const size_t samples = Rows(c.table).size();
    form_.SetMode(QStringLiteral("Type%1").arg(c.kind));
    form_.ListData();

    // New, typed through the controls, OK.
    ui_->ScriptDialog(
        [&](QDialog& dialog) {
          EXPECT_EQ(dialog.findChild<QWidget*>("ModeLabel")->property("text").toString(),
                    QStringLiteral("Type%1").arg(c.kind));
          for (const Typed& t : c.typed) TypeKeys(Control(dialog, t.control), t.text);
          if (*c.picture_field != '\0') {
            QApplication::clipboard()->setImage(pasted);
            Click(dialog, "PasteBut");
          }
          return Click(dialog, "OKBut");
        },
        c.dialog);
    form_.NewButClick();
    std::vector<Row> rows = KeepersRows(c.table, c.kind);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Rows(c.table).size(), samples + 1);
    for (const Typed& t : c.typed) EXPECT_EQ(rows[0][t.field], t.stored) << t.field;
    EXPECT_EQ(rows[0]["Type" + std::to_string(c.kind) + "Num"], "1000");
    if (c.kind == 2) {
      EXPECT_EQ(rows[0]["Done"], "False");
    }
    if (*c.picture_field != '\0') {
      EXPECT_EQ(rows[0][c.picture_field].substr(0, 2), "BM");
    }
    EXPECT_EQ(Counter(c.kind), 1001);
    EXPECT_EQ(form_.NextAction(), "None");

    // Edit: a change, OK.
    ui_->ScriptDialog(
        [&](QDialog& dialog) {
          // The first field comes with its text selected: End keeps it.
          app_testing::PressKey(Control(dialog, c.name_control), Qt::Key_End);
          TypeKeys(Control(dialog, c.name_control), " too");
          return Click(dialog, "OKBut");
        },
        c.dialog);
    form_.EditButClick();
    rows = KeepersRows(c.table, c.kind);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][c.name_field], std::string(c.typed[0].stored) + " too");

    // New, then Cancel: no row, the counter keeps its advance.
    ui_->ScriptDialog(
        [&](QDialog& dialog) {
          TypeKeys(Control(dialog, c.name_control), "dropped");
          return Click(dialog, "CancelBut");
        },
        c.dialog);
    form_.NewButClick();
    EXPECT_EQ(Rows(c.table).size(), samples + 1);
    EXPECT_EQ(Counter(c.kind), 1002);

    // Delete: No keeps the row, Yes deletes it.
    ui_->AnswerQuestion(false);
    form_.DeleteButClick();
    EXPECT_EQ(Rows(c.table).size(), samples + 1);
    ui_->AnswerQuestion(true);
    form_.DeleteButClick();
    EXPECT_TRUE(KeepersRows(c.table, c.kind).empty());
    EXPECT_EQ(Rows(c.table).size(), samples);
  }
  const auto questions = ui_->CallsOf(Kind::Question);
  ASSERT_EQ(questions.size(), 8u);
  EXPECT_EQ(questions[0].text, "Delete This Journal Entry?");
  EXPECT_EQ(questions[2].text, "Delete This Activity Entry?");
  EXPECT_EQ(questions[4].text, "Delete This Resource Log Entry?");
  EXPECT_EQ(questions[6].text, "Delete This Internet Link?");
}

}  // namespace
