#include "tools/player/trace.h"

#include <sstream>
#include <string_view>

#include "tools/player/parser.h"
#include "tools/player/text.h"

namespace ombrix::player {
namespace {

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

std::string commandText(const CommandLine& c, bool withEngine) {
  std::string out = c.name;
  if (!c.subject.empty()) out += " " + c.subject;
  for (const FieldValue& f : c.fields) out += " " + f.name + "=" + f.value;
  if (withEngine && !c.engine.empty()) out += " (to " + c.engine + ")";
  if (!c.reply.empty()) out += " -> " + c.reply;
  if (!c.note.empty()) out += "  [" + c.note + "]";
  return out;
}

// ---- text ----------------------------------------------------------------------------

class TextTrace final : public TraceSink {
 public:
  TextTrace(std::ostream& out, TraceStyle style) : out_(out), style_(style) {}

  void begin(const Scene& scene, int frames) override {
    int engines = 0;
    for (const ObjectDecl& o : scene.objects) engines += o.type->origin == TypeOrigin::Engine;
    manyEngines_ = engines > 1;
    file_ = scene.file;
    if (style_ == TraceStyle::Quiet) return;
    out_ << "scene " << scene.file << ": " << scene.objects.size() << (scene.objects.size() == 1 ? " object, " : " objects, ")
         << frames << (frames == 1 ? " frame\n" : " frames\n");
  }

  void phase(const Phase& phase) override {
    if (style_ == TraceStyle::Quiet) {
      for (const Step& s : phase.steps) quietStep(phase, s);
      return;
    }
    if (phase.steps.empty()) return;
    out_ << phase.title << "\n";
    for (const Step& s : phase.steps) step(s, 1);
  }

  void final(const std::vector<FinalObject>& objects) override {
    if (style_ == TraceStyle::Quiet) return;
    out_ << "final state (fields that are not zero)\n";
    for (const FinalObject& o : objects) {
      out_ << "  " << o.name << " " << o.type << (o.destroyed ? " (destroyed)" : "") << "\n";
      int zero = 0;
      for (const FieldValue& f : o.fields) {
        if (f.zero) {
          ++zero;
          continue;
        }
        out_ << "      " << f.name << " = " << f.value << "\n";
      }
      if (zero > 0) out_ << "      (" << zero << (zero == 1 ? " more field is 0)\n" : " more fields are 0)\n");
    }
  }

  void end(int calls, int passed, const std::vector<std::string>& failures) override {
    for (const std::string& f : failures) out_ << f << "\n";
    out_ << file_ << ": " << calls << (calls == 1 ? " call, " : " calls, ") << passed << " of " << passed + int(failures.size())
         << " expects held" << (failures.empty() ? "" : ", " + std::to_string(failures.size()) + " failed") << "\n";
  }

 private:
  void line(int depth, const std::string& text) { out_ << std::string(size_t(2 * depth), ' ') << text << "\n"; }

  void quietStep(const Phase& phase, const Step& s) {
    for (const std::string& n : s.warnings) line(0, phase.title + ": " + s.object + ": warning: " + n);
    for (const Item& item : s.items)
      if (item.raised)
        for (const Step& inner : item.raised->steps) quietStep(phase, inner);
  }

  static std::string where(const Step& s) {
    if (s.at.line == 0) return "";
    return "line " + std::to_string(s.at.line);
  }

