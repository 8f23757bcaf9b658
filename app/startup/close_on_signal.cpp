#include "app/startup/close_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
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

}  // namespace

CloseOnSignal::CloseOnSignal(QWidget* window) : window_(window) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  signal_pipe_write = pipe_[1];
  notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, window_, Guarded([this] {
                     char bytes[16];
                     while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
                     }
                     window_->close();
                   }));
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
