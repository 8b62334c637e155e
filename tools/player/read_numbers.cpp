// Numbers as a scene writes them, sizes and positions, and the values of parameters:
// numbers, texts, objects, calls of expressions and their arithmetic.
#include "tools/player/reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ombrix::player::reader {

// A number token: digits with an optional point and exponent, or 0x and hex digits.
// The caller has cut the token; anything else in it makes it malformed.
NumberStatus readNumber(std::string_view token, double& out) {
  if (token.empty()) return NumberStatus::Malformed;
  // A bare "0x" is too short for this branch; the decimal scan below reads its 0, stops at the x
  // and calls it malformed.
  if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    uint64_t value = 0;
    // from_chars takes no "0x" in base 16, hence the + 2. The 64-bit value lets the check below
    // tell 0x100000000 from a malformed number: it is read correctly and then refused as wider
    // than 32 bits.
    auto r = std::from_chars(token.data() + 2, token.data() + token.size(), value, 16);
    if (r.ec == std::errc::result_out_of_range) return NumberStatus::OutOfRange;
    if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return NumberStatus::Malformed;
    if (value > 0xFFFFFFFFull) return NumberStatus::OutOfRange;
    out = double(value);
    return NumberStatus::Ok;
  }
  size_t i = 0;
  // One flag serves both sides of the point, so "5." and ".5" pass and "." alone does not.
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
    // "1e" and "1e+" end here. from_chars would read the 1 and stop in front of the e.
    if (!exponent) return NumberStatus::Malformed;
  }
  // The scan fixes the grammar before from_chars sees the token; from_chars alone would also take
  // words such as "inf" and "nan".
  if (i != token.size()) return NumberStatus::Malformed;
  double value = 0;
  auto r = std::from_chars(token.data(), token.data() + token.size(), value);
  if (r.ec == std::errc::result_out_of_range || !std::isfinite(value)) return NumberStatus::OutOfRange;
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return NumberStatus::Malformed;
  // Every number of the plug-ins is 32 bits wide.
  if (std::fabs(value) > double(std::numeric_limits<float>::max())) return NumberStatus::OutOfRange;
  // out is written only on success, here and in the hex branch. The check above has refused values
  // such as 1e39, which a double holds and a float does not.
  out = value;
  return NumberStatus::Ok;
}

// Length of the number token at the start of the text (starting with a digit or a
// point): letters, digits, points, and a sign right after an exponent letter.
size_t numberTokenLength(std::string_view text) {
  size_t n = 0;
  // In hex, e is a digit and no exponent. "0x1e+5" therefore gives the token "0x1e" and leaves
  // "+5" as an addition, while "1e+5" is one token.
  const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  while (n < text.size()) {
    const char c = text[n];
    // Takes letters and points freely, so that "12abc" or "1.2.3" is one token that readNumber
    // rejects whole, and the message quotes all of it.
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
    // Blanks may follow the sign, so "- 5" is -5. A second sign is no number token, which makes
    // "--5" malformed here, though unary accepts it in a value.
    text = trim(text.substr(1));
  }
  if (text.empty() || numberTokenLength(text) != text.size()) return NumberStatus::Malformed;
  const NumberStatus s = readNumber(text, out);
  // Applied whatever the status, so out must hold a value before the call, as readWhole's v does;
  // on failure the caller must not use it.
  if (negative) out = -out;
  return s;
}

std::string numberMessage(NumberStatus status, std::string_view text) {
  if (status == NumberStatus::OutOfRange) return "number " + quoted(text) + " is out of range";
  return "malformed number " + quoted(text);
}

// "W x H": two whole numbers of pixels, each from lo to hi.
bool Parser::readSize(Source s, int32_t lo, int32_t hi, int32_t& width, int32_t& height) {
  // The first x splits the text: "640x480" gives "640" and "480", with or without blanks round the
  // x.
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
  // Each value travels with its own source, so the error points at the side that is out of range.
  // Both outputs are already set by then; callers use them only when the result is true.
  for (const auto& [side, value] : {std::pair{w, width}, std::pair{h, height}})
    if (value < lo || value > hi) {
      error(side.at, "a size runs from " + std::to_string(lo) + " to " + std::to_string(hi) + " pixels, found " +
                         quoted(side.text));
      return false;
    }
  return true;
}

