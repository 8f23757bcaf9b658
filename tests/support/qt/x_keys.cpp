#include "support/qt/x_keys.h"

#if ZELVO_HAVE_XTEST

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>

namespace testing_support {
namespace {

// Counts the key releases the application receives from the window system:
// each comes to one window (QWindow) first, then to its widgets.
class ReleaseCount : public QObject {
 public:
  ReleaseCount() { QApplication::instance()->installEventFilter(this); }
  ~ReleaseCount() override { QApplication::instance()->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease && watched->isWindowType()) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

}  // namespace
}  // namespace testing_support

// After Qt's names: Xlib's macros (KeyRelease, None, ...) would replace them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace testing_support {
namespace {

// Round trips to the server that a stroke's events may take to arrive.
constexpr int kRoundTrips = 8;

}  // namespace

XKeys::XKeys() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    why_ = "no X display";
    return;
  }
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(display);
    why_ = "the X server has no XTEST extension";
    return;
  }
  display_ = display;
}

XKeys::~XKeys() {
  if (display_ != nullptr) XCloseDisplay(static_cast<Display*>(display_));
}

void XKeys::Stroke(const QString& key, const QStringList& modifiers) {
  auto* display = static_cast<Display*>(display_);
  const auto send = [display](const QString& name, bool press) {
    const KeySym symbol = XStringToKeysym(name.toLatin1().constData());
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), press ? True : False, CurrentTime);
  };
  ReleaseCount releases;
  for (const QString& modifier : modifiers) send(modifier, true);
  send(key, true);
  send(key, false);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) send(*it, false);
  XSync(display, False);
  // The server has made the events. Each round trip brings Qt what they and
  // their handling caused (a menu opened, a popup closed) and has it handled.
  // A release can go to a popup that its press closed, which Qt drops, so
  // the count is waited for a few round trips at most, never for ever.
  const int expected = 1 + static_cast<int>(modifiers.size());
  for (int round = 0; round < kRoundTrips && releases.Count() < expected; ++round) QGuiApplication::sync();
}

}  // namespace testing_support

#else

namespace testing_support {

XKeys::XKeys() : why_("built without the XTEST library (scripts/install-deps.sh installs libxtst-dev)") {}

XKeys::~XKeys() = default;

void XKeys::Stroke(const QString&, const QStringList&) {}

}  // namespace testing_support

#endif
