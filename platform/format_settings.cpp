/*
 * Holds the single settings object of the process and swaps its contents for the life of a guard.
 * A guard restores a full copy, so nested guards must go in reverse order of creation.
 */
#include "platform/format_settings.h"

namespace {

TFormatSettings& Current() {
  static TFormatSettings settings;
  return settings;
}

}  // namespace

DateOrder GetDateOrder(const std::string& shortDateFormat) {
  // The first of d, m, y (any case) decides; "e" (era year) counts as y.
  for (char c : shortDateFormat) {
    switch (c) {
      case 'e': case 'E': case 'y': case 'Y': return DateOrder::YMD;
      case 'm': case 'M': return DateOrder::MDY;
      case 'd': case 'D': return DateOrder::DMY;
      default: break;
    }
  }
  // A format without any of these letters, such as an empty one, counts as month first.
  return DateOrder::MDY;
}

TFormatSettings& FormatSettings() { return Current(); }

TFormatSettings DefaultFormatSettings() { return TFormatSettings{}; }

FormatSettingsGuard::FormatSettingsGuard() : saved_(Current()) { Current() = TFormatSettings{}; }

FormatSettingsGuard::FormatSettingsGuard(const TFormatSettings& pinned) : saved_(Current()) {
  Current() = pinned;
}

FormatSettingsGuard::~FormatSettingsGuard() { Current() = saved_; }
