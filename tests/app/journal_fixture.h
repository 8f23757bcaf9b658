// JournalTest: the window tests' fixture with the journal's data: a fresh
// folder, the data-access components started, the data module made (which
// creates the five tables in "data"), the counters at 1000 and the four
// record tables open, as the start-up leaves them after the first run.
// Rows are read back through a second table component opened shared.
// Header-only.
#pragma once

// The tables' headers come before any of Qt's (its keyword macros).
#include "components/table/varnel_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/data/datamodule.h"
#include "classlib/dataset/field.h"
#include "components/session/session_unit.h"
#include "app/forms_fixture.h"

namespace app_testing {

// One stored row: field name -> AsString.
using StoredRow = std::map<std::string, std::string>;

// The rows of table (e.g. "type1.dat") in primary order, read through a
// table component of its own, opened shared on the database "Brevant".
inline std::vector<StoredRow> StoredRows(const std::string& table_name) {
  TVarnelTable table(nullptr);
  table.SetDatabaseName("Brevant");
  table.SetTableName(table_name);
  table.Open();
  std::vector<StoredRow> rows;
  for (table.First(); !table.Eof(); table.Next()) {
    StoredRow row;
    for (int i = 0; i < table.FieldCount(); ++i) {
      TField* field = table.Fields()[i];
      row[field->FieldName()] = field->AsString();
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The counter of kind (1..4) in "defaults.dat".
inline int StoredCounter(int kind) {
  const auto rows = StoredRows("defaults.dat");
  return rows.empty() ? -1 : std::stoi(rows.front().at("NextType" + std::to_string(kind) + "Num"));
}

// Types text into widget as key presses, one character at a time ('\n' is
// the Return key).
inline void TypeKeys(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    const int key = c == QLatin1Char('\n') ? int{Qt::Key_Return} : int{c.toUpper().unicode()};
    const QString typed = c == '\n' ? QStringLiteral("\r") : QString(c);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    QApplication::sendEvent(widget, &release);
  }
}

// Presses and releases key (no text) in widget.
inline void PressKey(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

class JournalTest : public FormsTest {
 protected:
  JournalTest() : JournalTest(true) {}
  // start false: nothing is started until StartJournal (a test that forks
  // first).
  explicit JournalTest(bool start) {
    if (start) StartJournal();
  }
  void StartJournal() {
    ResetDataAccessComponents();
    module_ = std::make_unique<TDatamodule1>(nullptr);
    SetCounters(1000);
    for (TVarnelTable* table : RecordTables()) table->Open();
  }
  ~JournalTest() override {
    module_.reset();
    EndDataAccessComponents();
  }

  TDatamodule1& Module() { return *module_; }
  std::vector<TVarnelTable*> RecordTables() const {
    return {module_->Type1Table, module_->Type2Table, module_->Type3Table, module_->Type4Table};
  }

  // Stores value in all four counters through the data module's (closed
  // again) defaults table.
  void SetCounters(int value) {
    TVarnelTable* defaults = module_->DefaultsTable;
    defaults->Open();
    defaults->Edit();
    for (int kind = 1; kind <= 4; ++kind) {
      defaults->FieldByName("NextType" + std::to_string(kind) + "Num")->SetAsInteger(value);
    }
    defaults->Post();
    defaults->Close();
  }

  // Appends a row to the record table of kind (1..4) with name as its name
  // field and number as its number field.
  void AddRow(int kind, const std::string& name, int number) {
    static const char* const names[] = {"JournalName", "ActivityName", "ResourceName", "LinkName"};
    TVarnelTable* table = RecordTables()[kind - 1];
    table->Insert();
    table->FieldByName(names[kind - 1])->SetAsString(name);
    table->FieldByName("Type" + std::to_string(kind) + "Num")->SetAsInteger(number);
    table->Post();
  }

  std::unique_ptr<TDatamodule1> module_;
};

}  // namespace app_testing
