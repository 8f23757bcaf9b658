// journal_bench: the journal as a keeper uses it, at real size. For journals
// of 0, 2,000 and 10,000 entries in each record table (a 50 KB picture on
// every photograph and link) it runs the program's own code, offscreen, and
// times each step a keeper waits for: the start to the main window (with
// the splash's pauses at 0), switching to each record view, opening the
// edit dialog, saving an entry, the first page of each listing on screen,
// each listing written as a PDF (with the peak memory of the process during
// the run) and the graph window.
//
//   journal_bench [--sizes=N,N,...] [--trials=N] [--dir=PATH] [--pics=PATH]
//                 [--only=STEP,...] [--reuse]
//
// STEP is start, views, edit, listings or graphs (default: all). --reuse
// keeps the journals of an earlier run with the same --dir.
//
// A step's figure is the best of the trials (default 3), in milliseconds;
// a step is timed until its window has been painted.

// The engine's headers before Qt's (Qt's keyword macros).
#include "components/session/session_unit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/forms/main_form.h"
#include "app/listings/listings.h"
#include "app/listings/report_form.h"
#include "app/startup/journal_run.h"
#include "tools/journal_filler/journal_filler.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/desktop_interaction.h"
#include "ui/interaction/modal_result.h"
#include "ui/interaction/pdf_output.h"
#include "ui/interaction/printable_document.h"
#include "ui/interaction/progress_run.h"
#include "ui/widgets/form_font.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
  std::vector<int> sizes{0, 2000, 10000};
  int trials = 3;
  std::string directory;
  QString pics = QStringLiteral(ZELVO_PICS_DIR);
  std::vector<std::string> only;
  bool reuse = false;

  bool Runs(const std::string& step) const {
    return only.empty() || std::find(only.begin(), only.end(), step) != only.end();
  }
};

// The items of a comma-separated list; false when one is empty.
bool Items(const std::string& list, std::vector<std::string>& items) {
  items.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = list.find(',', start);
    items.push_back(list.substr(start, comma == std::string::npos ? comma : comma - start));
    if (items.back().empty()) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool Parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--sizes=", 0) == 0) {
      std::vector<std::string> items;
      if (!Items(arg.substr(8), items)) return false;
      options.sizes.clear();
      for (const std::string& item : items) options.sizes.push_back(std::atoi(item.c_str()));
    } else if (arg.rfind("--only=", 0) == 0) {
      if (!Items(arg.substr(7), options.only)) return false;
    } else if (arg == "--reuse") {
      options.reuse = true;
    } else if (arg.rfind("--trials=", 0) == 0) {
      options.trials = std::max(1, std::atoi(arg.c_str() + 9));
    } else if (arg.rfind("--dir=", 0) == 0) {
      options.directory = arg.substr(6);
    } else if (arg.rfind("--pics=", 0) == 0) {
      options.pics = QString::fromStdString(arg.substr(7));
    } else {
      return false;
    }
  }
  return !options.sizes.empty();
}

// The process's peak resident memory in MB since the last reset.
void ResetPeakMemory() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

double PeakMemoryMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// Lets the window system draw what is pending, then paints widget at once.
void Painted(QWidget& widget) {
  QApplication::processEvents();
  widget.repaint();
}

// The interaction object of the benchmark: modal windows go to the script
// of the moment; a preview is the program's own, closed once its first page
// has been painted, or, while pdf_path is set, the listing is written there
// instead; a box or an unscripted window is recorded as a failure.
class BenchInteraction : public Interaction {
 public:
  std::function<int(QDialog&)> modal;
  QStringList failures;
  QString pdf_path;
  Clock::time_point preview_painted;
  int pages = 0;

  void ShowError(const QString& title, const QString& text) override { Fail(title + ": " + text); }
  bool AskYesNo(const QString& title, const QString& question) override {
    Fail(title + ": " + question);
    return false;
  }
  void ShowInformation(const QString& title, const QString& text) override { Fail(title + ": " + text); }
  int RunModal(QDialog& dialog) override {
    if (!modal) {
      Fail("unscripted window " + dialog.objectName());
      return mrCancel;
    }
    dialog.show();
    const int result = modal(dialog);
    dialog.hide();
    return result;
  }
  void OpenWebAddress(const QString&) override {}
  void Preview(PrintableDocument& document) override {
    if (!pdf_path.isEmpty()) {
      WriteDocumentPdf(document, pdf_path);
      pages = document.PageCount();
      return;
    }
    QTimer::singleShot(0, [this] {
      QWidget* preview = QApplication::activeModalWidget();
      if (preview == nullptr) return;
      Painted(*preview);
      preview_painted = Clock::now();
      preview->close();
    });
    desktop_.Preview(document);
  }
  void Print(PrintableDocument& document) override { desktop_.Print(document); }
  std::unique_ptr<ProgressRun> StartProgress(const QString& title, const QString& text) override {
    return desktop_.StartProgress(title, text);
  }

