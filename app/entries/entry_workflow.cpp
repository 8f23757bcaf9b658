/*
 * Runs adding, editing and deleting on the table behind the window's current view. Adding and
 * deleting both start in Begin, which checks the pending action and posts unfinished edits; adding
 * then passes its new row to EditData by changing the pending action to "Edit". That action and
 * the view caption live in the window and are read afresh by the methods, so they must be set
 * before a call.
 */
#include "app/entries/entry_workflow.h"

#include "app/data/datamodule.h"
#include "app/data/save_data.h"
#include "app/dialogs/edit_dialog.h"
#include "app/dialogs/edit_dialogs.h"
#include "app/entries/entry_kinds.h"
#include "app/entries/entry_window.h"
#include "app/entries/next_number.h"
#include "app/titles.h"
#include "classlib/dataset/field.h"
#include "classlib/dataset/dataset.h"
#include "ui/interaction/interaction.h"
#include "ui/interaction/modal_result.h"

EntryWindow::~EntryWindow() = default;

EntryWorkflow::EntryWorkflow(EntryWindow& window) : window_(window) {}

TDatamodule1* EntryWorkflow::Module() const { return Datamodule1; }

EntryWorkflow::Target EntryWorkflow::Begin(const char* action) {
  if (window_.NextAction() != QLatin1String(action) || Module() == nullptr) return {};
  const EntryKind* kind = EntryKindOf(window_.Mode());
  // Posting comes before the kind is checked, so pending edits are stored even when the current
  // view has no entry table.
  SaveData();
  if (kind == nullptr) return {};
  return {kind, KindTable(*Module(), *kind)};
}

void EntryWorkflow::NewData() {
  const auto [kind, table] = Begin("New");
  if (kind == nullptr) return;
  table->Insert();
  try {
    // The counter is posted here, before the dialog opens. Cancelling the dialog drops the row but
    // not the number: after a cancelled 1041 the next entry gets 1042.
    const int number = GetNextNum();
    table->FieldByName(kind->NumberField)->SetAsInteger(number);
    if (kind->View == 2) table->FieldByName("Done")->SetAsBoolean(false);
  } catch (...) {
    // No row without its number: the insert goes with the failed drawing.
    table->Cancel();
    window_.SetNextAction(QStringLiteral("None"));
    throw;
  }
  window_.EnableWidgets(true);
  // EditData returns at once under any other pending action, which would leave the new row without
  // its dialog.
  window_.SetNextAction(QStringLiteral("Edit"));
  EditData();
  SaveData();
  window_.SetNextAction(QStringLiteral("None"));
}

void EntryWorkflow::EditData() {
  if (window_.NextAction() != QLatin1String("Edit")) return;
  if (Module() == nullptr) return;
  if (const EntryKind* kind = EntryKindOf(window_.Mode())) {
    std::unique_ptr<EditDialog> dialog = MakeEditDialog(kind->View, window_.DialogOwner());
    dialog->SetMode(QString::fromLatin1(kind->Mode));
    if (CurrentInteraction().RunModal(*dialog) == mrOk) {
      SaveData();
    } else {
      CancelData();
    }
  }
  window_.ListData();
  window_.SetNextAction(QStringLiteral("None"));
}

void EntryWorkflow::DeleteData() {
  const auto [kind, table] = Begin("Delete");
  if (kind == nullptr) return;
  const bool yes = CurrentInteraction().AskYesNo(QString::fromLatin1(kQuestionTitle),
                                                 QString::fromLatin1(kind->DeleteQuestion));
  if (yes) table->Delete();
  // The journal and link views refresh their controls after either answer.
  if (yes || kind->View == 1 || kind->View == 4) window_.EnableWidgets(!table->IsEmpty());
}

int EntryWorkflow::GetNextNum() {
  TDatamodule1* module = Module();
  const EntryKind* kind = EntryKindOf(window_.Mode());
  if (module == nullptr || kind == nullptr) return 0;
  return DrawNextNumber(*module->DefaultsTable, kind->CounterField);
}

void EntryWorkflow::SaveData() {
  // The :: reaches the free function, which this member's own name hides.
  if (TDatamodule1* module = Module()) ::SaveData(*module);
}

void EntryWorkflow::CancelData() {
  TDatamodule1* module = Module();
  if (module == nullptr) return;
  for (const EntryKind& kind : EntryKinds()) {
    TDataSet* table = KindTable(*module, kind);
    // Tables in any other state have nothing to cancel and are passed over.
    if (table->State() == dsEdit || table->State() == dsInsert) table->Cancel();
  }
}
