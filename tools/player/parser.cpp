#include "tools/player/parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <optional>

#include <sys/stat.h>

#include "tools/player/commands.h"
#include "tools/player/text.h"

namespace ombrix::player {

const char* kindName(AceKind kind) {
  switch (kind) {
    case AceKind::Condition: return "condition";
    case AceKind::Action: return "action";
    case AceKind::Expression: return "expression";
  }
  return "?";
}

const char* opText(CompareOp op) {
  switch (op) {
    case CompareOp::Equal: return "=";
    case CompareOp::Different: return "<>";
    case CompareOp::Lower: return "<";
    case CompareOp::LowerOrEqual: return "<=";
    case CompareOp::Greater: return ">";
    case CompareOp::GreaterOrEqual: return ">=";
    case CompareOp::About: return "~";
  }
  return "?";
}

int Scene::findObject(std::string_view name) const {
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].name == name) return int(i);
  return -1;
}

int Scene::framesToPlay() const {
  if (frames > 0) return frames;
  int last = 0;
  for (const Event& e : events)
    if (e.trigger == Event::Trigger::Frames) last = std::max(last, e.open ? e.first : e.last);
  return std::max(last, 1);
}

std::string formatDiagnostic(const std::string& file, const Diagnostic& d, std::string_view severity) {
  return file + ":" + std::to_string(d.at.line) + ":" + std::to_string(d.at.column) + ": " + std::string(severity) + ": " +
         d.message;
}

std::vector<Diagnostic> sceneWarnings(const Scene& scene, int frames) {
  std::vector<Diagnostic> out;
  if (scene.objects.empty()) out.push_back({{1, 1}, "the scene declares no objects: nothing to play"});
  for (const Event& e : scene.events)
    if (e.trigger == Event::Trigger::Frames && e.first > frames)
      out.push_back({e.at, quoted(e.source + ":") + " never runs: the play ends after frame " + std::to_string(frames) +
                               " (set 'frames' or --frames to play further)"});
  return out;
}

namespace {
const std::vector<AceDescriptor> kNoAces;
}

const std::vector<AceDescriptor>& acesOf(const ObjectType& type, AceKind kind) {
  if (type.aces == nullptr) return kNoAces;
  switch (kind) {
    case AceKind::Condition: return type.aces->conditions();
    case AceKind::Action: return type.aces->actions();
    case AceKind::Expression: return type.aces->expressions();
  }
  return kNoAces;
}

size_t countOf(const ObjectType& type, AceKind kind) { return acesOf(type, kind).size(); }

const AceDescriptor* aceOf(const ObjectType& type, AceKind kind, int number) {
  const auto& list = acesOf(type, kind);
  return number >= 0 && size_t(number) < list.size() ? &list[size_t(number)] : nullptr;
}

const char* textOf(const ObjectType& type, AceKind kind, int number) {
  const AceDescriptor* d = aceOf(type, kind, number);
  return d != nullptr && d->text != nullptr ? d->text : "";
}

bool isTriggered(const ObjectType& type, int condition) {
  const AceDescriptor* d = aceOf(type, AceKind::Condition, condition);
  return d != nullptr && d->flags == uint16_t(ConditionFlags::Triggered);
}

ValueType resultType(const Scene& scene, const Call& call) {
  const AceDescriptor* d = aceOf(*scene.objects[size_t(call.object)].type, call.kind, call.number);
  if (call.kind == AceKind::Expression && d != nullptr && d->flags == uint16_t(ResultKind::String)) return ValueType::Text;
  return ValueType::Number;
}

namespace {

using Errors = std::vector<Diagnostic>;

// A piece of a line with the position of its first character.
struct Source {
  std::string_view text;
  Loc at;
  Loc locAt(size_t offset) const { return {at.line, at.column + int(offset)}; }
  Source sub(size_t offset, size_t length = std::string_view::npos) const {
    offset = std::min(offset, text.size());
    return {text.substr(offset, length), locAt(offset)};
  }
  Source trimmed() const {
    size_t b = 0;
    while (b < text.size() && isSpace(text[b])) ++b;
    return sub(b, trimRight(text.substr(b)).size());
  }
};

enum : unsigned { kAllowActions = 1, kAllowConditions = 2, kAllowExpressions = 4, kAllowAll = 7 };

constexpr const char* kReservedWords[] = {"frame", "fixed", "not", "expect", "move", "destroy", "collisions",
                                          "callback", "none", "to", "by", "at"};

bool isReserved(std::string_view word) {
  for (const char* r : kReservedWords)
    if (word == r) return true;
  return false;
}

size_t identifierLength(std::string_view text) {
  if (text.empty() || !(isAlpha(text[0]) || text[0] == '_')) return 0;
  size_t n = 1;
  while (n < text.size() && isWordChar(text[n])) ++n;
  return n;
}

size_t skipSpaces(std::string_view text, size_t pos) {
  while (pos < text.size() && isSpace(text[pos])) ++pos;
  return pos;
}

// The word at the start of the text, if the text starts with it as a whole word.
bool startsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && equalsIgnoreCase(text.substr(0, word.size()), word) &&
         (text.size() == word.size() || !isWordChar(text[word.size()]));
}

// "a primitive", "an engine".
std::string withArticle(std::string_view noun) {
  const char c = noun.empty() ? ' ' : lowerChar(noun[0]);
  return (c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' ? "an " : "a ") + std::string(noun);
}

// A hint for a text that holds typographic quotes, as word processors put them in.
std::string curlyQuoteHint(std::string_view text) {
  for (const char* curly : {"\xe2\x80\x9c", "\xe2\x80\x9d", "\xe2\x80\x98", "\xe2\x80\x99"})
    if (text.find(curly) != std::string_view::npos) return " (\xe2\x80\x9c and \xe2\x80\x9d are typographic quotes: write texts in straight double quotes, \")";
  return {};
}

// ---- numbers ----------------------------------------------------------------------

enum class NumberStatus { Ok, Malformed, OutOfRange };

// A number token: digits with an optional point and exponent, or 0x and hex digits.
// The caller has cut the token; anything else in it makes it malformed.
NumberStatus readNumber(std::string_view token, double& out) {
  if (token.empty()) return NumberStatus::Malformed;
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    uint64_t value = 0;
    auto r = std::from_chars(token.data() + 2, token.data() + token.size(), value, 16);
    if (r.ec == std::errc::result_out_of_range) return NumberStatus::OutOfRange;
    if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return NumberStatus::Malformed;
    if (value > 0xFFFFFFFFull) return NumberStatus::OutOfRange;
    out = double(value);
    return NumberStatus::Ok;
  }
  size_t i = 0;
  bool digits = false;
  while (i < token.size() && isDigit(token[i])) ++i, digits = true;
  if (i < token.size() && token[i] == '.') {
    ++i;
    while (i < token.size() && isDigit(token[i])) ++i, digits = true;
  }
  if (!digits) return NumberStatus::Malformed;
  if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
    bool exponent = false;
    while (i < token.size() && isDigit(token[i])) ++i, exponent = true;
    if (!exponent) return NumberStatus::Malformed;
  }
  if (i != token.size()) return NumberStatus::Malformed;
  double value = 0;
  auto r = std::from_chars(token.data(), token.data() + token.size(), value);
  if (r.ec == std::errc::result_out_of_range || !std::isfinite(value)) return NumberStatus::OutOfRange;
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return NumberStatus::Malformed;
  // Every number of the plug-ins is 32 bits wide.
  if (std::fabs(value) > double(std::numeric_limits<float>::max())) return NumberStatus::OutOfRange;
  out = value;
  return NumberStatus::Ok;
}

// Length of the number token at the start of the text (starting with a digit or a
// point): letters, digits, points, and a sign right after an exponent letter.
size_t numberTokenLength(std::string_view text) {
  size_t n = 0;
  const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  while (n < text.size()) {
    const char c = text[n];
    if (isWordChar(c) || c == '.') {
      ++n;
    } else if ((c == '+' || c == '-') && n > 0 && !hex && (text[n - 1] == 'e' || text[n - 1] == 'E')) {
      ++n;
    } else {
      break;
    }
  }
  return n;
}

// A whole literal number with an optional sign (settings, frame numbers, positions).
NumberStatus readSignedNumber(std::string_view text, double& out) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text = trim(text.substr(1));
  }
  if (text.empty() || numberTokenLength(text) != text.size()) return NumberStatus::Malformed;
  const NumberStatus s = readNumber(text, out);
  if (negative) out = -out;
  return s;
}

std::string numberMessage(NumberStatus status, std::string_view text) {
  if (status == NumberStatus::OutOfRange) return "number " + quoted(text) + " is out of range";
  return "malformed number " + quoted(text);
}

// ---- templates ----------------------------------------------------------------------

// One piece of a display text: literal text (with the object's name put in for %o),
// or parameter %N.
struct Segment {
  bool param = false;
  int index = 0;
  std::string literal;
};

// Splits a display text. In the prefix form (`cube: Is visible`) a leading "%o :" is
// dropped, since the object was named before the colon.
std::vector<Segment> segmentsOf(std::string_view text, std::string_view objectName, bool dropLeadingObject) {
  if (dropLeadingObject && text.size() >= 2 && text[0] == '%' && text[1] == 'o') {
    size_t i = skipSpaces(text, 2);
    if (i < text.size() && text[i] == ':') i = skipSpaces(text, i + 1);
    text = text.substr(i);
  }
  std::vector<Segment> out;
  auto literal = [&]() -> std::string& {
    if (out.empty() || out.back().param) out.push_back({});
    return out.back().literal;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && isDigit(text[i + 1])) {
      out.push_back({true, text[i + 1] - '0', {}});
      ++i;
    } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'o') {
      literal() += objectName;
      ++i;
    } else {
      literal() += text[i];
    }
  }
  return out;
}

bool mentionsObject(std::string_view text) { return text.find("%o") != std::string_view::npos; }

// A display text as an author reads it: the object's name in, parameters as %N.
std::string shownText(std::string_view text, std::string_view objectName, bool dropLeadingObject) {
  std::string shown;
  for (const Segment& g : segmentsOf(text, objectName, dropLeadingObject)) shown += g.param ? "%" + std::to_string(g.index) : g.literal;
  return shown;
}

// Matches literal text at in[pos...]: letters compare without case; blanks between two
// words must be there, other blanks may be added or left out. Returns the end, or npos.
size_t matchLiteral(std::string_view lit, std::string_view in, size_t pos) {
  size_t i = 0, j = pos;
  while (i < lit.size()) {
    if (isSpace(lit[i])) {
      const bool wordBefore = i > 0 && isWordChar(lit[i - 1]);
      while (i < lit.size() && isSpace(lit[i])) ++i;
      const bool wordAfter = i < lit.size() && isWordChar(lit[i]);
      const size_t k = skipSpaces(in, j);
      if (k == j && wordBefore && wordAfter) return std::string_view::npos;
      j = k;
      continue;
    }
    const size_t k = skipSpaces(in, j);
    if (k != j && i > 0 && isWordChar(lit[i - 1]) && isWordChar(lit[i])) return std::string_view::npos;
    j = k;
    if (j >= in.size() || lowerChar(in[j]) != lowerChar(lit[i])) return std::string_view::npos;
    ++i;
    ++j;
  }
  return j;
}

