/*
 * Prints a play for people in two ways. One sink writes the steps as an indented tree with their
 * effects, then the final state; the other writes only warnings, failed expects and a closing
 * count. Both follow raised conditions down into the steps those started, so nested steps are
 * reported too. TraceSinks passes each call on to its sinks in turn. begin has to come first,
 * because it stores what later calls read: whether to name engines, and the scene's file name.
 */
#include "tools/player/trace.h"

#include <string_view>

#include "tools/player/parser.h"
#include "tools/player/text.h"

namespace ombrix::player {
namespace {

// Joins only the parts that are set. A command "UpdatePrimitive" with subject "cube#1", a field x
// of 5 and no reply or note gives "UpdatePrimitive cube#1 x=5".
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
  explicit TextTrace(std::ostream& out) : out_(out) {}

  void begin(const Scene& scene, int frames) override {
    int engines = 0;
    // The comparison adds 0 or 1. Each object's type is dereferenced here, so the scene must have
    // its types resolved before begin.
    for (const ObjectDecl& o : scene.objects) engines += o.type->origin == TypeOrigin::Engine;
    manyEngines_ = engines > 1;
    out_ << "scene " << scene.file << ": " << scene.objects.size()
         << (scene.objects.size() == 1 ? " object, " : " objects, ") << frames
         << (frames == 1 ? " frame\n" : " frames\n");
  }

  void phase(const Phase& phase) override {
    // A phase without steps leaves no trace, not even its title.
    if (phase.steps.empty()) return;
    out_ << phase.title << "\n";
    for (const Step& s : phase.steps) step(s, 1);
  }

