/*
 * Converts between text and integers, floats, currency and date-times, with separators, names and
 * default formats taken from the shared FormatSettings. Number texts go through ParseInteger, or
 * through ParseDecimalText into a DecimalText that is then turned into a double or a Currency, so
 * both accept the same spelling. Date and time texts are read item by item by a Scanner, and
 * DateTimeFormatter walks a format string to produce them. The Try functions report failure by
 * their result; the throwing ones wrap them and raise EConvertError with the offending text.
 */
#include "platform/conversions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/exceptions.h"
#include "platform/format_settings.h"

namespace {

// Builds the message of the EConvertErrors, where what completes the sentence: 'abc' is not a
// valid integer value.
std::string Quoted(std::string_view s, const char* what) {
  std::string m;
  m.reserve(s.size() + 40);
  m += '\'';
  m.append(s);
  m += "' is not a valid ";
  m += what;
  return m;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The runtime's integer reading: blanks before, a sign, then decimal digits or
// a hex number ("$1F", "0x1F", "x1F"); nothing after. Hex fills the full
// unsigned width and wraps ("$FFFFFFFF" is -1 for 32 bits).
bool ParseInteger(std::string_view s, int bits, int64_t& out) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    neg = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i < n && (s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // At least one digit must follow the sign and the hex prefix, so an empty or blank text, "-",
  // "$" and "0x" all fail here.
  if (i >= n) return false;
  // The 64-bit width gets its own case because shifting a 64-bit value by 64 is undefined.
  const uint64_t widthMask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  uint64_t v = 0;
  if (hex) {
    for (; i < n; ++i) {
      const int h = HexValue(s[i]);
      if (h < 0) return false;
      // Tested before the shift, so no set bit is pushed out of the width. For 32 bits the bound
      // is 0x0FFFFFFF: a ninth significant hex digit fails, while leading zeros may be of any
      // number.
      if (v > (widthMask >> 4)) return false;
      v = (v << 4) | static_cast<uint64_t>(h);
    }
    // Two's complement of the given width, then the sign (wrapping).
    if (neg) v = (~v + 1) & widthMask;
    // The cast through 32 bits carries bit 31 into the upper half of out, which turns 0xFFFFFFFF
    // into -1 rather than 4294967295.
    if (bits == 32) {
      out = static_cast<int32_t>(static_cast<uint32_t>(v));
    } else {
      out = static_cast<int64_t>(v);
    }
    return true;
  }
  const uint64_t maxPos = widthMask >> 1;  // 2^(bits-1) - 1
  // The negative side reaches one further: with 32 bits "-2147483648" is accepted and "2147483648"
  // is not.
  const uint64_t limit = neg ? maxPos + 1 : maxPos;
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) return false;
    const uint64_t d = static_cast<uint64_t>(s[i] - '0');
    // The same as v * 10 + d > limit, but rearranged so that the test itself cannot overflow.
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  if (neg) {
    // The lowest value has no positive counterpart in its signed type, so for 64 bits negating it
    // would overflow; it is returned as a constant instead.
    out = v == maxPos + 1 ? (bits == 64 ? std::numeric_limits<int64_t>::min()
                                        : int64_t{std::numeric_limits<int32_t>::min()})
                          : -static_cast<int64_t>(v);
  } else {
    out = static_cast<int64_t>(v);
  }
  return true;
}

// A decimal number text split into its parts: sign, significant digits
// (no leading zeros) and the power of ten of the last digit.
struct DecimalText {
  // Held apart from digits so that a negative zero keeps its sign when it becomes a double.
  bool negative = false;
  std::string digits;  // empty for zero
  int64_t exponent = 0;  // value = digits * 10^exponent
};

// Reading of exponent digits stops adding once this is reached. The value then stays below
// 1000000, far out of range for both targets with ordinary digit counts, and cannot overflow
// however long the exponent text is.
constexpr int64_t kExponentCap = 100000;

// Blanks around, a sign, digits with the settings' decimal separator (at least
// one digit), an optional exponent. "inf", "nan", hex and thousand separators
// are not numbers.
bool ParseDecimalText(std::string_view s, DecimalText& out) {
  const char sep = FormatSettings().DecimalSeparator;
  size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  while (n > i && s[n - 1] == ' ') --n;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    out.negative = s[i] == '-';
    ++i;
  }
  int64_t fracDigits = 0;
  bool anyDigit = false, inFraction = false;
  for (; i < n; ++i) {
    const char c = s[i];
    if (IsDigit(c)) {
      anyDigit = true;
      // Leading zeros are not stored, but those behind the separator still count in fracDigits:
      // "0.05" gives digits "5" and exponent -2.
      if (!(out.digits.empty() && c == '0')) out.digits += c;
      if (inFraction) ++fracDigits;
    } else if (c == sep && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  int64_t exp = 0;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool expNeg = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      expNeg = s[i] == '-';
      ++i;
    }
    // An "e" must be followed by a digit, so "1e" and "1e+" are refused rather than read as 1.
    if (i >= n || !IsDigit(s[i])) return false;
    for (; i < n && IsDigit(s[i]); ++i) {
      if (exp < kExponentCap) exp = exp * 10 + (s[i] - '0');
    }
    if (expNeg) exp = -exp;
  }
  if (i != n) return false;
  // Drop trailing zeros of the digits into the exponent.
  while (!out.digits.empty() && out.digits.back() == '0') {
    // "1.50e3" arrives with digits "150" and exponent 3. Dropping the zero makes that "15" and 4,
    // and the two fraction digits bring the exponent to 2, which is 1500.
    out.digits.pop_back();
    ++exp;
  }
  out.exponent = exp - fracDigits;
  return true;
}

