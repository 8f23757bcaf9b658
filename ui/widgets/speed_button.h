// SpeedButton: a tool button with its glyph above its caption. It never
// takes the keyboard focus.
#pragma once

#include <QIcon>
#include <QString>
#include <QToolButton>

class SpeedButton : public QToolButton {
 public:
  SpeedButton(const QString& caption, const QIcon& glyph, QWidget* parent);
};
