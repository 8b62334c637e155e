/*
 * Compares, measures, decodes and formats text for the scene player, without state between calls.
 * utf8Sequence is the one decoder beneath quoted, printableLength and, through characterAt,
 * firstDifference. closingQuote, unescapeQuoted and sceneQuoted share one escape rule, so a change
 * to one must be made in the others. trim and trimRight return views into the caller's text, which
 * must outlive them.
 */
#include "tools/player/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace ombrix::player {

// A newline is no blank to isSpace, so it stays and also shields the blanks on its inner side.
// Text of blanks alone gives an empty view.
std::string_view trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string_view trimRight(std::string_view text) {
  size_t e = text.size();
  while (e > 0 && isSpace(text[e - 1])) --e;
  return text.substr(0, e);
}

// Folds A to Z and nothing else, so accented letters must match byte for byte. The size test comes
// first because the loop indexes b by a's length.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerChar(a[i]) != lowerChar(b[i])) return false;
  return true;
}

bool sameWords(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // A run of blanks must meet a run of blanks, whatever their lengths: "a  b" equals "a b" but
    // not "ab".
    if (isSpace(a[i]) || isSpace(b[j])) {
      if (!(isSpace(a[i]) && isSpace(b[j]))) return false;
      while (i < a.size() && isSpace(a[i])) ++i;
      while (j < b.size() && isSpace(b[j])) ++j;
      continue;
    }
    if (lowerChar(a[i]) != lowerChar(b[j])) return false;
    ++i;
    ++j;
  }
  // Both ends were trimmed, so whatever is left in one text is a real difference.
  return i == a.size() && j == b.size();
}

size_t editDistance(std::string_view a, std::string_view b) {
  a = a.substr(0, std::min<size_t>(a.size(), 160));
  b = b.substr(0, std::min<size_t>(b.size(), 160));
  // One row of the distance table is enough. Before it is overwritten, row[j] holds the value from
  // the row above, row[j - 1] already belongs to this row, and diagonal keeps the value that row[j
  // - 1] had before. The cut to 160 characters bounds the work.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const size_t cost = lowerChar(a[i - 1]) == lowerChar(b[j - 1]) ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
      diagonal = above;
    }
  }
  return row[b.size()];
}

namespace {

// The first 40 words: no display text has more.
std::vector<std::string_view> wordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  size_t start = 0;
  // Runs one step past the end so that the last word is closed like the others. Neighbouring
  // separators give no empty word: "Size (x/y)" yields Size, x and y.
  for (size_t i = 0; i <= text.size() && words.size() < 40; ++i) {
    const bool parts = i == text.size() || isSpace(text[i]) || text[i] == '/' || text[i] == ':' || text[i] == ',' ||
                       text[i] == '(' || text[i] == ')';
    if (!parts) continue;
    if (i > start) words.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return words;
}

// Looks at the first two characters alone, so "%0" and "%0s" both count.
bool isParameter(std::string_view word) { return word.size() >= 2 && word[0] == '%' && isDigit(word[1]); }

// The words authors write for the editor's own, both ways.
constexpr std::pair<std::string_view, std::string_view> kSameWords[] = {
    {"rotation", "angle"},
    {"position", "coordinate"},
};

bool sameWord(std::string_view a, std::string_view b) {
  if (equalsIgnoreCase(a, b)) return true;
  for (const auto& [x, y] : kSameWords)
    if ((equalsIgnoreCase(a, x) && equalsIgnoreCase(b, y)) || (equalsIgnoreCase(a, y) && equalsIgnoreCase(b, x)))
      return true;
  return false;
}

}  // namespace

WordNearness wordNearness(std::string_view written, std::string_view shown) {
  const std::vector<std::string_view> w = wordsOf(written), s = wordsOf(shown);
  // d[i][j]: the words w[0, i) against s[0, j); a parameter takes one or more written
  // words for nothing, or none for one.
  std::vector<std::vector<size_t>> d(w.size() + 1, std::vector<size_t>(s.size() + 1, 0));
  for (size_t i = 0; i <= w.size(); ++i) d[i][0] = i;
  for (size_t j = 1; j <= s.size(); ++j) {
    d[0][j] = d[0][j - 1] + 1;
    for (size_t i = 1; i <= w.size(); ++i) {
      // The three ways: the parameter stands for no word at a cost of 1, takes its first word, or
      // takes one more. "Move to 3 4" against "Move to %0" thus has distance 0.
      if (isParameter(s[j - 1])) d[i][j] = std::min({d[i][j - 1] + 1, d[i - 1][j - 1], d[i - 1][j]});
      else
        d[i][j] =
            std::min({d[i - 1][j - 1] + (sameWord(w[i - 1], s[j - 1]) ? 0 : 1), d[i - 1][j] + 1, d[i][j - 1] + 1});
    }
  }
  WordNearness out{d[w.size()][s.size()], 0};
  // Parameters do not count as shared words, so "5" against "%0" has distance 0 but shares nothing
  // and is not near.
  for (std::string_view word : w)
    out.shared +=
        std::any_of(s.begin(), s.end(), [&](std::string_view x) { return !isParameter(x) && sameWord(word, x); });
  return out;
}

