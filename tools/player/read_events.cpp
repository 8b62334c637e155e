// Event lines and the statements under them: calls, expects and the built-in moves,
// destructions, collisions and callbacks.
#include "tools/player/reader.h"

namespace ombrix::player::reader {

// The header has to be non-empty, as back() needs a character. When the header fails, the lines
// under it are not read either, so one wrong event line brings no further errors from its body.
void Parser::parseEvent(const Block& b) {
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
  // A line that fails is left out and the next is still read, so one pass reports several errors.
  // At kMaxErrors reading stops and the event is not added.
  for (const Line& line : b.body) {
    if (errors_.size() >= kMaxErrors) return;
    if (auto st = parseStatement(line.source())) event.body.push_back(std::move(*st));
  }
  scene_.events.push_back(std::move(event));
}

// `out` is written only on success. Frames count from 1, so 0 is refused.
bool Parser::parseFrameNumber(Source s, int& out) {
  int32_t v = 0;
  if (!readWhole(s, v)) return false;
  if (v < 1 || v > kMaxFrames) {
    error(s.at, "frame numbers run from 1 to " + std::to_string(kMaxFrames));
    return false;
  }
  out = v;
  return true;
}

bool Parser::parseFrameRange(Source r, Event& event) {
  event.trigger = Event::Trigger::Frames;
  if (startsWithWord(r.text, "frames")) {
    const Source range = r.sub(6).trimmed();
    size_t to = std::string_view::npos;
    // "to" counts only as a word of its own, between spaces or at an edge. In "10 to 20" it is
    // found at 3, leaving "10" and "20"; "10to20" has none. Testing i + 2 <= size avoids
    // subtracting from an unsigned size, which would wrap for a text shorter than 2.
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
    // A single frame is stored as a range with equal ends, which the range form accepts too:
    // "frames 5 to 5" passes.
    event.last = event.first;
    return true;
  }
  error(r.at, "expected 'on frame N:' or 'on frames A to B:'");
  return false;
}

bool Parser::parseEvery(Source r, Event& event) {
  event.trigger = Event::Trigger::Frames;
  // No last frame is set; `open` marks that. "every frame" keeps the default `first` and `every`
  // of Event, while "every 5 frames" sets both to 5, so the count begins at frame 5 and not at 1.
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

bool Parser::parseWhen(Source r, Event& event) {
  event.trigger = Event::Trigger::Raised;
  if (r.text.empty()) {
    error(r.at, "expected a triggered condition after 'when'");
    return false;
  }
  std::optional<Call> call = parseWholeCall(r, kAllowConditions | kOnlyTriggered, "'when' takes a triggered condition");
  if (!call) return false;
  const ObjectType& type = *scene_.objects[size_t(call->object)].type;
  // Still needed after parseWholeCall: parseNumbered looks only at the kind bits of `allow`, so
  // "condition 3" gets through whether or not it is triggered. Only conditions are allowed here,
  // so call->number is a condition's number.
  if (!isTriggered(type, call->number)) {
    error(
        r.at,
        quoted(shownText(textOf(type, AceKind::Condition, call->number), scene_.objects[size_t(call->object)].name,
                         false)) +
            " (condition " + std::to_string(call->number) +
            ") is not a triggered condition: only a condition the object raises itself can start an event; test it with 'expect' or as a line of an event");
    return false;
  }
  event.condition = std::move(*call);
  return true;
}

// Keyword forms are tried first. Apart from 'expect', a keyword counts only when the text after it
// has the right shape; otherwise the line falls through to the general call, so "window: action 3"
// can still address an object named like a keyword.
std::optional<Statement> Parser::parseStatement(Source s) {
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
  if (word == "mouse" && n < s.text.size() && isSpace(s.text[n])) {
    // The user moves the mouse over the window: "mouse X, Y", the pixel picking aims at.
    st.kind = Statement::Kind::Mouse;
    if (!readPosition(s.sub(n).trimmed(), st.mouseX, st.mouseY)) return std::nullopt;
    return st;
  }
  if (word == "move" || word == "destroy" || word == "collisions" || word == "callback") {
    const Source r = s.sub(n).trimmed();
    const size_t m = identifierLength(r.text);
    const int object = findObject(r.text.substr(0, m));
    // In "move: action 3" what follows the word starts with ':', so m is 0 and the line is left to
    // the general call below. In "move cube by 1, 0" m is 4, a space follows, and the built-in
    // form applies.
    if (m > 0 && (m == r.text.size() || isSpace(r.text[m]))) {
      if (object >= 0) {
        st.object = object;
        return parseBuiltin(word, r.sub(m).trimmed(), st) ? std::optional<Statement>(std::move(st)) : std::nullopt;
      }
      // "move cubee by 1, 0": a misspelt object, unless a display text reads so.
      Errors ignored;
      size_t consumed = 0;
      std::optional<Call> byText = parseByTemplates(s, -1, kAllowAll, ignored, &consumed, /*quiet=*/true);
      if (!byText) {
        error(r.at, unknownObject(r.text.substr(0, m)));
        return std::nullopt;
      }
      st.kind = Statement::Kind::Call;
      st.call = std::move(*byText);
      return st;
    }
  }
  // Without this test an indented header such as "on frame 5:" would be read as a call and fail
  // with a message about calls. An object with that name takes precedence.
  if (isEventWord(word) && word != "frames" && findObject(word) < 0 && s.text.back() == ':') {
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

// The caller has already read the object's name into st.object; r is what follows it.
bool Parser::parseBuiltin(std::string_view word, Source r, Statement& st) {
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
    // 'none' is the one way to an empty st.others: with nothing after the '=' splitArgs gives no
    // parts and the check below refuses the line.
    if (list.text == "none") return true;
    for (const Source& part : splitArgs(list)) {
      const int other = findObject(part.text);
      if (other < 0) {
        error(part.at, unknownObject(part.text));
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
  // "by" and "to" both have two letters, so one offset serves either.
  const Source xy = r.sub(2).trimmed();
  // splitArgs passes over commas inside parentheses, so X and Y may be calls with parameters of
  // their own.
  std::vector<Source> parts = splitArgs(xy);
  if (parts.size() != 2) {
    error(xy.at, "expected two numbers, X and Y, separated by a comma");
    return false;
  }
  // Both are parsed before either result is tested, so errors in X and Y show together.
  st.x = parseValue(parts[0], ValueType::Number, "X", errors_);
  st.y = parseValue(parts[1], ValueType::Number, "Y", errors_);
  return st.x && st.y;
}

bool Parser::parseExpect(Source r, Statement& st) {
  st.kind = Statement::Kind::Expect;
  if (startsWithWord(r.text, "not")) {
    st.negate = true;
    r = r.sub(3).trimmed();
  }
  if (r.text.empty()) {
    error(r.at, "expected a condition or an expression after 'expect'");
    return false;
  }
  // parseCall is used rather than parseWholeCall because a comparison may follow an expression,
  // and `consumed` marks where. In "cube: XPosition() = 5" it is 17, the tail is "= 5", the
  // operator has length 1 and the value is "5".
  size_t consumed = 0;
  Errors local;
  std::optional<Call> call = parseCall(r, kAllowConditions | kAllowExpressions, local, &consumed);
  if (!call) {
    // The action test has to come first: when it succeeds, its message stands in for the local
    // errors, which are added only otherwise.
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
bool Parser::reportedAsAction(Source r, const std::string& wanted) {
  // Parses the text once more with only actions allowed. Errors of this try are dropped, as a
  // failure just means the text is no action. On true the one error is already in errors_ and the
  // callers add none.
  if (r.text.empty()) return false;
  Errors ignored;
  size_t used = 0;
  std::optional<Call> action = parseCall(r, kAllowActions, ignored, &used);
  // The action has to fill the whole text but for spaces at the end; one with something after it
  // does not count.
  if (!action || skipSpaces(r.text, used) != r.text.size()) return false;
  const ObjectDecl& o = scene_.objects[size_t(action->object)];
  error(r.at, quoted(r.text) + " is an action of " + quoted(o.name) + " (action " + std::to_string(action->number) +
                  " " + quoted(textOf(*o.type, AceKind::Action, action->number)) + "): " + wanted);
  return true;
}

// The first match wins, so the two-character operators stand before the one-character ones: with
// "<" first, "<= 5" would give Lower and leave "= 5" as the value. On false, op and length keep
// their values.
bool Parser::readOp(std::string_view t, CompareOp& op, size_t& length) {
  struct OpText {
    const char* text;
    CompareOp op;
  };
  // clang-format off
  static constexpr OpText kOps[] = {{"<=", CompareOp::LowerOrEqual}, {">=", CompareOp::GreaterOrEqual},
                                    {"<>", CompareOp::Different},    {"!=", CompareOp::Different},
                                    {"==", CompareOp::Equal},        {"=", CompareOp::Equal},
                                    {"<", CompareOp::Lower},         {">", CompareOp::Greater},
                                    {"~", CompareOp::About}};
  // clang-format on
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

}  // namespace ombrix::player::reader
