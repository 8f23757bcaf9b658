// The user's gestures, sent straight to a widget: keys, typing, the loss of
// the focus, mouse clicks and double clicks, and the wheel. Header-only.
#pragma once

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace testing_support {

// Typing: each character (a surrogate pair is one) as a key press and
// release; a "\n" is the Return key.
inline void TypeKeys(QWidget* target, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    QString one(text[i]);
    if (text[i].isHighSurrogate() && i + 1 < text.size()) one += text[++i];
    const bool newLine = one == QStringLiteral("\n");
    const int key = newLine ? Qt::Key_Return : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, newLine ? QStringLiteral("\r") : one);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, one);
    QApplication::sendEvent(target, &release);
  }
}

// A key press with modifiers (the key carries no text).
inline void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
}

// The focus leaves target as a Tab key takes it away (reason given).
inline void LoseFocus(QWidget* target, Qt::FocusReason reason = Qt::TabFocusReason) {
  QFocusEvent out(QEvent::FocusOut, reason);
  QApplication::sendEvent(target, &out);
}

// A left-button mouse event at at (target's coordinates): pressed, moved
// with the button down, or released.
inline void SendMouse(QWidget* target, QEvent::Type type, QPointF at) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A left click at at: press and release.
inline void Click(QWidget* target, QPointF at) {
  SendMouse(target, QEvent::MouseButtonPress, at);
  SendMouse(target, QEvent::MouseButtonRelease, at);
}

// A double click at at as the window system delivers it: press, release,
// then a double-click event in place of the second press, and its release.
inline void DoubleClick(QWidget* target, QPointF at) {
  Click(target, at);
  SendMouse(target, QEvent::MouseButtonDblClick, at);
  SendMouse(target, QEvent::MouseButtonRelease, at);
}

// The wheel turned notches steps towards the user (down) at at.
inline void WheelDown(QWidget* target, QPointF at, int notches) {
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

}  // namespace testing_support
