// The engine's headers before Qt's (Qt's keyword macros).
#include "components/session/session_unit.h"

#include "tools/screenshots/listing_windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "app/forms/main_form.h"
#include "app/graphs/graph_form.h"
#include "app/listings/listings.h"
#include "app/startup/journal_run.h"
#include "support/interaction/scripted_interaction.h"
#include "tools/journal_filler/journal_filler.h"
#include "tools/screenshots/filled_journal.h"
#include "tools/screenshots/fresh_folder.h"
#include "tools/screenshots/screenshot.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/modal_result.h"
#include "ui/interaction/preview_window.h"
#include "ui/interaction/printable_document.h"
#include "ui/interaction/progress_run.h"
#include "ui/report/page_image.h"

namespace {

// The interaction object while the shots are taken: a modal window named
// in modals is shown and handed to its script; a preview goes to preview;
// everything else to the interaction object under it.
class ShootingInteraction : public Interaction {
 public:
  using ModalScript = std::function<int(QDialog&)>;

  // Installs itself for as long as it lives. It keeps only a reference to base, which must outlive
  // it.
  explicit ShootingInteraction(Interaction& base) : base_(base), installed_(*this) {}

  // Scripts are found by the dialog's object name. The shooting functions store lambdas here, and
  // in preview, that refer to their own local variables, so an entry may be used only while the
  // function that set it is running.
  std::map<QString, ModalScript> modals;
  std::function<void(PrintableDocument&)> preview;

  void ShowError(const QString& title, const QString& text) override { base_.ShowError(title, text); }
  bool AskYesNo(const QString& title, const QString& question) override {
    return base_.AskYesNo(title, question);
  }
  void ShowInformation(const QString& title, const QString& text) override {
    base_.ShowInformation(title, text);
  }
  int RunModal(QDialog& dialog) override {
    const auto script = modals.find(dialog.objectName());
    if (script == modals.end()) return base_.RunModal(dialog);
    dialog.show();
    // The dialog is shown without an event loop of its own, so pending events are handled here to
    // let it appear before the script uses it. A script may open a further dialog, which comes
    // back into this method, and its return value stands for the user's answer.
    QApplication::processEvents();
    const int result = script->second(dialog);
    dialog.hide();
    return result;
  }
  void OpenWebAddress(const QString& address) override { base_.OpenWebAddress(address); }
  void Preview(PrintableDocument& document) override {
    // An empty function means nobody wants the document, and it goes to the object underneath.
    if (preview) {
      preview(document);
    } else {
      base_.Preview(document);
    }
  }
  void Print(PrintableDocument& document) override { base_.Print(document); }
  std::unique_ptr<ProgressRun> StartProgress(const QString& title, const QString& text) override {
    return base_.StartProgress(title, text);
  }

