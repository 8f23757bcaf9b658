/*
 * Builds a message box from its kind without running it; the caller owns the box and learns the
 * pressed button from exec.
 */
#include "ui/interaction/message_box.h"

#include <QMessageBox>

#include "ui/interaction/interaction.h"

std::unique_ptr<QMessageBox> MakeMessageBox(MessageKind kind, const QString& title,
                                            const QString& text, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setObjectName(QStringLiteral("MessageBox"));
  box->setWindowTitle(title);
  // With Qt's default format, a text containing something like "<b>" could be shown as markup
  // instead of as typed.
  box->setTextFormat(Qt::PlainText);
  switch (kind) {
    case MessageKind::Error:
      box->setIcon(QMessageBox::Critical);
      box->setText(text);
      box->setStandardButtons(QMessageBox::Ok);
      break;
    case MessageKind::Question:
      box->setIcon(QMessageBox::Question);
      box->setText(QuestionText(text));
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // Pressing Enter therefore answers Yes.
      box->setDefaultButton(QMessageBox::Yes);
      break;
    case MessageKind::Information:
      box->setIcon(QMessageBox::Information);
      box->setText(text);
      box->setStandardButtons(QMessageBox::Ok);
      break;
  }
  return box;
}
