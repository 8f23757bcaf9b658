// CloseOnSignal: SIGTERM and SIGINT close a window as its close box does
// (the window's close handling runs; a refusal keeps it open). The signal
// handler only writes a byte to a pipe; the window is closed from the
// event loop. One instance at a time; the handlers before it come back
// when it goes.
//
// Ownership: window is not owned and must outlive the object.
#pragma once

#include <csignal>

class QSocketNotifier;
class QWidget;

class CloseOnSignal {
 public:
  explicit CloseOnSignal(QWidget* window);
  ~CloseOnSignal();
  CloseOnSignal(const CloseOnSignal&) = delete;
  CloseOnSignal& operator=(const CloseOnSignal&) = delete;

 private:
  QWidget* window_;  // not owned
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;  // owned
  struct sigaction previous_term_ {};
  struct sigaction previous_int_ {};
};
