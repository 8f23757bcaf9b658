// Small text routines shared by the engine, the SQL engine and the components:
// helpers on short texts (at most 255 characters), file-name helpers and the
// LIKE matcher. Text is Windows-1252 bytes; comparisons are bytewise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Results of the short-text helpers are cut to this many characters.
inline constexpr size_t MaxShortText = 255;

// Text with c put in front (appended) until it is length characters long; a
// longer text comes back unchanged.
std::string PadLeft(std::string_view text, int length, char c);
std::string PadRight(std::string_view text, int length, char c);
std::string ReplicateText(std::string_view text, int count);
std::string LeftChars(std::string_view text, int count);
// The last count characters, the whole text when count exceeds its length.
std::string RightChars(std::string_view text, int count);
// Position (from 1) of the last occurrence of part in text; 0 when none or
// when part is empty.
int LastPos(std::string_view part, std::string_view text);
// Text without c at both ends, at the end, at the start.
std::string TrimChar(std::string_view text, char c);
std::string TrimCharRight(std::string_view text, char c);
std::string TrimCharLeft(std::string_view text, char c);
int CountChar(char c, std::string_view text);
// Text without any carriage-return or line-feed character.
std::string RemoveLineBreaks(std::string_view text);

// File names. '\' and '/' both separate folders; these helpers never cut a
// path (the file layer refuses a path that is too long).
//
// Path with blanks trimmed at both ends.
std::string TrimPath(std::string_view path);
// Name without its extension: the part from the last "." goes when that "."
// comes after the last separator.
std::string RemoveFileExt(std::string_view name);
// Path with blanks trimmed at both ends and a separator ('/') appended unless
// it ends with one; an empty path stays empty.
std::string AddBackslash(std::string_view path);
// True when name is empty or holds ":" or a separator.
bool HasPath(std::string_view name);
// The part after the last separator or ":", without its extension.
std::string ExtractTableName(std::string_view name);

inline uint32_t MakeLong(uint16_t low, uint16_t high) { return uint32_t(high) * 65536u + low; }

// True when the whole text matches the whole pattern: "%" matches any run of
// zero or more characters, "_" exactly one, every other character itself
// (bytewise, case significant, no escape character). Runs in time
// proportional to text length x pattern length.
bool MatchLikePattern(std::string_view text, std::string_view pattern);