 private:
  void Fail(const QString& what) { failures << what; }
  DesktopInteraction desktop_;
};

template <class Step>
double Best(int trials, Step&& step) {
  double best = 1e300;
  for (int t = 0; t < trials; ++t) best = std::min(best, step());
  return best;
}

// Clicks the button of record view view (0 .. 3).
void ShowRecordView(TMainForm& form, int view) {
  switch (view) {
    case 0: form.PersonButClick(); break;
    case 1: form.Type2ButClick(); break;
    case 2: form.Type3ButClick(); break;
    default: form.Type4ButClick(); break;
  }
}

struct Figures {
  double start = 0;
  double views[4] = {};
  double edit[4] = {};
  double save[4] = {};
  double first_page[kListingCount] = {};
  double pdf[kListingCount] = {};
  double pdf_peak_mb[kListingCount] = {};
  int pages[kListingCount] = {};
  double graphs = 0;
};

void MeasureViews(TMainForm& form, int trials, Figures& figures) {
  for (int view = 0; view < 4; ++view) {
    figures.views[view] = Best(trials, [&] {
      form.Type5ButClick();  // from an information view each time
      Painted(form);
      const auto start = Clock::now();
      ShowRecordView(form, view);
      Painted(form);
      return MillisSince(start);
    });
  }
}

void MeasureEditing(TMainForm& form, BenchInteraction& ui, int trials, Figures& figures) {
  for (int view = 0; view < 4; ++view) {
    ShowRecordView(form, view);
    Painted(form);
    figures.edit[view] = Best(trials, [&] {
      Clock::time_point shown;
      ui.modal = [&](QDialog& dialog) {
        Painted(dialog);
        shown = Clock::now();
        return static_cast<int>(mrCancel);
      };
      const auto start = Clock::now();
      form.EditButClick();
      return std::chrono::duration<double, std::milli>(shown - start).count();
    });
    figures.save[view] = Best(trials, [&] {
      Clock::time_point pressed;
      ui.modal = [&](QDialog& dialog) {
        Painted(dialog);
        // The keeper types a letter into the first field, then presses OK.
        if (auto* edit = dialog.findChild<QLineEdit*>()) {
          edit->setFocus();
          QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
          QApplication::sendEvent(edit, &press);
        }
        pressed = Clock::now();
        return static_cast<int>(mrOk);
      };
      form.EditButClick();
      Painted(form);
      return MillisSince(pressed);
    });
    if (form.findChild<QDialog*>() != nullptr) QApplication::processEvents();
  }
  ui.modal = nullptr;
}

void MeasureListings(TMainForm& form, BenchInteraction& ui, const std::string& folder, int trials,
                     Figures& figures) {
  TReportForm reports(&form);
  for (int n = 1; n <= kListingCount; ++n) {
    figures.first_page[n - 1] = Best(trials, [&] {
      const auto start = Clock::now();
      ui.preview_painted = start;
      reports.GenReport(n);
      return std::chrono::duration<double, std::milli>(ui.preview_painted - start).count();
    });
    ui.pdf_path = QString::fromStdString(folder + "/listing.pdf");
    ResetPeakMemory();
    const auto start = Clock::now();
    reports.GenReport(n);
    figures.pdf[n - 1] = MillisSince(start);
    figures.pdf_peak_mb[n - 1] = PeakMemoryMb();
    figures.pages[n - 1] = ui.pages;
    QFile::remove(ui.pdf_path);
    ui.pdf_path.clear();
  }
}

void MeasureGraphs(TMainForm& form, BenchInteraction& ui, int trials, Figures& figures) {
  figures.graphs = Best(trials, [&] {
    Clock::time_point shown;
    ui.modal = [&](QDialog& dialog) {
      Painted(dialog);
      shown = Clock::now();
      return static_cast<int>(mrOk);
    };
    const auto start = Clock::now();
    form.Graphs();
    return std::chrono::duration<double, std::milli>(shown - start).count();
  });
  ui.modal = nullptr;
}

