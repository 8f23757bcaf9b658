#include "app/startup/close_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>

#include "ui/guard/message_guard.h"

namespace {

volatile std::sig_atomic_t signal_pipe_write = -1;

extern "C" void WriteSignalByte(int) {
  const int saved = errno;
  const char byte = 1;
  if (signal_pipe_write >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(signal_pipe_write, &byte, 1);
  }
  errno = saved;
}

// Closes box as its close box does; one that refuses (a box without a
// button to close with) is cancelled or hidden, which ends its loop too.
void CloseBox(QWidget* box) {
  box->close();
  if (!box->isVisible()) return;
  if (auto* dialog = qobject_cast<QDialog*>(box)) {
    dialog->reject();
  } else {
    box->hide();
  }
}

}  // namespace

CloseOnSignal::CloseOnSignal() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signal_pipe_write = pipe_[1];
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, Guarded([this] { Take(); }));
  struct sigaction action {};
  action.sa_handler = WriteSignalByte;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &previous_term_);
  sigaction(SIGINT, &action, &previous_int_);
}

CloseOnSignal::~CloseOnSignal() {
  if (notifier_ == nullptr) return;
  sigaction(SIGTERM, &previous_term_, nullptr);
  sigaction(SIGINT, &previous_int_, nullptr);
  signal_pipe_write = -1;
  delete notifier_;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void CloseOnSignal::SetWindow(QWidget* window) {
  window_ = window;
  window_closed_ = false;
}

void CloseOnSignal::Take() {
  char bytes[16];
  while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  requested_ = true;
  window_closed_ = false;
  Step();
}

void CloseOnSignal::Step() {
  QWidget* box = QApplication::activePopupWidget();
  if (box == nullptr) box = QApplication::activeModalWidget();
  if (box != nullptr) {
    CloseBox(box);
    // The box's loop ends when control goes back to it; the next step runs
    // at the next turn of whichever loop then runs.
    QTimer::singleShot(0, notifier_, Guarded([this] { Step(); }));
    return;
  }
  if (window_ != nullptr && !window_closed_) {
    window_closed_ = true;
    window_->close();
  }
}
