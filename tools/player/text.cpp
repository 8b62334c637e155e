#include "tools/player/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace ombrix::player {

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
  return i == a.size() && j == b.size();
}

size_t editDistance(std::string_view a, std::string_view b) {
  a = a.substr(0, std::min<size_t>(a.size(), 160));
  b = b.substr(0, std::min<size_t>(b.size(), 160));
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

size_t utf8Sequence(std::string_view text, size_t at, uint32_t& codePoint) {
  if (at >= text.size()) return 0;
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  uint32_t cp = 0, least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1Fu, least = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0Fu, least = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07u, least = 0x10000;
  else return 0;
  if (text.size() - at < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[at + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  codePoint = cp;
  return length;
}

std::string quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  const size_t limit = 120;
  for (size_t i = 0; i < text.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    uint32_t codePoint = 0;
    const size_t sequence = c >= 0x80 ? utf8Sequence(text, i, codePoint) : 0;
    if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else if (sequence > 0 && codePoint >= 0xA0) {  // not a C1 control
      out += text.substr(i, sequence);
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
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return std::string(buffer, r.ptr);
  }
  const bool fitsFloat = std::fabs(value) <= double(std::numeric_limits<float>::max());
  const float asFloat = fitsFloat ? static_cast<float>(value) : 0.0f;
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
  for (const uint32_t byte : {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF}) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

}  // namespace ombrix::player
