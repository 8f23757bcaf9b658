/*
 * Creates an OK or Cancel push button whose click ends the dialog around it with the matching
 * result.
 */
#include "ui/widgets/kind_button.h"

#include <QDialog>
#include <QPushButton>

#include "ui/interaction/modal_result.h"

QPushButton* AddKindButton(QWidget* parent, ButtonKind kind, const QString& name) {
  const bool ok = kind == ButtonKind::Ok;
  auto* button = new QPushButton(ok ? QStringLiteral("OK") : QStringLiteral("Cancel"), parent);
  button->setObjectName(name);
  button->setDefault(ok);
  button->setAutoDefault(ok);
  const int result = ok ? mrOk : mrCancel;
  QObject::connect(button, &QPushButton::clicked, button, [button, result] {
    // The window is looked up at the click, so the button may sit in a nested panel.
    if (auto* dialog = qobject_cast<QDialog*>(button->window())) dialog->done(result);
  });
  return button;
}