 private:
  Interaction& base_;
  ScopedInteraction installed_;
};

// The data-access components for the life of the object.
class ComponentsRunning {
 public:
  ComponentsRunning() { StartDataAccessComponents(); }
  ~ComponentsRunning() { EndDataAccessComponents(); }
  // A copy would end the components a second time when it is destroyed.
  ComponentsRunning(const ComponentsRunning&) = delete;
  ComponentsRunning& operator=(const ComponentsRunning&) = delete;
};

void Click(QWidget& window, const QString& button) {
  auto* found = window.findChild<QAbstractButton*>(button);
  if (found == nullptr) throw std::runtime_error("no button " + button.toStdString());
  // The click runs the button's handler before it returns, so a dialog or preview the handler
  // opens has been through its script by then. The callers rely on this to have their shots taken
  // when Click returns.
  found->click();
}

void SaveImage(const QImage& image, const QString& path) {
  if (image.isNull() || !image.save(path, "PNG")) {
    throw std::runtime_error("cannot save the screenshot " + path.toStdString());
  }
}

// The shots of the listings, taken in the running journal's main window;
// suffix marks the journal they show ("" for the samples).
void ShootListings(TMainForm& main_form, ShootingInteraction& shots, const QString& out,
                   const QString& suffix, const ScriptedInteraction& interaction) {
  // Shared by the two lambdas: the loop sets it, and the preview reads it to name its file.
  // Listing 2 gives Rep2-page1.png for the samples and Rep2-longest-page1.png for the suffix
  // "-longest".
  int listing = 0;
  shots.preview = [&](PrintableDocument& document) {
    SaveImage(PageImage(document, 0), out + QStringLiteral("/Rep%1%2-page1.png").arg(listing).arg(suffix));
  };
  shots.modals[QStringLiteral("ReportForm")] = [&](QDialog& window) {
    // This file name carries no suffix, so a shot of another journal would overwrite the one of
    // the samples.
    if (suffix.isEmpty()) SaveScreenshot(window, out + "/TReportForm.png");
    for (listing = 1; listing <= kListingCount; ++listing) {
      Click(window, QString::fromLatin1(ListingOf(listing).button));
    }
    return static_cast<int>(mrOk);
  };
  // The scripts must be in place before this click, because the whole round of listings happens
  // inside it.
  Click(main_form, QStringLiteral("ReportsBut"));
  ExpectNoErrors(interaction, "TReportForm");
}

// The graph window and its three enlarged graphs; suffix marks the journal
// they show ("" for the samples).
void ShootGraphs(TMainForm& main_form, ShootingInteraction& shots, const QString& out,
                 const QString& suffix, const ScriptedInteraction& interaction) {
  // Names the enlarged graph being shown: graph 3 gives TGenericGraphForm-3.png for the samples
  // and TGenericGraphForm-2000-3.png for the suffix "-2000".
  int graph = 0;
  shots.modals[QStringLiteral("GenericGraphForm")] = [&](QDialog& window) {
    SaveScreenshot(window, out + QStringLiteral("/TGenericGraphForm%1-%2.png").arg(suffix).arg(graph));
    return static_cast<int>(mrOk);
  };
  shots.modals[QStringLiteral("GraphForm")] = [&](QDialog& window) {
    SaveScreenshot(window, out + QStringLiteral("/TGraphForm%1.png").arg(suffix));
    // The cast relies on the object name "GraphForm" belonging to a TGraphForm alone. An enlarged
    // graph opened by this call reaches the script above through a nested RunModal, while graph
    // still holds its number.
    for (graph = 1; graph <= kGraphCount; ++graph) static_cast<TGraphForm&>(window).Graph(graph);
    return static_cast<int>(mrOk);
  };
  Click(main_form, QStringLiteral("GraphsBut"));
  ExpectNoErrors(interaction, "TGraphForm");
}

// The preview window of every listing over a journal of 2,000 entries of
// each kind, as it opens.
void ShootFullListings(TMainForm& main_form, ShootingInteraction& shots, const QString& out,
                       const ScriptedInteraction& interaction) {
  int listing = 0;
  shots.preview = [&](PrintableDocument& document) {
    // Builds the real preview window and shoots that, where ShootListings renders the first page
    // without a window. It lives only for this call, so one listing's window is gone before the
    // next button is pressed.
    PreviewWindow preview(document, &main_form);
    SaveScreenshot(preview, out + QStringLiteral("/PreviewWindow-Rep%1-2000.png").arg(listing));
    preview.hide();
  };
  shots.modals[QStringLiteral("ReportForm")] = [&](QDialog& window) {
    for (listing = 1; listing <= kListingCount; ++listing) {
      Click(window, QString::fromLatin1(ListingOf(listing).button));
    }
    return static_cast<int>(mrOk);
  };
  Click(main_form, QStringLiteral("ReportsBut"));
  ExpectNoErrors(interaction, "TReportForm");
}

using Shoot = std::function<void(TMainForm&, ShootingInteraction&)>;

// Runs the journal in a fresh folder, filled by fill first, and takes the
// shots once its main window is up.
void ShootJournal(const QString& pics, ScriptedInteraction& interaction,
                  const std::function<void(const QString& folder)>& fill, const Shoot& shoot) {
  // The order of these objects matters. The folder becomes current before the components start,
  // and in reverse the interaction object is taken out and the components end before the folder is
  // left and removed.
  FreshJournalFolder folder(pics);
  ScopedMessageGuard guard;
  ComponentsRunning components;
  ShootingInteraction shots(interaction);
  // The tables are filled after the components have started, which writing them requires, and
  // before RunJournal opens them.
  fill(QDir::currentPath());
  std::string failure;
  JournalRunOptions options;
  options.PauseMilliseconds = 0;
  // Takes the place of the program's event loop: it shoots, closes the main window and returns, so
  // the run ends by itself.
  options.RunLoop = [&](TMainForm& main_form) {
    try {
      shoot(main_form, shots);
    } catch (const std::exception& error) {
      // Only the message is kept, so that no exception passes through RunJournal. The main window
      // is still closed and the journal ends in its usual way before the failure is thrown again
      // below.
      failure = error.what();
    }
    main_form.close();
    return 0;
  };
  const int code = RunJournal(options);
  // The failure of a shot is reported first, as it says more than an error box found afterwards or
  // a bare exit code.
  if (!failure.empty()) throw std::runtime_error(failure);
  ExpectNoErrors(interaction, "the journal");
  if (code != 0) throw std::runtime_error("the journal ended with code " + std::to_string(code));
}

}  // namespace

