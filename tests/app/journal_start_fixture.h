// JournalStartTest: the fixture of the start-up and schema tests: a fresh
// folder as the current directory holding the generated pictures in "pics",
// the scripted interaction object, the message guard, fresh data-access
// components and a fixed clock. Run() starts the journal there with no
// pauses and closes the main window as its close box does. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The engine's headers before Qt's (Qt's keyword macros).
#include "app/data/datamodule.h"
#include "app/startup/journal_run.h"
#include "app/titles.h"
#include "classlib/application.h"
#include "classlib/dataset/field.h"
#include "components/session/session_unit.h"
#include "components/table/varnel_table.h"
#include "engine/table/data_file.h"
#include "platform/date_time.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include "app/forms/main_form.h"
#include "support/test_interaction.h"
#include "ui/guard/message_guard.h"

namespace app_testing {

using Kind = ScriptedInteraction::CallKind;
// One row: field name -> value as text (BLOBs as their bytes).
using Row = std::map<std::string, std::string>;

// The fixed "now" of the tests: 14 March 2026, 15:30.
inline TDateTime TestNow() { return EncodeDate(2026, 3, 14) + 15.5 / 24; }

inline std::string GeneratedPicture(const std::string& name) {
  return std::string(ZELVO_PICS_DIR) + "/" + name;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Another process holding a table open shared, as a running journal does,
// until Release.
class TableHolder {
 public:
  // locked: the other process also holds the table lock.
  explicit TableHolder(const std::string& path, bool locked = false)
      : child_([path, locked](testing_support::ChildProcess::Channel& channel) {
          TDataFile table;
          table.SetFileName(path);
          table.OpenTable();
          if (locked) table.LockTable();
          channel.Send('r');
          channel.Receive();
          table.CloseTable();
          return 0;
        }) {}
  // Whether the table is open in the other process.
  bool Ready() { return child_.Receive() == 'r'; }
  // Lets go of the table; the other process's exit code.
  int Release() {
    child_.Send('q');
    return child_.Wait();
  }

 private:
  testing_support::ChildProcess child_;
};

class JournalStartTest : public ::testing::Test {
 protected:
  JournalStartTest() : current_(folder_.path()) {
    std::filesystem::create_directory(folder_.Path("pics"));
    for (const auto& entry : std::filesystem::directory_iterator(ZELVO_PICS_DIR)) {
      std::filesystem::copy_file(entry.path(), folder_.Path("pics/" + entry.path().filename().string()));
    }
    Application().Title = kApplicationTitle;
    ResetDataAccessComponents();
  }
  ~JournalStartTest() override { EndDataAccessComponents(); }

  // Starts the journal; in_loop runs while the main window is shown, with
  // the data module's tables open; then the window is closed. Answers the
  // exit code; 2 when the window refused to close.
  int Run(const std::function<void(TMainForm&)>& in_loop = {}) {
    shown_ = false;
    JournalRunOptions options;
    options.PauseMilliseconds = 0;
    options.RunLoop = [&](TMainForm& form) {
      shown_ = true;
      if (in_loop) in_loop(form);
      form.close();
      return form.isVisible() ? 2 : 0;
    };
    return RunJournal(options);
  }

  // Lets the event loop run until done(); a minute without it is a hang.
  static void ProcessEventsUntil(const std::function<bool()>& done) {
    for (QDeadlineTimer hang(60000); !done() && !hang.hasExpired();) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      if (!done()) QThread::msleep(1);
    }
  }

  // Every row of data/<table> in its primary order, read through a table
  // component of its own.
  std::vector<Row> Rows(const std::string& table) const {
    TVarnelTable reader(nullptr);
    reader.SetDatabaseName(folder_.Path("data"));
    reader.SetTableName(table);
    reader.Open();
    std::vector<Row> rows;
    for (reader.First(); !reader.Eof(); reader.Next()) {
      Row row;
      for (int i = 0; i < reader.FieldCount(); ++i) {
        TField* field = reader.Fields()[i];
        row[field->FieldName()] = field->AsString();
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The rows of the four record tables and the counters.
  std::map<std::string, std::vector<Row>> Snapshot() const {
    std::map<std::string, std::vector<Row>> all;
    for (const char* table : {"type1.dat", "type2.dat", "type3.dat", "type4.dat", "defaults.dat"}) {
      all[table] = Rows(table);
    }
    return all;
  }
  Row Counters() const { return Rows("defaults.dat").at(0); }

  std::vector<ScriptedInteraction::Call> Errors() const { return ui_.get().CallsOf(Kind::Error); }

  testing_support::TempDir folder_;
  testing_support::ScopedCurrentDirectory current_;
  mutable testing_support::TestInteraction ui_;
  ScopedMessageGuard guard_;
  ClockGuard clock_{TestNow()};
  bool shown_ = false;
};

}  // namespace app_testing