// ASCII bytes return 0 too, so callers handle those below 0x80 themselves. codePoint is written on
// success alone. For C3 BC, the lead gives 3, and 3 << 6 | 0x3C is U+00FC.
size_t utf8Sequence(std::string_view text, size_t at, uint32_t& codePoint) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  uint32_t cp = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1Fu, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0Fu, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07u, least = 0x10000;
  else return 0;
  // Subtracting cannot wrap, since at is below the size here.
  if (text.size() - at < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[at + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  // Refuses overlong forms, such as E0 80 80 for 0, as well as surrogates and values past the last
  // code point.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  codePoint = cp;
  return length;
}

size_t closingQuote(std::string_view text, size_t open) {
  for (size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == '"') return i;
    // Steps over the escaped character, so a doubled backslash before a quote leaves that quote
    // free to close the text.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
  }
  return std::string_view::npos;
}

std::string unescapeQuoted(std::string_view inside) {
  std::string out;
  out.reserve(inside.size());
  for (size_t i = 0; i < inside.size(); ++i) {
    if (inside[i] == '\\' && i + 1 < inside.size() && (inside[i + 1] == '"' || inside[i + 1] == '\\')) ++i;
    out += inside[i];
  }
  return out;
}

std::string unclosedText(std::string_view from) {
  std::string message = "text is not closed: missing '\"'";
  // "C:\folder\" reads its last quote as a quote inside the text.
  if (from.find("\\\"") != std::string_view::npos)
    message += " (inside quotes \\\" is a quote; a text that ends in a backslash ends in \\\\\")";
  return message;
}

std::string sceneQuoted(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A backslash is doubled only where it would otherwise escape what follows it (the
    // closing quote included); "images\dome.png" stays as it reads.
    const bool escapes = c == '"' || (c == '\\' && (i + 1 == text.size() || text[i + 1] == '"' || text[i + 1] == '\\'));
    // Two backslashes before a 'b' come out as three: the first is doubled, the second is not.
    // unescapeQuoted reads the pair as one and keeps the third, which gives two again.
    if (escapes) out += '\\';
    out += c;
  }
  return out + "\"";
}

namespace {

// The character at text[at] (a UTF-8 sequence, or one byte that is none) for a message.
std::string characterAt(std::string_view text, size_t at, size_t& length) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  uint32_t codePoint = static_cast<unsigned char>(text[at]);
  length = codePoint >= 0x80 ? utf8Sequence(text, at, codePoint) : 1;
  if (length == 0) {
    // A byte that starts no sequence counts as one character, so firstDifference still moves on.
    length = 1;
    return quoted(text.substr(at, 1));
  }
  std::string hex;
  // Four digits up to U+FFFF, six above: U+00FC, U+01F600.
  for (int shift = codePoint > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) hex += kHex[(codePoint >> shift) & 15];
  return quoted(text.substr(at, length)) + " (U+" + hex + ")";
}

}  // namespace

std::string firstDifference(std::string_view got, std::string_view wanted) {
  size_t i = 0, character = 1;
  while (i < got.size() && i < wanted.size()) {
    size_t a = 0, b = 0;
    const std::string x = characterAt(got, i, a), y = characterAt(wanted, i, b);
    // One offset serves both texts because everything before it was equal.
    if (a != b || got.substr(i, a) != wanted.substr(i, b))
      return "they differ at character " + std::to_string(character) + ": " + x + " where " + y + " is expected";
    i += a;
    ++character;
  }
  // No difference was found and at least one text is used up, so equal sizes mean equal texts.
  if (got.size() == wanted.size()) return {};
  size_t length = 0;
  const std::string at = "they differ at character " + std::to_string(character) + ": ";
  if (i < got.size()) return at + characterAt(got, i, length) + " where the expected text ends";
  return at + "the text ends where " + characterAt(wanted, i, length) + " is expected";
}

size_t printableLength(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    uint32_t codePoint = 0;
    // Tabs, newlines and the control characters U+0080 to U+009F end the printable part, by the
    // same tests that make quoted escape them.
    if (c >= 0x20 && c < 0x7F) {
      ++i;
    } else if (const size_t n = c >= 0x80 ? utf8Sequence(text, i, codePoint) : 0; n > 0 && codePoint >= 0xA0) {
      i += n;
    } else {
      break;
    }
  }
  return i;
}

std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  // Counts input bytes, not characters. A sequence that starts before the limit is still written
  // whole, so the cut does not split one.
  const size_t limit = 120;
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    uint32_t codePoint = 0;
    const size_t sequence = c >= 0x80 ? utf8Sequence(text, i, codePoint) : 0;
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else if (sequence > 0 && codePoint >= 0xA0) {  // not a C1 control
      out += text.substr(i, sequence);
      // The loop's own step takes the last byte of the sequence.
      i += sequence - 1;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > limit) out += "...";
  out += "'";
  return out;
}

std::string formatNumber(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  // Below 1e15 the cast to long long is in range and exact. Infinities and NaN had to leave
  // earlier, since casting them is undefined. Negative zero prints as "0".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return std::string(buffer, r.ptr);
  }
  // Narrowing a double beyond the float range is undefined, so the range is tested before the
  // cast.
  const bool fitsFloat = std::fabs(value) <= double(std::numeric_limits<float>::max());
  const float asFloat = fitsFloat ? static_cast<float>(value) : 0.0f;
  // A setting's float widened to double would print as 0.10000000149011612; written as a float it
  // is "0.1". Values that no float holds exactly keep their double digits below.
  if (fitsFloat && static_cast<double>(asFloat) == value) {
    auto r = std::to_chars(buffer, buffer + sizeof buffer, asFloat);
    return std::string(buffer, r.ptr);
  }
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

std::string colourText(uint32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  // The low byte goes first and the top byte is dropped: 0x00336699 gives "#996633".
  for (const uint32_t byte : {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF}) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

}  // namespace ombrix::player
