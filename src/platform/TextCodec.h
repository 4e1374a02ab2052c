#pragma once
// Conversions between the text encodings found on recorder cards and UTF-8.

#include <string>
#include <string_view>

namespace dl {

bool isValidUtf8(std::string_view bytes);
std::string latin1ToUtf8(std::string_view bytes);
// Characters above U+00FF become '?'.
std::string utf8ToLatin1(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16leToUtf8(std::string_view bytes);
std::string utf8ToUtf16le(std::string_view text);
// Number of code points (a malformed byte counts as one).
size_t utf8Length(std::string_view text);
// The first maxChars code points.
std::string utf8Prefix(std::string_view text, size_t maxChars);

// ASCII case folding (file names and INI names on the card are ASCII).
std::string toLowerAscii(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
bool containsIgnoreCase(std::string_view haystack, std::string_view needle);

}  // namespace dl
