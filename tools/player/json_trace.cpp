#include "tools/player/json_trace.h"

#include <charconv>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tools/player/text.h"

namespace ombrix::player {
namespace {

using Json = nlohmann::ordered_json;

// Texts hold what the scene and the plug-ins put in, which may be any bytes: bytes
// that are no UTF-8 become U+FFFD, the rest goes in as written.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

std::string key(std::string_view name) { return dump(Json(name)) + ":"; }

const char* stepKindName(Step::Kind kind) {
  switch (kind) {
    case Step::Kind::Create: return "create";
    case Step::Kind::Handlers: return "handlers";
    case Step::Kind::Call: return "call";
    case Step::Kind::Expect: return "expect";
    case Step::Kind::Move: return "move";
    case Step::Kind::Destroy: return "destroy";
    case Step::Kind::Collisions: return "collisions";
    case Step::Kind::Callback: return "callback";
    case Step::Kind::Window: return "window";
    case Step::Kind::Mouse: return "mouse";
  }
  return "?";
}

// A number as the trace writes one ("5", "-0.25", "1e+20"), or nothing.
bool readNumber(std::string_view text, Json& out) {
  if (text.empty() || !(isDigit(text[0]) || (text[0] == '-' && text.size() > 1 && isDigit(text[1])))) return false;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (text.find_first_of(".eE") == std::string_view::npos) {
    int64_t whole = 0;
    const auto r = std::from_chars(first, last, whole);
    if (r.ec == std::errc() && r.ptr == last) {
      out = whole;
      return true;
    }
  }
  double value = 0;
  const auto r = std::from_chars(first, last, value);
  if (r.ec != std::errc() || r.ptr != last) return false;
  out = value;
  return true;
}

// A value as the trace shows it, typed: numbers as numbers, "(x, y, z)" and "[a, b]" of
// numbers as arrays, "true" and "false" as booleans, a text in double quotes as that
// text; anything else (names, addresses, descriptions) as the text shown.
Json typed(std::string_view shown) {
  Json number;
  if (readNumber(shown, number)) return number;
  if (shown == "true" || shown == "false") return shown == "true";
  if (shown.size() >= 2 &&
      ((shown.front() == '(' && shown.back() == ')') || (shown.front() == '[' && shown.back() == ']'))) {
    Json list = Json::array();
    const std::string_view inside = shown.substr(1, shown.size() - 2);
    bool numbers = !trim(inside).empty();
    for (size_t start = 0; numbers && start <= inside.size();) {
      size_t comma = inside.find(',', start);
      if (comma == std::string_view::npos) comma = inside.size();
      Json element;
      numbers = readNumber(trim(inside.substr(start, comma - start)), element);
      list.push_back(element);
      start = comma + 1;
    }
    if (numbers) return list;
  }
  if (!shown.empty() && shown.front() == '"' && closingQuote(shown, 0) == shown.size() - 1)
    return unescapeQuoted(shown.substr(1, shown.size() - 2));
  return std::string(shown);
}

// An expression's result: a float is marked so in the trace ("2.5 (float)").
Json result(std::string_view shown) {
  constexpr std::string_view kFloat = " (float)";
  if (shown.size() > kFloat.size() && shown.substr(shown.size() - kFloat.size()) == kFloat)
    return typed(shown.substr(0, shown.size() - kFloat.size()));
  return typed(shown);
}

Json diagnostic(const std::string& file, const Diagnostic& d) {
  Json j{{"file", file}};
  if (d.at.line > 0) {
    j["line"] = d.at.line;
    j["column"] = d.at.column;
  }
  j["message"] = d.message;
  return j;
}

Json diagnostics(const std::string& file, const std::vector<Diagnostic>& list) {
  Json out = Json::array();
  for (const Diagnostic& d : list) out.push_back(diagnostic(file, d));
  return out;
}

Json fields(const std::vector<FieldValue>& list) {
  Json out = Json::object();
  for (const FieldValue& f : list) out[f.name] = typed(f.value);
  return out;
}

Json steps(const std::string& file, const std::vector<Step>& list);

Json step(const std::string& file, const Step& s) {
  Json j{{"kind", stepKindName(s.kind)}, {"line", s.at.line}, {"column", s.at.column}, {"object", s.object}};
  if (s.kind == Step::Kind::Call || s.kind == Step::Kind::Expect) {
    j["ace"] = kindName(s.ace);
    j["number"] = s.number;
  }
  j["text"] = s.text;
  j["params"] = s.params;
  if (!s.result.empty()) j["result"] = result(s.result);
  if (s.kind == Step::Kind::Expect) {
    j["passed"] = s.passed;
    j["failure"] = s.failure;
  }
  Json changes = Json::array();
  for (const FieldChange& c : s.changes)
    changes.push_back({{"field", c.name}, {"before", typed(c.before)}, {"after", typed(c.after)}});
  j["changes"] = std::move(changes);
  Json items = Json::array();
  for (const Item& item : s.items) {
    if (const CommandLine* c = item.command.get()) {
      items.push_back({{"command", c->name},
                       {"code", c->code},
                       {"engine", c->engine},
                       {"subject", c->subject},
                       {"fields", fields(c->fields)},
                       {"reply", typed(c->reply)},
                       {"note", c->note}});
    } else if (const Raised* r = item.raised.get()) {
      items.push_back(
          {{"raised", r->text}, {"object", r->object}, {"condition", r->condition}, {"steps", steps(file, r->steps)}});
    }
  }
  j["items"] = std::move(items);
  j["notes"] = s.notes;
  Json warnings = Json::array();
  for (const std::string& w : s.warnings) warnings.push_back(diagnostic(file, {s.at, w}));
  j["warnings"] = std::move(warnings);
  j["effect"] = s.hasEffect();
  j["skipped"] = s.skipped;
  return j;
}

Json steps(const std::string& file, const std::vector<Step>& list) {
  Json out = Json::array();
  for (const Step& s : list) out.push_back(step(file, s));
  return out;
}

}  // namespace

std::string phaseJson(const std::string& file, const Phase& phase) {
  return dump(Json{{"title", phase.title}, {"frame", phase.frame}, {"steps", steps(file, phase.steps)}});
}

// As a browser's Number() reads the document's value: a boolean is 0 or 1, a list of
// one number that number; a text is a number only when it reads as one.
std::optional<double> numberOf(std::string_view shown) {
  double plain = 0;
  const auto read = std::from_chars(shown.data(), shown.data() + shown.size(), plain);
  const bool digit =
      !shown.empty() && (isDigit(shown[0]) || (shown[0] == '-' && shown.size() > 1 && isDigit(shown[1])));
  if (digit && read.ec == std::errc() && read.ptr == shown.data() + shown.size()) return plain;
  const Json value = typed(shown);
  Json single;
  const Json* v = &value;
  if (value.is_array() && value.size() == 1) v = &value[0];
  if (v->is_number()) return v->get<double>();
  if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
  if (v->is_string() && readNumber(trim(v->get_ref<const std::string&>()), single)) return single.get<double>();
  return std::nullopt;
}

JsonTrace::JsonTrace(std::ostream& out, std::string file, std::vector<Diagnostic> warnings,
                     std::vector<Diagnostic> silenced)
    : out_(out), file_(std::move(file)), warnings_(std::move(warnings)), silenced_(std::move(silenced)) {}

// The document is written piece by piece: its head at the start, each phase as it
// ends, the rest at the end, so that a long play's trace is never held whole.
void JsonTrace::begin(const Scene& scene, int frames) {
  Json objects = Json::array();
  for (const ObjectDecl& o : scene.objects)
    objects.push_back({{"name", o.name}, {"type", o.type->name}, {"x", o.x}, {"y", o.y}});
  out_ << "{" << key("scene") << dump(file_) << "," << key("frames") << dump(frames) << "," << key("objects")
       << dump(objects) << "," << key("warnings") << dump(diagnostics(file_, warnings_)) << "," << key("silenced")
       << dump(diagnostics(file_, silenced_)) << "," << key("phases") << "[";
  begun_ = true;
}

void JsonTrace::phase(const Phase& phase) {
  out_ << (phases_++ ? "," : "") << (phaseWriter_ ? phaseWriter_(phase) : phaseJson(file_, phase));
}

// The final state comes before the teardown phase: it is kept until the phases end.
void JsonTrace::final(const std::vector<FinalObject>& objects) {
  Json list = Json::array();
  for (const FinalObject& o : objects)
    list.push_back({{"name", o.name}, {"type", o.type}, {"destroyed", o.destroyed}, {"fields", fields(o.fields)}});
  final_ = dump(list);
}

void JsonTrace::end(int calls, int expectsPassed, const std::vector<Diagnostic>& failures) {
  out_ << "]," << key("final") << (final_.empty() ? "[]" : final_) << "," << key("calls") << dump(calls) << ","
       << key("expectsPassed") << dump(expectsPassed) << "," << key("failures") << dump(diagnostics(file_, failures))
       << ",";
  // The same status as the player's exit.
  if (!stopped_.empty()) out_ << key("errors") << dump(diagnostics(file_, stopped_)) << ",";
  out_ << key("status") << dump(!stopped_.empty() ? 2 : failures.empty() ? 0 : 1) << "}\n";
  ended_ = true;
}

void JsonTrace::failed(const std::vector<Diagnostic>& errors) {
  if (ended_) return;  // the document is whole: what failed after it is on the error output
  if (begun_) {
    out_ << "]," << key("errors") << dump(diagnostics(file_, errors)) << "," << key("status") << "2}\n";
    return;
  }
  out_ << dump(Json{{"scene", file_},
                    {"errors", diagnostics(file_, errors)},
                    {"warnings", diagnostics(file_, warnings_)},
                    {"silenced", diagnostics(file_, silenced_)},
                    {"status", 2}})
       << "\n";
}

void JsonTrace::checked() {
  out_ << dump(Json{{"scene", file_},
                    {"errors", Json::array()},
                    {"warnings", diagnostics(file_, warnings_)},
                    {"silenced", diagnostics(file_, silenced_)},
                    {"status", 0}})
       << "\n";
}

}  // namespace ombrix::player
