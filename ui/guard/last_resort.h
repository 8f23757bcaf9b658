// The last-resort report: an exception that leaves start-up (or the message
// loop) is shown in a box titled "Application Error" with the text
// "Exception <class> in module zelvo at <address>." and, on a new line, the
// exception's message; the process then ends with exit code 1.
#pragma once

#include <QString>

#include <exception>
#include <functional>

inline constexpr char kLastResortTitle[] = "Application Error";
inline constexpr int kLastResortExitCode = 1;

// The exception's class name as written in the code ("EDatabaseError").
QString ExceptionClassName(const std::exception& E);
// The report's text for E raised at address.
QString LastResortText(const std::exception& E, const void* Address);
// Shows the report through the interaction object; answers kLastResortExitCode.
int ReportLastResort(const std::exception& E);
// Runs body (start-up and the message loop) and answers its exit code, or,
// when an exception leaves it, the report's.
int RunWithLastResort(const std::function<int()>& Body);
