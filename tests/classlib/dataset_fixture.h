// The shared builder of the framework's dataset tests: a root component that
// owns an array dataset of a small journal (RecordNum auto-increment, Name
// string 20, Qty integer, Details memo) with N rows "Row1" .. "RowN",
// Qty 10, 20, ..., and helpers to keep only some calls of a log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/array_dataset.h"
#include "classlib/component.h"
#include "platform/exceptions.h"
#include "platform/format_settings.h"

inline std::vector<ArrayColumn> JournalColumns() {
  return {{"RecordNum", ftAutoInc}, {"Name", ftString, 20}, {"Qty", ftInteger}, {"Details", ftMemo}};
}

struct JournalFixture {
  explicit JournalFixture(int rows = 3) {
    for (int i = 1; i <= rows; ++i) {
      data->AddRow({Variant(i), Variant("Row" + std::to_string(i)), Variant(10 * i), Variant::Null()});
    }
  }

  FormatSettingsGuard settings;
  std::unique_ptr<TComponent> root = std::make_unique<TComponent>(nullptr);
  TArrayDataSet* data = new TArrayDataSet(root.get(), JournalColumns());
};

inline bool StartsWith(const std::string& entry, const std::string& prefix) {
  return entry.compare(0, prefix.size(), prefix) == 0;
}

// The log with each reload of the window (a fetch of the cursor's current
// row, then the fetches and repositionings that fill the window around it)
// written as one entry "Resync".
inline std::vector<std::string> CollapseResync(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  bool inResync = false;
  for (const std::string& entry : log) {
    if (entry == "GetRecord(current)") {
      out.push_back("Resync");
      inResync = true;
      continue;
    }
    if (inResync && (StartsWith(entry, "GetRecord") || StartsWith(entry, "InternalSetToRecord") ||
                     StartsWith(entry, "ClearCalcFields"))) {
      continue;
    }
    inResync = false;
    out.push_back(entry);
  }
  return out;
}

// The entries of log that start with one of the prefixes, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& log, const std::vector<std::string>& prefixes) {
  std::vector<std::string> kept;
  for (const std::string& entry : log) {
    for (const std::string& p : prefixes) {
      if (StartsWith(entry, p)) {
        kept.push_back(entry);
        break;
      }
    }
  }
  return kept;
}

// What Show answers, or "error" when it raises one of the system's exceptions.
template <typename Show>
std::string ShownOrError(Show&& show) {
  try {
    return show();
  } catch (const Exception&) {
    return "error";
  }
}

// The message of the exception Work raises ("no error" when none).
template <typename Work>
std::string ErrorOf(Work&& work) {
  try {
    work();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}
