// Pass 1 cuts the scene into lines and blocks; pass 2 declares the objects; pass 3
// sends each block to its reader. Also the words every part of the reader uses.
#include "tools/player/reader.h"

#include <algorithm>

#include "host/host.h"

namespace ombrix::player::reader {

namespace {

// isReserved compares these with ==, so "frame" is refused as an object's name and "Frame" is not.
// The list keeps names readable in values: named() tests for "frame" before it looks for an
// object, so an object of that name could never be reached.
constexpr const char* kReservedWords[] = {"frame",      "fixed",    "not",  "expect", "move", "destroy",
                                          "collisions", "callback", "none", "to",     "by",   "at"};

}  // namespace

bool isReserved(std::string_view word) {
  for (const char* r : kReservedWords)
    if (word == r) return true;
  return false;
}

size_t identifierLength(std::string_view text) {
  // A result of 0 means that no identifier starts here. "2cube" gives 0 because of its digit,
  // "cube2:" gives 5.
  if (text.empty() || !(isAlpha(text[0]) || text[0] == '_')) return 0;
  size_t n = 1;
  while (n < text.size() && isWordChar(text[n])) ++n;
  return n;
}

size_t skipSpaces(std::string_view text, size_t pos) {
  while (pos < text.size() && isSpace(text[pos])) ++pos;
  // The result is text.size() when only blanks follow, so a caller must compare it with the size
  // before it reads the character there.
  return pos;
}

// The word at the start of the text, if the text starts with it as a whole word.
bool startsWithWord(std::string_view text, std::string_view word) {
  // Case is ignored, and the character after the word decides: "at 3" starts with "at", "attic"
  // does not. The size test comes first, so text[word.size()] is read only when it exists.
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
    if (text.find(curly) != std::string_view::npos)
      return " (\xe2\x80\x9c and \xe2\x80\x9d are typographic quotes: write texts in straight double quotes, \")";
  // The empty result lets callers append the hint to a message without testing it.
  return {};
}

}  // namespace ombrix::player::reader

namespace ombrix::player {

std::string unknownTypeMessage(std::string_view name, std::span<const ObjectType* const> types) {
  const ObjectType* best = nullptr;
  // The strict < below keeps the first of several types that are equally near.
  size_t bestDistance = std::numeric_limits<size_t>::max();
  for (const ObjectType* t : types)
    if (const size_t d = editDistance(name, t->name); d < bestDistance) bestDistance = d, best = t;
  // A suggestion needs a small distance: up to 2 for names of up to 8 characters, 3 for 9 to 11.
  // It must also be below the name's own length, or a name of two letters would be "near" any type
  // at distance 2, with no letter in common.
  if (best != nullptr && bestDistance <= std::max<size_t>(2, name.size() / 3) && bestDistance < name.size())
    return "unknown object type " + quoted(name) + " (did you mean " + quoted(best->name) + "?)";
  std::string known;
  for (const ObjectType* t : types) known += (known.empty() ? "" : ", ") + std::string(t->name);
  return "unknown object type " + quoted(name) + " (known types: " + known + ")";
}

}  // namespace ombrix::player

