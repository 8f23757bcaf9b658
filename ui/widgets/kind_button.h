// Buttons of a kind: OK and Cancel buttons that close the dialog they are in
// with their modal result (mrOk, mrCancel). The OK button is the default
// button.
#pragma once

#include <QString>

class QPushButton;
class QWidget;

enum class ButtonKind { Ok, Cancel };

// A button of kind on parent (the dialog or a panel of it), named name,
// captioned "OK" or "Cancel". A click outside a dialog does nothing.
QPushButton* AddKindButton(QWidget* parent, ButtonKind kind, const QString& name);
