// ChildProcess: runs a test body in a fork()ed process and talks to it over
// two pipes, for multi-process tests (locks, share modes). Header-only.
//
//   ChildProcess child([](ChildProcess::Channel& ch) {
//     ... open files, take locks ...
//     ch.Send('r');                 // ready
//     ch.Receive();                 // wait for the parent's go
//     return 0;                     // the child's exit code
//   });
//   ASSERT_EQ(child.Receive(), 'r');
//   ... the parent's checks ...
//   child.Send('q');
//   EXPECT_EQ(child.Wait(), 0);
//
// Fork BEFORE opening the files the test is about: the child inherits the
// parent's open file descriptions and with them their locks. The child never
// returns into the test framework: it leaves with _exit(code); an exception
// escaping the body is exit code 99. Receive gives up after a timeout ('\0'),
// so a broken partner never hangs the suite. The destructor kills and reaps
// a child still running.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>

namespace testing_support {

class ChildProcess {
 public:
  class Channel {
   public:
    Channel(int read_fd, int write_fd) : read_fd_(read_fd), write_fd_(write_fd) {}
    bool Send(char c) {
      for (;;) {
        ssize_t n = ::write(write_fd_, &c, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
      }
    }
    // The next byte from the other side; '\0' on end, error or timeout.
    char Receive(int timeout_ms = 20000) {
      pollfd p{read_fd_, POLLIN, 0};
      for (;;) {
        int r = ::poll(&p, 1, timeout_ms);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return '\0';
        char c;
        ssize_t n = ::read(read_fd_, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        return n == 1 ? c : '\0';
      }
    }

   private:
    int read_fd_;
    int write_fd_;
  };

  explicit ChildProcess(const std::function<int(Channel&)>& body) {
    int to_child[2], to_parent[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (::pipe2(to_parent, O_CLOEXEC) != 0) {
      ::close(to_child[0]);
      ::close(to_child[1]);
      throw std::runtime_error("pipe");
    }
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(to_parent[0]);
      Channel channel(to_child[0], to_parent[1]);
      int code = 99;
      try {
        code = body(channel);
      } catch (...) {
        code = 99;
      }
      ::_exit(code);
    }
    ::close(to_child[0]);
    ::close(to_parent[1]);
    write_fd_ = to_child[1];
    read_fd_ = to_parent[0];
    channel_ = std::make_unique<Channel>(read_fd_, write_fd_);
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (read_fd_ >= 0) ::close(read_fd_);
    if (write_fd_ >= 0) ::close(write_fd_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Send(char c) { return channel_->Send(c); }
  char Receive(int timeout_ms = 20000) { return channel_->Receive(timeout_ms); }

  // Waits for the child's end: its exit code, or 128 + the signal that
  // ended it; once reaped, the same again.
  int Wait() {
    if (pid_ <= 0) return code_;
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    pid_ = -1;
    code_ = r < 0 ? -1 : CodeOf(status);
    return code_;
  }
  // True once the child has ended (without waiting); Wait gives its code.
  bool Ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    pid_ = -1;
    code_ = CodeOf(status);
    return true;
  }
  // Ends the child at once (as if it crashed) and reaps it.
  int Kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    return Wait();
  }

 private:
  static int CodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
  }

  pid_t pid_ = -1;
  int code_ = -1;
  int read_fd_ = -1;
  int write_fd_ = -1;
  std::unique_ptr<Channel> channel_;
};

}  // namespace testing_support