  void step(const Step& s, int depth) {
    std::string head;
    std::string tag;
    switch (s.kind) {
      case Step::Kind::Call:
        head = s.text;
        if (s.ace != AceKind::Action && !s.result.empty()) head += (s.ace == AceKind::Condition ? " -> " : " = ") + s.result;
        tag = std::string(kindName(s.ace)) + " " + std::to_string(s.number);
        break;
      case Step::Kind::Expect:
        head = "expect " + s.text + (s.passed ? "  ok" : "  FAILED: " + s.failure);
        tag = std::string(kindName(s.ace)) + " " + std::to_string(s.number);
        break;
      default:
        head = s.text;
        break;
    }
    const std::string w = where(s);
    if (!w.empty()) tag += tag.empty() ? w : ", " + w;
    if (!tag.empty()) {
      const size_t width = 56;
      const size_t used = size_t(2 * depth) + head.size();
      head += std::string(used < width ? width - used : 2, ' ') + "(" + tag + ")";
    }
    line(depth, head);
    if (!s.params.empty()) {
      std::string p;
      for (const std::string& x : s.params) p += (p.empty() ? "" : "; ") + x;
      line(depth + 2, "parameters: " + p);
    }
    for (const FieldChange& c : s.changes) line(depth + 2, c.name + " " + c.before + " -> " + c.after);
    for (const Item& item : s.items) {
      if (item.command) line(depth + 2, "=> " + commandText(*item.command, manyEngines_));
      if (item.raised) {
        line(depth + 2, "! raised " + item.raised->text + " (condition " + std::to_string(item.raised->condition) + ")" +
                            (item.raised->steps.empty() ? ": no event of the scene waits for it" : ""));
        for (const Step& inner : item.raised->steps) step(inner, depth + 3);
      }
    }
    for (const std::string& n : s.notes) line(depth + 2, "note: " + n);
    for (const std::string& n : s.warnings) line(depth + 2, "warning: " + n);
    const bool actionLike = (s.kind == Step::Kind::Call && s.ace == AceKind::Action) || s.kind == Step::Kind::Callback ||
                            s.kind == Step::Kind::Move;
    if (actionLike && !s.hasEffect() && !s.skipped) line(depth + 2, "no effect");
  }

  std::ostream& out_;
  TraceStyle style_;
  bool manyEngines_ = false;
  std::string file_;
};

// ---- JSON ----------------------------------------------------------------------------

}  // namespace

std::string json(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    uint32_t codePoint = 0;
    if (const size_t sequence = c >= 0x80 ? utf8Sequence(text, i, codePoint) : 0; sequence > 0) {
      // A JSON document is UTF-8: well-formed letters of any script go in as they are.
      out += text.substr(i, sequence);
      i += sequence - 1;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          // Control bytes, and bytes that are no UTF-8, are escaped one by one: the
          // trace holds what the scene and the plug-ins put in, and either may be any
          // bytes.
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += char(c);
        }
    }
  }
  return out + "\"";
}

namespace {

class JsonTrace final : public TraceSink {
 public:
  JsonTrace(std::ostream& out, std::ostream& diagnostics) : out_(out), diagnostics_(diagnostics) {}

  void begin(const Scene& scene, int frames) override {
    out_ << "{\"scene\":" << json(scene.file) << ",\"frames\":" << frames << ",\"objects\":[";
    for (size_t i = 0; i < scene.objects.size(); ++i) {
      const ObjectDecl& o = scene.objects[i];
      out_ << (i ? "," : "") << "{\"name\":" << json(o.name) << ",\"type\":" << json(o.type->name) << ",\"x\":" << o.x
           << ",\"y\":" << o.y << "}";
    }
    out_ << "],\"phases\":[";
  }

  void phase(const Phase& phase) override {
    out_ << (phases_++ ? "," : "") << "{\"title\":" << json(phase.title) << ",\"frame\":" << phase.frame << ",\"steps\":";
    steps(phase.steps);
    out_ << "}";
  }

  // The final state comes before the teardown phase: it is kept until the phases end.
  void final(const std::vector<FinalObject>& objects) override {
    std::ostringstream text;
    text << "[";
    for (size_t i = 0; i < objects.size(); ++i) {
      const FinalObject& o = objects[i];
      text << (i ? "," : "") << "{\"name\":" << json(o.name) << ",\"type\":" << json(o.type)
           << ",\"destroyed\":" << (o.destroyed ? "true" : "false") << ",\"fields\":{";
      for (size_t k = 0; k < o.fields.size(); ++k)
        text << (k ? "," : "") << json(o.fields[k].name) << ":" << json(o.fields[k].value);
      text << "}}";
    }
    text << "]";
    final_ = text.str();
  }

