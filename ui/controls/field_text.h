// Text between the screen (UTF-8, Qt) and the fields (Windows-1252). The
// data-aware controls are the only place where the two meet.
#pragma once

#include <QString>

#include <string>

// A field's Windows-1252 text for the screen.
QString FromFieldText(const std::string& Text);
// The screen's text as Windows-1252. A character Windows-1252 has no byte
// for raises EConvertError naming it and FieldName; nothing is cut or replaced.
std::string ToFieldText(const QString& Text, const std::string& FieldName);

// Memo text: stored lines end in CR LF, the screen's in LF.
QString FromMemoText(const std::string& Text);
std::string ToMemoText(const QString& Text, const std::string& FieldName);
