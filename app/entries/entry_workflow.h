// EntryWorkflow: adding, editing and deleting the entries of the four
// record kinds on the data module's tables, as the main window's New, Edit
// and Delete buttons ask. Each worker acts only when the window's pending
// action is its own word, and only in a record view.
//
//   New:    post pending edits; insert; draw the number (a new activity is
//           not done); pending "Edit"; the dialog; post again.
//   Edit:   the kind's dialog owned by the window; OK posts, anything else
//           cancels; the view is shown again; pending "None".
//   Delete: post pending edits; ask; Yes deletes; the record controls
//           follow whether rows are left.
//
// Ownership: window is not owned and outlives the workflow. The data module
// is looked up (Datamodule1) at each call; without one nothing is done.
#pragma once

class EntryWindow;
class TDataSet;
class TDatamodule1;
struct EntryKind;

class EntryWorkflow {
 public:
  explicit EntryWorkflow(EntryWindow& window);

  void NewData();
  void EditData();
  void DeleteData();
  // The number drawn for the current view's kind; 0 in any other view.
  int GetNextNum();
  // Type1Table .. Type4Table in this order: posted (SaveData) or cancelled
  // (CancelData) when in edit or insert state.
  void SaveData();
  void CancelData();

 private:
  struct Target {
    const EntryKind* Kind = nullptr;  // null: nothing to do
    TDataSet* Table = nullptr;
  };
  TDatamodule1* Module() const;
  // When the pending action is action and a data module exists: posts the
  // pending edits, then answers the current record view's kind and table
  // (no kind in any other view).
  Target Begin(const char* action);

  EntryWindow& window_;  // not owned
};