// One run of the journal in folder; measure gets the shown main window.
void RunJournalIn(const std::string& folder, BenchInteraction& ui,
                  const std::function<void(TMainForm&)>& measure, double* start_ms) {
  const QString saved = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(folder));
  std::string failure;
  JournalRunOptions options;
  options.PauseMilliseconds = 0;
  const auto start = Clock::now();
  options.RunLoop = [&](TMainForm& form) {
    Painted(form);
    if (start_ms != nullptr) *start_ms = MillisSince(start);
    try {
      measure(form);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    form.close();
    return 0;
  };
  const int code = RunJournal(options);
  QDir::setCurrent(saved);
  if (!failure.empty()) throw std::runtime_error(failure);
  if (!ui.failures.isEmpty()) throw std::runtime_error(ui.failures.join("; ").toStdString());
  if (code != 0) throw std::runtime_error("the journal ended with code " + std::to_string(code));
}

void CopyPictures(const QString& pics, const std::string& folder) {
  const QString target = QString::fromStdString(folder) + "/pics";
  QDir().mkpath(target);
  for (const QString& name : QDir(pics).entryList(QDir::Files)) {
    QFile::copy(pics + "/" + name, target + "/" + name);
  }
}

void RunSize(const Options& options, const std::string& base, BenchInteraction& ui, int entries) {
  const std::string folder = base + "/" + std::to_string(entries);
  std::filesystem::create_directories(folder);
  if (!options.reuse || !std::filesystem::exists(folder + "/data")) {
    std::fprintf(stderr, "filling %d entries per table...\n", entries);
    filler::FillJournal(folder, entries);
    CopyPictures(options.pics, folder);
  }

  Figures figures;
  if (options.Runs("start")) {
    figures.start = Best(options.trials, [&] {
      double took = 0;
      RunJournalIn(folder, ui, [](TMainForm&) {}, &took);
      return took;
    });
  }
  RunJournalIn(folder, ui,
               [&](TMainForm& form) {
                 if (options.Runs("views")) MeasureViews(form, options.trials, figures);
                 if (options.Runs("edit")) MeasureEditing(form, ui, options.trials, figures);
                 if (options.Runs("listings")) MeasureListings(form, ui, folder, options.trials, figures);
                 if (options.Runs("graphs")) MeasureGraphs(form, ui, options.trials, figures);
               },
               nullptr);

  std::printf("%d entries per table\n", entries);
  std::printf("  start to main window      %8.1f ms\n", figures.start);
  static const char* const kViews[4] = {"journal", "activities", "photos", "links"};
  for (int view = 0; view < 4; ++view) {
    std::printf("  %-10s view %8.1f ms, edit dialog %8.1f ms, save %8.1f ms\n", kViews[view],
                figures.views[view], figures.edit[view], figures.save[view]);
  }
  for (int n = 1; n <= kListingCount; ++n) {
    std::printf("  listing %d %-22s first page %8.1f ms, PDF %9.1f ms, peak %6.0f MB, %5d pages\n",
                n, ListingOf(n).caption, figures.first_page[n - 1], figures.pdf[n - 1],
                figures.pdf_peak_mb[n - 1], figures.pages[n - 1]);
  }
  std::printf("  graph window              %8.1f ms\n", figures.graphs);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s [--sizes=N,N,...] [--trials=N] [--dir=PATH] [--pics=PATH] "
                 "[--only=STEP,...] [--reuse]\n",
                 argv[0]);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setFont(DefaultFormFont());
  BenchInteraction ui;
  ScopedInteraction installed(ui);
  ScopedMessageGuard guard;

  const bool temporary = options.directory.empty();
  std::string base = options.directory;
  if (temporary) {
    char templ[] = "/tmp/journal_bench.XXXXXX";
    if (::mkdtemp(templ) == nullptr) {
      std::perror("journal_bench");
      return 1;
    }
    base = templ;
  }
  int code = 0;
  StartDataAccessComponents();
  try {
    for (int entries : options.sizes) RunSize(options, base, ui, entries);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "journal_bench: %s\n", e.what());
    code = 1;
  }
  EndDataAccessComponents();
  if (temporary) std::filesystem::remove_all(base);
  return code;
}
