// CloseOnSignal: SIGTERM and SIGINT end the program as the keeper would.
// Every popup and modal window open is closed as its close box does (a
// question answers No, an error box OK, a dialog cancels), one at a time as
// each gives way; once none is left, the window given to SetWindow is
// closed as its close box does (its close handling runs; a refusal keeps it
// open). A signal that comes before there is a window (during start-up)
// closes the boxes and is remembered: Requested() tells the start-up to
// end instead of running the message loop.
//
// The signal handler only writes a byte to a pipe; the work is done from
// whichever event loop runs. One instance at a time; the handlers before it
// come back when it goes.
//
// Ownership: the window is not owned and must outlive the object (or be
// unset first).
#pragma once

#include <csignal>

class QSocketNotifier;
class QWidget;

class CloseOnSignal {
 public:
  CloseOnSignal();
  ~CloseOnSignal();
  CloseOnSignal(const CloseOnSignal&) = delete;
  CloseOnSignal& operator=(const CloseOnSignal&) = delete;

  // The window a signal closes; null for none.
  void SetWindow(QWidget* window);
  // Whether a signal has been taken from the pipe.
  bool Requested() const { return requested_; }

 private:
  // Reads the pipe; starts ending.
  void Take();
  // One step of ending: closes the topmost popup or modal window and comes
  // back at the next turn of the loop, or closes the window when none is left.
  void Step();

  QWidget* window_ = nullptr;  // not owned
  int pipe_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;  // owned
  bool requested_ = false;
  bool window_closed_ = false;  // the window has been asked to close once
  struct sigaction previous_term_ {};
  struct sigaction previous_int_ {};
};