// Where a parameter may end: outside quotes and parentheses.
std::vector<bool> boundaries(std::string_view in) {
  std::vector<bool> ok(in.size() + 1, false);
  int depth = 0;
  bool quote = false;
  for (size_t i = 0; i <= in.size(); ++i) {
    ok[i] = depth == 0 && !quote;
    if (i == in.size()) break;
    const char c = in[i];
    if (quote) {
      if (c == '\\' && i + 1 < in.size()) {
        ++i;
        if (i < in.size()) ok[i] = false;
      } else if (c == '"') {
        quote = false;
      }
    } else if (c == '"') {
      quote = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
  }
  return ok;
}

// The parenthesis depth before each character, and -1 inside a quoted text: a
// parameter's own text has balanced parentheses and closed quotes, whatever the
// literal text around it holds ("Add to Ombrix Engine (%0)").
std::vector<int> depths(std::string_view in) {
  std::vector<int> out(in.size() + 1, 0);
  int depth = 0;
  bool quote = false;
  for (size_t i = 0; i <= in.size(); ++i) {
    out[i] = quote ? -1 : depth;
    if (i == in.size()) break;
    const char c = in[i];
    if (quote) {
      if (c == '\\' && i + 1 < in.size()) {
        ++i;
        out[i] = -1;
      } else if (c == '"') {
        quote = false;
      }
    } else if (c == '"') {
      quote = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
  }
  return out;
}

struct Span {
  size_t begin = 0, end = 0;
};

// Leftmost match of the segments over the whole input; each parameter takes the
// shortest text after which the following literal matches.
bool matchSegments(const std::vector<Segment>& segments, std::string_view in, const std::vector<int>& depth,
                   std::vector<Span>& params, size_t& literalChars) {
  size_t pos = 0;
  literalChars = 0;
  for (size_t k = 0; k < segments.size(); ++k) {
    const Segment& s = segments[k];
    if (!s.param) {
      pos = matchLiteral(s.literal, in, pos);
      if (pos == std::string_view::npos) return false;
      literalChars += s.literal.size();
      continue;
    }
    if (k + 1 == segments.size()) {
      if (trim(in.substr(pos)).empty()) return false;
      params.push_back({pos, in.size()});
      pos = in.size();
      continue;
    }
    if (segments[k + 1].param) return false;  // two parameters side by side: no place to cut
    bool found = false;
    const int base = depth[pos];
    if (base < 0) return false;
    for (size_t e = pos + 1; e <= in.size(); ++e) {
      if (depth[e] >= 0 && depth[e] < base) break;  // closed a parenthesis opened before the parameter
      if (depth[e] != base) continue;
      if (matchLiteral(segments[k + 1].literal, in, e) == std::string_view::npos) continue;
      if (trim(in.substr(pos, e - pos)).empty()) continue;
      params.push_back({pos, e});
      pos = e;
      found = true;
      break;
    }
    if (!found) return false;
  }
  return skipSpaces(in, pos) == in.size();
}

// ---- lines ----------------------------------------------------------------------------

struct Line {
  int number = 0;
  int column = 1;  // of the first character of text
  bool indented = false;
  std::string_view text;
  Source source() const { return {text, {number, column}}; }
};

struct Block {
  Line header;
  std::vector<Line> body;
};

// A candidate reading of a call's text.
struct Candidate {
  int object = -1;
  AceKind kind = AceKind::Action;
  int number = 0;
  std::vector<Source> args;
  size_t literalChars = 0;
};

class Parser {
 public:
  Parser(std::string_view text, std::string file, std::span<const ObjectType* const> types)
      : text_(text), types_(types) {
    scene_.file = std::move(file);
    // Some editors start a UTF-8 file with a byte order mark; columns count after it.
    if (text_.substr(0, 3) == "\xef\xbb\xbf") text_.remove_prefix(3);
  }

  ParseResult run() {
    splitLines();
    declareObjects();
    for (const Block& b : blocks_) {
      if (errors_.size() >= kMaxErrors) break;
      parseBlock(b);
    }
    if (errors_.size() >= kMaxErrors) {
      errors_.resize(kMaxErrors);
      errors_.push_back({errors_.back().at, "too many errors; stopped reading"});
    }
    ParseResult r;
    r.scene = std::move(scene_);
    r.errors = std::move(errors_);
    return r;
  }

 private:
  void error(Loc at, std::string message) {
    if (errors_.size() < kMaxErrors + 1) errors_.push_back({at, std::move(message)});
  }

  // ---- pass 1: lines and blocks --------------------------------------------------------
  void splitLines() {
    int number = 0;
    size_t start = 0;
    bool haveBlock = false;
    while (start <= text_.size()) {
      size_t end = text_.find('\n', start);
      if (end == std::string_view::npos) end = text_.size();
      std::string_view raw = text_.substr(start, end - start);
      ++number;
      start = end + 1;
      if (raw.size() > kMaxLineLength) {
        error({number, 1}, "line is longer than " + std::to_string(kMaxLineLength) + " characters");
        if (end == text_.size()) break;
        continue;
      }
      raw = withoutComment(raw);
      size_t indent = 0;
      while (indent < raw.size() && isSpace(raw[indent])) ++indent;
      Line line{number, int(indent) + 1, indent > 0, trimRight(raw.substr(indent))};
      if (end == text_.size() && raw.empty()) break;
      if (line.text.empty()) continue;
      if (!line.indented) {
        blocks_.push_back({line, {}});
        haveBlock = true;
      } else if (!haveBlock) {
        error({number, line.column}, "indented line before any object or event: lines of an object or event are indented under it");
      } else {
        blocks_.back().body.push_back(line);
      }
      if (end == text_.size()) break;
    }
  }

  // A '#' outside quotes, at the start or after a blank, starts a comment: no text of
  // the plug-ins holds one.
  static std::string_view withoutComment(std::string_view raw) {
    bool quote = false;
    for (size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (quote) {
        if (c == '\\') ++i;
        else if (c == '"') quote = false;
      } else if (c == '"') {
        quote = true;
      } else if (c == '#' && (i == 0 || isSpace(raw[i - 1]))) {
        return raw.substr(0, i);
      }
    }
    return raw;
  }

  const ObjectType* findType(std::string_view name) const {
    for (const ObjectType* t : types_)
      if (t->name == name) return t;
    return nullptr;
  }

  std::string typeList() const {
    std::string out;
    for (const ObjectType* t : types_) out += (out.empty() ? "" : ", ") + std::string(t->name);
    return out;
  }

  std::string objectList() const {
    std::string out;
    for (const ObjectDecl& o : scene_.objects) out += (out.empty() ? "" : ", ") + o.name;
    return out.empty() ? "none declared" : out;
  }

  // "; did you mean 'cube'?" for a name an object's name is near (names are
  // case-sensitive), or nothing.
  std::string nearestObject(std::string_view name) const {
    const ObjectDecl* best = nullptr;
    size_t bestDistance = std::numeric_limits<size_t>::max();
    for (const ObjectDecl& o : scene_.objects)
      if (const size_t d = editDistance(name, o.name); d < bestDistance) bestDistance = d, best = &o;
    if (best == nullptr || bestDistance > std::max<size_t>(1, name.size() / 4) || bestDistance >= name.size()) return {};
    return "; did you mean " + quoted(best->name) + "?";
  }

  // Lines of the whole scene: the frame count, the host's window and display.
  static bool isSceneWord(std::string_view word) { return word == "window" || word == "display"; }

  static bool isEventWord(std::string_view word) {
    return word == "at" || word == "on" || word == "every" || word == "when" || word == "frames";
  }

  // ---- pass 2: objects -------------------------------------------------------------------
  void declareObjects() {
    for (Block& b : blocks_) {
      const Source s = b.header.source();
      const size_t n = identifierLength(s.text);
      const std::string_view word = s.text.substr(0, n);
      if (n == 0 || isEventWord(word) || isSceneWord(word)) continue;
      const ObjectType* type = findType(word);
      if (type == nullptr) {
        if (skipSpaces(s.text, n) < s.text.size() && s.text[skipSpaces(s.text, n)] == ':')
          error(s.at, "unexpected " + quoted(s.text) + " here: the lines of an event are indented under the event line");
        else if (s.text.back() == ':')
          error(s.at, "unknown event " + quoted(s.text) + "; events start with 'at start:', 'at end:', 'on frame N:', 'on frames A to B:', 'every frame:', 'every N frames:' or 'when <condition>:'");
        else
          error(s.at, "unknown object type " + quoted(word) + " (known types: " + typeList() + ")");
        continue;
      }
      ObjectDecl object;
      object.type = type;
      object.at = s.at;
      size_t pos = skipSpaces(s.text, n);
      const size_t nameLength = identifierLength(s.text.substr(pos));
      if (pos == n || nameLength == 0) {
        error(s.locAt(pos), "expected the object's name after " + quoted(word) + " (a word of letters, digits and _)");
        continue;
      }
      object.name = std::string(s.text.substr(pos, nameLength));
      if (pos + nameLength < s.text.size() && !isSpace(s.text[pos + nameLength])) {
        size_t end = pos + nameLength;
        while (end < s.text.size() && !isSpace(s.text[end])) ++end;
        error(s.locAt(pos + nameLength), "an object's name is a word of the letters A to Z, digits and _; found " +
                                             quoted(s.text.substr(pos, end - pos)));
        continue;
      }
      if (isReserved(object.name)) {
        error(s.locAt(pos), quoted(object.name) + " is a word of the scene format; give the object another name");
        continue;
      }
      if (scene_.findObject(object.name) >= 0) {
        error(s.locAt(pos), "object " + quoted(object.name) + " is declared twice (first at line " +
                                std::to_string(scene_.objects[size_t(scene_.findObject(object.name))].at.line) + ")");
        continue;
      }
      pos = skipSpaces(s.text, pos + nameLength);
      // "at X, Y" and "size W x H", in either order.
      const size_t atAt = findWord(s.text, pos, "at");
      const size_t sizeAt = findWord(s.text, pos, "size");
      if (pos < s.text.size() && pos != atAt && pos != sizeAt) {
        error(s.locAt(pos), "expected 'at X, Y', 'size W x H' or the end of the line after the object's name, found " +
                                quoted(s.text.substr(pos)));
        continue;
      }
      if (atAt != std::string_view::npos) {
        const size_t end = sizeAt != std::string_view::npos && sizeAt > atAt ? sizeAt : s.text.size();
        if (!readPosition(s.sub(atAt + 2, end - atAt - 2).trimmed(), object.x, object.y)) continue;
      }
      if (sizeAt != std::string_view::npos) {
        if (type->editWidthOffset < 0 || type->editHeightOffset < 0) {
          error(s.locAt(sizeAt), withArticle(type->name) + " has no size in the frame editor");
          continue;
        }
        const size_t end = atAt != std::string_view::npos && atAt > sizeAt ? atAt : s.text.size();
        if (!readSize(s.sub(sizeAt + 4, end - sizeAt - 4).trimmed(), 0, 32767, object.width, object.height)) continue;
        object.sized = true;
      }
      object.editData.assign(type->editDataSize, 0);
      if (object.sized) {
        put(object.editData.data() + type->editWidthOffset, int16_t(object.width));
        put(object.editData.data() + type->editHeightOffset, int16_t(object.height));
      }
      objectBlocks_.push_back(&b);
      scene_.objects.push_back(std::move(object));
    }
  }

  // Where the word stands alone in the text, from `from` on (npos: nowhere).
  static size_t findWord(std::string_view text, size_t from, std::string_view word) {
    for (size_t i = from; i + word.size() <= text.size(); ++i)
      if ((i == 0 || isSpace(text[i - 1])) && startsWithWord(text.substr(i), word)) return i;
    return std::string_view::npos;
  }

  // "W x H": two whole numbers of pixels, each from lo to hi.
  bool readSize(Source s, int32_t lo, int32_t hi, int32_t& width, int32_t& height) {
    size_t cross = std::string_view::npos;
    for (size_t i = 0; i < s.text.size(); ++i)
      if (s.text[i] == 'x' || s.text[i] == 'X') {
        cross = i;
        break;
      }
    if (cross == std::string_view::npos) {
      error(s.at, "expected 'W x H' (two whole numbers of pixels), found " + quoted(s.text));
      return false;
    }
    const Source w = s.sub(0, cross).trimmed(), h = s.sub(cross + 1).trimmed();
    if (!readWhole(w, width) || !readWhole(h, height)) return false;
    for (const auto& [side, value] : {std::pair{w, width}, std::pair{h, height}})
      if (value < lo || value > hi) {
        error(side.at, "a size runs from " + std::to_string(lo) + " to " + std::to_string(hi) + " pixels, found " + quoted(side.text));
        return false;
      }
    return true;
  }

  // "X, Y": two whole numbers of frame pixels.
  bool readPosition(Source s, int32_t& x, int32_t& y) {
    const size_t comma = s.text.find(',');
    if (comma == std::string_view::npos) {
      error(s.at, "expected 'X, Y' (two whole numbers), found " + quoted(s.text));
      return false;
    }
    return readWhole(s.sub(0, comma).trimmed(), x) && readWhole(s.sub(comma + 1).trimmed(), y);
  }

  bool readWhole(Source s, int32_t& out) {
    double v = 0;
    const NumberStatus st = readSignedNumber(s.text, v);
    if (st != NumberStatus::Ok) {
      error(s.at, numberMessage(st, s.text));
      return false;
    }
    if (v != std::trunc(v) || v < double(std::numeric_limits<int32_t>::min()) ||
        v > double(std::numeric_limits<int32_t>::max())) {
      error(s.at, "expected a whole number of 32 bits, found " + quoted(s.text));
      return false;
    }
    out = int32_t(v);
    return true;
  }

  // ---- pass 3: blocks --------------------------------------------------------------------
  void parseBlock(const Block& b) {
    const Source s = b.header.source();
    const size_t n = identifierLength(s.text);
    const std::string_view word = s.text.substr(0, n);
    if (n == 0) {
      error(s.at, "expected an object (type and name) or an event ('at start:', 'on frame N:', 'when ...:'), found " + quoted(s.text));
      return;
    }
    if (word == "frames") {
      parseFrames(b);
      return;
    }
    if (isSceneWord(word)) {
      parseScreen(b, word);
      return;
    }
    if (isEventWord(word)) {
      parseEvent(b);
      return;
    }
    for (size_t i = 0; i < objectBlocks_.size(); ++i)
      if (objectBlocks_[i] == &b) parseSettings(scene_.objects[i], b);
  }

  void parseFrames(const Block& b) {
    const Source s = b.header.source();
    int32_t frames = 0;
    if (!readWhole(s.sub(6).trimmed(), frames)) return;
    if (frames < 1 || frames > kMaxFrames) {
      error(s.sub(6).trimmed().at, "the frame count must be 1 to " + std::to_string(kMaxFrames));
      return;
    }
    if (scene_.frames != 0) error(s.at, "'frames' is given twice");
    scene_.frames = frames;
    if (!b.body.empty()) error(b.body[0].source().at, "'frames N' takes no indented lines");
  }

  // "window W x H [stretch]": the client size of the host's window, and whether the host
  // stretches the frame with it; "display W x H": the initial display size.
  void parseScreen(const Block& b, std::string_view word) {
    const Source s = b.header.source();
    ScreenSize& screen = word == "window" ? scene_.window : scene_.display;
    Source rest = s.sub(word.size()).trimmed();
    if (rest.text.empty()) {
      error(rest.at, "expected '" + std::string(word) + " W x H'");
      return;
    }
    if (word == "window") {
      const size_t stretch = findWord(rest.text, 0, "stretch");
      if (stretch != std::string_view::npos) {
        if (!trim(rest.text.substr(stretch + 7)).empty()) {
          error(rest.locAt(stretch + 7), "unexpected " + quoted(trim(rest.text.substr(stretch + 7))) + " after 'stretch'");
          return;
        }
        scene_.stretch = true;
        rest = rest.sub(0, stretch).trimmed();
      }
    }
    ScreenSize size;
    size.at = s.at;
    if (!readSize(rest, word == "window" ? 0 : 1, 32767, size.width, size.height)) return;
    if (screen.at.line != 0) {
      error(s.at, "'" + std::string(word) + "' is given twice (first at line " + std::to_string(screen.at.line) + ")");
      return;
    }
    screen = size;
    if (!b.body.empty()) error(b.body[0].source().at, "'" + std::string(word) + " W x H' takes no indented lines");
  }

  // ---- settings ------------------------------------------------------------------------------
  void parseSettings(ObjectDecl& object, const Block& b) {
    std::map<const PropertyRow*, int> given;
    const StoredRecords* stored = object.type->stored;
    int record = -1;  // the stored record the lines set
    for (const Line& line : b.body) {
      const Source s = line.source();
      if (const size_t w = identifierLength(s.text);
          findType(s.text.substr(0, w)) != nullptr && w < s.text.size() && isSpace(s.text[w]) &&
          s.text.find('=') == std::string_view::npos) {
        error(s.at, "an object line starts at the beginning of the line: indented, " + quoted(s.text) + " reads as a line of " +
                        quoted(object.name));
        continue;
      }
      if (object.type->origin == TypeOrigin::Engine) {
        parseAnswer(object, s);
        continue;
      }
      if (object.type->origin == TypeOrigin::Surface) {
        parseSurfaceImage(object, s);
        continue;
      }
      if (stored != nullptr && startsWithWord(s.text, stored->word)) {
        record = addStoredRecord(object, s.sub(stored->word.size()).trimmed(), record);
        given.clear();
        continue;
      }
      const size_t eq = s.text.find('=');
      if (eq == std::string_view::npos) {
        error(s.at, "expected 'Setting = value' (a setting of the " + std::string(object.type->name) + " as the editor shows it)");
        continue;
      }
      const Source label = s.sub(0, eq).trimmed();
      const Source value = s.sub(eq + 1).trimmed();
      const PropertyRow* row = findRow(*object.type, label);
      if (row == nullptr) continue;
      if (row->kind == PropertyKind::Group) {
        error(label.at, quoted(row->label) + " is a heading of the editor, not a setting");
        continue;
      }
      if (stored != nullptr && record < 0) {
        error(label.at, "the settings of " + std::string(object.type->name) + " " + quoted(object.name) + " belong to one stored " +
                            std::string(stored->word) + ": start one with '" + std::string(stored->word) + " \"name\"' above them");
        continue;
      }
      if (auto it = given.find(row); it != given.end()) {
        error(label.at, "setting " + quoted(row->label) + " is given twice (first at line " + std::to_string(it->second) + ")");
        continue;
      }
      given[row] = line.number;
      if (value.text.empty()) {
        error(value.at, "expected a value after '='");
        continue;
      }
      const uint32_t base = stored != nullptr ? stored->firstOffset + uint32_t(record) * stored->size : 0;
      const std::string scope = stored != nullptr ? std::string(stored->word) + " " + std::to_string(record) : std::string();
      if (writeSetting(object, *row, value, base, scope))
        object.settings.push_back({label.at, row, std::string(value.text), scope, std::string(label.text)});
    }
  }

  // "material" or "material \"name\"": a new stored record at the end, made as the
  // editor's button makes it, with the name given. Its position, or `current` when the
  // record cannot be added.
  int addStoredRecord(ObjectDecl& object, Source rest, int current) {
    const StoredRecords& stored = *object.type->stored;
    int32_t count = 0;
    std::memcpy(&count, object.editData.data() + stored.countOffset, sizeof count);
    if (count < 0 || count >= kMaxStoredRecords) {
      error(rest.at, withArticle(object.type->name) + " here holds at most " + std::to_string(kMaxStoredRecords) + " " +
                         std::string(stored.word) + "s");
      return current;
    }
    const size_t end = stored.firstOffset + size_t(count + 1) * stored.size;
    if (object.editData.size() < end) object.editData.resize(end, 0);
    stored.initialise(object.editData.data() + stored.firstOffset + size_t(count) * stored.size, count);
    const int32_t added = count + 1;
    std::memcpy(object.editData.data() + stored.countOffset, &added, sizeof added);
    const std::string scope = std::string(stored.word) + " " + std::to_string(count);
    if (!rest.text.empty()) {
      const PropertyRow* nameRow = nullptr;
      for (const PropertyRow& row : object.type->properties)
        if (row.kind == PropertyKind::Text && row.offset == stored.nameOffset) nameRow = &row;
      if (nameRow == nullptr) {
        error(rest.at, "unexpected " + quoted(rest.text) + " after '" + std::string(stored.word) + "'");
      } else if (writeSetting(object, *nameRow, rest, stored.firstOffset + uint32_t(count) * stored.size, scope)) {
        object.settings.push_back({rest.at, nameRow, std::string(rest.text), scope, nameRow->label});
      }
    }
    return count;
  }

  // "image \"file\"": the Surface object's next image, numbered from 0.
  void parseSurfaceImage(ObjectDecl& object, Source s) {
    if (!startsWithWord(s.text, "image")) {
      error(s.at, withArticle(object.type->name) + " takes lines 'image \"file\"': its images, numbered from 0");
      return;
    }
    const Source value = s.sub(5).trimmed();
    int count = 0;
    for (const ImageFile& f : object.images) count += f.offset < 0;
    addImageFile(object, value, -1, "image " + std::to_string(count), "'image'");
  }

  // A file name the scene gives: relative names are taken from the scene file's folder,
  // as the host takes them from its application's folder.
  std::string resolvePath(const std::string& name) const {
    const size_t slash = scene_.file.rfind('/');
    if (name.empty() || name[0] == '/' || slash == std::string::npos) return name;
    return scene_.file.substr(0, slash + 1) + name;
  }

  // An image read from a file when the play starts; the file must exist now.
  bool addImageFile(ObjectDecl& object, Source value, int32_t offset, std::string label, const std::string& what) {
    const std::string_view v = value.text;
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') {
      error(value.at, what + " takes an image file name in double quotes" +
                          (offset >= 0 ? std::string(" (or an image id)") : std::string()) + ", found " + quoted(v) +
                          curlyQuoteHint(v));
      return false;
    }
    const std::string name = unquote(v);
    if (name.empty()) {
      error(value.at, what + ": the file name is empty");
      return false;
    }
    const std::string path = resolvePath(name);
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      error(value.at, quoted(name) + " is a folder, not an image file");
      return false;
    }
    if (!std::ifstream(path, std::ios::binary)) {
      error(value.at, "cannot read image file " + quoted(name) + (path != name ? " (looked for " + quoted(path) + ")" : ""));
      return false;
    }
    object.images.push_back({value.at, name, path, offset, std::move(label)});
    return true;
  }

  // "answer Command = values": what the engine replies to that command from then on.
  void parseAnswer(ObjectDecl& object, Source s) {
    if (!startsWithWord(s.text, "answer")) {
      error(s.at, "an engine takes lines 'answer Command = value' (what it replies to a command)");
      return;
    }
    const Source r = s.sub(6).trimmed();
    const size_t eq = r.text.find('=');
    if (eq == std::string_view::npos) {
      error(r.at, "expected 'answer Command = value'");
      return;
    }
    const Source name = r.sub(0, eq).trimmed();
    const Source value = r.sub(eq + 1).trimmed();
    const std::optional<EngineCommand> code = commandByName(name.text);
    if (!code) {
      std::string closest;
      size_t best = std::numeric_limits<size_t>::max();
      for (int32_t c = 0; c < 256; ++c) {
        const std::string_view n = commandNameOf(c);
        if (n.empty()) continue;
        if (const size_t d = editDistance(name.text, n); d < best) best = d, closest = std::string(n);
      }
      error(name.at, "unknown engine command " + quoted(name.text) + (best <= 4 ? "; did you mean " + quoted(closest) + "?" : ""));
      return;
    }
    EngineAnswer answer;
    answer.at = s.at;
    answer.code = *code;
    const ReplyShape shape = layoutOf(int32_t(*code))->reply;
    const std::vector<Source> parts = splitArgs(value);
    const std::string what = quoted(commandNameOf(int32_t(*code)));
    auto number = [&](const Source& p, double& out, bool whole) {
      const NumberStatus st = readSignedNumber(p.text, out);
      if (st != NumberStatus::Ok) {
        error(p.at, what + " answers numbers: " + numberMessage(st, p.text));
        return false;
      }
      if (whole && (out != std::trunc(out) || std::fabs(out) > 2147483647.0)) {
        error(p.at, "expected a whole number of 32 bits, found " + quoted(p.text));
        return false;
      }
      return true;
    };
    switch (shape) {
      case ReplyShape::YesNo:
        if (parts.size() != 1 || !(sameWords(parts[0].text, "yes") || sameWords(parts[0].text, "no"))) {
          error(value.at, what + " answers yes or no");
          return;
        }
        answer.count = 1;
        answer.values[0] = sameWords(parts[0].text, "yes") ? 1 : 0;
        break;
      case ReplyShape::Float:
      case ReplyShape::Count:
        if (parts.size() != 1) {
          error(value.at, what + " answers one number");
          return;
        }
        if (!number(parts[0], answer.values[0], shape == ReplyShape::Count)) return;
        answer.count = 1;
        break;
      case ReplyShape::Floats:
        if (parts.size() != 3) {
          error(value.at, what + " answers three numbers, X, Y and Z");
          return;
        }
        for (int i = 0; i < 3; ++i)
          if (!number(parts[size_t(i)], answer.values[i], false)) return;
        answer.count = 3;
        break;
      default:
        error(name.at, what + " has no answer a scene can script");
        return;
    }
    for (const EngineAnswer& a : object.answers)
      if (a.code == answer.code) {
        error(s.at, "the answer to " + what + " is given twice (first at line " + std::to_string(a.at.line) + ")");
        return;
      }
    object.answers.push_back(answer);
  }

  // The heading a row stands under: the last group row before it.
  static const char* headingOf(const ObjectType& type, const PropertyRow& row) {
    const char* heading = "";
    for (const PropertyRow& r : type.properties) {
      if (&r == &row) break;
      if (r.kind == PropertyKind::Group) heading = r.label;
    }
    return heading;
  }

  // The row a label names: "Label", or "Heading / Label" for a label that stands under
  // several headings of the sheet. Null (with the error given) when none or several.
  const PropertyRow* findRow(const ObjectType& type, Source label) {
    std::vector<const PropertyRow*> rows;
    const PropertyRow* heading = nullptr;
    for (const PropertyRow& row : type.properties) {
      if (!sameWords(row.label, label.text)) continue;
      if (row.kind == PropertyKind::Group) heading = heading ? heading : &row;
      else rows.push_back(&row);
    }
    // "Heading / Label", unless the whole text is a label ("Visible/Render").
    for (size_t slash = label.text.find('/'); rows.empty() && slash != std::string_view::npos;
         slash = label.text.find('/', slash + 1)) {
      const std::string_view head = trim(label.text.substr(0, slash)), name = trim(label.text.substr(slash + 1));
      for (const PropertyRow& row : type.properties)
        if (row.kind != PropertyKind::Group && sameWords(row.label, name) && sameWords(headingOf(type, row), head))
          rows.push_back(&row);
    }
    if (rows.size() == 1) return rows[0];
    if (rows.size() > 1) {
      std::string where;
      for (const PropertyRow* row : rows) where += (where.empty() ? "" : ", ") + quoted(std::string(headingOf(type, *row)) + " / " + row->label);
      error(label.at, "setting " + quoted(label.text) + " stands under " + std::to_string(rows.size()) +
                          " headings of the editor; write one of " + where);
      return nullptr;
    }
    if (heading != nullptr) return heading;
    error(label.at, unknownSettingMessage(type, label.text));
    return nullptr;
  }

  static std::string unknownSettingMessage(const ObjectType& type, std::string_view label) {
    std::string message = "unknown setting " + quoted(label) + " of " + std::string(type.name);
    std::string best;
    size_t bestDistance = std::numeric_limits<size_t>::max();
    for (const PropertyRow& row : type.properties) {
      if (row.kind == PropertyKind::Group) continue;
      // A label written under its heading ("1st Texture / Texture Wrap") is compared so.
      const std::string heading = headingOf(type, row);
      for (const std::string& text : {std::string(row.label), heading.empty() ? std::string() : heading + " / " + row.label}) {
        if (text.empty()) continue;
        const size_t d = editDistance(label, text);
        if (d < bestDistance) bestDistance = d, best = text;
      }
    }
    if (!best.empty() && bestDistance <= std::max<size_t>(3, label.size() / 3))
      message += "; did you mean " + quoted(best) + "?";
    else if (type.properties.empty())
      message += " (" + withArticle(type.name) + " has no settings)";
    return message;
  }

  static std::string unquote(std::string_view text) {
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return std::string(text.substr(1, text.size() - 2));
    return std::string(text);
  }

  // The stored number of a list's choice: its position, plus the list's base.
  static int listBase(const ObjectType& type, const PropertyRow& row) {
    for (const ListBase& b : type.listBases)
      if (b.choices == row.choices.data()) return b.base;
    return 0;
  }

  // Writes the value into the row's field, `base` bytes into the EditData (a stored
  // record's place; 0 for the object's own fields).
  bool writeSetting(ObjectDecl& object, const PropertyRow& row, Source value, uint32_t base, const std::string& scope) {
    if (size_t(base) + row.offset + row.size > object.editData.size()) {
      error(value.at, "setting " + quoted(row.label) + " lies outside the " + std::string(object.type->name) + "'s EditData");
      return false;
    }
    const uint32_t offset = base + row.offset;
    uint8_t* field = object.editData.data() + offset;
    const std::string_view v = value.text;
    double number = 0;
    switch (row.kind) {
      case PropertyKind::Group:
        return false;
      case PropertyKind::CheckBox: {
        const bool on = sameWords(v, "on") || sameWords(v, "yes") || sameWords(v, "true") || v == "1";
        const bool off = sameWords(v, "off") || sameWords(v, "no") || sameWords(v, "false") || v == "0";
        if (!on && !off) {
          error(value.at, quoted(row.label) + " is a check box: expected on or off, found " + quoted(v));
          return false;
        }
        return storeNumber(field, row, on ? 1 : 0, value);
      }
      case PropertyKind::List: {
        const std::string choice = unquote(v);
        const double first = listBase(*object.type, row);
        for (size_t i = 0; i < row.choices.size(); ++i)
          if (sameWords(row.choices[i], choice)) return storeNumber(field, row, first + double(i), value);
        if (readSignedNumber(v, number) == NumberStatus::Ok && number == std::trunc(number) && number >= 0 &&
            number < double(row.choices.size()))
          return storeNumber(field, row, first + number, value);
        std::string list, nearest;
        size_t best = std::numeric_limits<size_t>::max();
        for (const char* c : row.choices) {
          list += (list.empty() ? "" : ", ") + quoted(c);
          const std::string_view shown = trim(c);
          const size_t d = editDistance(choice, shown);
          const bool starts = choice.size() >= 3 && shown.size() > choice.size() &&
                              equalsIgnoreCase(shown.substr(0, choice.size()), choice);
          if ((d <= std::max<size_t>(3, choice.size() / 3) || starts) && d < best) best = d, nearest = std::string(shown);
        }
        error(value.at, "unknown choice " + quoted(v) + " for " + quoted(row.label) +
                            (nearest.empty() ? "; choices: " + list : "; did you mean " + quoted(nearest) + "? (choices: " + list + ")"));
        return false;
      }
      case PropertyKind::Image:
        if (!v.empty() && v.front() == '"')
          return addImageFile(object, value, int32_t(offset), scope.empty() ? std::string(row.label) : scope + ": " + row.label,
                              quoted(row.label));
        if (readSignedNumber(v, number) == NumberStatus::Malformed) {
          error(value.at, quoted(row.label) + " takes an image file name in double quotes or an image id, found " + quoted(v));
          return false;
        }
        [[fallthrough]];
      case PropertyKind::Decimal:
      case PropertyKind::Whole: {
        const NumberStatus st = readSignedNumber(v, number);
        if (st != NumberStatus::Ok) {
          error(value.at, quoted(row.label) + ": " + numberMessage(st, v));
          return false;
        }
        if (row.kind != PropertyKind::Decimal && number != std::trunc(number)) {
          error(value.at, quoted(row.label) + " takes a whole number, found " + quoted(v));
          return false;
        }
        return storeNumber(field, row, number, value);
      }
      case PropertyKind::Text: {
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') {
          error(value.at, quoted(row.label) + " takes a text in double quotes" + curlyQuoteHint(v));
          return false;
        }
        const std::string text = unquote(v);
        if (text.size() + 1 > row.size) {
          error(value.at, quoted(row.label) + " holds at most " + std::to_string(row.size - 1) + " characters");
          return false;
        }
        std::memset(field, 0, row.size);
        std::memcpy(field, text.data(), text.size());
        return true;
      }
    }
    return false;
  }

  template <class T>
  static void put(uint8_t* field, T value) {
    std::memcpy(field, &value, sizeof value);
  }

  bool storeNumber(uint8_t* field, const PropertyRow& row, double v, Source value) {
    auto range = [&](double lo, double hi) {
      if (v >= lo && v <= hi) return true;
      error(value.at, quoted(row.label) + ": " + formatNumber(v) + " does not fit (" + formatNumber(lo) + " to " + formatNumber(hi) + ")");
      return false;
    };
    switch (row.type) {
      case FieldType::F32: put(field, float(v)); return true;
      case FieldType::U8: if (!range(0, 255)) return false; put(field, uint8_t(v)); return true;
      case FieldType::I8: if (!range(-128, 127)) return false; put(field, int8_t(v)); return true;
      case FieldType::U16: if (!range(0, 65535)) return false; put(field, uint16_t(v)); return true;
      case FieldType::I16: if (!range(-32768, 32767)) return false; put(field, int16_t(v)); return true;
      case FieldType::U32: if (!range(0, 4294967295.0)) return false; put(field, uint32_t(v)); return true;
      case FieldType::I32: if (!range(-2147483648.0, 2147483647.0)) return false; put(field, int32_t(v)); return true;
      default:
        error(value.at, quoted(row.label) + " is stored in a way a scene cannot set");
        return false;
    }
  }

  // ---- events -----------------------------------------------------------------------------
  void parseEvent(const Block& b) {
    const Source s = b.header.source();
    if (s.text.back() != ':') {
      error(s.locAt(s.text.size()), "expected ':' at the end of the event line");
      return;
    }
    const Source head = s.sub(0, s.text.size() - 1).trimmed();
    Event event;
    event.at = s.at;
    event.source = std::string(head.text);
    const std::string_view t = head.text;
    bool ok = true;
    auto rest = [&](size_t n) { return head.sub(n).trimmed(); };
    if (startsWithWord(t, "at")) {
      const Source r = rest(2);
      if (r.text == "start") event.trigger = Event::Trigger::Start;
      else if (r.text == "end") event.trigger = Event::Trigger::End;
      else ok = false, error(r.at, "expected 'at start:' or 'at end:'");
    } else if (startsWithWord(t, "on")) {
      ok = parseFrameRange(rest(2), event);
    } else if (startsWithWord(t, "every")) {
      ok = parseEvery(rest(5), event);
    } else if (startsWithWord(t, "when")) {
      ok = parseWhen(rest(4), event);
    } else {
      error(s.at, "unknown event " + quoted(s.text));
      return;
    }
    if (!ok) return;
    for (const Line& line : b.body) {
      if (errors_.size() >= kMaxErrors) return;
      if (auto st = parseStatement(line.source())) event.body.push_back(std::move(*st));
    }
    scene_.events.push_back(std::move(event));
  }

  bool parseFrameNumber(Source s, int& out) {
    int32_t v = 0;
    if (!readWhole(s, v)) return false;
    if (v < 1 || v > kMaxFrames) {
      error(s.at, "frame numbers run from 1 to " + std::to_string(kMaxFrames));
      return false;
    }
    out = v;
    return true;
  }

  bool parseFrameRange(Source r, Event& event) {
    event.trigger = Event::Trigger::Frames;
    if (startsWithWord(r.text, "frames")) {
      const Source range = r.sub(6).trimmed();
      size_t to = std::string_view::npos;
      for (size_t i = 0; i + 2 <= range.text.size(); ++i)
        if (range.text.substr(i, 2) == "to" && (i == 0 || isSpace(range.text[i - 1])) &&
            (i + 2 == range.text.size() || isSpace(range.text[i + 2]))) {
          to = i;
          break;
        }
      if (to == std::string_view::npos) {
        error(range.at, "expected 'on frames A to B:'");
        return false;
      }
      if (!parseFrameNumber(range.sub(0, to).trimmed(), event.first) ||
          !parseFrameNumber(range.sub(to + 2).trimmed(), event.last))
        return false;
      if (event.last < event.first) {
        error(range.at, "the last frame comes before the first");
        return false;
      }
      return true;
    }
    if (startsWithWord(r.text, "frame")) {
      if (!parseFrameNumber(r.sub(5).trimmed(), event.first)) return false;
      event.last = event.first;
      return true;
    }
    error(r.at, "expected 'on frame N:' or 'on frames A to B:'");
    return false;
  }

  bool parseEvery(Source r, Event& event) {
    event.trigger = Event::Trigger::Frames;
    event.open = true;
    if (r.text == "frame") return true;
    const size_t space = r.text.find(' ');
    if (space != std::string_view::npos && trim(r.text.substr(space)) == "frames") {
      int n = 0;
      if (!parseFrameNumber(r.sub(0, space).trimmed(), n)) return false;
      event.first = n;
      event.every = n;
      return true;
    }
    error(r.at, "expected 'every frame:' or 'every N frames:'");
    return false;
  }

  bool parseWhen(Source r, Event& event) {
    event.trigger = Event::Trigger::Raised;
    if (r.text.empty()) {
      error(r.at, "expected a triggered condition after 'when'");
      return false;
    }
    std::optional<Call> call = parseWholeCall(r, kAllowConditions, "'when' takes a triggered condition");
    if (!call) return false;
    const ObjectType& type = *scene_.objects[size_t(call->object)].type;
    if (!isTriggered(type, call->number)) {
      error(r.at, quoted(shownText(textOf(type, AceKind::Condition, call->number), scene_.objects[size_t(call->object)].name, false)) +
                      " (condition " + std::to_string(call->number) +
                      ") is not a triggered condition: only a condition the object raises itself can start an event; test it with 'expect' or as a line of an event");
      return false;
    }
    event.condition = std::move(*call);
    return true;
  }

  // ---- statements ---------------------------------------------------------------------------
  std::optional<Statement> parseStatement(Source s) {
    Statement st;
    st.at = s.at;
    st.source = std::string(s.text);
    if (startsWithWord(s.text, "expect")) {
      if (!parseExpect(s.sub(6).trimmed(), st)) return std::nullopt;
      return st;
    }
    const size_t n = identifierLength(s.text);
    const std::string_view word = s.text.substr(0, n);
    if (word == "window" && skipSpaces(s.text, n) < s.text.size() && isDigit(s.text[skipSpaces(s.text, n)])) {
      // The user resizes the host's window: "window W x H".
      st.kind = Statement::Kind::Window;
      if (!readSize(s.sub(n).trimmed(), 0, 32767, st.width, st.height)) return std::nullopt;
      return st;
    }
    if (word == "move" || word == "destroy" || word == "collisions" || word == "callback") {
      const Source r = s.sub(n).trimmed();
      const size_t m = identifierLength(r.text);
      const int object = scene_.findObject(r.text.substr(0, m));
      if (m > 0 && object >= 0 && (m == r.text.size() || isSpace(r.text[m]))) {
        st.object = object;
        return parseBuiltin(word, r.sub(m).trimmed(), st) ? std::optional<Statement>(std::move(st)) : std::nullopt;
      }
    }
    if (isEventWord(word) && word != "frames" && scene_.findObject(word) < 0 && s.text.back() == ':') {
      error(s.at, "an event line starts at the beginning of the line: indented, " + quoted(s.text) +
                      " reads as a line of the event above");
      return std::nullopt;
    }
    std::optional<Call> call = parseWholeCall(s, kAllowAll);
    if (!call) return std::nullopt;
    st.kind = Statement::Kind::Call;
    st.call = std::move(*call);
    return st;
  }

  bool parseBuiltin(std::string_view word, Source r, Statement& st) {
    if (word == "destroy" || word == "callback") {
      st.kind = word == "destroy" ? Statement::Kind::Destroy : Statement::Kind::Callback;
      if (!r.text.empty()) {
        error(r.at, "unexpected " + quoted(r.text) + " after '" + std::string(word) + " NAME'");
        return false;
      }
      return true;
    }
    if (word == "collisions") {
      st.kind = Statement::Kind::Collisions;
      if (r.text.empty() || r.text[0] != '=') {
        error(r.at, "expected 'collisions NAME = OTHER, ...' or 'collisions NAME = none'");
        return false;
      }
      const Source list = r.sub(1).trimmed();
      if (list.text == "none") return true;
      for (const Source& part : splitArgs(list)) {
        const int other = scene_.findObject(part.text);
        if (other < 0) {
          error(part.at, "unknown object " + quoted(part.text) + " (objects: " + objectList() + ")" + nearestObject(part.text));
          return false;
        }
        st.others.push_back(other);
      }
      if (st.others.empty()) {
        error(list.at, "expected the objects the engine reports, or none");
        return false;
      }
      return true;
    }
    st.kind = Statement::Kind::Move;
    if (startsWithWord(r.text, "by")) st.relative = true;
    else if (!startsWithWord(r.text, "to")) {
      error(r.at, "expected 'move NAME to X, Y' or 'move NAME by DX, DY'");
      return false;
    }
    const Source xy = r.sub(2).trimmed();
    std::vector<Source> parts = splitArgs(xy);
    if (parts.size() != 2) {
      error(xy.at, "expected two numbers, X and Y, separated by a comma");
      return false;
    }
    st.x = parseValue(parts[0], ValueType::Number, "X", errors_);
    st.y = parseValue(parts[1], ValueType::Number, "Y", errors_);
    return st.x && st.y;
  }

  bool parseExpect(Source r, Statement& st) {
    st.kind = Statement::Kind::Expect;
    if (startsWithWord(r.text, "not")) {
      st.negate = true;
      r = r.sub(3).trimmed();
    }
    if (r.text.empty()) {
      error(r.at, "expected a condition or an expression after 'expect'");
      return false;
    }
    size_t consumed = 0;
    Errors local;
    std::optional<Call> call = parseCall(r, kAllowConditions | kAllowExpressions, local, &consumed);
    if (!call) {
      if (reportedAsAction(r, "'expect' checks a condition or an expression's value")) return false;
      errors_.insert(errors_.end(), local.begin(), local.end());
      return false;
    }
    st.call = std::move(*call);
    const Source tail = r.sub(consumed).trimmed();
    if (st.call.kind == AceKind::Condition) {
      if (!tail.text.empty()) {
        error(tail.at, "unexpected " + quoted(tail.text) + " after the condition");
        return false;
      }
      return true;
    }
    if (st.negate) {
      error(r.at, "'expect not' takes a condition; compare an expression's value instead (expect obj: Name() <> value)");
      return false;
    }
    if (tail.text.empty()) {
      error(tail.at, "expected a comparison and a value after the expression (for instance '= 5')");
      return false;
    }
    size_t opLength = 0;
    if (!readOp(tail.text, st.op, opLength)) {
      error(tail.at, "expected a comparison (=, <>, <, <=, >, >=, ~) after the expression, found " + quoted(tail.text));
      return false;
    }
    st.compares = true;
    st.expected = parseValue(tail.sub(opLength).trimmed(), resultType(scene_, st.call), "the expected value", errors_);
    return st.expected != nullptr;
  }

  // A whole action written where a condition belongs: said so, with its number.
  bool reportedAsAction(Source r, const std::string& wanted) {
    if (r.text.empty()) return false;
    Errors ignored;
    size_t used = 0;
    std::optional<Call> action = parseCall(r, kAllowActions, ignored, &used);
    if (!action || skipSpaces(r.text, used) != r.text.size()) return false;
    const ObjectDecl& o = scene_.objects[size_t(action->object)];
    error(r.at, quoted(r.text) + " is an action of " + quoted(o.name) + " (action " + std::to_string(action->number) + " " +
                    quoted(textOf(*o.type, AceKind::Action, action->number)) + "): " + wanted);
    return true;
  }

  static bool readOp(std::string_view t, CompareOp& op, size_t& length) {
    struct OpText {
      const char* text;
      CompareOp op;
    };
    static constexpr OpText kOps[] = {{"<=", CompareOp::LowerOrEqual}, {">=", CompareOp::GreaterOrEqual},
                                      {"<>", CompareOp::Different},    {"!=", CompareOp::Different},
                                      {"==", CompareOp::Equal},        {"=", CompareOp::Equal},
                                      {"<", CompareOp::Lower},         {">", CompareOp::Greater},
                                      {"~", CompareOp::About}};
    for (const OpText& o : kOps) {
      const size_t n = std::strlen(o.text);
      if (t.substr(0, n) == o.text) {
        op = o.op;
        length = n;
        return true;
      }
    }
    return false;
  }

  // ---- calls -------------------------------------------------------------------------------
  // `notAction`: what to say when the text is an action where none may stand.
  std::optional<Call> parseWholeCall(Source s, unsigned allow, const char* notAction = nullptr) {
    size_t consumed = 0;
    Errors local;
    std::optional<Call> call = parseCall(s, allow, local, &consumed);
    if (!call && notAction != nullptr && reportedAsAction(s, notAction)) return std::nullopt;
    errors_.insert(errors_.end(), local.begin(), local.end());
    if (call && skipSpaces(s.text, consumed) != s.text.size()) {
      error(s.locAt(consumed), "unexpected " + quoted(s.text.substr(consumed)) + " after the call");
      return std::nullopt;
    }
    return call;
  }

  // Quotes closed and parentheses balanced, or an error at the offending character.
  bool checkBrackets(Source s, Errors& errors) {
    std::vector<size_t> open;
    bool quote = false;
    size_t quoteAt = 0;
    for (size_t i = 0; i < s.text.size(); ++i) {
      const char c = s.text[i];
      if (quote) {
        if (c == '\\') ++i;
        else if (c == '"') quote = false;
      } else if (c == '"') {
        quote = true;
        quoteAt = i;
      } else if (c == '(') {
        open.push_back(i);
      } else if (c == ')') {
        if (open.empty()) {
          errors.push_back({s.locAt(i), "')' without a matching '('"});
          return false;
        }
        open.pop_back();
      }
    }
    if (quote) {
      errors.push_back({s.locAt(quoteAt), "text is not closed: missing '\"'"});
      return false;
    }
    if (!open.empty()) {
      errors.push_back({s.locAt(open.back()), "'(' is not closed: missing ')'"});
      return false;
    }
    return true;
  }

  // Splits "a, b, c" at the commas outside quotes and parentheses.
  static std::vector<Source> splitArgs(Source s) {
    std::vector<Source> out;
    if (trim(s.text).empty()) return out;
    const std::vector<bool> ok = boundaries(s.text);
    size_t start = 0;
    for (size_t i = 0; i < s.text.size(); ++i) {
      if (s.text[i] == ',' && ok[i]) {
        out.push_back(s.sub(start, i - start).trimmed());
        start = i + 1;
      }
    }
    out.push_back(s.sub(start).trimmed());
    return out;
  }

  // The offset of the ')' closing the '(' at `open`, or npos.
  static size_t closingParen(std::string_view t, size_t open) {
    int depth = 0;
    bool quote = false;
    for (size_t i = open; i < t.size(); ++i) {
      const char c = t[i];
      if (quote) {
        if (c == '\\') ++i;
        else if (c == '"') quote = false;
      } else if (c == '"') {
        quote = true;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return i;
      }
    }
    return std::string_view::npos;
  }

  // Reads a call at the start of s. `consumed` is where it ends: the closing ')' of an
  // expression's parameters, or the end of s for the other forms.
  std::optional<Call> parseCall(Source s, unsigned allow, Errors& errors, size_t* consumed) {
    if (++depth_ > kMaxDepth) {
      --depth_;
      errors.push_back({s.at, "calls and parentheses are nested too deeply"});
      return std::nullopt;
    }
    std::optional<Call> out = parseCallInner(s, allow, errors, consumed);
    --depth_;
    return out;
  }

  std::optional<Call> parseCallInner(Source s, unsigned allow, Errors& errors, size_t* consumed) {
    const std::string_view t = s.text;
    const size_t n = identifierLength(t);
    const size_t colon = skipSpaces(t, n);
    const bool prefixed = n > 0 && colon < t.size() && t[colon] == ':';
    int object = prefixed ? scene_.findObject(t.substr(0, n)) : -1;
    if (prefixed && object < 0 && !isEventWord(t.substr(0, n))) {
      // "Name:" where Name is no object: a misspelt object, unless a text of a
      // condition reads so (tried below).
      std::optional<Call> byText = parseByTemplates(s, -1, allow, errors, consumed, /*quiet=*/true);
      if (byText) return byText;
      errors.push_back({s.at, "unknown object " + quoted(t.substr(0, n)) + " (objects: " + objectList() + ")" + nearestObject(t.substr(0, n))});
      return std::nullopt;
    }
    if (object < 0) return parseByTemplates(s, -1, allow, errors, consumed, false);

    const Source rest = s.sub(colon + 1).trimmed();
    const size_t restOffset = size_t(rest.at.column - s.at.column);
    const ObjectType& type = *scene_.objects[size_t(object)].type;
    if (rest.text.empty()) {
      errors.push_back({rest.at, "expected an action, condition or expression of " + quoted(scene_.objects[size_t(object)].name) + " after ':'"});
      return std::nullopt;
    }

    // By number: "action 3 (5.5)".
    for (AceKind kind : {AceKind::Action, AceKind::Condition, AceKind::Expression}) {
      const std::string_view word = kindName(kind);
      if (!startsWithWord(rest.text, word)) continue;
      const size_t digits = skipSpaces(rest.text, word.size());
      if (digits >= rest.text.size() || !isDigit(rest.text[digits])) continue;
      return parseNumbered(rest, restOffset, object, kind, digits, allow, errors, consumed);
    }

    // An expression by name: "XPosition()".
    const size_t nameLength = [&] {
      size_t k = 0;
      while (k < rest.text.size() && (isWordChar(rest.text[k]) || rest.text[k] == '$')) ++k;
      return k;
    }();
    const size_t paren = skipSpaces(rest.text, nameLength);
    if ((allow & kAllowExpressions) && nameLength > 0 && paren < rest.text.size() && rest.text[paren] == '(') {
      if (!checkBrackets(rest, errors)) return std::nullopt;
      const size_t close = closingParen(rest.text, paren);
      const std::string_view name = rest.text.substr(0, nameLength);
      std::vector<int> found;
      const auto& expressions = acesOf(type, AceKind::Expression);
      for (size_t i = 0; i < expressions.size(); ++i) {
        std::string_view text = expressions[i].text != nullptr ? expressions[i].text : "";
        if (!text.empty() && text.back() == '(') text.remove_suffix(1);
        if (equalsIgnoreCase(trim(text), name)) found.push_back(int(i));
      }
      if (found.size() > 1) {
        errors.push_back({rest.at, "two expressions of " + std::string(type.name) + " are called " + quoted(std::string(name) + "(") +
                                       " (" + std::to_string(found[0]) + " and " + std::to_string(found[1]) +
                                       "): call one by number, for instance 'expression " + std::to_string(found[0]) + " ()'"});
        return std::nullopt;
      }
      if (found.empty() && close != std::string_view::npos) {
        // "Name(...)" that names no expression: a misspelt name, unless a text of an
        // action or condition reads so.
        std::optional<Call> byText = parseByTemplates(rest, object, allow, errors, consumed, /*quiet=*/true, s);
        if (byText) return byText;
        std::string closest;
        size_t best = std::numeric_limits<size_t>::max();
        for (size_t i = 0; i < expressions.size(); ++i) {
          const std::string shown = std::string(expressions[i].text != nullptr ? expressions[i].text : "") + ")";
          if (const size_t d = editDistance(std::string(name) + "()", shown); d < best)
            best = d, closest = quoted(shown) + " (expression " + std::to_string(i) + ")";
        }
        errors.push_back({rest.at, std::string(type.name) + " " + quoted(scene_.objects[size_t(object)].name) +
                                       " has no expression called " + quoted(std::string(name) + "()") +
                                       (best <= std::max<size_t>(3, name.size() / 3) ? "; closest: " + closest : std::string())});
        return std::nullopt;
      }
      if (found.size() == 1 && close != std::string_view::npos) {
        Call call;
        call.at = s.at;
        call.object = object;
        call.kind = AceKind::Expression;
        call.number = found[0];
        const Source args = rest.sub(paren + 1, close - paren - 1);
        if (!fillArgs(call, splitArgs(args), args.at, errors)) return std::nullopt;
        *consumed = restOffset + close + 1;
        call.source = std::string(s.text.substr(0, *consumed));
        return call;
      }
    }
    return parseByTemplates(rest, object, allow, errors, consumed, false, s);
  }

  std::optional<Call> parseNumbered(Source rest, size_t restOffset, int object, AceKind kind, size_t digits,
                                    unsigned allow, Errors& errors, size_t* consumed) {
    const ObjectType& type = *scene_.objects[size_t(object)].type;
    const unsigned bit = kind == AceKind::Action ? kAllowActions : kind == AceKind::Condition ? kAllowConditions : kAllowExpressions;
    size_t end = digits;
    while (end < rest.text.size() && isWordChar(rest.text[end])) ++end;
    double number = 0;
    const std::string_view numberText = rest.text.substr(digits, end - digits);
    if (readNumber(numberText, number) != NumberStatus::Ok || number != std::trunc(number)) {
      errors.push_back({rest.locAt(digits), "malformed " + std::string(kindName(kind)) + " number " + quoted(numberText)});
      return std::nullopt;
    }
    if (!(allow & bit)) {
      errors.push_back({rest.at, std::string("an ") + kindName(kind) + " cannot stand here" +
                                     (allow == kAllowConditions ? ": a condition is expected" :
                                      allow == kAllowExpressions ? ": an expression is expected" : "")});
      return std::nullopt;
    }
    const size_t count = countOf(type, kind);
    if (number < 0 || number >= double(count)) {
      errors.push_back({rest.locAt(digits), std::string(type.name) + " has no " + kindName(kind) + " " + std::string(numberText) +
                                                " (its " + kindName(kind) + "s are numbered 0 to " + std::to_string(int(count) - 1) + ")"});
      return std::nullopt;
    }
    Call call;
    call.at = rest.at;
    call.object = object;
    call.kind = kind;
    call.number = int(number);
    std::vector<Source> args;
    size_t after = skipSpaces(rest.text, end);
    Loc argsAt = rest.locAt(after);
    if (after < rest.text.size() && rest.text[after] == '(') {
      if (!checkBrackets(rest.sub(after), errors)) return std::nullopt;
      const size_t close = closingParen(rest.text, after);
      const Source inside = rest.sub(after + 1, close - after - 1);
      args = splitArgs(inside);
      argsAt = inside.at;
      after = close + 1;
    } else if (after < rest.text.size() && kind != AceKind::Expression) {
      errors.push_back({rest.locAt(after), "expected the parameters in parentheses: '" + std::string(kindName(kind)) + " " +
                                               std::string(numberText) + " (a, b)'"});
      return std::nullopt;
    }
    if (!fillArgs(call, args, args.size() == 0 ? rest.at : argsAt, errors)) return std::nullopt;
    *consumed = restOffset + after;
    call.source = std::string(rest.text.substr(0, after));
    return call;
  }

  // Parses each parameter for its row's type; counts must agree.
  bool fillArgs(Call& call, const std::vector<Source>& args, Loc at, Errors& errors) {
    const ObjectType& type = *scene_.objects[size_t(call.object)].type;
    const AceDescriptor& ace = *aceOf(type, call.kind, call.number);
    const size_t count = ace.paramTypes.size();
    if (args.size() != count) {
      std::string titles;
      for (const char* title : ace.paramTitles) titles += (titles.empty() ? "" : ", ") + quoted(title != nullptr ? title : "");
      errors.push_back({at, std::string(kindName(call.kind)) + " " + std::to_string(call.number) + " " +
                                quoted(textOf(type, call.kind, call.number)) + " takes " + std::to_string(count) +
                                (count == 1 ? " parameter" : " parameters") + (titles.empty() ? "" : " (" + titles + ")") +
                                ", found " + std::to_string(args.size())});
      return false;
    }
    bool ok = true;
    for (size_t i = 0; i < args.size(); ++i) {
      Arg arg;
      const char* title = i < ace.paramTitles.size() && ace.paramTitles[i] != nullptr ? ace.paramTitles[i] : "";
      if (!parseArg(call.kind, ace.paramTypes[i], title, args[i], arg, errors)) ok = false;
      call.args.push_back(std::move(arg));
    }
    return ok;
  }

  bool parseArg(AceKind kind, int16_t paramType, const char* title, Source s, Arg& arg, Errors& errors) {
    const ParamSpec param{paramType, title};
    arg.at = s.at;
    arg.source = std::string(s.text);
    arg.type = param.type;
    ValueType want = ValueType::Number;
    if (kind == AceKind::Expression) {
      want = param.type == int16_t(ExpressionParamType::Text) ? ValueType::Text : ValueType::Number;
    } else {
      switch (ParamType(param.type)) {
        case ParamType::Object: want = ValueType::Object; break;
        case ParamType::Text:
        case ParamType::File: want = ValueType::Text; break;
        case ParamType::Comparison: arg.comparison = true; break;
        default: break;
      }
    }
    if (s.text.empty()) {
      errors.push_back({s.at, "missing parameter " + quoted(param.title)});
      return false;
    }
    if (arg.comparison) {
      size_t n = 0;
      if (!readOp(s.text, arg.op, n) || arg.op == CompareOp::About) {
        errors.push_back({s.at, quoted(param.title) + ": expected a comparison (=, <>, <, <=, >, >=) and a value, found " + quoted(s.text)});
        return false;
      }
      s = s.sub(n).trimmed();
    }
    arg.value = parseValue(s, want, quoted(param.title), errors);
    // A file name is taken from the scene's folder, as the host takes it from its
    // application's folder.
    if (arg.value != nullptr && kind != AceKind::Expression && ParamType(param.type) == ParamType::File &&
        arg.value->op == Expr::Op::Text)
      arg.value->text = resolvePath(arg.value->text);
    return arg.value != nullptr;
  }

  // Tries the display texts. With object >= 0 the object was named before a colon and
  // the texts of its type are tried without their leading "%o :"; otherwise the texts
  // that name the object (%o) are tried for every object.
  std::optional<Call> parseByTemplates(Source s, int object, unsigned allow, Errors& errors, size_t* consumed, bool quiet,
                                       std::optional<Source> whole = std::nullopt) {
    if (!checkBrackets(s, quiet ? scratch_ : errors)) return std::nullopt;
    const std::vector<int> ok = depths(s.text);
    std::vector<Candidate> candidates;
    auto tryRows = [&](int obj, bool prefixForm) {
      const ObjectType& type = *scene_.objects[size_t(obj)].type;
      auto tryRow = [&](AceKind kind, int number, const AceDescriptor& ace) {
        const char* text = ace.text != nullptr ? ace.text : "";
        const int count = int(ace.paramTypes.size());
        if (!prefixForm && !mentionsObject(text)) return;
        const std::vector<Segment> segs = segmentsOf(text, scene_.objects[size_t(obj)].name, prefixForm);
        int placeholders = 0;
        for (const Segment& g : segs)
          if (g.param) {
            if (g.index >= count) return;
            ++placeholders;
          }
        if (placeholders != count) return;  // a row whose parameters are not all in its text
        std::vector<Span> spans;
        Candidate c{obj, kind, number, {}, 0};
        if (!matchSegments(segs, s.text, ok, spans, c.literalChars)) return;
        c.args.resize(size_t(count));
        size_t k = 0;
        for (const Segment& g : segs)
          if (g.param) {
            const Span sp = spans[k++];
            c.args[size_t(g.index)] = s.sub(sp.begin, sp.end - sp.begin).trimmed();
          }
        candidates.push_back(std::move(c));
      };
      for (AceKind kind : {AceKind::Action, AceKind::Condition}) {
        if (!(allow & (kind == AceKind::Action ? kAllowActions : kAllowConditions))) continue;
        const auto& list = acesOf(type, kind);
        for (size_t i = 0; i < list.size(); ++i) tryRow(kind, int(i), list[i]);
      }
    };
    if (object >= 0) {
      tryRows(object, true);
    } else {
      for (size_t i = 0; i < scene_.objects.size(); ++i) tryRows(int(i), false);
    }

    // Keep the readings whose parameters parse; of those, the most literal one.
    std::vector<std::pair<Candidate*, Call>> good;
    Errors firstErrors;
    for (Candidate& c : candidates) {
      Errors local;
      Call call;
      call.at = whole ? whole->at : s.at;
      call.source = std::string(whole ? whole->text : s.text);
      call.object = c.object;
      call.kind = c.kind;
      call.number = c.number;
      if (fillArgs(call, c.args, s.at, local)) good.emplace_back(&c, std::move(call));
      else if (firstErrors.empty()) firstErrors = std::move(local);
    }
    if (!good.empty()) {
      size_t best = 0;
      for (size_t i = 1; i < good.size(); ++i)
        if (good[i].first->literalChars > good[best].first->literalChars) best = i;
      for (size_t i = 0; i < good.size(); ++i) {
        const Candidate& a = *good[i].first;
        const Candidate& b = *good[best].first;
        if (i != best && a.literalChars == b.literalChars && (a.kind != b.kind || a.number != b.number || a.object != b.object)) {
          errors.push_back({s.at, quoted(s.text) + " reads as " + describe(b) + " and as " + describe(a) + "; call it by number"});
          return std::nullopt;
        }
      }
      *consumed = whole ? whole->text.size() : s.text.size();
      return std::move(good[best].second);
    }
    if (quiet) return std::nullopt;
    if (!firstErrors.empty()) {
      // A row's text matched but a parameter did not read: perhaps the words stand in
      // a row of their own ("Set Automatic Culling mode to Frustum Box").
      const Nearest other = nearestText(s.text, object, allow, true, candidates);
      if (!other.text.empty() && !other.prefix)
        firstErrors.back().message += "; or did you mean " + quoted(other.text) + " (" + other.label + ")?";
      errors.insert(errors.end(), firstErrors.begin(), firstErrors.end());
      return std::nullopt;
    }
    errors.push_back({s.at, unknownCallMessage(s.text, object, allow)});
    return std::nullopt;
  }

  std::string describe(const Candidate& c) const {
    const ObjectDecl& o = scene_.objects[size_t(c.object)];
    return std::string(kindName(c.kind)) + " " + std::to_string(c.number) + " " + quoted(textOf(*o.type, c.kind, c.number)) + " of " + o.name;
  }

  // The display text nearest to what was written, among the rows a call there may
  // name: "Set X Coordinate to %0" (action 3). Near enough is a few letters off, or a
  // text the written one starts (a parameter or the end of the text left out). With
  // `literalOnly` only the rows without parameters count (a choice written into a row's
  // own text); `skip` names rows already tried.
  struct Nearest {
    size_t distance = std::numeric_limits<size_t>::max();
    bool prefix = false;
    std::string text;
    std::string label;
  };
  Nearest nearestText(std::string_view text, int object, unsigned allow, bool literalOnly,
                      const std::vector<Candidate>& skip = {}) const {
    Nearest close, started;
    const size_t nearby = std::max<size_t>(4, text.size() / 3);
    auto consider = [&](int obj, bool prefixForm) {
      const ObjectType& type = *scene_.objects[size_t(obj)].type;
      const std::string& name = scene_.objects[size_t(obj)].name;
      auto row = [&](AceKind kind, int number, const AceDescriptor& ace) {
        const std::string_view rowText = ace.text != nullptr ? ace.text : "";
        if (!prefixForm && !mentionsObject(rowText)) return;
        if (literalOnly && !ace.paramTypes.empty()) return;
        for (const Candidate& c : skip)
          if (c.object == obj && c.kind == kind && c.number == number) return;
        std::string shown = shownText(rowText, name, prefixForm);
        if (kind == AceKind::Expression) shown += ")";
        const size_t d = editDistance(text, shown);
        const Nearest n{d, false, shown, std::string(kindName(kind)) + " " + std::to_string(number)};
        if (d <= nearby && d < close.distance) close = n;
        if (text.size() >= 3 && shown.size() > text.size() && equalsIgnoreCase(std::string_view(shown).substr(0, text.size()), text) &&
            d < started.distance)
          started = {d, true, shown, n.label};
      };
      for (AceKind kind : {AceKind::Action, AceKind::Condition, AceKind::Expression}) {
        const unsigned bit = kind == AceKind::Action ? kAllowActions : kind == AceKind::Condition ? kAllowConditions : kAllowExpressions;
        if (!(allow & bit) || (kind == AceKind::Expression && !prefixForm)) continue;
        const auto& list = acesOf(type, kind);
        for (size_t i = 0; i < list.size(); ++i) row(kind, int(i), list[i]);
      }
    };
    if (object >= 0) {
      consider(object, true);
    } else {
      for (size_t i = 0; i < scene_.objects.size(); ++i) consider(int(i), false);
    }
    return !close.text.empty() ? close : started;
  }

  std::string unknownCallMessage(std::string_view text, int object, unsigned allow) const {
    std::string what;
    if (allow & kAllowActions) what = "action";
    if (allow & kAllowConditions) what += what.empty() ? "condition" : ", condition";
    if (allow & kAllowExpressions) what += what.empty() ? "expression" : " or expression";
    std::string message;
    if (object >= 0) {
      const ObjectDecl& o = scene_.objects[size_t(object)];
      message = std::string(o.type->name) + " " + quoted(o.name) + " has no " + what + " that reads " + quoted(text);
    } else {
      message = "no " + what + " reads " + quoted(text) + "; write 'name: text', with the object's name first";
    }
    const Nearest best = nearestText(text, object, allow, false);
    if (!best.text.empty()) message += "; closest: " + quoted(best.text) + " (" + best.label + ")";
    return message + curlyQuoteHint(text);
  }

  // ---- values ------------------------------------------------------------------------------
  struct Typed {
    std::unique_ptr<Expr> expr;
    ValueType type = ValueType::Number;
  };

  std::unique_ptr<Expr> parseValue(Source s, ValueType want, const std::string& what, Errors& errors) {
    if (s.text.empty()) {
      errors.push_back({s.at, "missing value for " + what});
      return nullptr;
    }
    if (!checkBrackets(s, errors)) return nullptr;
    size_t pos = 0;
    const size_t before = errors.size();
    Typed v = additive(s, pos, errors);
    if (!v.expr) {
      if (errors.size() == before) errors.push_back({s.at, "expected a value for " + what + ", found " + quoted(s.text)});
      return nullptr;
    }
    pos = skipSpaces(s.text, pos);
    if (pos != s.text.size()) {
      errors.push_back({s.locAt(pos), "unexpected " + quoted(s.text.substr(pos)) + " in the value of " + what});
      return nullptr;
    }
    if (v.type != want) {
      static constexpr const char* kNames[] = {"a number", "a text", "an object"};
      std::string message = what + " takes " + kNames[int(want)] + ", found " + kNames[int(v.type)] + " " + quoted(s.text);
      if (want == ValueType::Object) message += " (objects: " + objectList() + ")";
      if (want == ValueType::Text) message += " (texts are written in double quotes)";
      errors.push_back({s.at, message});
      return nullptr;
    }
    return std::move(v.expr);
  }

  static std::unique_ptr<Expr> node(Expr::Op op, Loc at) {
    auto e = std::make_unique<Expr>();
    e->op = op;
    e->at = at;
    return e;
  }

  Typed binary(Expr::Op op, Loc at, Typed left, Typed right, Errors& errors) {
    if (left.type != ValueType::Number || right.type != ValueType::Number) {
      errors.push_back({at, "arithmetic takes numbers"});
      return {};
    }
    auto e = node(op, at);
    e->left = std::move(left.expr);
    e->right = std::move(right.expr);
    return {std::move(e), ValueType::Number};
  }

  // One level of left-associative operators: `first` and `second` with their operations,
  // between operands that `operand` reads.
  Typed leftAssociative(Source s, size_t& pos, Errors& errors, char first, Expr::Op firstOp, char second,
                        Expr::Op secondOp, Typed (Parser::*operand)(Source, size_t&, Errors&)) {
    Typed left = (this->*operand)(s, pos, errors);
    while (left.expr) {
      const size_t p = skipSpaces(s.text, pos);
      if (p >= s.text.size() || (s.text[p] != first && s.text[p] != second)) break;
      pos = p + 1;
      Typed right = (this->*operand)(s, pos, errors);
      if (!right.expr) return {};
      left = binary(s.text[p] == first ? firstOp : secondOp, s.locAt(p), std::move(left), std::move(right), errors);
    }
    return left;
  }

  Typed additive(Source s, size_t& pos, Errors& errors) {
    return leftAssociative(s, pos, errors, '+', Expr::Op::Add, '-', Expr::Op::Subtract, &Parser::multiplicative);
  }

  Typed multiplicative(Source s, size_t& pos, Errors& errors) {
    return leftAssociative(s, pos, errors, '*', Expr::Op::Multiply, '/', Expr::Op::Divide, &Parser::unary);
  }

  Typed unary(Source s, size_t& pos, Errors& errors) {
    pos = skipSpaces(s.text, pos);
    if (pos < s.text.size() && (s.text[pos] == '-' || s.text[pos] == '+')) {
      const size_t at = pos;
      if (++depth_ > kMaxDepth) {
        --depth_;
        errors.push_back({s.locAt(at), "the value is nested too deeply"});
        return {};
      }
      ++pos;
      Typed inner = unary(s, pos, errors);
      --depth_;
      if (!inner.expr) return {};
      if (inner.type != ValueType::Number) {
        errors.push_back({s.locAt(at), "a sign takes a number"});
        return {};
      }
      if (s.text[at] == '+') return inner;
      auto e = node(Expr::Op::Negate, s.locAt(at));
      e->left = std::move(inner.expr);
      return {std::move(e), ValueType::Number};
    }
    return primary(s, pos, errors);
  }

  Typed primary(Source s, size_t& pos, Errors& errors) {
    pos = skipSpaces(s.text, pos);
    const std::string_view t = s.text;
    if (pos >= t.size()) {
      errors.push_back({s.locAt(pos), "expected a value at the end"});
      return {};
    }
    const Loc at = s.locAt(pos);
    const char c = t[pos];
    if (isDigit(c) || c == '.') {
      const size_t n = numberTokenLength(t.substr(pos));
      const std::string_view token = t.substr(pos, n);
      double v = 0;
      const NumberStatus st = readNumber(token, v);
      if (st != NumberStatus::Ok) {
        errors.push_back({at, numberMessage(st, token)});
        return {};
      }
      pos += n;
      auto e = node(Expr::Op::Number, at);
      e->number = v;
      return {std::move(e), ValueType::Number};
    }
    if (c == '"') {
      std::string text;
      size_t i = pos + 1;
      for (; i < t.size() && t[i] != '"'; ++i) {
        if (t[i] == '\\' && i + 1 < t.size()) {
          ++i;
          text += t[i] == 'n' ? '\n' : t[i] == 't' ? '\t' : t[i];
        } else {
          text += t[i];
        }
      }
      if (i >= t.size()) {
        errors.push_back({at, "text is not closed: missing '\"'"});
        return {};
      }
      pos = i + 1;
      auto e = node(Expr::Op::Text, at);
      e->text = std::move(text);
      return {std::move(e), ValueType::Text};
    }
    if (c == '(') {
      if (++depth_ > kMaxDepth) {
        --depth_;
        errors.push_back({at, "the value is nested too deeply"});
        return {};
      }
      ++pos;
      Typed inner = additive(s, pos, errors);
      --depth_;
      if (!inner.expr) return {};
      pos = skipSpaces(t, pos);
      if (pos >= t.size() || t[pos] != ')') {
        errors.push_back({s.locAt(pos), "expected ')'"});
        return {};
      }
      ++pos;
      return inner;
    }
    const size_t n = identifierLength(t.substr(pos));
    if (n == 0) {
      uint32_t codePoint = 0;
      const size_t length = std::max<size_t>(1, utf8Sequence(t, pos, codePoint));
      errors.push_back({at, "unexpected " + quoted(t.substr(pos, length)) +
                                "; expected a number, a text in double quotes, an object or 'name: Expression()'" +
                                curlyQuoteHint(t.substr(pos, length))});
      return {};
    }
    const std::string_view word = t.substr(pos, n);
    size_t after = skipSpaces(t, pos + n);
    if (word == "frame") {
      pos += n;
      return {node(Expr::Op::Frame, at), ValueType::Number};
    }
    if (word == "fixed" && after < t.size() && t[after] == '(') {
      const size_t close = closingParen(t, after);
      const Source inside = s.sub(after + 1, close - after - 1).trimmed();
      const int object = scene_.findObject(inside.text);
      if (object < 0) {
        errors.push_back({inside.at, "fixed() takes the name of an object, found " + quoted(inside.text) + " (objects: " + objectList() + ")" +
                                         nearestObject(inside.text)});
        return {};
      }
      pos = close + 1;
      auto e = node(Expr::Op::Fixed, at);
      e->object = object;
      return {std::move(e), ValueType::Number};
    }
    const int object = scene_.findObject(word);
    if (after < t.size() && t[after] == ':') {
      if (object < 0) {
        errors.push_back({at, "unknown object " + quoted(word) + " (objects: " + objectList() + ")" + nearestObject(word)});
        return {};
      }
      size_t consumed = 0;
      std::optional<Call> call = parseCall(s.sub(pos), kAllowExpressions, errors, &consumed);
      if (!call) return {};
      pos += consumed;
      auto e = node(Expr::Op::Call, at);
      const ValueType type = resultType(scene_, *call);
      e->call = std::make_unique<Call>(std::move(*call));
      return {std::move(e), type};
    }
    if (object < 0) {
      errors.push_back({at, "unknown name " + quoted(word) + ": not an object of the scene (objects: " + objectList() + ")" + nearestObject(word)});
      return {};
    }
    pos += n;
    auto e = node(Expr::Op::Object, at);
    e->object = object;
    return {std::move(e), ValueType::Object};
  }

  static constexpr int kMaxDepth = 48;

  std::string_view text_;
  std::span<const ObjectType* const> types_;
  Scene scene_;
  std::vector<Block> blocks_;
  std::vector<const Block*> objectBlocks_;  // parallel to scene_.objects
  Errors errors_;
  Errors scratch_;  // errors of readings tried quietly
  int depth_ = 0;
};

}  // namespace

ParseResult parseScene(std::string_view text, std::string file, std::span<const ObjectType* const> types) {
  return Parser(text, std::move(file), types).run();
}

}  // namespace ombrix::player
