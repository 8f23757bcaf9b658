// TType4EditForm: the link dialog, "Edit Internet Link": "Link Name" (first
// focus), "Link URL" with "Browse", "Category", "Link Description:" and the
// icon pic with Copy, Cut and Paste, on the current row of Type4Source.
#pragma once

#include "app/dialogs/picture_edit_dialog.h"

class DataEdit;

class TType4EditForm : public PictureEditDialog {
 public:
  explicit TType4EditForm(QWidget* owner);

  // Browse: ConnectBrowse("main").
  void ConnectButClick();
  // For "main": writes the address being typed into URL, then opens the
  // current row's URL when it is a web address (BrowseTargetOf); refuses
  // anything else with a message. Other modes do nothing.
  void ConnectBrowse(const QString& mode);

 private:
  DataEdit* url_ = nullptr;  // a child of the client area
};
