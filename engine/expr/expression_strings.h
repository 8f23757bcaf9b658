// Text comparison and case mapping of expression values. Only tables without
// a language are supported (any other language is refused when a table
// opens), so a language id is accepted and the byte rules below always apply:
// bytes compare as unsigned values, and case mapping touches a-z and A-Z only.
#pragma once

#include <cstdint>
#include <string_view>

// -1, 0 or 1. Compares the first `length` characters, or the whole texts when
// length is 0; the end of a text counts as a 0 byte, so a shorter text sorts
// before its extensions and nothing past either text is read. With
// caseInsensitive non-zero, a-z compare as A-Z.
int CompareStrings(uint8_t languageId, uint8_t sortId, std::string_view s1, std::string_view s2,
                   uint8_t length, uint8_t caseInsensitive);

// Maps text in place (a-z to A-Z, or the reverse); stops at a 0 byte.
void UpperCaseValue(uint8_t languageId, uint8_t sortId, char* text, size_t size);
void LowerCaseValue(uint8_t languageId, uint8_t sortId, char* text, size_t size);