namespace ombrix::player::reader {

// Each unindented line opens a block, and the indented lines after it become its body. Blank lines
// and lines of comment alone neither open nor end one.
void Parser::splitLines() {
  int number = 0;
  size_t start = 0;
  bool haveBlock = false;
  // The <= lets the last line be read when no newline ends the text. For "a\n" (size 2) the first
  // round sets start to 2; the second finds an empty rest and breaks without making a line.
  while (start <= text_.size()) {
    size_t end = text_.find('\n', start);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view raw = text_.substr(start, end - start);
    // Counted before any line is dropped, so that the numbers in later messages still match the
    // text.
    ++number;
    start = end + 1;
    if (raw.size() > kMaxLineLength) {
      error({number, 1}, "line is longer than " + std::to_string(kMaxLineLength) + " characters");
      if (end == text_.size()) break;
      continue;
    }
    // The comment goes before the indent is measured. "   # note" becomes three blanks, its text
    // is empty, and the line is skipped below without being taken for part of a block.
    raw = withoutComment(raw);
    size_t indent = 0;
    while (indent < raw.size() && isSpace(raw[indent])) ++indent;
    // Columns count from 1: a line indented by two blanks has its text at column 3.
    Line line{number, int(indent) + 1, indent > 0, trimRight(raw.substr(indent))};
    if (end == text_.size() && raw.empty()) break;
    if (line.text.empty()) continue;
    if (!line.indented) {
      blocks_.push_back({line, {}});
      haveBlock = true;
    } else if (!haveBlock) {
      // haveBlock stays false here, so each indented line before the first header is reported and
      // dropped. This also keeps blocks_.back() from being called on an empty list.
      error({number, line.column},
            "indented line before any object or event: lines of an object or event are indented under it");
    } else {
      blocks_.back().body.push_back(line);
    }
    if (end == text_.size()) break;
  }
}

// A '#' outside quotes, at the start or after a blank, starts a comment: no text of
// the plug-ins holds one.
std::string_view Parser::withoutComment(std::string_view raw) {
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') {
      // Jumping to the closing quote skips any '#' inside the text; the loop's ++i then goes on
      // behind it. When the quote is not closed the line stays whole, so that the reader of the
      // value still sees the open text.
      i = closingQuote(raw, i);
      if (i == std::string_view::npos) return raw;
    } else if (c == '#' && (i == 0 || isSpace(raw[i - 1]))) {
      // In "x #1" the cut is at 2 and leaves "x "; "x#1" stays as it is, since no blank stands
      // before the '#'.
      return raw.substr(0, i);
    }
  }
  return raw;
}

// A UTF-16 text: its byte order mark, or (without one) a start where at least half of
// every other byte is 0, as the letters of the Latin scripts are in UTF-16, and none of
// the bytes between.
bool Parser::isUtf16(std::string_view text) {
  if (text.substr(0, 2) == "\xff\xfe" || text.substr(0, 2) == "\xfe\xff") return true;
  // The sample is at most 256 bytes, rounded down to an even number, so that even and odd places
  // are equally many.
  const size_t n = std::min<size_t>(text.size(), 256) & ~size_t(1);
  if (n < 4) return false;
  size_t even = 0, odd = 0;
  for (size_t i = 0; i < n; ++i) (i % 2 ? odd : even) += text[i] == '\0';
  // Each parity has n / 2 places, so n / 4 is half of them. The bytes 61 00 62 00 give n = 4, odd
  // = 2 and even = 0, which passes as low byte first; the second test is the same for high byte
  // first.
  return (even == 0 && odd >= n / 4) || (odd == 0 && even >= n / 4);
}

const ObjectType* Parser::findType(std::string_view name) const {
  // Type names are matched with their case; a null result sends declareObject to its error
  // messages.
  for (const ObjectType* t : types_)
    if (t->name == name) return t;
  return nullptr;
}

std::string Parser::objectList() const {
  std::string out;
  for (const ObjectDecl& o : scene_.objects) out += (out.empty() ? "" : ", ") + o.name;
  return out.empty() ? "none declared" : out;
}

// " (did you mean 'cube'?)" for a name an object's name is near (names are
// case-sensitive), else " (objects: ...)".
std::string Parser::objectHint(std::string_view name) const {
  const ObjectDecl* best = nullptr;
  size_t bestDistance = std::numeric_limits<size_t>::max();
  for (const ObjectDecl& o : scene_.objects)
    if (const size_t d = editDistance(name, o.name); d < bestDistance) bestDistance = d, best = &o;
  // Stricter than for types: one edit for names of up to 7 characters, two for 8 to 11. A name of
  // one letter gets the list instead, because a distance of 1 is not below its length.
  if (best == nullptr || bestDistance > std::max<size_t>(1, name.size() / 4) || bestDistance >= name.size())
    return " (objects: " + objectList() + ")";
  return " (did you mean " + quoted(best->name) + "?)";
}

std::string Parser::unknownObject(std::string_view name) const {
  return "unknown object " + quoted(name) + objectHint(name);
}

// Lines of the whole scene: the frame count, the host's window and display, the frame's
// maximum number of objects.
bool Parser::isSceneWord(std::string_view word) {
  // "frame" is not in this list; declareObject and parseBlock test for it on their own.
  return word == "window" || word == "display" || word == "max" || word == "image" || word == "quiet";
}

bool Parser::isEventWord(std::string_view word) {
  // "frames" also opens the setting 'frames N'. declareObject needs it here to pass over that
  // line, and parseBlock tests for it before it asks this method.
  return word == "at" || word == "on" || word == "every" || word == "when" || word == "frames";
}