bool DecimalToDouble(const DecimalText& d, double& value) {
  if (d.digits.empty()) {
    value = d.negative ? -0.0 : 0.0;
    return true;
  }
  // Power of ten of the first digit: beyond double's range either way.
  const int64_t lead = d.exponent + static_cast<int64_t>(d.digits.size()) - 1;
  // These two bounds settle the hopeless cases early: too large is a failure, too small is a zero
  // with its sign. What lies near the limits of double is left to from_chars.
  if (lead > 309) return false;
  if (lead < -400) {
    value = d.negative ? -0.0 : 0.0;
    return true;
  }
  // The text handed over is plain digits with an exponent, such as "15e2". It holds no decimal
  // separator, so the user's setting does not matter to from_chars, which expects a point.
  std::string text = d.digits;
  text += 'e';
  text += IntToStr(d.exponent);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v,
                                 std::chars_format::scientific);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars reports overflow and underflow with the same error, so the position of the first
    // digit has to tell them apart.
    if (lead > 0) return false;  // overflow
    v = 0;                       // underflow
  } else if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  value = d.negative ? -v : v;
  return true;
}

// Scaled by 10'000, rounded half away from zero, within int64.
bool DecimalToCurrency(const DecimalText& d, Currency& value) {
  if (d.digits.empty()) {
    value = 0;
    return true;
  }
  // For "1.23456" the digits are "123456" and the exponent -5, so shift is -1 and keep is 5. The
  // loop gathers 12345, the next digit 6 rounds it up, and the result 12346 stands for 1.2346.
  const int64_t shift = d.exponent + 4;  // power of ten of the last digit, scaled
  const int64_t len = static_cast<int64_t>(d.digits.size());
  const uint64_t limit = d.negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t v = 0;
  int roundDigit = 0;
  const int64_t keep = len + shift;  // digits before the scaled point
  // The largest int64 magnitude has 19 digits, and the first digit is never zero, so more digits
  // cannot fit. This also bounds the loop below when the exponent is huge.
  if (keep > 19) return false;
  for (int64_t k = 0; k < keep; ++k) {
    // Places beyond the stored digits are zeros: "12" has keep 6 and grows to 120000.
    const uint64_t digit = k < len ? static_cast<uint64_t>(d.digits[k] - '0') : 0;
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  // With keep 0 the first digit decides, so "0.00005" rounds up to one unit. With a negative keep
  // the value is below a tenth of a unit and stays 0.
  if (keep >= 0 && keep < len) roundDigit = d.digits[keep] - '0';
  if (roundDigit >= 5) {
    // Rounding up may be what leaves the range, so the limit is checked once more before the
    // increment.
    if (v >= limit) return false;
    ++v;
  }
  if (d.negative) {
    value = v == (uint64_t{1} << 63) ? std::numeric_limits<int64_t>::min()
                                      : -static_cast<int64_t>(v);
  } else {
    value = static_cast<int64_t>(v);
  }
  return true;
}

// --- date and time texts ----------------------------------------------------

// The runtime's scanner: blanks (spaces) are skipped before every item.
struct Scanner {
  std::string_view s;
  // Never passes s.size(); Word relies on this when it subtracts the two.
  size_t pos = 0;

  void Blanks() {
    while (pos < s.size() && s[pos] == ' ') ++pos;
  }
  bool AtEnd() {
    Blanks();
    return pos >= s.size();
  }
  // Up to the first four significant digits; count of digits read.
  bool Number(int& number, int& count) {
    Blanks();
    size_t i = pos;
    int n = 0;
    // Reading stops once the value has four digits, so "20240115" yields 2024 and leaves "0115".
    // Leading zeros do not add to the value but do add to count: "0024" gives 24 with count 4.
    while (i < s.size() && IsDigit(s[i]) && n < 1000) {
      n = n * 10 + (s[i] - '0');
      ++i;
    }
    if (i == pos) return false;
    count = static_cast<int>(i - pos);
    pos = i;
    number = n;
    return true;
  }
  bool Char(char c) {
    Blanks();
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // Case-insensitive (ASCII) match of a word.
  bool Word(std::string_view w) {
    // A settings string may be empty. If it matched, an empty TimeAMString would mark every time
    // as a morning one.
    if (w.empty()) return false;
    Blanks();
    if (s.size() - pos < w.size()) return false;
    for (size_t k = 0; k < w.size(); ++k) {
      char a = s[pos + k], b = w[k];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
      if (a != b) return false;
    }
    pos += w.size();
    return true;
  }
};

int CurrentYear() {
  TTimeStamp ts;
  if (!TryDateTimeToTimeStamp(Now(), ts)) return 1899;
  int y, m, d;
  DecodeDate(TimeStampToDateTime(ts), y, m, d);
  return y;
}

bool ScanDate(Scanner& sc, TDateTime& value) {
  const TFormatSettings& fs = FormatSettings();
  const DateOrder order = GetDateOrder(fs.ShortDateFormat);
  int n1, n2, n3, l1, l2, l3;
  if (!(sc.Number(n1, l1) && sc.Char(fs.DateSeparator) && sc.Number(n2, l2))) return false;
  int y, m, d;
  // A second separator commits the text to three numbers: "1/2" is a date in the current year,
  // while "1/2/" fails.
  if (sc.Char(fs.DateSeparator)) {
    if (!sc.Number(n3, l3)) return false;
    int yearLen;
    switch (order) {
      case DateOrder::MDY: y = n3; yearLen = l3; m = n1; d = n2; break;
      case DateOrder::DMY: y = n3; yearLen = l3; m = n2; d = n1; break;
      default: y = n1; yearLen = l1; m = n2; d = n3; break;
    }
    // The length as typed decides, not the value: "24" is moved into a century, "0024" stays the
    // year 24.
    if (yearLen <= 2) {
      const int window = fs.TwoDigitYearCenturyWindow < 0     ? 0
                         : fs.TwoDigitYearCenturyWindow > 9999 ? 9999
                                                               : fs.TwoDigitYearCenturyWindow;
      const int base = CurrentYear() - window;
      // With the current year 2024 and a window of 50, base is 1974. "80" becomes 1980, while "24"
      // becomes 1924, lies before base and moves on to 2024. With window 0 the year stays in the
      // century of the current year.
      y += base / 100 * 100;
      if (window > 0 && y < base) y += 100;
    }
  } else {
    y = CurrentYear();
    if (order == DateOrder::DMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  sc.Char(fs.DateSeparator);  // a closing separator is allowed
  sc.Blanks();
  return TryEncodeDate(y, m, d, value);
}

bool ScanTime(Scanner& sc, TDateTime& value) {
  const TFormatSettings& fs = FormatSettings();
  int baseHour = -1;
  // The marker may stand before or after the time. Once one is found in front, none is looked for
  // behind, so a second marker is left over and fails the caller's end check.
  if (sc.Word(fs.TimeAMString) || sc.Word("AM")) {
    baseHour = 0;
  } else if (sc.Word(fs.TimePMString) || sc.Word("PM")) {
    baseHour = 12;
  }
  int hour, min = 0, sec = 0, msec = 0, len;
  if (!sc.Number(hour, len)) return false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(min, len)) return false;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(sec, len)) return false;
      // Milliseconds as a plain number: "1:02:03.5" is 5 ms.
      if (sc.Char(fs.DecimalSeparator) && !sc.Number(msec, len)) return false;
    }
  }
  if (baseHour < 0) {
    if (sc.Word(fs.TimeAMString) || sc.Word("AM")) {
      baseHour = 0;
    } else if (sc.Word(fs.TimePMString) || sc.Word("PM")) {
      baseHour = 12;
    }
  }
  if (baseHour >= 0) {
    // On the 12-hour clock only 1 to 12 are hours. Twelve counts as 0 before the half-day is
    // added, so 12 AM becomes 0 and 12 PM becomes 12.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  sc.Blanks();
  return TryEncodeTime(hour, min, sec, msec, value);
}

// --- formatting ---------------------------------------------------------------

std::string_view TrimZerosView(std::string_view s) {
  while (!s.empty() && s.back() == '0') s.remove_suffix(1);
  return s;
}

class DateTimeFormatter {
 public:
  explicit DateTimeFormatter(TDateTime value) : value_(value) {}

  void Append(std::string_view format, int level) {
    // The formats in the settings may themselves hold "c", "t" or "ddddd". Without this stop, a
    // ShortDateFormat containing "ddddd" would call itself without end.
    if (level >= 2) return;  // nested standard formats stop here
    const TFormatSettings& fs = FormatSettings();
    char lastToken = ' ';
    size_t i = 0;
    while (i < format.size()) {
      const char c = format[i];
      ++i;
      char token = AsciiUpper(c);
      if (token >= 'A' && token <= 'Z') {
        // "m" after an hour means minutes. Only letters outside quotes change lastToken, so the
        // colon in "hh:mm" does not break the link, whereas a further "mm" after the minutes is
        // the month again.
        if (token == 'M' && lastToken == 'H') token = 'N';
        lastToken = token;
      }
      auto count = [&] {
        int n = 1;
        // Only the identical character extends a run, so a change of case starts a new item:
        // "yyYY" prints the two-digit year twice.
        while (i < format.size() && format[i] == c) {
          ++i;
          ++n;
        }
        return n;
      };
      switch (token) {
        case 'Y': {
          const int n = count();
          DateParts();
          if (n <= 2) Number(year_ % 100, 2); else Number(year_, 4);
          break;
        }
        case 'M': {
          const int n = count();
          DateParts();
          if (n <= 2) Number(month_, n);
          else if (n == 3) out_ += fs.ShortMonthNames[month_ - 1];
          else out_ += fs.LongMonthNames[month_ - 1];
          break;
        }
        case 'D': {
          const int n = count();
          if (n <= 2) {
            DateParts();
            Number(day_, n);
          } else if (n == 3) {
            out_ += fs.ShortDayNames[WeekDay()];
          } else if (n == 4) {
            out_ += fs.LongDayNames[WeekDay()];
          } else if (n == 5) {
            Append(fs.ShortDateFormat, level + 1);
          } else {
            Append(fs.LongDateFormat, level + 1);
          }
          break;
        }
        case 'H': {
          int n = count();
          TimeParts();
          int h = hour_;
          // i already stands behind the "h" run, so that run does not end the search for a marker.
          // With one ahead, hour 0 shows as 12 and hour 13 as 1.
          if (TwelveHourClockAhead(format, i)) {
            if (h == 0) h = 12;
            else if (h > 12) h -= 12;
          }
          Number(h, n > 2 ? 2 : n);
          break;
        }
        case 'N': {
          const int n = count();
          TimeParts();
          Number(min_, n > 2 ? 2 : n);
          break;
        }
        case 'S': {
          const int n = count();
          TimeParts();
          Number(sec_, n > 2 ? 2 : n);
          break;
        }
        case 'Z': {
          const int n = count();
          TimeParts();
          Number(msec_, n > 3 ? 3 : n);
          break;
        }
        case 'T': {
          const int n = count();
          Append(n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, level + 1);
          break;
        }
        case 'C': {
          count();
          Append(fs.ShortDateFormat, level + 1);
          TimeParts();
          // A value at exactly midnight prints as a date alone.
          if (hour_ != 0 || min_ != 0 || sec_ != 0 || msec_ != 0) {
            out_ += ' ';
            Append(fs.LongTimeFormat, level + 1);
          }
          break;
        }
        case 'A': {
          // i has already moved past the "a", hence i - 1 here and a skip of one less than the
          // marker's length below.
          const std::string_view rest = format.substr(i - 1);
          if (StartsWithNoCase(rest, "AM/PM")) {
            TimeParts();
            // The letters are copied from the format, so "am/pm" prints in lower case and "AM/PM"
            // in upper case; "ampm" takes the strings of the settings instead.
            out_.append(rest.substr(hour_ >= 12 ? 3 : 0, 2));
            i += 4;
          } else if (StartsWithNoCase(rest, "A/P")) {
            TimeParts();
            out_ += rest[hour_ >= 12 ? 2 : 0];
            i += 2;
          } else if (StartsWithNoCase(rest, "AMPM")) {
            TimeParts();
            out_ += hour_ < 12 ? fs.TimeAMString : fs.TimePMString;
            i += 3;
          } else if (StartsWithNoCase(rest, "AAAA")) {
            // The four-letter form is tested first, because "aaa" would also match its beginning.
            out_ += fs.LongDayNames[WeekDay()];
            i += 3;
          } else if (StartsWithNoCase(rest, "AAA")) {
            out_ += fs.ShortDayNames[WeekDay()];
            i += 2;
          } else {
            out_ += c;
          }
          break;
        }
        case '/':
          out_ += fs.DateSeparator;
          break;
        case ':':
          out_ += fs.TimeSeparator;
          break;
        case '\'':
        case '"': {
          const size_t close = format.find(c, i);
          // A quote that is never closed takes the rest of the format as literal text.
          const size_t end = close == std::string_view::npos ? format.size() : close;
          out_.append(format.substr(i, end - i));
          i = close == std::string_view::npos ? format.size() : close + 1;
          break;
        }
        default:
          out_ += c;
          break;
      }
    }
  }

  // Moves the text out, so it is meant to be called once, after the last Append.
  std::string Result() { return std::move(out_); }

 private:
  static char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

  static bool StartsWithNoCase(std::string_view s, std::string_view p) {
    if (s.size() < p.size()) return false;
    for (size_t k = 0; k < p.size(); ++k)
      if (AsciiUpper(s[k]) != AsciiUpper(p[k])) return false;
    return true;
  }

  // The hour is on the 12-hour clock when the next 'a' outside quotes, before
  // any further 'h', starts an AM/PM marker.
  static bool TwelveHourClockAhead(std::string_view format, size_t i) {
    bool quoted = false;
    for (; i < format.size(); ++i) {
      const char c = format[i];
      if (c == '\'' || c == '"') {
        quoted = !quoted;
      } else if (!quoted && (c == 'a' || c == 'A')) {
        const std::string_view rest = format.substr(i);
        return StartsWithNoCase(rest, "AM/PM") || StartsWithNoCase(rest, "A/P") ||
               StartsWithNoCase(rest, "AMPM");
      } else if (!quoted && (c == 'h' || c == 'H')) {
        return false;
      }
    }
    return false;
  }

  void Number(int value, int digits) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    // digits is a minimum width: year 24 prints as "0024" with width 4, and a longer number is
    // never cut.
    for (int k = static_cast<int>(r.ptr - buf); k < digits; ++k) out_ += '0';
    out_.append(buf, r.ptr);
  }

  void Stamp() {
    // The conversion runs at the first item that needs it. A value out of range therefore raises
    // only when the format asks for a date or time part, not for pure literal text.
    if (haveStamp_) return;
    if (!TryDateTimeToTimeStamp(value_, stamp_))
      throw EConvertError(Quoted(FloatToStr(value_), "date and time"));
    haveStamp_ = true;
  }
  void DateParts() {
    if (year_ != 0) return;
    // Called for its range check: the stamp is not used here, but a bad value must raise before
    // DecodeDate sees it.
    Stamp();
    DecodeDate(value_, year_, month_, day_);
  }
  void TimeParts() {
    // The mark for "not yet computed" is -1 here, since 0 is a valid hour; DateParts can use year
    // 0 for the same purpose.
    if (hour_ >= 0) return;
    Stamp();
    const int32_t t = stamp_.Time;
    hour_ = t / 3600000;
    min_ = t / 60000 % 60;
    sec_ = t / 1000 % 60;
    msec_ = t % 1000;
  }
  int WeekDay() {  // 0 = Sunday
    Stamp();
    return stamp_.Date % 7;
  }

  TDateTime value_;
  TTimeStamp stamp_;
  bool haveStamp_ = false;
  int year_ = 0, month_ = 0, day_ = 0;
  int hour_ = -1, min_ = 0, sec_ = 0, msec_ = 0;
  std::string out_;
};

}  // namespace

