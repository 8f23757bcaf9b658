/*
 * Builds the frame shared by the edit dialogs and decides how they end. The constructor makes the
 * header, status bar and client area; a derived constructor then puts its fields into Client(),
 * names the first one for the focus and calls FitClient(). Showing the dialog applies that focus,
 * and closing goes through done(), which holds an mrOk back until the input is written.
 */
#include "app/dialogs/edit_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "ui/controls/data_control.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/modal_result.h"
#include "ui/widgets/align.h"
#include "ui/widgets/header_strip.h"
#include "ui/widgets/kind_button.h"
#include "ui/widgets/named.h"
#include "ui/widgets/scroll_box.h"
#include "ui/widgets/status_bar.h"
#include "ui/widgets/window_placement.h"
#include "ui/widgets/form_font.h"

EditDialog::EditDialog(QWidget* owner, const Frame& frame) : QDialog(owner) {
  setObjectName(QString::fromLatin1(frame.Name));
  setWindowTitle(QString::fromLatin1(frame.Caption));
  setFont(DefaultFormFont());
  Named(new HeaderStrip(QString::fromLatin1(frame.Heading), this, 26), QStringLiteral("Header"));
  AddStatusBar(this, QStringLiteral("StatusBar1"));
  client_ = Named(new ScrollBox(this), QStringLiteral("ClientBox"));
  SetAlign(client_, Align::Client);
  AddKindButton(Client(), ButtonKind::Ok, QStringLiteral("OKBut"))->setGeometry(8, 8, 75, 25);
  AddKindButton(Client(), ButtonKind::Cancel, QStringLiteral("CancelBut"))
      ->setGeometry(88, 8, 75, 25);
  mode_label_ = Named(new QLabel(this), QStringLiteral("ModeLabel"));
  mode_label_->setTextFormat(Qt::PlainText);
  mode_label_->hide();
  PlaceCentred(this, frame.Width, frame.Height);
  Realign(this);
}

void EditDialog::SetMode(const QString& mode) { mode_label_->setText(mode); }

QString EditDialog::Mode() const { return mode_label_->text(); }

QWidget* EditDialog::Client() const { return client_->Content(); }

void EditDialog::FitClient() { client_->FitContent(); }

void EditDialog::FormActivate() {
  if (first_focus_ != nullptr) first_focus_->setFocus(Qt::ActiveWindowFocusReason);
}

void EditDialog::done(int result) {
  // When the write fails, QDialog::done is not reached and the dialog stays open. Other results
  // skip the write, so cancelling is not held up by input that would be refused.
  if (result == mrOk && !WriteDataControls(*this)) return;
  QDialog::done(result);
}

// Ends with mrCancel in place of the Rejected result that QDialog's own reject() gives.
void EditDialog::reject() { done(mrCancel); }

void EditDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, for example when a minimized window is
  // restored; the focus then stays where the user left it.
  if (!event->spontaneous()) RunGuarded(nullptr, [this] { FormActivate(); });
}
