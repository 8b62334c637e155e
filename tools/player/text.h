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
// How near a written text is to a shown one word by word, for suggestions: the words
// left out, added or replaced, words compared without regard to case, a word an author
// may write for the editor's counted as the same ("rotation" for "angle"), and a
// parameter of the shown text ("%0") taking any written words. Near: one word off, with
// a word in common. Blanks, '/', ':', ',' and parentheses part words; the first 40
// words count.
struct WordNearness {
  size_t distance = 0;
  size_t shared = 0;  // written words the shown text has
  bool near() const { return distance <= 1 && shared >= 1; }
};
WordNearness wordNearness(std::string_view written, std::string_view shown);
// The length of the well-formed UTF-8 sequence of two to four bytes that starts at
// text[at] (its code point in `codePoint`), or 0 when none starts there.
size_t utf8Sequence(std::string_view text, size_t at, uint32_t& codePoint);
// Quoted texts, as a scene writes them wherever it takes one (settings, parameters,
// expects): in straight double quotes, where \" is a quote and \\ a backslash; a
// backslash before anything else stays as written, so "images\dome.png" names that file.
// The offset of the quote that closes the text whose opening quote is at text[open], or
// npos when nothing closes it.
size_t closingQuote(std::string_view text, size_t open);
// The text a quoted text holds, given what stands between its quotes.
std::string unescapeQuoted(std::string_view inside);
// Why the quoted text that starts `from` is not closed, for an error.
std::string unclosedText(std::string_view from);
// A text in double quotes as a scene would write it: reads back to the same text.
std::string sceneQuoted(std::string_view text);
// Where two texts first differ, for a message: "they differ at character 3: 'u' (U+0075)
// where 'ü' (U+00FC) is expected"; characters are counted as UTF-8 reads them.
std::string firstDifference(std::string_view got, std::string_view wanted);
// The length of the text that starts `text` and holds only characters a reader sees:
// well-formed UTF-8 without control characters.
size_t printableLength(std::string_view text);
// The text in single quotes for a message: letters of other scripts as written, control
// bytes and bytes that are no UTF-8 escaped.
std::string quoted(std::string_view text);
// A number as the trace shows it: whole numbers without a point, floats as the
// shortest text that reads back to the same 32-bit float.
std::string formatNumber(double value);
// A colour as the host encodes it (red in the low byte) in the #RRGGBB an author reads.
std::string colourText(uint32_t v);

}  // namespace ombrix::player