// "X, Y": two whole numbers of frame pixels.
bool Parser::readPosition(Source s, int32_t& x, int32_t& y) {
  const size_t comma = s.text.find(',');
  if (comma == std::string_view::npos) {
    error(s.at, "expected 'X, Y' (two whole numbers), found " + quoted(s.text));
    return false;
  }
  // The && stops at the first bad coordinate, so one error is told. In "10, 20, 30" the second
  // part is "20, 30", which is malformed.
  return readWhole(s.sub(0, comma).trimmed(), x) && readWhole(s.sub(comma + 1).trimmed(), y);
}

bool Parser::readWhole(Source s, int32_t& out) {
  double v = 0;
  const NumberStatus st = readSignedNumber(s.text, v);
  if (st != NumberStatus::Ok) {
    error(s.at, numberMessage(st, s.text));
    return false;
  }
  // The range must be checked before the cast, as converting a double outside int32_t is
  // undefined. The test is on the value and not the spelling: "1e3" passes as 1000, "2.5" is
  // refused.
  if (v != std::trunc(v) || v < double(std::numeric_limits<int32_t>::min()) ||
      v > double(std::numeric_limits<int32_t>::max())) {
    error(s.at, "expected a whole number of 32 bits, found " + quoted(s.text));
    return false;
  }
  out = int32_t(v);
  return true;
}

std::unique_ptr<Expr> Parser::parseValue(Source s, ValueType want, const std::string& what, Errors& errors) {
  if (s.text.empty()) {
    errors.push_back({s.at, "missing value for " + what});
    return nullptr;
  }
  // Must come before the parsing: fixedOf uses the position of its closing parenthesis without
  // testing that there is one.
  if (!checkBrackets(s, errors)) return nullptr;
  size_t pos = 0;
  // Remembers how many errors there were, so the general message is added only when the parsing
  // failed without giving a reason of its own.
  const size_t before = errors.size();
  Typed v = additive(s, pos, errors);
  if (!v.expr) {
    if (errors.size() == before) errors.push_back({s.at, "expected a value for " + what + ", found " + quoted(s.text)});
    return nullptr;
  }
  pos = skipSpaces(s.text, pos);
  // additive stops at the first thing it cannot continue with: for "3 4" it returns the 3, and the
  // 4 is refused here.
  if (pos != s.text.size()) {
    errors.push_back({s.locAt(pos), "unexpected " + quoted(s.text.substr(pos)) + " in the value of " + what});
    return nullptr;
  }
  if (v.type != want) {
    // Indexed by ValueType, so the order must follow that of the enumeration.
    static constexpr const char* kNames[] = {"a number", "a text", "an object"};
    std::string message =
        what + " takes " + kNames[int(want)] + ", found " + kNames[int(v.type)] + " " + quoted(s.text);
    if (want == ValueType::Object) message += " (objects: " + objectList() + ")";
    // An object's fixed value is how a parameter names a Surface object, a parent or
    // an engine by number.
    if (want == ValueType::Number && v.type == ValueType::Object)
      message += ": a number that names an object is its fixed value, written fixed(" + std::string(trim(s.text)) + ")";
    if (want == ValueType::Text) message += " (texts are written in double quotes)";
    errors.push_back({s.at, message});
    return nullptr;
  }
  return std::move(v.expr);
}

std::unique_ptr<Expr> Parser::node(Expr::Op op, Loc at) {
  auto e = std::make_unique<Expr>();
  e->op = op;
  e->at = at;
  return e;
}

