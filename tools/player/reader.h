// The scene reader's own header: the pieces of text it works on and the reader class,
// whose parts are defined in the read_*.cpp files beside parser.cpp.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tools/player/object_type.h"
#include "tools/player/parser.h"
#include "tools/player/scene.h"
#include "tools/player/text.h"

namespace ombrix::player::reader {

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

enum : unsigned { kAllowActions = 1, kAllowConditions = 2, kAllowExpressions = 4, kAllowAll = 7, kOnlyTriggered = 8 };

// ---- words (read_lines.cpp) --------------------------------------------------------------

bool isReserved(std::string_view word);
size_t identifierLength(std::string_view text);
size_t skipSpaces(std::string_view text, size_t pos);
bool startsWithWord(std::string_view text, std::string_view word);
std::string withArticle(std::string_view noun);
std::string curlyQuoteHint(std::string_view text);

// ---- numbers (read_numbers.cpp) ----------------------------------------------------------

enum class NumberStatus { Ok, Malformed, OutOfRange };

NumberStatus readNumber(std::string_view token, double& out);
size_t numberTokenLength(std::string_view text);
NumberStatus readSignedNumber(std::string_view text, double& out);
std::string numberMessage(NumberStatus status, std::string_view text);

// ---- templates (read_templates.cpp) ------------------------------------------------------

// One piece of a display text: literal text (with the object's name put in for %o),
// or parameter %N.
struct Segment {
  bool param = false;
  int index = 0;
  std::string literal;
};

std::vector<Segment> segmentsOf(std::string_view text, std::string_view objectName, bool dropLeadingObject);
bool mentionsObject(std::string_view text);
std::string shownText(std::string_view text, std::string_view objectName, bool dropLeadingObject);
std::vector<bool> boundaries(std::string_view in);

struct Span {
  size_t begin = 0, end = 0;
};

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

  Result<Scene> run(Scene* partial = nullptr);

 private:
  struct Typed {
    std::unique_ptr<Expr> expr;
    ValueType type = ValueType::Number;
  };

  // The display text nearestText finds, and how far it is from what was written.
  struct Nearest {
    size_t distance = std::numeric_limits<size_t>::max();
    bool prefix = false;
    std::string text;
    std::string label;
  };

  static constexpr int kMaxDepth = 48;

  void error(Loc at, std::string message);

  // Lines and blocks, object declarations, the scene lines (read_lines.cpp).
  void splitLines();
  static std::string_view withoutComment(std::string_view raw);
  static bool isUtf16(std::string_view text);
  const ObjectType* findType(std::string_view name) const;
  std::string objectList() const;
  std::string objectHint(std::string_view name) const;
  std::string unknownObject(std::string_view name) const;
  static bool isSceneWord(std::string_view word);
  static bool isEventWord(std::string_view word);
  void declareObjects();
  // The object of that name (-1: none), and the objects whose names stand in a text as
  // a display text that names its object holds them (a run of word characters, without
  // regard to case): both looked up in tables made as the objects are declared.
  int findObject(std::string_view name) const;
  std::vector<int> objectsNamedIn(std::string_view text) const;
  void declareObject(Block& b);
  bool readObjectName(Source s, std::string_view word, size_t n, size_t& pos, ObjectDecl& object);
  bool readPlacement(Source s, size_t pos, ObjectDecl& object);
  static size_t findWord(std::string_view text, size_t from, std::string_view word);
  void parseBlock(const Block& b);
  void parseFrames(const Block& b);
  void parseFrameRate(const Block& b);
  void parseScreen(const Block& b, std::string_view word);
  void parseMaxObjects(const Block& b);
  void parseImageBudget(const Block& b);
  void parseQuiet(const Block& b);
  void checkCapacity();

  // Numbers, sizes and positions, and values with their arithmetic (read_numbers.cpp).
  bool readSize(Source s, int32_t lo, int32_t hi, int32_t& width, int32_t& height);
  bool readPosition(Source s, int32_t& x, int32_t& y);
  bool readWhole(Source s, int32_t& out);
  std::unique_ptr<Expr> parseValue(Source s, ValueType want, const std::string& what, Errors& errors);
  static std::unique_ptr<Expr> node(Expr::Op op, Loc at);
  Typed binary(Expr::Op op, Loc at, Typed left, Typed right, Errors& errors);
  Typed leftAssociative(Source s, size_t& pos, Errors& errors, char first, Expr::Op firstOp, char second,
                        Expr::Op secondOp, Typed (Parser::*operand)(Source, size_t&, Errors&));
  Typed additive(Source s, size_t& pos, Errors& errors);
  Typed multiplicative(Source s, size_t& pos, Errors& errors);
  Typed unary(Source s, size_t& pos, Errors& errors);
  Typed primary(Source s, size_t& pos, Errors& errors);
  Typed numberLiteral(Source s, size_t& pos, Errors& errors);
  Typed textLiteral(Source s, size_t& pos, Errors& errors);
  Typed parenthesised(Source s, size_t& pos, Errors& errors);
  Typed named(Source s, size_t& pos, Errors& errors);
  Typed fixedOf(Source s, size_t after, size_t& pos, Errors& errors);
  Diagnostic unknownName(Source s, size_t pos, size_t n) const;