  void final(const std::vector<FinalObject>& objects) override {
    out_ << "final state (fields that are not zero)\n";
    for (const FinalObject& o : objects) {
      out_ << "  " << o.name << " " << o.type << (o.destroyed ? " (destroyed)" : "") << "\n";
      // Zero fields are counted, not listed: with three fields of which one is set, that one is
      // printed, followed by "(2 more fields are 0)".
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

  // The failures and the summary are diagnostics (diagnosticTrace); each failed expect
  // is marked where it ran.
  void end(int, int, const std::vector<Diagnostic>&) override {}

 private:
  void line(int depth, const std::string& text) { out_ << std::string(size_t(2 * depth), ' ') << text << "\n"; }

  static std::string where(const Step& s) {
    // The empty string tells step to leave the place out of the tag.
    if (s.at.line == 0) return "";
    return "line " + std::to_string(s.at.line);
  }

  // Prints the step's own line, then what it caused, indented below it. One depth is two spaces.
  // It calls itself for the steps of a raised condition and ends where a step raised nothing.
  void step(const Step& s, int depth) {
    std::string head;
    std::string tag;
    switch (s.kind) {
      case Step::Kind::Call:
        head = s.text;
        // An action's result is not printed even if one is set; a condition's follows an arrow, an
        // expression's an equals sign.
        if (s.ace != AceKind::Action && !s.result.empty())
          head += (s.ace == AceKind::Condition ? " -> " : " = ") + s.result;
        tag = std::string(kindName(s.ace)) + " " + std::to_string(s.number);
        break;
      case Step::Kind::Expect:
        head = "expect " + s.text + (s.passed ? "  ok" : "  FAILED: " + s.failure);
        tag = std::string(kindName(s.ace)) + " " + std::to_string(s.number);
        break;
      default: head = s.text; break;
    }
    const std::string w = where(s);
    if (!w.empty()) tag += tag.empty() ? w : ", " + w;
    if (!tag.empty()) {
      const size_t width = 56;
      // The indentation counts towards the width, so tags line up at every depth. At depth 1 a
      // head of 20 characters uses 22 and gets 34 spaces. From 56 on it gets two spaces; testing
      // before subtracting keeps the unsigned difference from wrapping.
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
    // Commands and raised conditions share one list, so they print in the order it holds.
    for (const Item& item : s.items) {
      if (item.command) line(depth + 2, "=> " + commandText(*item.command, manyEngines_));
      if (item.raised) {
        line(depth + 2, "! raised " + item.raised->text + " (condition " + std::to_string(item.raised->condition) +
                            ")" + (item.raised->steps.empty() ? ": no event of the scene waits for it" : ""));
        // One level deeper than the "! raised" line at depth + 2, so the steps read as its
        // children.
        for (const Step& inner : item.raised->steps) step(inner, depth + 3);
      }
    }
    for (const std::string& n : s.notes) line(depth + 2, "note: " + n);
    for (const std::string& n : s.warnings) line(depth + 2, "warning: " + n);
    // Only these kinds are expected to change something, so a condition or expression without
    // effect gets no remark. A raised condition counts as an effect, and a skipped step is left
    // out.
    const bool actionLike = (s.kind == Step::Kind::Call && s.ace == AceKind::Action) ||
                            s.kind == Step::Kind::Callback || s.kind == Step::Kind::Move;
    if (actionLike && !s.hasEffect() && !s.skipped) line(depth + 2, "no effect");
  }

  std::ostream& out_;
  bool manyEngines_ = false;
};

class DiagnosticTrace final : public TraceSink {
 public:
  explicit DiagnosticTrace(std::ostream& out) : out_(out) {}

  // Kept because later calls do not receive the scene, yet each diagnostic starts with its file.
  void begin(const Scene& scene, int) override { file_ = scene.file; }

  void phase(const Phase& phase) override {
    for (const Step& s : phase.steps) warnings(phase, s);
  }

  void final(const std::vector<FinalObject>&) override {}

  void end(int calls, int passed, const std::vector<Diagnostic>& failures) override {
    for (const Diagnostic& f : failures) out_ << formatDiagnostic(file_, f) << "\n";
    // The total is derived, not passed in: 12 calls, 4 passed and 1 failure print "12 calls, 4 of
    // 5 expects held, 1 failed".
    out_ << file_ << ": " << calls << (calls == 1 ? " call, " : " calls, ") << passed << " of "
         << passed + int(failures.size()) << " expects held"
         << (failures.empty() ? "" : ", " + std::to_string(failures.size()) + " failed") << "\n";
  }

 private:
  // A step of the scene's own lines is named by its line; the others (object
  // creation, frame handlers, teardown) by the object.
  void warnings(const Phase& phase, const Step& s) {
    for (const std::string& w : s.warnings)
      out_ << formatDiagnostic(
                  file_,
                  {s.at, s.at.line > 0 ? w + " (" + phase.title + ")" : phase.title + ": " + s.object + ": " + w},
                  "warning")
           << "\n";
    // Nested steps keep the outer phase, so their warnings carry the same title.
    for (const Item& item : s.items)
      if (item.raised)
        for (const Step& inner : item.raised->steps) warnings(phase, inner);
  }

  std::ostream& out_;
  std::string file_;
};

}  // namespace

void TraceSinks::begin(const Scene& scene, int frames) {
  // The sinks are borrowed pointers and must outlive this object. With none added, every call does
  // nothing.
  for (TraceSink* s : sinks_) s->begin(scene, frames);
}
void TraceSinks::phase(const Phase& phase) {
  for (TraceSink* s : sinks_) s->phase(phase);
}
void TraceSinks::final(const std::vector<FinalObject>& objects) {
  for (TraceSink* s : sinks_) s->final(objects);
}
void TraceSinks::end(int calls, int expectsPassed, const std::vector<Diagnostic>& failures) {
  for (TraceSink* s : sinks_) s->end(calls, expectsPassed, failures);
}
void TraceSinks::stopped(const std::vector<Diagnostic>& errors) {
  for (TraceSink* s : sinks_) s->stopped(errors);
}

// The sink keeps a reference to the stream, so the stream must outlive it; the same holds for
// diagnosticTrace.
std::unique_ptr<TraceSink> textTrace(std::ostream& out) { return std::make_unique<TextTrace>(out); }
std::unique_ptr<TraceSink> diagnosticTrace(std::ostream& out) { return std::make_unique<DiagnosticTrace>(out); }

}  // namespace ombrix::player