Parser::Typed Parser::binary(Expr::Op op, Loc at, Typed left, Typed right, Errors& errors) {
  // Both operands must hold an expression. An empty Typed as result means that an error has been
  // added, and leftAssociative passes it on.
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
Parser::Typed Parser::leftAssociative(Source s, size_t& pos, Errors& errors, char first, Expr::Op firstOp, char second,
                                      Expr::Op secondOp, Typed (Parser::*operand)(Source, size_t&, Errors&)) {
  // What has been read so far becomes the left operand of the next operation. "10 - 4 - 3" first
  // gives 10 - 4 and then (10 - 4) - 3, which is 3; grouping from the right would give 9. When
  // binary fails, left is empty, which ends the loop and returns the failure.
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

Parser::Typed Parser::additive(Source s, size_t& pos, Errors& errors) {
  // The operands are whole products, which is what makes * and / bind tighter: "2 + 3 * 4" is 2 +
  // (3 * 4) = 14.
  return leftAssociative(s, pos, errors, '+', Expr::Op::Add, '-', Expr::Op::Subtract, &Parser::multiplicative);
}

Parser::Typed Parser::multiplicative(Source s, size_t& pos, Errors& errors) {
  return leftAssociative(s, pos, errors, '*', Expr::Op::Multiply, '/', Expr::Op::Divide, &Parser::unary);
}

Parser::Typed Parser::unary(Source s, size_t& pos, Errors& errors) {
  pos = skipSpaces(s.text, pos);
  if (pos < s.text.size() && (s.text[pos] == '-' || s.text[pos] == '+')) {
    const size_t at = pos;
    // depth_ is shared with parenthesised, so signs and parentheses count together and a long run
    // of either cannot exhaust the stack. Every way out gives its level back.
    if (++depth_ > kMaxDepth) {
      --depth_;
      errors.push_back({s.locAt(at), "the value is nested too deeply"});
      return {};
    }
    ++pos;
    // Reads one more signed operand and not a whole product, so "-2 * 3" is (-2) * 3.
    Typed inner = unary(s, pos, errors);
    --depth_;
    if (!inner.expr) return {};
    if (inner.type != ValueType::Number) {
      errors.push_back({s.locAt(at), "a sign takes a number"});
      return {};
    }
    // A plus changes nothing and gets no node of its own.
    if (s.text[at] == '+') return inner;
    auto e = node(Expr::Op::Negate, s.locAt(at));
    e->left = std::move(inner.expr);
    return {std::move(e), ValueType::Number};
  }
  return primary(s, pos, errors);
}

Parser::Typed Parser::primary(Source s, size_t& pos, Errors& errors) {
  pos = skipSpaces(s.text, pos);
  const std::string_view t = s.text;
  if (pos >= t.size()) {
    errors.push_back({s.locAt(pos), "expected a value at the end"});
    return {};
  }
  // The first character alone decides which reader takes over; signs have been taken off by unary.
  const char c = t[pos];
  if (isDigit(c) || c == '.') return numberLiteral(s, pos, errors);
  if (c == '"') return textLiteral(s, pos, errors);
  if (c == '(') return parenthesised(s, pos, errors);
  return named(s, pos, errors);
}

// A number as written ("2.5", "1e3").
Parser::Typed Parser::numberLiteral(Source s, size_t& pos, Errors& errors) {
  const std::string_view t = s.text;
  const Loc at = s.locAt(pos);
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

// A text in double quotes, read as every quoted text of a scene is (closingQuote).
Parser::Typed Parser::textLiteral(Source s, size_t& pos, Errors& errors) {
  const std::string_view t = s.text;
  const Loc at = s.locAt(pos);
  const size_t close = closingQuote(t, pos);
  if (close == std::string_view::npos) {
    errors.push_back({at, unclosedText(t.substr(pos))});
    return {};
  }
  auto e = node(Expr::Op::Text, at);
  // Only what stands between the quotes: for a text of two letters at pos 0, close is 3 and the
  // length 2.
  e->text = unescapeQuoted(t.substr(pos + 1, close - pos - 1));
  pos = close + 1;
  return {std::move(e), ValueType::Text};
}

// A value in parentheses, nested to at most kMaxDepth.
Parser::Typed Parser::parenthesised(Source s, size_t& pos, Errors& errors) {
  const std::string_view t = s.text;
  const Loc at = s.locAt(pos);
  if (++depth_ > kMaxDepth) {
    --depth_;
    errors.push_back({at, "the value is nested too deeply"});
    return {};
  }
  ++pos;
  // Starts again at the lowest precedence, so "(2 + 3) * 4" is 20. The level is given back before
  // the result is tested, which keeps depth_ balanced on the error returns too.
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

// A name: frame, fixed(object), an object's expression ("cube: XPosition()") or an object.
Parser::Typed Parser::named(Source s, size_t& pos, Errors& errors) {
  const std::string_view t = s.text;
  const Loc at = s.locAt(pos);
  const size_t n = identifierLength(t.substr(pos));
  if (n == 0) {
    uint32_t codePoint = 0;
    // Takes the whole UTF-8 sequence, so that a typographic quote of three bytes is quoted intact
    // and curlyQuoteHint can recognise it; the minimum of 1 keeps the quoted text from being
    // empty.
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
  // Without a '(' the word goes on to the object lookup, where it is unknown, as "fixed" is
  // reserved.
  if (word == "fixed" && after < t.size() && t[after] == '(') return fixedOf(s, after, pos, errors);
  const int object = findObject(word);
  if (after < t.size() && t[after] == ':') {
    if (object < 0) {
      errors.push_back({at, unknownObject(word)});
      return {};
    }
    size_t consumed = 0;
    // The call is read from the object's name on, and consumed tells how many characters belong to
    // it, so pos can move past the call and arithmetic can follow, as in "cube: XPosition() + 5".
    std::optional<Call> call = parseCall(s.sub(pos), kAllowExpressions, errors, &consumed);
    if (!call) return {};
    pos += consumed;
    auto e = node(Expr::Op::Call, at);
    // The type has to be asked for before the next line moves the call away.
    const ValueType type = resultType(scene_, *call);
    e->call = std::make_unique<Call>(std::move(*call));
    return {std::move(e), type};
  }
  if (object < 0) {
    errors.push_back(unknownName(s, pos, n));
    return {};
  }
  pos += n;
  auto e = node(Expr::Op::Object, at);
  e->object = object;
  // Any object is accepted at this point; parseValue checks it against the wanted type, and binary
  // and unary refuse it in arithmetic.
  return {std::move(e), ValueType::Object};
}

// fixed(object): the object's fixed value. `after` is where its '(' stands.
Parser::Typed Parser::fixedOf(Source s, size_t after, size_t& pos, Errors& errors) {
  const std::string_view t = s.text;
  const Loc at = s.locAt(pos);
  // Relies on the bracket check in parseValue. Empty parentheses give an empty name, which matches
  // no object and is reported below.
  const size_t close = closingParen(t, after);
  const Source inside = s.sub(after + 1, close - after - 1).trimmed();
  const int object = findObject(inside.text);
  if (object < 0) {
    errors.push_back(
        {inside.at, "fixed() takes the name of an object, found " + quoted(inside.text) + objectHint(inside.text)});
    return {};
  }
  pos = close + 1;
  auto e = node(Expr::Op::Fixed, at);
  e->object = object;
  return {std::move(e), ValueType::Number};
}

// A name that is no object of the scene (n characters at pos), with a hint when it is an
// expression written without its object.
Diagnostic Parser::unknownName(Source s, size_t pos, size_t n) const {
  const std::string_view t = s.text;
  const Loc at = s.locAt(pos);
  const std::string_view word = t.substr(pos, n);
  // "XPosition()" without its object; names of text expressions end in '$'.
  const size_t name = n + (pos + n < t.size() && t[pos + n] == '$');
  if (const size_t paren = skipSpaces(t, pos + name); paren < t.size() && t[paren] == '(')
    if (const std::string owner = expressionOwner(t.substr(pos, name)); !owner.empty())
      return {at, "an expression is called on its object: write '" + owner + ": " + std::string(t.substr(pos, name)) +
                      "(...)'"};
  return {at, "unknown name " + quoted(word) + ": not an object of the scene" + objectHint(word)};
}

}  // namespace ombrix::player::reader
