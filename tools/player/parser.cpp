#include "tools/player/parser.h"

#include <algorithm>

#include "tools/player/reader.h"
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
  const std::string where = d.at.line > 0 ? file + ":" + std::to_string(d.at.line) + ":" + std::to_string(d.at.column) : file;
  return where + ": " + std::string(severity) + ": " + d.message;
}

std::vector<Diagnostic> sceneWarnings(const Scene& scene, int frames) {
  std::vector<Diagnostic> out;
  if (scene.objects.empty()) out.push_back({{1, 1}, "the scene declares no objects: nothing to play"});
  for (const ObjectDecl& o : scene.objects) {
    if (o.type->undrawable == nullptr) continue;
    for (const Undrawable& u : o.type->undrawable(o.editData)) {
      // At the line that set it, or at the declaration when the object starts so.
      Loc at = o.at;
      for (const Setting& s : o.settings)
        if (s.scope.empty() && s.row != nullptr && std::string_view(s.row->label) == u.setting) at = s.at;
      out.push_back({at, quoted(o.name) + " " + u.message});
    }
  }
  for (const Event& e : scene.events)
    if (e.trigger == Event::Trigger::Frames && e.first > frames)
      out.push_back({e.at, quoted(e.source + ":") + " never runs: the play ends after frame " + std::to_string(frames) +
                               " (set 'frames' or --frames to play further)"});
  std::stable_sort(out.begin(), out.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
  });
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

namespace reader {

ParseResult Parser::run() {
  if (isUtf16(text_)) {
    // Every other byte is 0: each line would give an error of its own.
    error({1, 1}, "the scene file is UTF-16 text: save it as UTF-8 (plain text)");
    return {std::move(scene_), std::move(errors_)};
  }
  splitLines();
  declareObjects();
  for (const Block& b : blocks_) {
    if (errors_.size() >= kMaxErrors) break;
    parseBlock(b);
  }
  checkCapacity();
  // The object lines are read before the blocks: tell the errors in the file's order.
  std::stable_sort(errors_.begin(), errors_.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
  });
  if (errors_.size() >= kMaxErrors) {
    errors_.resize(kMaxErrors);
    errors_.push_back({errors_.back().at, "too many errors; stopped reading"});
  }
  ParseResult r;
  r.scene = std::move(scene_);
  r.errors = std::move(errors_);
  return r;
}

void Parser::error(Loc at, std::string message) {
  if (errors_.size() < kMaxErrors + 1) errors_.push_back({at, std::move(message)});
}

}  // namespace reader

ParseResult parseScene(std::string_view text, std::string file, std::span<const ObjectType* const> types) {
  return reader::Parser(text, std::move(file), types).run();
}

}  // namespace ombrix::player