void SaveListingWindows(const QString& out, const QString& pics, ScriptedInteraction& interaction) {
  // Nothing is filled in here, so the journal finds an empty folder and makes its tables with the
  // sample rows itself.
  ShootJournal(pics, interaction, [](const QString&) {}, [&](TMainForm& main_form, ShootingInteraction& shots) {
    ShootListings(main_form, shots, out, QString(), interaction);
    ShootGraphs(main_form, shots, out, QString(), interaction);
  });
  // One journal at real size: how many rows of each kind, how long their texts are, and what to
  // add to the file names so that the runs do not overwrite each other.
  struct RealSize {
    int entries;
    EntryValues values;
    const char* suffix;
  };
  // The first run tests many rows and the second long texts, for which 40 rows are enough: entries
  // 0 to 39 use each of the eight categories five times.
  for (const RealSize& size : {RealSize{2000, EntryValues::Ordinary, "-2000"},
                               RealSize{40, EntryValues::Longest, "-longest"}}) {
    ShootJournal(
        pics, interaction,
        [&](const QString& folder) { FillJournal(folder, pics, size.entries, size.values); },
        [&](TMainForm& main_form, ShootingInteraction& shots) {
          const QString suffix = QString::fromLatin1(size.suffix);
          for (int view = 1; view <= 4; ++view) {
            Click(main_form, QStringLiteral("Type%1But").arg(view));
            SaveScreenshot(main_form, out + QStringLiteral("/TMainForm-Type%1%2.png").arg(view).arg(suffix));
          }
          ShootGraphs(main_form, shots, out, suffix, interaction);
          // Listing pages are taken only for the longest texts. For 2,000 entries SaveFullListings
          // shoots the preview windows instead.
          if (size.values == EntryValues::Longest) ShootListings(main_form, shots, out, suffix, interaction);
        });
  }
}

void SaveFullListings(const QString& out, const QString& pics, ScriptedInteraction& interaction) {
  // The qualified name picks the journal filler's own routine, not the FillJournal of
  // filled_journal.h used above. Its 2,000 entries match the "-2000" that ShootFullListings writes
  // into its file names, so the two must change together.
  ShootJournal(
      pics, interaction, [](const QString& folder) { filler::FillJournal(folder.toStdString(), 2000); },
      [&](TMainForm& main_form, ShootingInteraction& shots) { ShootFullListings(main_form, shots, out, interaction); });
}