void Parser::declareObjects() {
  // All objects are declared before the blocks are parsed, so an event can name an object whose
  // declaration comes further down.
  for (Block& b : blocks_) declareObject(b);
}

// One declaration: "Type name [at X, Y] [size W x H]". Lines that are no declaration
// (events, scene settings) are left to their own readers.
void Parser::declareObject(Block& b) {
  const Source s = b.header.source();
  const size_t n = identifierLength(s.text);
  const std::string_view word = s.text.substr(0, n);
  // A line that starts with no identifier is passed over silently, since parseBlock reports it; an
  // error here too would tell it twice.
  if (n == 0 || isEventWord(word) || isSceneWord(word) || word == "frame") return;
  const ObjectType* type = findType(word);
  // The shape of the line picks the message. A ':' right after the first word, as in "cube:
  // Something()", looks like an event's line that lost its indent; a ':' at the end looks like an
  // event; the rest is taken for a misspelt type.
  if (type == nullptr) {
    if (skipSpaces(s.text, n) < s.text.size() && s.text[skipSpaces(s.text, n)] == ':')
      error(s.at, "unexpected " + quoted(s.text) + " here: the lines of an event are indented under the event line");
    else if (s.text.back() == ':')
      error(
          s.at,
          "unknown event " + quoted(s.text) +
              "; events start with 'at start:', 'at end:', 'on frame N:', 'on frames A to B:', 'every frame:', 'every N frames:' or 'when <condition>:'");
    else error(s.at, unknownTypeMessage(word, types_));
    return;
  }
  ObjectDecl object;
  object.type = type;
  object.at = s.at;
  size_t pos = skipSpaces(s.text, n);
  // Both readers report their own errors. Returning before any table is touched means that a
  // declaration read only in part leaves no object behind.
  if (!readObjectName(s, word, n, pos, object) || !readPlacement(s, pos, object)) return;
  object.editData.assign(object.type->editDataSize, 0);
  writeInitialValues(*object.type, object.editData);
  // Written after the initial values, which would otherwise overwrite the size. readPlacement has
  // made sure that both offsets are not negative and that each side is 0 to 32767, so the casts to
  // int16_t lose nothing.
  if (object.sized) {
    put(object.editData.data() + object.type->editWidthOffset, int16_t(object.width));
    put(object.editData.data() + object.type->editHeightOffset, int16_t(object.height));
  }
  // The tables hold the block's address, so blocks_ must not grow or be copied from here on;
  // parseBlock finds the object by that same address.
  objectBlocks_.push_back(&b);
  // The index is taken before push_back, when the size is still the place the object will get.
  const int index = int(scene_.objects.size());
  objectOfBlock_[&b] = size_t(index);
  byName_.emplace(object.name, index);
  std::string lower = object.name;
  for (char& c : lower) c = lowerChar(c);
  // A lower-case name can stand for several objects, since "Cube" and "cube" may both be declared;
  // objectsNamedIn then returns both. longestName_ limits the pieces that it tries.
  byLowerName_[lower].push_back(index);
  longestName_ = std::max(longestName_, lower.size());
  scene_.objects.push_back(std::move(object));
}

// The object's name after its type word (`n` characters); `pos` moves past it.
bool Parser::readObjectName(Source s, std::string_view word, size_t n, size_t& pos, ObjectDecl& object) {
  const size_t nameLength = identifierLength(s.text.substr(pos));
  // pos equals n when no blank follows the type word, which is also so when the line ends there.
  if (pos == n || nameLength == 0) {
    error(s.locAt(pos), "expected the object's name after " + quoted(word) + " (a word of letters, digits and _)");
    return false;
  }
  object.name = std::string(s.text.substr(pos, nameLength));
  if (pos + nameLength < s.text.size() && !isSpace(s.text[pos + nameLength])) {
    // For "my-cube" the name stops at "my". The end is moved to the next blank so that the message
    // quotes "my-cube" whole, while its position points at the '-'.
    size_t end = pos + nameLength;
    while (end < s.text.size() && !isSpace(s.text[end])) ++end;
    error(s.locAt(pos + nameLength), "an object's name is a word of the letters A to Z, digits and _; found " +
                                         quoted(s.text.substr(pos, end - pos)));
    return false;
  }
  if (isReserved(object.name)) {
    error(s.locAt(pos), quoted(object.name) + " is a word of the scene format; give the object another name");
    return false;
  }
  if (findObject(object.name) >= 0) {
    error(s.locAt(pos), "object " + quoted(object.name) + " is declared twice (first at line " +
                            std::to_string(scene_.objects[size_t(findObject(object.name))].at.line) + ")");
    return false;
  }
  // pos now stands on the next word or at the end of the line, and readPlacement's first check
  // counts on this.
  pos = skipSpaces(s.text, pos + nameLength);
  return true;
}

