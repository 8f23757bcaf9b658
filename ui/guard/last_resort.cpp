/*
 * Turns an exception that escapes the program's body into an error box and an exit code.
 * RunWithLastResort catches it and ReportLastResort shows it, with the text built by the two
 * functions above them.
 */
#include "ui/guard/last_resort.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/exceptions.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/interaction.h"

QString ExceptionClassName(const std::exception& E) {
  const char* mangled = typeid(E).name();
  int status = 0;
  // The demangler allocates its result with malloc, so the pointer must release it with free.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

QString LastResortText(const std::exception& E, const void* Address) {
  const auto address = static_cast<qulonglong>(reinterpret_cast<std::uintptr_t>(Address));
  // Padded to 16 digits: 0x1A2B becomes 0000000000001A2B.
  const QString hex = QStringLiteral("%1").arg(address, 16, 16, QLatin1Char('0')).toUpper();
  return QStringLiteral("Exception %1 in module zelvo at %2.\n").arg(ExceptionClassName(E), hex) + MessageText(E);
}

int ReportLastResort(const std::exception& E) {
  CurrentInteraction().ShowError(QString::fromLatin1(kLastResortTitle), LastResortText(E, &E));
  return kLastResortExitCode;
}

int RunWithLastResort(const std::function<int()>& Body) {
  try {
    return Body();
  } catch (const std::exception& e) {
    return ReportLastResort(e);
  } catch (...) {
    // A thrown value of another type offers no what(), so an Exception with fixed text is
    // reported.
    return ReportLastResort(Exception("Unknown exception"));
  }
}
