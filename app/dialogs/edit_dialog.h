// EditDialog: the common frame of the edit dialogs: centred, a lowered
// header strip with the bold heading, a scrolling client area whose top row
// holds OK (mrOk) and Cancel (mrCancel), an empty status bar and the hidden
// ModeLabel the caller writes the view into. The close box and Escape end
// it with mrCancel. OK first writes every data-aware control's pending
// input; a refusal shows the field's message and keeps the dialog open.
// The dialog never posts, cancels or moves the table.
//
// Names: "Header", "ClientBox", "OKBut", "CancelBut", "StatusBar1",
// "ModeLabel".
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QWidget;
class ScrollBox;

class EditDialog : public QDialog {
 public:
  struct Frame {
    const char* Name;     // objectName: "Type1EditForm" ..
    const char* Caption;
    const char* Heading;
    int Width;            // client size
    int Height;
  };

  // owner (may be null) owns the dialog in Qt's sense; the creator frees it.
  EditDialog(QWidget* owner, const Frame& frame);

  void SetMode(const QString& mode);
  QString Mode() const;

  // OnActivate: the focus goes to the first field.
  void FormActivate();

  // mrOk only once every control's input is written.
  void done(int result) override;
  void reject() override;

 protected:
  // The parent of the fields (the scroll box's content); fields start at
  // FieldsTop().
  QWidget* Client() const;
  static int FieldsTop() { return 40; }
  void SetFirstFocus(QWidget* control) { first_focus_ = control; }
  // Sizes the scroll box's content to its fields.
  void FitClient();

  void showEvent(QShowEvent* event) override;

 private:
  ScrollBox* client_ = nullptr;       // a child of this dialog
  QLabel* mode_label_ = nullptr;      // a child of this dialog
  QWidget* first_focus_ = nullptr;    // a child of the client area; may be null
};
