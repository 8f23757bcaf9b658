// Format: fills "%s" and "%d" of a message text, in order, with the given
// values; "%%" is one '%'. A placeholder without a value stays as it is and
// a value without a placeholder is dropped, so a faulty text never crashes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

class FormatArg {
 public:
  FormatArg(std::string_view text) : text_(text) {}
  FormatArg(const std::string& text) : text_(text) {}
  FormatArg(const char* text) : text_(text) {}
  template <typename I, typename = std::enable_if_t<std::is_integral_v<I>>>
  FormatArg(I value) : text_(std::to_string(value)) {}

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

std::string Format(std::string_view text, std::initializer_list<FormatArg> args);