// "at X, Y" and "size W x H" from `pos` on, in either order.
bool Parser::readPlacement(Source s, size_t pos, ObjectDecl& object) {
  const ObjectType* type = object.type;
  const size_t atAt = findWord(s.text, pos, "at");
  const size_t sizeAt = findWord(s.text, pos, "size");
  // Whatever follows the name must be one of the two words. In "cube red at 1, 2" pos is at "red"
  // and not at "at", so the line is refused instead of "red" being skipped.
  if (pos < s.text.size() && pos != atAt && pos != sizeAt) {
    error(s.locAt(pos), "expected 'at X, Y', 'size W x H' or the end of the line after the object's name, found " +
                            quoted(s.text.substr(pos)));
    return false;
  }
  if (atAt != std::string_view::npos) {
    // Each part ends where the other begins, or at the end of the line. In "at 10, 20 size 32 x
    // 32" the word "size" is at 10, so the position is read from characters 2 to 9, trimmed to
    // "10, 20".
    const size_t end = sizeAt != std::string_view::npos && sizeAt > atAt ? sizeAt : s.text.size();
    if (!readPosition(s.sub(atAt + 2, end - atAt - 2).trimmed(), object.x, object.y)) return false;
  }
  if (sizeAt != std::string_view::npos) {
    // A negative offset marks a type whose edit data has no place for a size.
    if (type->editWidthOffset < 0 || type->editHeightOffset < 0) {
      error(s.locAt(sizeAt), withArticle(type->name) + " has no size in the frame editor");
      return false;
    }
    const size_t end = atAt != std::string_view::npos && atAt > sizeAt ? atAt : s.text.size();
    if (!readSize(s.sub(sizeAt + 4, end - sizeAt - 4).trimmed(), 0, 32767, object.width, object.height)) return false;
    object.sized = true;
  }
  return true;
}

int Parser::findObject(std::string_view name) const {
  const auto it = byName_.find(std::string(name));
  return it == byName_.end() ? -1 : it->second;
}

