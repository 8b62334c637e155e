// Small text helpers of the scene player. Every helper takes bytes as they come: a
// scene file may hold anything, and none of these reads past the view it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ombrix::player {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isWordChar(char c) { return isAlpha(c) || isDigit(c) || c == '_'; }
inline char lowerChar(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view text);
std::string_view trimRight(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// Case-insensitive, with runs of blanks counted as one blank and blanks at the ends
// ignored: how labels and choices are compared.
bool sameWords(std::string_view a, std::string_view b);
// Edit distance, case-insensitive; longer texts are cut at 160 characters.
size_t editDistance(std::string_view a, std::string_view b);
// The length of the well-formed UTF-8 sequence of two to four bytes that starts at
// text[at] (its code point in `codePoint`), or 0 when none starts there.
size_t utf8Sequence(std::string_view text, size_t at, uint32_t& codePoint);
// The text in single quotes for a message: letters of other scripts as written, control
// bytes and bytes that are no UTF-8 escaped.
std::string quoted(std::string_view text);
// A number as the trace shows it: whole numbers without a point, floats as the
// shortest text that reads back to the same 32-bit float.
std::string formatNumber(double value);
// A colour as the host encodes it (red in the low byte) in the #RRGGBB an author reads.
std::string colourText(uint32_t v);

}  // namespace ombrix::player