  void end(int calls, int passed, const std::vector<std::string>& failures) override {
    out_ << "],\"final\":" << (final_.empty() ? "[]" : final_);
    for (const std::string& f : failures) diagnostics_ << f << "\n";
    out_ << ",\"calls\":" << calls << ",\"expectsPassed\":" << passed << ",\"failures\":[";
    for (size_t i = 0; i < failures.size(); ++i) out_ << (i ? "," : "") << json(failures[i]);
    out_ << "]}\n";
  }

 private:
  void steps(const std::vector<Step>& list) {
    out_ << "[";
    for (size_t i = 0; i < list.size(); ++i) {
      if (i) out_ << ",";
      step(list[i]);
    }
    out_ << "]";
  }

  void strings(const char* key, const std::vector<std::string>& list) {
    out_ << ",\"" << key << "\":[";
    for (size_t i = 0; i < list.size(); ++i) out_ << (i ? "," : "") << json(list[i]);
    out_ << "]";
  }

  void step(const Step& s) {
    out_ << "{\"kind\":" << json(stepKindName(s.kind)) << ",\"line\":" << s.at.line << ",\"column\":" << s.at.column
         << ",\"object\":" << json(s.object);
    if (s.kind == Step::Kind::Call || s.kind == Step::Kind::Expect)
      out_ << ",\"ace\":" << json(kindName(s.ace)) << ",\"number\":" << s.number;
    out_ << ",\"text\":" << json(s.text);
    strings("params", s.params);
    if (!s.result.empty()) out_ << ",\"result\":" << json(s.result);
    if (s.kind == Step::Kind::Expect) out_ << ",\"passed\":" << (s.passed ? "true" : "false") << ",\"failure\":" << json(s.failure);
    out_ << ",\"changes\":[";
    for (size_t i = 0; i < s.changes.size(); ++i)
      out_ << (i ? "," : "") << "{\"field\":" << json(s.changes[i].name) << ",\"before\":" << json(s.changes[i].before)
           << ",\"after\":" << json(s.changes[i].after) << "}";
    out_ << "],\"items\":[";
    for (size_t i = 0; i < s.items.size(); ++i) {
      if (i) out_ << ",";
      if (const CommandLine* c = s.items[i].command.get()) {
        out_ << "{\"command\":" << json(c->name) << ",\"code\":" << c->code << ",\"engine\":" << json(c->engine)
             << ",\"subject\":" << json(c->subject) << ",\"fields\":{";
        for (size_t k = 0; k < c->fields.size(); ++k)
          out_ << (k ? "," : "") << json(c->fields[k].name) << ":" << json(c->fields[k].value);
        out_ << "},\"reply\":" << json(c->reply) << ",\"note\":" << json(c->note) << "}";
      } else if (const Raised* r = s.items[i].raised.get()) {
        out_ << "{\"raised\":" << json(r->text) << ",\"object\":" << json(r->object) << ",\"condition\":" << r->condition
             << ",\"steps\":";
        steps(r->steps);
        out_ << "}";
      }
    }
    out_ << "]";
    strings("notes", s.notes);
    strings("warnings", s.warnings);
    out_ << ",\"effect\":" << (s.hasEffect() ? "true" : "false") << ",\"skipped\":" << (s.skipped ? "true" : "false") << "}";
  }

  std::ostream& out_;
  std::ostream& diagnostics_;
  int phases_ = 0;
  std::string final_;  // the final state's JSON, written at the end
};

}  // namespace

std::unique_ptr<TraceSink> textTrace(std::ostream& out, TraceStyle style) { return std::make_unique<TextTrace>(out, style); }
std::unique_ptr<TraceSink> jsonTrace(std::ostream& out, std::ostream& diagnostics) {
  return std::make_unique<JsonTrace>(out, diagnostics);
}

}  // namespace ombrix::player
