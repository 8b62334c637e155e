// Calls written as the display texts of actions and conditions ("Set X Coordinate
// to 5"), and the nearest texts an unreadable call is told.
#include "tools/player/reader.h"

#include <algorithm>

namespace ombrix::player::reader {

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
  for (const Segment& g : segmentsOf(text, objectName, dropLeadingObject))
    shown += g.param ? "%" + std::to_string(g.index) : g.literal;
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

// The parenthesis depth before each character, and -1 inside a quoted text: a
// parameter's own text has balanced parentheses and closed quotes, whatever the
// literal text around it holds ("Add to Ombrix Engine (%0)").
std::vector<int> depths(std::string_view in) {
  std::vector<int> out(in.size() + 1, 0);
  int depth = 0;
  for (size_t i = 0; i <= in.size(); ++i) {
    out[i] = depth;
    if (i == in.size()) break;
    const char c = in[i];
    if (c == '"') {
      const size_t close = std::min(closingQuote(in, i), in.size());
      std::fill(out.begin() + long(i) + 1, out.begin() + long(close) + 1, -1);
      i = close;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    }
  }
  return out;
}

// Where a parameter may end: outside quotes and parentheses.
std::vector<bool> boundaries(std::string_view in) {
  const std::vector<int> depth = depths(in);
  std::vector<bool> ok(depth.size());
  for (size_t i = 0; i < depth.size(); ++i) ok[i] = depth[i] == 0;
  return ok;
}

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

// The rows whose display text the call matches, with the text of each parameter. With
// object >= 0 the rows of its type, read without their "%o :"; otherwise the rows that
// name their object, tried for every object.
std::vector<Candidate> Parser::candidatesFor(Source s, int object, unsigned allow, const std::vector<int>& ok) const {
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
    // A text that names its object holds the object's name.
    for (int named : objectsNamedIn(s.text)) tryRows(named, false);
  }
  return candidates;
}

// Tries the display texts. With object >= 0 the object was named before a colon and
// the texts of its type are tried without their leading "%o :"; otherwise the texts
// that name the object (%o) are tried for every object.
std::optional<Call> Parser::parseByTemplates(Source s, int object, unsigned allow, Errors& errors, size_t* consumed,
                                             bool quiet, std::optional<Source> whole) {
  if (!checkBrackets(s, quiet ? scratch_ : errors)) return std::nullopt;
  const std::vector<int> ok = depths(s.text);
  std::vector<Candidate> candidates = candidatesFor(s, object, allow, ok);

  // Keep the readings whose parameters parse; of those, the most literal one.
  std::vector<std::pair<Candidate*, Call>> good;
  // Of the readings whose parameters do not parse, the errors of the most literal one:
  // "from Surface object pictures" tells of its Surface parameter, not of a file name.
  Errors firstErrors;
  size_t firstLiteral = 0;
  for (Candidate& c : candidates) {
    Errors local;
    Call call;
    call.at = whole ? whole->at : s.at;
    call.source = std::string(whole ? whole->text : s.text);
    call.object = c.object;
    call.kind = c.kind;
    call.number = c.number;
    if (fillArgs(call, c.args, s.at, local)) good.emplace_back(&c, std::move(call));
    else if (firstErrors.empty() || c.literalChars > firstLiteral)
      firstErrors = std::move(local), firstLiteral = c.literalChars;
  }
  if (!good.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < good.size(); ++i)
      if (good[i].first->literalChars > good[best].first->literalChars) best = i;
    for (size_t i = 0; i < good.size(); ++i) {
      const Candidate& a = *good[i].first;
      const Candidate& b = *good[best].first;
      if (i != best && a.literalChars == b.literalChars &&
          (a.kind != b.kind || a.number != b.number || a.object != b.object)) {
        errors.push_back(
            {s.at, quoted(s.text) + " reads as " + describe(b) + " and as " + describe(a) + "; call it by number"});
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

std::string Parser::describe(const Candidate& c) const {
  const ObjectDecl& o = scene_.objects[size_t(c.object)];
  return std::string(kindName(c.kind)) + " " + std::to_string(c.number) + " " +
         quoted(textOf(*o.type, c.kind, c.number)) + " of " + o.name;
}

// The display text nearest to what was written, among the rows a call there may
// name: "Set X Coordinate to %0" (action 3). Near enough is a few letters off, a text
// the written one starts (a parameter or the end of the text left out), or one word
// off ("Set Y Rotation to 5": "Set Y Angle to %0"). In a 'when' line only the triggered
// conditions count (kOnlyTriggered), as only they are taken there. With
// `literalOnly` only the rows without parameters count (a choice written into a row's
// own text); `skip` names rows already tried.
Parser::Nearest Parser::nearestText(std::string_view text, int object, unsigned allow, bool literalOnly,
                                    const std::vector<Candidate>& skip) const {
  Nearest close, started, byWords;
  std::pair<size_t, size_t> byWordsRank{std::numeric_limits<size_t>::max(), 0};
  const size_t nearby = std::max<size_t>(4, text.size() / 3);
  auto consider = [&](int obj, bool prefixForm) {
    const ObjectType& type = *scene_.objects[size_t(obj)].type;
    const std::string& name = scene_.objects[size_t(obj)].name;
    auto row = [&](AceKind kind, int number, const AceDescriptor& ace) {
      const std::string_view rowText = ace.text != nullptr ? ace.text : "";
      if (!prefixForm && !mentionsObject(rowText)) return;
      if (literalOnly && !ace.paramTypes.empty()) return;
      if ((allow & kOnlyTriggered) && kind == AceKind::Condition && !isTriggered(type, number)) return;
      for (const Candidate& c : skip)
        if (c.object == obj && c.kind == kind && c.number == number) return;
      std::string shown = shownText(rowText, name, prefixForm);
      if (kind == AceKind::Expression) shown += ")";
      const size_t d = editDistance(text, shown);
      const Nearest n{d, false, shown, std::string(kindName(kind)) + " " + std::to_string(number)};
      if (d <= nearby && d < close.distance) close = n;
      if (text.size() >= 3 && shown.size() > text.size() &&
          equalsIgnoreCase(std::string_view(shown).substr(0, text.size()), text) && d < started.distance)
        started = {d, true, shown, n.label};
      if (!close.text.empty() || !started.text.empty()) return;  // they win over a text a word off
      if (const WordNearness words = wordNearness(text, shown);
          words.near() && std::pair(words.distance, d) < byWordsRank)
        byWordsRank = {words.distance, d}, byWords = n;
    };
    for (AceKind kind : {AceKind::Action, AceKind::Condition, AceKind::Expression}) {
      const unsigned bit = kind == AceKind::Action      ? kAllowActions
                           : kind == AceKind::Condition ? kAllowConditions
                                                        : kAllowExpressions;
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
  return !close.text.empty() ? close : !started.text.empty() ? started : byWords;
}

std::string Parser::unknownCallMessage(std::string_view text, int object, unsigned allow) const {
  std::string what;
  if (allow & kAllowActions) what = "action";
  const char* condition = allow & kOnlyTriggered ? "triggered condition" : "condition";
  if (allow & kAllowConditions) what += what.empty() ? condition : std::string(", ") + condition;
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

}  // namespace ombrix::player::reader
