/*
 * Sets up a tool button in its constructor: the caption under a 24-pixel icon, without keyboard
 * focus.
 */
#include "ui/widgets/speed_button.h"

SpeedButton::SpeedButton(const QString& caption, const QIcon& glyph, QWidget* parent)
    : QToolButton(parent) {
  setText(caption);
  setIcon(glyph);
  setIconSize(QSize(24, 24));
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setFocusPolicy(Qt::NoFocus);
}