std::vector<int> Parser::objectsNamedIn(std::string_view text) const {
  std::string lower(text);
  for (char& c : lower) c = lowerChar(c);
  std::vector<int> out;
  // Tries the pieces of words from every start, not whole words only: with an object "Cube", the
  // text "redcube2" yields it. A piece ends at the first character that is no word character or at
  // the longest declared name, which keeps the number of lookups down.
  for (size_t begin = 0; begin < lower.size(); ++begin) {
    if (!isWordChar(lower[begin])) continue;
    for (size_t end = begin + 1; end <= lower.size() && end - begin <= longestName_ && isWordChar(lower[end - 1]);
         ++end) {
      const auto it = byLowerName_.find(lower.substr(begin, end - begin));
      if (it != byLowerName_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
  }
  // One object can be found at several places; sorting first lets unique drop the repeats, and the
  // indexes come out in ascending order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Where the word stands alone in the text, from `from` on (npos: nowhere).
size_t Parser::findWord(std::string_view text, size_t from, std::string_view word) {
  // The sum on the left avoids text.size() - word.size(), which would wrap round to a huge number
  // for a text shorter than the word.
  for (size_t i = from; i + word.size() <= text.size(); ++i)
    if ((i == 0 || isSpace(text[i - 1])) && startsWithWord(text.substr(i), word)) return i;
  return std::string_view::npos;
}

// The order of the tests matters. "frames" is also an event word, and "max", "image" and "quiet"
// are also scene words, so each is taken by its own reader before the general tests.
void Parser::parseBlock(const Block& b) {
  const Source s = b.header.source();
  const size_t n = identifierLength(s.text);
  const std::string_view word = s.text.substr(0, n);
  if (n == 0) {
    error(s.at, "expected an object (type and name) or an event ('at start:', 'on frame N:', 'when ...:'), found " +
                    quoted(s.text));
    return;
  }
  if (word == "frames") {
    parseFrames(b);
    return;
  }
  if (word == "frame") {
    parseFrameRate(b);
    return;
  }
  if (word == "max") {
    parseMaxObjects(b);
    return;
  }
  if (word == "image") {
    parseImageBudget(b);
    return;
  }
  if (word == "quiet") {
    parseQuiet(b);
    return;
  }
  // Only "window" and "display" get this far.
  if (isSceneWord(word)) {
    parseScreen(b, word);
    return;
  }
  if (isEventWord(word)) {
    parseEvent(b);
    return;
  }
  // A block that declareObject refused has no entry here and is passed over, since its error has
  // been reported. The key is the address, so b must be the element of blocks_ itself and not a
  // copy.
  if (const auto it = objectOfBlock_.find(&b); it != objectOfBlock_.end()) parseSettings(scene_.objects[it->second], b);
}

void Parser::parseFrames(const Block& b) {
  const Source s = b.header.source();
  int32_t frames = 0;
  if (!readWhole(s.sub(6).trimmed(), frames)) return;
  if (frames < 1 || frames > kMaxFrames) {
    error(s.sub(6).trimmed().at, "the frame count must be 1 to " + std::to_string(kMaxFrames));
    return;
  }
  // 0 stands for "not given", which no accepted count can be. A second 'frames' is reported, and
  // its value replaces the first.
  if (scene_.frames != 0) error(s.at, "'frames' is given twice");
  scene_.frames = frames;
  if (!b.body.empty()) error(b.body[0].source().at, "'frames N' takes no indented lines");
}

// "frame rate N": how many frames the engines' clock counts a second (the water's waves,
// the frames-per-second statistics).
void Parser::parseFrameRate(const Block& b) {
  const Source s = b.header.source();
  // The 5 is the length of "frame", and the 4 below that of "rate"; each cut keeps the position in
  // the line for the messages.
  const Source rest = s.sub(5).trimmed();
  if (!startsWithWord(rest.text, "rate")) {
    error(rest.at, "expected 'frame rate N', found " + quoted(s.text));
    return;
  }
  const Source value = rest.sub(4).trimmed();
  int32_t rate = 0;
  if (!readWhole(value, rate)) return;
  if (rate < 1 || rate > 1000) {
    error(value.at, "the frame rate must be 1 to 1000 frames a second");
    return;
  }
  if (scene_.frameRate != 0) error(s.at, "'frame rate' is given twice");
  scene_.frameRate = rate;
  if (!b.body.empty()) error(b.body[0].source().at, "'frame rate N' takes no indented lines");
}

// "max objects N": the frame's maximum number of objects, a setting of the host.
void Parser::parseMaxObjects(const Block& b) {
  const Source s = b.header.source();
  const Source rest = s.sub(3).trimmed();
  if (!startsWithWord(rest.text, "objects")) {
    error(rest.at, "expected 'max objects N' (the most objects the frame holds), found " + quoted(s.text));
    return;
  }
  const Source count = rest.sub(7).trimmed();
  int32_t n = 0;
  if (!readWhole(count, n)) return;
  if (n < 1 || n > kMaxObjectsLimit) {
    error(count.at, "a frame holds 1 to " + std::to_string(kMaxObjectsLimit) + " objects, not " + quoted(count.text));
    return;
  }
  // Unlike 'frames', a second value is refused and the first stays, together with the line that
  // the message and checkCapacity name.
  if (scene_.maxObjects != 0) {
    error(s.at, "'max objects' is given twice (first at line " + std::to_string(scene_.maxObjectsAt.line) + ")");
    return;
  }
  scene_.maxObjects = n;
  scene_.maxObjectsAt = s.at;
  if (!b.body.empty()) error(b.body[0].source().at, "'max objects N' takes no indented lines");
}

// "quiet KIND": the scene's warnings of that kind are not told (--json lists them apart).
void Parser::parseQuiet(const Block& b) {
  const Source s = b.header.source();
  const Source kind = s.sub(5).trimmed();
  // The whole rest of the line must equal a kind, case included, so further words after it make it
  // unknown.
  const auto known = std::find_if(std::begin(kWarningKinds), std::end(kWarningKinds),
                                  [&](const WarningKind& k) { return k.word == kind.text; });
  if (known == std::end(kWarningKinds)) {
    std::string kinds;
    for (const WarningKind& k : kWarningKinds) kinds += (kinds.empty() ? "" : ", ") + quoted(k.word);
    error(kind.at, "unknown kind of warning " + quoted(kind.text) + "; 'quiet' takes one of " + kinds);
    return;
  }
  scene_.quiet.emplace_back(kind.text);
  if (!b.body.empty()) error(b.body[0].source().at, "'quiet KIND' takes no indented lines");
}

// "image budget N": the most MiB the play's decoded images may take together.
void Parser::parseImageBudget(const Block& b) {
  const Source s = b.header.source();
  const Source rest = s.sub(5).trimmed();
  if (!startsWithWord(rest.text, "budget")) {
    error(rest.at, "expected 'image budget N' (the MiB the play's decoded images may take), found " + quoted(s.text));
    return;
  }
  Source count = rest.sub(6).trimmed();
  // The unit is optional and its case is free: "64 MiB" becomes "64". The size test leaves a lone
  // "MiB" uncut, so that the error quotes what was written.
  if (count.text.size() > 3 && equalsIgnoreCase(count.text.substr(count.text.size() - 3), "MiB"))
    count = count.sub(0, count.text.size() - 3).trimmed();
  int32_t n = 0;
  if (!readWhole(count, n)) return;
  if (n < 1 || n > kMaxImageBudget) {
    error(count.at, "the image budget is 1 to " + std::to_string(kMaxImageBudget) + " MiB, not " + quoted(count.text));
    return;
  }
  if (scene_.imageBudget != 0) {
    error(s.at, "'image budget' is given twice (first at line " + std::to_string(scene_.imageBudgetAt.line) + ")");
    return;
  }
  scene_.imageBudget = n;
  scene_.imageBudgetAt = s.at;
  if (!b.body.empty()) error(b.body[0].source().at, "'image budget N' takes no indented lines");
}

// Every object of a scene needs a place in the frame: the first one past the frame's
// maximum is an error, as the host would refuse to create it.
void Parser::checkCapacity() {
  // Needs the declarations and 'max objects' to have been read. With a maximum of 2 and three
  // objects, the size 3 is above 2, and objects[2], the third, is the first without a place.
  const int capacity = scene_.maxObjects > 0 ? scene_.maxObjects : host::Host::kDefaultCapacity;
  if (scene_.objects.size() <= size_t(capacity)) return;
  const ObjectDecl& first = scene_.objects[size_t(capacity)];
  error(first.at,
        "object " + quoted(first.name) + " does not fit in the frame: it holds at most " + std::to_string(capacity) +
            " objects" +
            (scene_.maxObjects > 0 ? " ('max objects' at line " + std::to_string(scene_.maxObjectsAt.line) + ")"
                                   : " unless the scene sets 'max objects N'") +
            ", and the scene declares " + std::to_string(scene_.objects.size()));
}

// "window W x H [stretch]": the client size of the host's window, and whether the host
// stretches the frame with it; "display W x H": the initial display size.
void Parser::parseScreen(const Block& b, std::string_view word) {
  const Source s = b.header.source();
  // The size is read into a local and stored in the scene's own entry only after the checks, so a
  // refused line leaves an earlier size as it was.
  ScreenSize& screen = word == "window" ? scene_.window : scene_.display;
  Source rest = s.sub(word.size()).trimmed();
  if (rest.text.empty()) {
    error(rest.at, "expected '" + std::string(word) + " W x H'");
    return;
  }
  if (word == "window") {
    // Looked for with "window" only; in a "display" line the word stays in the height, which is
    // then malformed.
    const size_t stretch = findWord(rest.text, 0, "stretch");
    if (stretch != std::string_view::npos) {
      if (!trim(rest.text.substr(stretch + 7)).empty()) {
        error(rest.locAt(stretch + 7),
              "unexpected " + quoted(trim(rest.text.substr(stretch + 7))) + " after 'stretch'");
        return;
      }
      scene_.stretch = true;
      // Only the part before the word goes on to readSize, which would refuse "480 stretch" as a
      // height.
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

}  // namespace ombrix::player::reader
