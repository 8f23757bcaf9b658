// PasswordDialogView: the modal window "Enter password" over a
// TPasswordDialogModel. The controls carry the component names (GroupBox1,
// Edit, AddButton, RemoveButton, RemoveAllButton, OKButton, CancelButton);
// every handler runs on the model inside the message guard and the view then
// shows the model's state again. OK (the default button, Enter) runs
// OKButtonClick and closes with mrOk when it succeeds; Cancel, Escape and the
// close box close with mrCancel.
//
// Ownership: the model is not owned and must outlive the view.
#pragma once

#include <QDialog>
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class TPasswordDialogModel;

class PasswordDialogView : public QDialog {
  Q_OBJECT

 public:
  explicit PasswordDialogView(TPasswordDialogModel& model, QWidget* parent = nullptr);

  void reject() override;

 private:
  QGroupBox* BuildPasswordBox();
  void BuildButtons();
  void Connect();
  // Runs handler on the model inside the message guard (an exception goes
  // to the application's handler, the error box), then shows the model.
  // Answers whether the handler ran to its end.
  bool Run(const std::function<void()>& handler);
  // Edit text, enabled states and the focus as the model has them.
  void ShowModel();

  void OnEdited(const QString& text);
  void OnAdd();
  void OnRemove();
  void OnRemoveAll();
  void OnOk();

  TPasswordDialogModel& model_;  // not owned
  QLineEdit* edit_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* remove_all_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};