  // Object settings: the editor's rows, stored records, image files, engine answers (read_settings.cpp).
  void parseSettings(ObjectDecl& object, const Block& b);
  int addStoredRecord(ObjectDecl& object, Source rest, int current);
  void parseSurfaceImage(ObjectDecl& object, Source s);
  std::string resolvePath(const std::string& name) const;
  bool addImageFile(ObjectDecl& object, Source value, int32_t offset, std::string label, const std::string& what);
  void parseAnswer(ObjectDecl& object, Source s);
  bool readAnswerValues(Source name, Source value, EngineAnswer& answer);
  static const char* headingOf(const ObjectType& type, const PropertyRow& row);
  const PropertyRow* findRow(const ObjectType& type, Source label);
  static std::string unknownSettingMessage(const ObjectType& type, std::string_view label);
  // A value that is one quoted text: its text; else false, with why in `problem` when
  // the value starts with a quote (a text not closed, or more after it).
  static bool unquote(std::string_view value, std::string& text, std::string& problem);
  bool writeSetting(ObjectDecl& object, const PropertyRow& row, Source value, uint32_t base, const std::string& scope);
  bool writeChoice(const ObjectDecl& object, const PropertyRow& row, uint8_t* field, Source value);
  bool writeText(const PropertyRow& row, uint8_t* field, Source value);
  bool storeNumber(uint8_t* field, const PropertyRow& row, double v, Source value);

  // Events and the statements under them (read_events.cpp).
  void parseEvent(const Block& b);
  bool parseFrameNumber(Source s, int& out);
  bool parseFrameRange(Source r, Event& event);
  bool parseEvery(Source r, Event& event);
  bool parseWhen(Source r, Event& event);
  std::optional<Statement> parseStatement(Source s);
  bool parseBuiltin(std::string_view word, Source r, Statement& st);
  bool parseExpect(Source r, Statement& st);
  bool reportedAsAction(Source r, const std::string& wanted);
  static bool readOp(std::string_view t, CompareOp& op, size_t& length);

  // Calls by number and expressions by name, and their parameters (read_calls.cpp).
  static bool namesExpression(const AceDescriptor& expression, std::string_view name);
  // The first object whose type has an expression of that name, or an empty text.
  std::string expressionOwner(std::string_view name) const;
  std::optional<Call> parseWholeCall(Source s, unsigned allow, const char* notAction = nullptr);
  bool checkBrackets(Source s, Errors& errors);
  static std::vector<Source> splitArgs(Source s);
  static size_t closingParen(std::string_view t, size_t open);
  std::optional<Call> parseCall(Source s, unsigned allow, Errors& errors, size_t* consumed);
  std::optional<Call> parseCallInner(Source s, unsigned allow, Errors& errors, size_t* consumed);
  std::optional<Call> byExpressionName(Source s, Source rest, int object, size_t nameLength, size_t paren,
                                       unsigned allow, Errors& errors, size_t* consumed);
  Diagnostic noSuchExpression(Source rest, int object, std::string_view name) const;
  std::optional<Call> parseNumbered(Source rest, size_t restOffset, int object, AceKind kind, size_t digits,
                                    unsigned allow, Errors& errors, size_t* consumed);
  bool fillArgs(Call& call, const std::vector<Source>& args, Loc at, Errors& errors);
  bool parseArg(AceKind kind, int16_t paramType, const char* title, Source s, Arg& arg, Errors& errors);

  // Calls read by the display texts of actions and conditions (read_templates.cpp).
  std::optional<Call> parseByTemplates(Source s, int object, unsigned allow, Errors& errors, size_t* consumed,
                                       bool quiet, std::optional<Source> whole = std::nullopt);
  std::vector<Candidate> candidatesFor(Source s, int object, unsigned allow, const std::vector<int>& ok) const;
  std::string describe(const Candidate& c) const;
  Nearest nearestText(std::string_view text, int object, unsigned allow, bool literalOnly,
                      const std::vector<Candidate>& skip = {}) const;
  std::string unknownCallMessage(std::string_view text, int object, unsigned allow) const;

  template <class T>
  static void put(uint8_t* field, T value) {
    std::memcpy(field, &value, sizeof value);
  }

  std::string_view text_;
  std::span<const ObjectType* const> types_;
  Scene scene_;
  std::vector<Block> blocks_;
  std::vector<const Block*> objectBlocks_;                         // parallel to scene_.objects
  std::unordered_map<const Block*, size_t> objectOfBlock_;         // a declaration's block -> its object
  std::unordered_map<std::string, int> byName_;                    // name -> object
  std::unordered_map<std::string, std::vector<int>> byLowerName_;  // name in lower case -> objects
  size_t longestName_ = 0;
  Errors errors_;
  Errors scratch_;  // errors of readings tried quietly
  int depth_ = 0;
};

}  // namespace ombrix::player::reader
