// EntryWindow: what the entry workflow needs of the main window. The main
// window implements it; the workflow never includes the window's header.
#pragma once

#include <QString>

class QWidget;

class EntryWindow {
 public:
  virtual ~EntryWindow();
  // ModeLabel: the current view ("Type1" .. "Type9") or another caption.
  virtual QString Mode() const = 0;
  // NextActionLabel: "New", "Edit", "Delete" or "None".
  virtual QString NextAction() const = 0;
  virtual void SetNextAction(const QString& action) = 0;
  // Enables or disables Edit and Delete, the view's grid and detail pane.
  virtual void EnableWidgets(bool flag) = 0;
  // Shows the current view again.
  virtual void ListData() = 0;
  // The owner of the edit dialogs.
  virtual QWidget* DialogOwner() = 0;
};