// --- integers -------------------------------------------------------------------

bool TryStrToInt(std::string_view s, int32_t& value) {
  int64_t v;
  if (!ParseInteger(s, 32, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool TryStrToInt64(std::string_view s, int64_t& value) { return ParseInteger(s, 64, value); }

int32_t StrToInt(std::string_view s) {
  int32_t v;
  if (!TryStrToInt(s, v)) throw EConvertError(Quoted(s, "integer value"));
  return v;
}

int64_t StrToInt64(std::string_view s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError(Quoted(s, "integer value"));
  return v;
}

int32_t StrToIntDef(std::string_view s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

std::string IntToStr(int64_t value) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// --- floats ---------------------------------------------------------------------

bool TryStrToFloat(std::string_view s, double& value) {
  DecimalText d;
  return ParseDecimalText(s, d) && DecimalToDouble(d, value);
}

double StrToFloat(std::string_view s) {
  double v;
  if (!TryStrToFloat(s, v)) throw EConvertError(Quoted(s, "floating point value"));
  return v;
}

bool TryStrToExtended(std::string_view s, long double& value) {
  double v;
  // The value passes through double, so the result has the precision and range of a double, not of
  // long double.
  if (!TryStrToFloat(s, v)) return false;
  value = v;
  return true;
}

long double StrToExtended(std::string_view s) { return StrToFloat(s); }

std::string FloatToStr(long double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Catches negative zero too, which prints without a sign.
  if (value == 0) return "0";
  const char sep = FormatSettings().DecimalSeparator;
  // 15 significant digits: d.dddddddddddddde[+-]x
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                               std::chars_format::scientific, 14);
  const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  const size_t e = text.find('e');
  std::string digits;
  digits += text[0];
  // Skips text[1], the point that to_chars writes, so digits holds the bare significant digits:
  // 123.45 gives "12345" with exp 2.
  digits.append(text.substr(2, e - 2));
  digits = std::string(TrimZerosView(digits));
  int exp = 0;
  // from_chars does not accept a leading "+", so it is stepped over; a "-" is passed on.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exp);
  std::string out;
  if (value < 0) out += '-';
  const int lead = exp + 1;  // digits before the point
  // Plain notation covers up to 15 whole digits and up to four zeros behind the separator: 1e14 is
  // written out and 1e15 becomes "1E15", 0.00001234 stays plain and 0.000001234 becomes "1.234E-6"
  // (with a point as separator).
  if (lead > 15 || lead < -4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += sep;
      out.append(digits, 1);
    }
    out += 'E';
    out += IntToStr(exp);
  } else if (lead <= 0) {
    out += '0';
    out += sep;
    out.append(static_cast<size_t>(-lead), '0');
    out += digits;
  } else {
    const size_t whole = static_cast<size_t>(lead);
    if (digits.size() <= whole) {
      out += digits;
      out.append(whole - digits.size(), '0');
    } else {
      out.append(digits, 0, whole);
      out += sep;
      out.append(digits, whole);
    }
  }
  return out;
}

// --- currency -------------------------------------------------------------------

bool TryStrToCurr(std::string_view s, Currency& value) {
  DecimalText d;
  return ParseDecimalText(s, d) && DecimalToCurrency(d, value);
}

Currency StrToCurr(std::string_view s) {
  Currency v;
  if (!TryStrToCurr(s, v)) throw EConvertError(Quoted(s, "floating point value"));
  return v;
}

std::string CurrToStr(Currency value) {
  const bool neg = value < 0;
  // Negating in unsigned arithmetic also works for the lowest int64, whose magnitude does not fit
  // the signed type.
  const uint64_t mag = neg ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
  std::string out;
  if (neg) out += '-';
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, mag / CurrencyScale);
  out.append(buf, r.ptr);
  const uint64_t frac = mag % CurrencyScale;
  if (frac != 0) {
    char f[4];
    uint64_t v = frac;
    // All four places are filled before trailing zeros go, which keeps the leading ones: a
    // remainder of 500 becomes "0500" and prints as "05".
    for (int k = 3; k >= 0; --k) {
      f[k] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    out += FormatSettings().DecimalSeparator;
    out += TrimZerosView(std::string_view(f, 4));
  }
  return out;
}

bool TryFloatToCurr(long double value, Currency& result) {
  if (!std::isfinite(value)) return false;
  const long double scaled = std::round(value * CurrencyScale);  // half away from zero
  constexpr long double kTwo63 = 9223372036854775808.0L;
  // The check must precede the cast, which is undefined out of range. The upper bound is exclusive
  // because 2^63 itself does not fit, while -2^63 does.
  if (scaled >= kTwo63 || scaled < -kTwo63) return false;
  result = static_cast<int64_t>(scaled);
  return true;
}

Currency FloatToCurr(long double value) {
  Currency c;
  if (!TryFloatToCurr(value, c))
    throw EConvertError(Quoted(FloatToStr(value), "currency value"));
  return c;
}

long double CurrToFloat(Currency value) {
  return static_cast<long double>(value) / CurrencyScale;
}

// --- dates and times --------------------------------------------------------------

bool TryStrToDate(std::string_view s, TDateTime& value) {
  Scanner sc{s};
  // Trailing text is detected only after the date has been encoded, so value is meaningful only
  // when the result is true.
  return ScanDate(sc, value) && sc.AtEnd();
}

bool TryStrToTime(std::string_view s, TDateTime& value) {
  Scanner sc{s};
  return ScanTime(sc, value) && sc.AtEnd();
}

bool TryStrToDateTime(std::string_view s, TDateTime& value) {
  Scanner sc{s};
  TDateTime date = 0, time = 0;
  if (ScanDate(sc, date)) {
    if (!sc.AtEnd() && !(ScanTime(sc, time) && sc.AtEnd())) return false;
    // Before day 0 the time part counts away from zero: day -1 at 6:00 is -1.25, not -0.75.
    value = date >= 0 ? date + time : date - time;
    return true;
  }
  // Starts again from the beginning of s, since the failed date scan has already moved sc.
  return TryStrToTime(s, value);  // a time alone is a time on day 0
}

TDateTime StrToDate(std::string_view s) {
  TDateTime v;
  if (!TryStrToDate(s, v)) throw EConvertError(Quoted(s, "date"));
  return v;
}

TDateTime StrToTime(std::string_view s) {
  TDateTime v;
  if (!TryStrToTime(s, v)) throw EConvertError(Quoted(s, "time"));
  return v;
}

TDateTime StrToDateTime(std::string_view s) {
  TDateTime v;
  if (!TryStrToDateTime(s, v)) throw EConvertError(Quoted(s, "date and time"));
  return v;
}

std::string DateTimeToString(std::string_view format, TDateTime value) {
  DateTimeFormatter f(value);
  // An empty format means "c": the short date, followed by the long time unless it is midnight.
  f.Append(format.empty() ? std::string_view("c") : format, 0);
  return f.Result();
}

std::string FormatDateTime(std::string_view format, TDateTime value) {
  return DateTimeToString(format, value);
}

std::string DateToStr(TDateTime value) {
  return DateTimeToString(FormatSettings().ShortDateFormat, value);
}

std::string TimeToStr(TDateTime value) {
  return DateTimeToString(FormatSettings().LongTimeFormat, value);
}

std::string DateTimeToStr(TDateTime value) { return DateTimeToString("c", value); }
