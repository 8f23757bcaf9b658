/*
 * Converts text both ways between Qt strings and Windows-1252 field bytes, with a memo pair that
 * also changes the line ends. Each memo function builds on its plain counterpart, so the check for
 * characters that cannot be stored sits in one place.
 */
#include "ui/controls/field_text.h"

#include <QList>

#include "platform/exceptions.h"
#include "platform/win1252.h"

QString FromFieldText(const std::string& Text) { return QString::fromStdString(Win1252ToUtf8(Text)); }

std::string ToFieldText(const QString& Text, const std::string& FieldName) {
  std::string out;
  out.reserve(static_cast<size_t>(Text.size()));
  // Going by code points keeps a character above U+FFFF whole, so the error names it and not half
  // of a surrogate pair.
  for (const uint c32 : Text.toUcs4()) {
    const auto c = static_cast<char32_t>(c32);
    const QString one = QString::fromUcs4(&c, 1);
    const std::string byte = Utf8ToWin1252(one.toStdString());
    // The platform writes '?' for a character it has no byte for.
    if (byte.size() != 1 || (byte[0] == '?' && c != U'?')) {
      const QString code = QStringLiteral("%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
      throw EConvertError("The character \"" + one.toStdString() + "\" (U+" + code.toStdString() +
                          ") cannot be stored in field '" + FieldName + "'");
    }
    out += byte;
  }
  return out;
}

QString FromMemoText(const std::string& Text) {
  QString text = FromFieldText(Text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

std::string ToMemoText(const QString& Text, const std::string& FieldName) {
  QString text = Text;
  // Line ends become LF first; expanding LF at once would turn CR LF into CR CR LF.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return ToFieldText(text, FieldName);
}
