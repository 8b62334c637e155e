// Calls by number ("action 3 (5)"), expressions by name ("XPosition()") and the
// parameters of a call, each read for its type.
#include "tools/player/reader.h"

#include <algorithm>
#include <cmath>

namespace ombrix::player::reader {

// An expression's display text is its name and "(": "XPosition(".
bool Parser::namesExpression(const AceDescriptor& expression, std::string_view name) {
  // A null text counts as an empty one. The '(' goes before the trim, so "XPosition(" and
  // "XPosition (" both match a written "xposition"; case does not matter.
  std::string_view text = expression.text != nullptr ? expression.text : "";
  if (!text.empty() && text.back() == '(') text.remove_suffix(1);
  return equalsIgnoreCase(trim(text), name);
}

// Objects are tried in scene order and the first whose type has the expression wins, even when
// others have it too; an empty string means none has.
std::string Parser::expressionOwner(std::string_view name) const {
  for (const ObjectDecl& o : scene_.objects)
    for (const AceDescriptor& e : acesOf(*o.type, AceKind::Expression))
      if (namesExpression(e, name)) return o.name;
  return {};
}

// `notAction`: what to say when the text is an action where none may stand.
std::optional<Call> Parser::parseWholeCall(Source s, unsigned allow, const char* notAction) {
  size_t consumed = 0;
  // Errors collect here first, since reportedAsAction may replace them with one clearer message.
  // It reads the text again as an action and writes to errors_ itself, so on true the local ones
  // are dropped.
  Errors local;
  std::optional<Call> call = parseCall(s, allow, local, &consumed);
  if (!call && notAction != nullptr && reportedAsAction(s, notAction)) return std::nullopt;
  errors_.insert(errors_.end(), local.begin(), local.end());
  // parseCall is content with a call at the start of the text, so what follows is checked here:
  // "cube: XPosition() = 5" stops after the ')' and the "= 5" is an error.
  if (call && skipSpaces(s.text, consumed) != s.text.size()) {
    error(s.locAt(consumed), "unexpected " + quoted(s.text.substr(consumed)) + " after the call");
    return std::nullopt;
  }
  return call;
}

// Quotes closed and parentheses balanced, or an error at the offending character.
bool Parser::checkBrackets(Source s, Errors& errors) {
  // Offsets of the '(' still open, innermost last, so that an error can point at one. In "(a (b)"
  // the ')' at 5 removes the entry 3 and the error lands on 0.
  std::vector<size_t> open;
  for (size_t i = 0; i < s.text.size(); ++i) {
    const char c = s.text[i];
    if (c == '"') {
      const size_t close = closingQuote(s.text, i);
      if (close == std::string_view::npos) {
        errors.push_back({s.locAt(i), unclosedText(s.text.substr(i))});
        return false;
      }
      // Jumping to the closing quote keeps parentheses inside a text out of the count.
      i = close;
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
  if (!open.empty()) {
    errors.push_back({s.locAt(open.back()), "'(' is not closed: missing ')'"});
    return false;
  }
  return true;
}

// Splits "a, b, c" at the commas outside quotes and parentheses.
std::vector<Source> Parser::splitArgs(Source s) {
  std::vector<Source> out;
  // Blank text means no parameters, as in "()". A trailing comma is different: "a," gives "a" and
  // an empty part, which parseArg reports as missing once the count agrees.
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
size_t Parser::closingParen(std::string_view t, size_t open) {
  // Starting on the '(' itself makes the depth 1, so the ')' that brings it back to 0 is the
  // partner: in "f(a(b))" with open = 1, the one at 5 leaves depth 1 and the one at 6 is returned.
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"') {
      i = closingQuote(t, i);
      // An unclosed quote leaves i at npos, which doubles as the "not found" result. Going on
      // would wrap ++i to 0 and scan the text again from its start.
      if (i == std::string_view::npos) return i;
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
std::optional<Call> Parser::parseCall(Source s, unsigned allow, Errors& errors, size_t* consumed) {
  // Counts the calls in progress, so deep nesting ends in an error instead of exhausting the
  // stack. Each way out must give its level back; parseCallInner has many returns, so the count is
  // kept here, around it.
  if (++depth_ > kMaxDepth) {
    --depth_;
    errors.push_back({s.at, "calls and parentheses are nested too deeply"});
    return std::nullopt;
  }
  std::optional<Call> out = parseCallInner(s, allow, errors, consumed);
  --depth_;
  return out;
}

// Tries the readings from the most explicit to the loosest: "object:" and a number, "object:" and
// an expression name, then the display texts. Without a known object in front only the display
// texts remain. `consumed` counts from the start of s, whatever part was read.
std::optional<Call> Parser::parseCallInner(Source s, unsigned allow, Errors& errors, size_t* consumed) {
  const std::string_view t = s.text;
  const size_t n = identifierLength(t);
  const size_t colon = skipSpaces(t, n);
  const bool prefixed = n > 0 && colon < t.size() && t[colon] == ':';
  int object = prefixed ? findObject(t.substr(0, n)) : -1;
  if (prefixed && object < 0 && !isEventWord(t.substr(0, n))) {
    // "Name:" where Name is no object: a misspelt object, unless a text of a
    // condition reads so (tried below).
    std::optional<Call> byText = parseByTemplates(s, -1, allow, errors, consumed, /*quiet=*/true);
    if (byText) return byText;
    errors.push_back({s.at, unknownObject(t.substr(0, n))});
    return std::nullopt;
  }
  if (object < 0) return parseByTemplates(s, -1, allow, errors, consumed, false);

  const Source rest = s.sub(colon + 1).trimmed();
  // Both sources lie on one line, so the difference in columns is what was cut from the front,
  // trimmed spaces included: 6 for "cube: action 3". It turns offsets in rest into offsets in s
  // for `consumed`.
  const size_t restOffset = size_t(rest.at.column - s.at.column);
  if (rest.text.empty()) {
    errors.push_back({rest.at, "expected an action, condition or expression of " +
                                   quoted(scene_.objects[size_t(object)].name) + " after ':'"});
    return std::nullopt;
  }

  // By number: "action 3 (5.5)".
  for (AceKind kind : {AceKind::Action, AceKind::Condition, AceKind::Expression}) {
    const std::string_view word = kindName(kind);
    if (!startsWithWord(rest.text, word)) continue;
    const size_t digits = skipSpaces(rest.text, word.size());
    // The kind word alone is not enough: a digit has to follow, or the text goes on to be read as
    // an expression name or a display text that happens to begin with that word.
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
  if ((allow & kAllowExpressions) && nameLength > 0 && paren < rest.text.size() && rest.text[paren] == '(')
    return byExpressionName(s, rest, object, nameLength, paren, allow, errors, consumed);
  return parseByTemplates(rest, object, allow, errors, consumed, false, s);
}

// An expression called by its name ("XPosition()"), the '(' of its parameters at `paren`
// in `rest` (what follows "object:" in s); otherwise a call read by the display texts.
std::optional<Call> Parser::byExpressionName(Source s, Source rest, int object, size_t nameLength, size_t paren,
                                             unsigned allow, Errors& errors, size_t* consumed) {
  const size_t restOffset = size_t(rest.at.column - s.at.column);
  const ObjectType& type = *scene_.objects[size_t(object)].type;
  // With the brackets known to balance, closingParen finds the partner of `paren`, and a bracket
  // error is reported at its own character rather than as an unknown name.
  if (!checkBrackets(rest, errors)) return std::nullopt;
  const size_t close = closingParen(rest.text, paren);
  const std::string_view name = rest.text.substr(0, nameLength);
  // Each match is collected, not just the first, because two expressions of a type can share a
  // name. Such a call is refused, and the message gives the first two numbers to choose from.
  std::vector<int> found;
  const auto& expressions = acesOf(type, AceKind::Expression);
  for (size_t i = 0; i < expressions.size(); ++i) {
    if (namesExpression(expressions[i], name)) found.push_back(int(i));
  }
  if (found.size() > 1) {
    errors.push_back({rest.at, "two expressions of " + std::string(type.name) + " are called " +
                                   quoted(std::string(name) + "(") + " (" + std::to_string(found[0]) + " and " +
                                   std::to_string(found[1]) + "): call one by number, for instance 'expression " +
                                   std::to_string(found[0]) + " ()'"});
    return std::nullopt;
  }
  if (found.empty() && close != std::string_view::npos) {
    // "Name(...)" that names no expression: a misspelt name, unless a text of an
    // action or condition reads so.
    std::optional<Call> byText = parseByTemplates(rest, object, allow, errors, consumed, /*quiet=*/true, s);
    if (byText) return byText;
    errors.push_back(noSuchExpression(rest, object, name));
    return std::nullopt;
  }
  if (found.size() == 1 && close != std::string_view::npos) {
    Call call;
    call.at = s.at;
    call.object = object;
    call.kind = AceKind::Expression;
    call.number = found[0];
    // The text strictly between the parentheses. For "cube: XPosition()" paren is 9 and close 10,
    // giving length 0 and no parameters; `consumed` becomes 6 + 10 + 1 = 17, just past the ')',
    // where parseExpect looks for its comparison.
    const Source args = rest.sub(paren + 1, close - paren - 1);
    if (!fillArgs(call, splitArgs(args), args.at, errors)) return std::nullopt;
    *consumed = restOffset + close + 1;
    call.source = std::string(s.text.substr(0, *consumed));
    return call;
  }
  return parseByTemplates(rest, object, allow, errors, consumed, false, s);
}

// A name that calls no expression of the object; near enough is a few letters off, or a
// name the written one starts ("XPos()").
Diagnostic Parser::noSuchExpression(Source rest, int object, std::string_view name) const {
  const ObjectType& type = *scene_.objects[size_t(object)].type;
  const auto& expressions = acesOf(type, AceKind::Expression);
  // `closest` has the smallest edit distance, the lower number winning a tie; `started` is the
  // shortest longer name that begins with the written one and serves only when the first is too
  // far off.
  std::string closest, started;
  size_t best = std::numeric_limits<size_t>::max(), shortest = best;
  for (size_t i = 0; i < expressions.size(); ++i) {
    const std::string shown = std::string(expressions[i].text != nullptr ? expressions[i].text : "") + ")";
    const std::string label = quoted(shown) + " (expression " + std::to_string(i) + ")";
    if (const size_t d = editDistance(std::string(name) + "()", shown); d < best) best = d, closest = label;
    if (name.size() >= 2 && shown.size() > name.size() + 2 && shown.size() < shortest &&
        equalsIgnoreCase(std::string_view(shown).substr(0, name.size()), name))
      shortest = shown.size(), started = label;
  }
  // Up to 3 edits count as near, more for names of 12 letters and up (12 / 3 = 4). "XPos()" is 5
  // edits from "XPosition()", so with nothing nearer the hint comes from `started`; when that is
  // empty too, the message has no hint.
  if (best > std::max<size_t>(3, name.size() / 3)) closest = started;
  return {rest.at, std::string(type.name) + " " + quoted(scene_.objects[size_t(object)].name) +
                       " has no expression called " + quoted(std::string(name) + "()") +
                       (closest.empty() ? std::string() : "; closest: " + closest)};
}

// `digits` is where the number starts in rest. The checks run from the number's form to whether
// the kind may stand here, then its range, then the parameters; the first failure ends the
// reading.
std::optional<Call> Parser::parseNumbered(Source rest, size_t restOffset, int object, AceKind kind, size_t digits,
                                          unsigned allow, Errors& errors, size_t* consumed) {
  const ObjectType& type = *scene_.objects[size_t(object)].type;
  const unsigned bit = kind == AceKind::Action      ? kAllowActions
                       : kind == AceKind::Condition ? kAllowConditions
                                                    : kAllowExpressions;
  size_t end = digits;
  while (end < rest.text.size() && isWordChar(rest.text[end])) ++end;
  double number = 0;
  const std::string_view numberText = rest.text.substr(digits, end - digits);
  if (readNumber(numberText, number) != NumberStatus::Ok || number != std::trunc(number)) {
    errors.push_back(
        {rest.locAt(digits), "malformed " + std::string(kindName(kind)) + " number " + quoted(numberText)});
    return std::nullopt;
  }
  if (!(allow & bit)) {
    errors.push_back({rest.at, std::string("an ") + kindName(kind) + " cannot stand here" +
                                   ((allow & kAllowAll) == kAllowConditions    ? ": a condition is expected"
                                    : (allow & kAllowAll) == kAllowExpressions ? ": an expression is expected"
                                                                               : "")});
    return std::nullopt;
  }
  const size_t count = countOf(type, kind);
  // Handled apart because the range message below would otherwise say "0 to -1".
  if (count == 0) {
    errors.push_back({rest.locAt(digits), withArticle(type.name) + " has no " + kindName(kind) + "s"});
    return std::nullopt;
  }
  // The range is tested on the double, before the conversion to int, because a double too large
  // for int has no defined conversion. With 5 actions, 0 to 4 pass.
  if (number < 0 || number >= double(count)) {
    errors.push_back({rest.locAt(digits), std::string(type.name) + " has no " + kindName(kind) + " " +
                                              std::string(numberText) + " (its " + kindName(kind) +
                                              "s are numbered 0 to " + std::to_string(int(count) - 1) + ")"});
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
    // Balanced brackets guarantee that closingParen finds a ')'; with npos the length of `inside`
    // would be nonsense.
    if (!checkBrackets(rest.sub(after), errors)) return std::nullopt;
    const size_t close = closingParen(rest.text, after);
    const Source inside = rest.sub(after + 1, close - after - 1);
    args = splitArgs(inside);
    argsAt = inside.at;
    after = close + 1;
  } else if (after < rest.text.size() && kind != AceKind::Expression) {
    // An action or condition with loose text after its number is refused. An expression is let
    // through, since "expression 2 = 5" goes on with a comparison that parseExpect reads from
    // `consumed` on.
    errors.push_back({rest.locAt(after), "expected the parameters in parentheses: '" + std::string(kindName(kind)) +
                                             " " + std::string(numberText) + " (a, b)'"});
    return std::nullopt;
  }
  if (!fillArgs(call, args, args.size() == 0 ? rest.at : argsAt, errors)) return std::nullopt;
  *consumed = restOffset + after;
  call.source = std::string(rest.text.substr(0, after));
  return call;
}

// Parses each parameter for its row's type; counts must agree.
bool Parser::fillArgs(Call& call, const std::vector<Source>& args, Loc at, Errors& errors) {
  const ObjectType& type = *scene_.objects[size_t(call.object)].type;
  // The number has to name an existing row by now, since the pointer is used at once:
  // parseNumbered tests the range first, byExpressionName takes the number from the list itself.
  const AceDescriptor& ace = *aceOf(type, call.kind, call.number);
  const size_t count = ace.paramTypes.size();
  if (args.size() != count) {
    std::string titles;
    for (const char* title : ace.paramTitles)
      titles += (titles.empty() ? "" : ", ") + quoted(title != nullptr ? title : "");
    errors.push_back({at, std::string(kindName(call.kind)) + " " + std::to_string(call.number) + " " +
                              quoted(textOf(type, call.kind, call.number)) + " takes " + std::to_string(count) +
                              (count == 1 ? " parameter" : " parameters") +
                              (titles.empty() ? "" : " (" + titles + ")") + ", found " + std::to_string(args.size())});
    return false;
  }
  // A bad parameter does not end the loop, so errors in the others are reported in the same pass.
  // Each Arg is pushed either way, which keeps args[i] in line with paramTypes[i].
  bool ok = true;
  for (size_t i = 0; i < args.size(); ++i) {
    Arg arg;
    const char* title = i < ace.paramTitles.size() && ace.paramTitles[i] != nullptr ? ace.paramTitles[i] : "";
    arg.role = paramRole(ace, call.kind, i);
    if (!parseArg(call.kind, ace.paramTypes[i], title, args[i], arg, errors)) ok = false;
    call.args.push_back(std::move(arg));
  }
  return ok;
}

bool Parser::parseArg(AceKind kind, int16_t paramType, const char* title, Source s, Arg& arg, Errors& errors) {
  const ParamSpec param{paramType, title};
  arg.at = s.at;
  arg.source = std::string(s.text);
  arg.type = param.type;
  ValueType want = ValueType::Number;
  // Parameters of expressions are typed by a different enum from those of actions and conditions,
  // so `kind` decides how the number in param.type is read. A type that no case names is read as a
  // number.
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
    // For ">= 5" op becomes GreaterOrEqual, n is 2 and the value read is "5". The '~' that readOp
    // also knows is refused in a parameter. arg.source already holds the full text, operator
    // included.
    if (!readOp(s.text, arg.op, n) || arg.op == CompareOp::About) {
      errors.push_back(
          {s.at,
           quoted(param.title) + ": expected a comparison (=, <>, <, <=, >, >=) and a value, found " + quoted(s.text)});
      return false;
    }
    s = s.sub(n).trimmed();
  }
  arg.value = parseValue(s, want, quoted(param.title), errors);
  // A file name is taken from the scene's folder, as the host takes it from its
  // application's folder. A text the row only types as a file name (a shader's entry
  // point) stays as written.
  if (arg.value != nullptr && (arg.role == ParamRole::ImageFile || arg.role == ParamRole::ShaderFile) &&
      arg.value->op == Expr::Op::Text)
    arg.value->text = resolvePath(arg.value->text);
  return arg.value != nullptr;
}

}  // namespace ombrix::player::reader
