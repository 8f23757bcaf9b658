// The engine's headers before Qt's (Qt's keyword macros).
#include "components/session/session_unit.h"

#include "tools/screenshots/listing_windows.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "app/forms/main_form.h"
#include "app/graphs/graph_form.h"
#include "app/listings/listings.h"
#include "app/startup/journal_run.h"
#include "tools/journal_filler/journal_filler.h"
#include "tools/screenshots/fresh_folder.h"
#include "tools/screenshots/screenshot.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/modal_result.h"
#include "ui/interaction/preview_window.h"
#include "ui/interaction/printable_document.h"
#include "ui/interaction/progress_run.h"
#include "ui/interaction/scripted_interaction.h"
#include "ui/report/page_image.h"

namespace {

// The interaction object while the shots are taken: a modal window named
// in modals is shown and handed to its script; a preview goes to preview;
// everything else to the interaction object under it.
class ShootingInteraction : public Interaction {
 public:
  using ModalScript = std::function<int(QDialog&)>;

  explicit ShootingInteraction(Interaction& base) : base_(base), installed_(*this) {}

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
    QApplication::processEvents();
    const int result = script->second(dialog);
    dialog.hide();
    return result;
  }
  void OpenWebAddress(const QString& address) override { base_.OpenWebAddress(address); }
  void Preview(PrintableDocument& document) override {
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
  ComponentsRunning(const ComponentsRunning&) = delete;
  ComponentsRunning& operator=(const ComponentsRunning&) = delete;
};

void Click(QWidget& window, const QString& button) {
  auto* found = window.findChild<QPushButton*>(button);
  if (found == nullptr) throw std::runtime_error("no button " + button.toStdString());
  found->click();
}

void SaveImage(const QImage& image, const QString& path) {
  if (image.isNull() || !image.save(path, "PNG")) {
    throw std::runtime_error("cannot save the screenshot " + path.toStdString());
  }
}

// The shots, taken in the running journal's main window.
void ShootListingsAndGraphs(TMainForm& main_form, ShootingInteraction& shots, const QString& out,
                            const ScriptedInteraction& interaction) {
  int listing = 0;
  shots.preview = [&](PrintableDocument& document) {
    SaveImage(PageImage(document, 0), out + QStringLiteral("/Rep%1-page1.png").arg(listing));
  };
  shots.modals[QStringLiteral("ReportForm")] = [&](QDialog& window) {
    SaveScreenshot(window, out + "/TReportForm.png");
    for (listing = 1; listing <= kListingCount; ++listing) {
      Click(window, QString::fromLatin1(ListingOf(listing).button));
    }
    return static_cast<int>(mrOk);
  };
  Click(main_form, QStringLiteral("ReportsBut"));
  ExpectNoErrors(interaction, "TReportForm");

  int graph = 0;
  shots.modals[QStringLiteral("GenericGraphForm")] = [&](QDialog& window) {
    SaveScreenshot(window, out + QStringLiteral("/TGenericGraphForm-%1.png").arg(graph));
    return static_cast<int>(mrOk);
  };
  shots.modals[QStringLiteral("GraphForm")] = [&](QDialog& window) {
    SaveScreenshot(window, out + "/TGraphForm.png");
    for (graph = 1; graph <= kGraphCount; ++graph) static_cast<TGraphForm&>(window).Graph(graph);
    return static_cast<int>(mrOk);
  };
  Click(main_form, QStringLiteral("GraphsBut"));
  ExpectNoErrors(interaction, "TGraphForm");
}

// Runs the journal in the current folder with the main window handed to
// shoot; throws what shoot throws and when the journal fails.
void RunShots(const ScriptedInteraction& interaction, const std::function<void(TMainForm&)>& shoot) {
  std::string failure;
  JournalRunOptions options;
  options.PauseMilliseconds = 0;
  options.RunLoop = [&](TMainForm& main_form) {
    try {
      shoot(main_form);
    } catch (const std::exception& error) {
      failure = error.what();
    }
    main_form.close();
    return 0;
  };
  const int code = RunJournal(options);
  if (!failure.empty()) throw std::runtime_error(failure);
  ExpectNoErrors(interaction, "the journal");
  if (code != 0) throw std::runtime_error("the journal ended with code " + std::to_string(code));
}

// The preview window of every listing over a journal of 2,000 entries of
// each kind, as it opens.
void ShootFullListings(TMainForm& main_form, ShootingInteraction& shots, const QString& out,
                       const ScriptedInteraction& interaction) {
  int listing = 0;
  shots.preview = [&](PrintableDocument& document) {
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

}  // namespace

void SaveListingWindows(const QString& out, const QString& pics, ScriptedInteraction& interaction) {
  FreshJournalFolder folder(pics);
  ScopedMessageGuard guard;
  ComponentsRunning components;
  ShootingInteraction shots(interaction);
  RunShots(interaction, [&](TMainForm& main_form) {
    ShootListingsAndGraphs(main_form, shots, out, interaction);
  });
}

void SaveFullListings(const QString& out, const QString& pics, ScriptedInteraction& interaction) {
  FreshJournalFolder folder(pics);
  ScopedMessageGuard guard;
  ComponentsRunning components;
  filler::FillJournal(QDir::currentPath().toStdString(), 2000);
  ShootingInteraction shots(interaction);
  RunShots(interaction, [&](TMainForm& main_form) {
    ShootFullListings(main_form, shots, out, interaction);
  });
}
