// Real key strokes on the X display the application draws on: each key goes
// through the X server (its XTEST extension) to the window that has the
// keyboard focus, as a person's typing would. For the tests under
// tests/<folder>/on_x.
//
//   XKeys keys;
//   if (!keys.Available()) GTEST_SKIP() << keys.Why();
//   keys.Stroke("Tab", {"Control_L"});  // returns once Qt has handled it
#pragma once

#include <QString>
#include <QStringList>

namespace testing_support {

class XKeys {
 public:
  // Opens a connection of its own to $DISPLAY.
  XKeys();
  ~XKeys();
  XKeys(const XKeys&) = delete;
  XKeys& operator=(const XKeys&) = delete;

  // Whether keys can be sent (an X display with the XTEST extension); Why
  // tells what is missing.
  bool Available() const { return display_ != nullptr; }
  QString Why() const { return why_; }

  // Presses the modifiers (key names such as "Control_L", "Shift_L",
  // "Alt_L") in order, strokes key ("Tab", "space", "v"), releases the
  // modifiers in reverse order, and processes Qt's events until the
  // application has received the key's release (whoever it reached).
  // Requires: Available(); a window of this application has the keyboard
  // focus (else the wait does not end).
  void Stroke(const QString& key, const QStringList& modifiers = {});

 private:
  void* display_ = nullptr;  // the X connection (Display*), owned
  QString why_;
};

}  // namespace testing_support
