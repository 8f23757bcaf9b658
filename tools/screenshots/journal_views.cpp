// The tables' headers come before any of Qt's (its keyword macros).
#include "components/table/varnel_table.h"

#include "tools/screenshots/journal_views.h"

#include <QToolButton>

#include <memory>
#include <stdexcept>

#include "app/data/datamodule.h"
#include "app/dialogs/edit_dialog.h"
#include "app/dialogs/edit_dialogs.h"
#include "app/forms/main_form.h"
#include "app/startup/open_dbs.h"
#include "classlib/dataset/field.h"
#include "components/session/session_unit.h"
#include "tools/screenshots/screenshot.h"

namespace {

class NoProgress : public OpeningProgress {
 public:
  void ShowLoading() override {}
  void Pause() override {}
};

// The data-access components and the data module for the screenshots'
// life, opened as the first start-up opens them (with the sample rows).
class ScreenshotData {
 public:
  ScreenshotData() {
    StartDataAccessComponents();
    module_ = std::make_unique<TDatamodule1>(nullptr);
    NoProgress progress;
    OpenDBs(progress, *module_);
  }
  ~ScreenshotData() {
    module_.reset();
    EndDataAccessComponents();
  }
  ScreenshotData(const ScreenshotData&) = delete;
  ScreenshotData& operator=(const ScreenshotData&) = delete;

  TDatamodule1& Module() { return *module_; }

 private:
  std::unique_ptr<TDatamodule1> module_;
};

void SaveDialog(TMainForm& form, int view, const QString& path) {
  std::unique_ptr<EditDialog> dialog = MakeEditDialog(view, &form);
  dialog->SetMode(QStringLiteral("Type%1").arg(view));
  SaveScreenshot(*dialog, path);
  dialog->hide();
}

}  // namespace

void SaveJournalViews(TMainForm& form, const QString& out) {
  ScreenshotData data;
  for (int view = 1; view <= 9; ++view) {
    auto* button = form.findChild<QToolButton*>(QStringLiteral("Type%1But").arg(view));
    if (button == nullptr) throw std::runtime_error("no speed button for a view");
    button->click();
    SaveScreenshot(form, out + QStringLiteral("/TMainForm-Type%1.png").arg(view));
  }
  for (int view = 1; view <= 4; ++view) {
    form.SetMode(QStringLiteral("Type%1").arg(view));
    SaveDialog(form, view, out + QStringLiteral("/TType%1EditForm.png").arg(view));
  }
  // A new journal entry, numbered as New numbers it, then dropped.
  form.SetMode(QStringLiteral("Type1"));
  TVarnelTable* journal = data.Module().Type1Table;
  journal->Insert();
  journal->FieldByName("Type1Num")->SetAsInteger(form.GetNextNum());
  SaveDialog(form, 1, out + QStringLiteral("/TType1EditForm-new.png"));
  journal->Cancel();
  form.PersonButClick();
}
