// Base exception classes of the runtime stand-in. Every error the system raises
// derives from Exception and carries its text in Message.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : Message(std::move(message)) {}
  ~Exception() override;

  const char* what() const noexcept override { return Message.c_str(); }

  std::string Message;
};

// The class library's database error: misuse of a component, and the base of
// the engine's exception.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// A text that is not a valid value of the wanted type, or a value out of range.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};
