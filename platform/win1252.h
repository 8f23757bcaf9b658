// Windows-1252 text. The engine stores single-byte Windows-1252 text; UTF-8 is
// used only at the Qt boundary.
//
// Two kinds of rules:
// - Names (fields, indexes, tables, keywords, parameters, sessions) use the one
//   fixed Windows-1252 table below for letter tests, case mapping and the
//   case-insensitive comparison, identical everywhere.
// - Values use ASCII rules: only a-z / A-Z change case, other bytes keep it.
#pragma once

#include <string>
#include <string_view>

// --- Names: the Windows-1252 table ---------------------------------------
bool IsCharAlpha(char c);
bool IsCharAlphaNumeric(char c);
bool IsCharUpper(char c);
bool IsCharLower(char c);
char CharUpper1252(char c);
char CharLower1252(char c);
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);

// Locale-aware comparisons (word sort of the user locale, reproduced by a fixed
// collation): < 0, 0, > 0. AnsiCompareText ignores case; AnsiCompareStr does
// not (lower case sorts before upper case for otherwise equal texts).
int AnsiCompareText(std::string_view a, std::string_view b);
int AnsiCompareStr(std::string_view a, std::string_view b);
bool AnsiSameText(std::string_view a, std::string_view b);
bool AnsiSameStr(std::string_view a, std::string_view b);

// UTF-8 at the Qt boundary. Characters without a Windows-1252 byte become '?';
// invalid UTF-8 sequences likewise.
std::string Win1252ToUtf8(std::string_view s);
std::string Utf8ToWin1252(std::string_view s);

// --- Values: ASCII only -------------------------------------------------------
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
std::string UpperCase(std::string_view s);  // a-z only
std::string LowerCase(std::string_view s);  // A-Z only
// Ordinal comparison after mapping a-z to upper case: < 0, 0, > 0.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
