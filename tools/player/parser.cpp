#include "tools/player/parser.h"

#include <algorithm>
#include <cstring>
#include <optional>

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

// Compares names exactly, case included; the first match wins and -1 means none.
int Scene::findObject(std::string_view name) const {
  for (size_t i = 0; i < objects.size(); ++i)
    if (objects[i].name == name) return int(i);
  return -1;
}

// A positive `frames` of the scene wins. Otherwise the play lasts to the last frame its events
// name, where an open range counts only its first frame: events for frames 1 to 10 and from 30 on
// give 30. Raised events add nothing, and the result is at least 1.
int Scene::framesToPlay() const {
  if (frames > 0) return frames;
  int last = 0;
  for (const Event& e : events)
    if (e.trigger == Event::Trigger::Frames) last = std::max(last, e.open ? e.first : e.last);
  return std::max(last, 1);
}

std::string formatDiagnostic(const std::string& file, const Diagnostic& d, std::string_view severity) {
  const std::string where =
      d.at.line > 0 ? file + ":" + std::to_string(d.at.line) + ":" + std::to_string(d.at.column) : file;
  return where + ": " + std::string(severity) + ": " + d.message;
}

namespace {

// Why nothing in the scene can raise the triggered condition an event waits for, or
// nothing when something can. Both kinds of triggered condition come from an engine: a
// node raises its collision conditions from its collision report, which runs only while
// its "Use Collisions" is on and it is in an engine; a cache raises its shader-constants
// condition when an engine draws with one of its materials.
std::optional<std::string> neverRaised(const Scene& scene, const Event& e) {
  const ObjectDecl& o = scene.objects[size_t(e.condition.object)];
  const std::string_view text = textOf(*o.type, AceKind::Condition, e.condition.number);
  const std::string head = quoted(e.source + ":") + " never runs: ";
  const bool collision = text.find("Has collided") != std::string_view::npos;
  if (!collision && text.find("Shader Constants") == std::string_view::npos) return std::nullopt;
  const bool anyEngine = std::any_of(scene.objects.begin(), scene.objects.end(),
                                     [](const ObjectDecl& d) { return d.type->origin == TypeOrigin::Engine; });
  if (!anyEngine) return head + "the scene has no engine, and only an engine makes " + o.name + " raise it";
  if (!collision) return std::nullopt;
  // Collisions on from the start, or an action that can turn them on.
  for (const PropertyRow& row : o.type->properties)
    if (std::string_view(row.label) == "Use Collisions" && row.offset < o.editData.size() &&
        o.editData[row.offset] != 0)
      return std::nullopt;
  for (const Event& other : scene.events)
    for (const Statement& st : other.body)
      if (st.kind == Statement::Kind::Call && st.call.object == e.condition.object && st.call.kind == AceKind::Action &&
          std::string_view(textOf(*o.type, AceKind::Action, st.call.number)).find("Use Collisions") !=
              std::string_view::npos)
        return std::nullopt;
  return head + o.name + "'s \"Use Collisions\" is never on, and only a node with collisions on raises it";
}

}  // namespace

namespace {

// Whether an event line of the scene runs an action of the object whose text holds these words.
bool sceneCalls(const Scene& scene, int object, std::string_view words) {
  const ObjectType& type = *scene.objects[size_t(object)].type;
  for (const Event& e : scene.events)
    for (const Statement& st : e.body)
      if (st.kind == Statement::Kind::Call && st.call.object == object && st.call.kind == AceKind::Action &&
          std::string_view(textOf(type, AceKind::Action, st.call.number)).find(words) != std::string_view::npos)
        return true;
  return false;
}

// Whether an event line may give the cache's material at that index a texture: loads
// one into it, or copies another material onto it, at that index or at one the player
// cannot follow (an expression).
bool loadsTextureInto(const Scene& scene, int cache, double index) {
  const ObjectType& type = *scene.objects[size_t(cache)].type;
  for (const Event& e : scene.events)
    for (const Statement& st : e.body) {
      if (st.kind != Statement::Kind::Call || st.call.object != cache || st.call.kind != AceKind::Action) continue;
      const std::string_view text = textOf(type, AceKind::Action, st.call.number);
      const size_t target = text.starts_with("Copy Material from") ? 1 : 0;
      if (text.find("Texture from") == std::string_view::npos && target == 0) continue;
      if (st.call.args.size() <= target) continue;
      const Expr* at = st.call.args[target].value.get();
      if (at == nullptr || at->op != Expr::Op::Number || at->number == index) return true;
    }
  return false;
}

// Whether the cache's stored record at that index has a texture: an image file named for
// one of its slots (read when the play starts), an image id or a render target.
bool storedTextured(const ObjectDecl& cache, int64_t index) {
  const StoredRecords& stored = *cache.type->stored;
  const std::string scope = std::string(stored.word) + " " + std::to_string(index) + ":";
  for (const ImageFile& f : cache.images)
    if (f.label.rfind(scope, 0) == 0) return true;
  const size_t at = stored.firstOffset + size_t(index) * stored.size;
  if (at + stored.size > cache.editData.size()) return false;
  for (const PropertyRow& row : cache.type->properties) {
    const bool image = row.kind == PropertyKind::Image, target = std::string_view(row.label) == "Render Target";
    if ((!image && !target) || row.offset + row.size > stored.size) continue;
    const uint8_t* field = cache.editData.data() + at + row.offset;
    if (std::any_of(field, field + row.size, [](uint8_t b) { return b != 0; })) return true;
  }
  return false;
}

// Whether a material handle the scene hands over may name a material with a texture: a
// stored one at that index, or one an event line may give it; anything the player cannot
// follow (a computed index, a handle of another expression) may. A handle of 0 clears
// the slot, and an index the cache does not hold gives -1.
bool mayBeTextured(const Scene& scene, const Expr& handle) {
  if (handle.op == Expr::Op::Number) return false;
  if (handle.op != Expr::Op::Call || handle.call == nullptr || handle.call->args.size() != 1) return true;
  const Call& get = *handle.call;
  if (get.object < 0 || get.kind != AceKind::Expression) return true;
  const ObjectDecl& cache = scene.objects[size_t(get.object)];
  const Expr* index = get.args[0].value.get();
  if (cache.type->stored == nullptr || std::string_view(textOf(*cache.type, get.kind, get.number)) != "GetMaterial(" ||
      index == nullptr || index->op != Expr::Op::Number || loadsTextureInto(scene, get.object, index->number))
    return true;
  int32_t count = 0;
  if (cache.type->stored->countOffset + sizeof count <= cache.editData.size())
    std::memcpy(&count, cache.editData.data() + cache.type->stored->countOffset, sizeof count);
  const double n = index->number;
  return n >= 0 && n < count && n == double(int64_t(n)) && storedTextured(cache, int64_t(n));
}

// Whether an event line gives the object a material that may have a texture.
bool givenTexture(const Scene& scene, int object) {
  const ObjectType& type = *scene.objects[size_t(object)].type;
  for (const Event& e : scene.events)
    for (const Statement& st : e.body) {
      if (st.kind != Statement::Kind::Call || st.call.object != object || st.call.kind != AceKind::Action ||
          std::string_view(textOf(type, AceKind::Action, st.call.number)).find("Load Material") ==
              std::string_view::npos)
        continue;
      for (const Arg& a : st.call.args)
        if (a.role == ParamRole::MaterialHandle && a.value != nullptr && mayBeTextured(scene, *a.value)) return true;
    }
  return false;
}

// Objects that can never show: a visible node that never joins an engine of a scene that
// has one, and an engine asked for pictures when the scene has no camera.
void neverShown(const Scene& scene, bool pictures, std::vector<std::pair<const char*, Diagnostic>>& out) {
  const auto engine = std::find_if(scene.objects.begin(), scene.objects.end(),
                                   [](const ObjectDecl& d) { return d.type->origin == TypeOrigin::Engine; });
  if (engine == scene.objects.end()) return;
  bool camera = false;
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    const ObjectDecl& o = scene.objects[i];
    camera = camera || o.type->name == "camera";
    if (o.type->engineKind == nullptr) continue;
    const PropertyRow* autoAdd = nullptr;
    bool visible = true;
    for (const PropertyRow& row : o.type->properties) {
      const std::string_view label = row.label;
      if (label == "Auto Add to Engine") autoAdd = &row;
      if ((label == "Visible" || label == "Visible/Render") && row.offset < o.editData.size())
        visible = o.editData[row.offset] != 0;
    }
    if (autoAdd == nullptr || !visible || (autoAdd->offset < o.editData.size() && o.editData[autoAdd->offset] != 0) ||
        sceneCalls(scene, int(i), "Add to Ombrix Engine"))
      continue;
    out.push_back({"engine",
                   {o.at, quoted(o.name) + " is visible but never joins an engine: its Auto Add to Engine is off "
                                           "and no event line adds it; did you mean Auto Add to Engine = on?"}});
  }
  if (pictures && !camera)
    out.push_back({"camera",
                   {engine->at, quoted(engine->name) + " is asked for pictures, but the scene has no camera: an "
                                                       "engine draws only through the cameras of its stack; did you "
                                                       "mean to add a camera with Auto Add to Engine = on?"}});
}

}  // namespace

std::vector<Diagnostic> sceneWarnings(const Scene& scene, int frames, bool pictures,
                                      std::vector<Diagnostic>* silenced) {
  std::vector<std::pair<const char*, Diagnostic>> found;  // each with its kind
  if (scene.objects.empty()) found.push_back({"", {{1, 1}, "the scene declares no objects: nothing to play"}});
  for (size_t i = 0; i < scene.objects.size(); ++i) {
    const ObjectDecl& o = scene.objects[i];
    if (o.type->undrawable == nullptr) continue;
    for (const Undrawable& u : o.type->undrawable(o.editData)) {
      if (u.textured && !givenTexture(scene, int(i))) continue;
      // At the line that set it, or at the declaration when the object starts so.
      Loc at = o.at;
      const std::string_view setting = u.setting;
      const bool prefix = setting.ends_with(" *");
      for (const Setting& s : o.settings)
        if (s.scope == u.scope && s.row != nullptr &&
            (prefix ? std::string_view(s.row->label).starts_with(setting.substr(0, setting.size() - 1))
                    : std::string_view(s.row->label) == setting))
          at = s.at;
      found.push_back({u.kind, {at, quoted(o.name) + " " + u.message}});
    }
  }
  neverShown(scene, pictures, found);
  for (const Event& e : scene.events)
    if (e.trigger == Event::Trigger::Raised)
      if (std::optional<std::string> why = neverRaised(scene, e)) found.push_back({"events", {e.at, *why}});
  for (const Event& e : scene.events)
    if (e.trigger == Event::Trigger::Frames && e.first > frames)
      found.push_back({"events",
                       {e.at, quoted(e.source + ":") + " never runs: the play ends after frame " +
                                  std::to_string(frames) + " (set 'frames' or --frames to play further)"}});
  std::vector<Diagnostic> out;
  for (auto& [kind, d] : found) {
    const bool quiet = std::find(scene.quiet.begin(), scene.quiet.end(), kind) != scene.quiet.end();
    if (!quiet) out.push_back(std::move(d));
    else if (silenced != nullptr) silenced->push_back(std::move(d));
  }
  sortByPlace(out);
  if (silenced != nullptr) sortByPlace(*silenced);
  return out;
}

// Stable, so diagnostics at the same line and column keep the order they were added in.
void sortByPlace(std::vector<Diagnostic>& diagnostics) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& a, const Diagnostic& b) {
    return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column;
  });
}

namespace {
// acesOf returns a reference, so its empty answer has to be an object that outlives the call.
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

// The negative test comes before the cast to size_t. The result points into the type's own list.
const AceDescriptor* aceOf(const ObjectType& type, AceKind kind, int number) {
  const auto& list = acesOf(type, kind);
  return number >= 0 && size_t(number) < list.size() ? &list[size_t(number)] : nullptr;
}

// The result is never null, so callers may build a string_view from it directly.
const char* textOf(const ObjectType& type, AceKind kind, int number) {
  const AceDescriptor* d = aceOf(type, kind, number);
  return d != nullptr && d->text != nullptr ? d->text : "";
}

// The flags are compared whole, not as a bit mask: a condition with further flag bits set does not
// count as triggered.
bool isTriggered(const ObjectType& type, int condition) {
  const AceDescriptor* d = aceOf(type, AceKind::Condition, condition);
  return d != nullptr && d->flags == uint16_t(ConditionFlags::Triggered);
}

namespace {
bool containsIgnoreCase(std::string_view text, std::string_view part) {
  // Adding on the left, rather than subtracting from text.size(), keeps the unsigned arithmetic
  // from wrapping when `part` is the longer one.
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (equalsIgnoreCase(text.substr(i, part.size()), part)) return true;
  return false;
}
}  // namespace

ParamRole paramRole(const AceDescriptor& ace, AceKind kind, size_t param) {
  if (param >= ace.paramTypes.size() || param >= ace.paramTitles.size() || ace.paramTitles[param] == nullptr)
    return ParamRole::Value;
  const std::string_view title = ace.paramTitles[param];
  const std::string_view text = ace.text != nullptr ? ace.text : "";
  if (kind == AceKind::Expression) return ParamRole::Value;
  if (ParamType(ace.paramTypes[param]) == ParamType::File)
    return !containsIgnoreCase(title, "filename") ? ParamRole::Value
           : containsIgnoreCase(text, "shader")   ? ParamRole::ShaderFile
                                                  : ParamRole::ImageFile;
  struct Named {
    std::string_view words;
    ParamRole role;
  };
  // clang-format off
  static constexpr Named kRoles[] = {
    {"Material's Index", ParamRole::MaterialIndex},
    {"index of node's material", ParamRole::SlotIndex},
    {"Get material from", ParamRole::MaterialHandle},
    {"Fixed Value of Surface object", ParamRole::SurfaceObject},
    {"Surface object's Image", ParamRole::SurfaceImage},
    {"Ombrix Engine object", ParamRole::EngineObject},
    {"Ombrix Engine Fixed Value", ParamRole::EngineFixedValue},
    {"Fixed Value of an Ombrix Node", ParamRole::NodeFixedValue},
  };
  // clang-format on
  for (const Named& n : kRoles)
    if (containsIgnoreCase(title, n.words)) return n.role;
  return ParamRole::Value;
}

// Reads the range of a numbered choice from its title: "Mode (0 = Off, 1 = On, 2 = Auto)" gives 0
// and 2, "(0 = Off)" gives 0 and 0. On false, `first` and `last` are left untouched.
bool titleChoices(const char* title, int32_t& first, int32_t& last) {
  if (title == nullptr) return false;
  const std::string_view t = title;
  const size_t open = t.find("(0 = ");
  if (open == std::string_view::npos) return false;
  first = 0;
  last = 0;
  // Each ", N = " after the first choice raises the last one.
  for (size_t at = t.find(", ", open); at != std::string_view::npos; at = t.find(", ", at + 2)) {
    size_t digits = at + 2;
    int32_t n = 0;
    while (digits < t.size() && isDigit(t[digits]) && n < 1000) n = n * 10 + (t[digits++] - '0');
    // Skips commas inside a choice's wording. Digits stop being taken once n reaches 1000, which
    // prevents overflow; a five-digit number such as 12345 leaves its 5 unread, fails the " = "
    // test and is ignored.
    if (digits == at + 2 || t.substr(digits, 3) != " = ") continue;
    last = std::max(last, n);
  }
  return true;
}

ValueType resultType(const Scene& scene, const Call& call) {
  const AceDescriptor* d = aceOf(*scene.objects[size_t(call.object)].type, call.kind, call.number);
  if (call.kind == AceKind::Expression && d != nullptr && d->flags == uint16_t(ResultKind::String))
    return ValueType::Text;
  return ValueType::Number;
}

namespace reader {

Result<Scene> Parser::run(Scene* partial) {
  if (isUtf16(text_)) {
    // Every other byte is 0: each line would give an error of its own.
    error({1, 1}, "the scene file is UTF-16 text: save it as UTF-8 (plain text)");
    return fail(scene_.file, std::move(errors_));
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
  if (!errors_.empty()) {
    std::string file = scene_.file;
    if (partial != nullptr) *partial = std::move(scene_);
    return fail(std::move(file), std::move(errors_));
  }
  return std::move(scene_);
}

// Holds one error more than kMaxErrors at most; later ones are dropped silently.
void Parser::error(Loc at, std::string message) {
  if (errors_.size() < kMaxErrors + 1) errors_.push_back({at, std::move(message)});
}

}  // namespace reader

Result<Scene> parseScene(std::string_view text, std::string file, std::span<const ObjectType* const> types,
                         Scene* partial) {
  return reader::Parser(text, std::move(file), types).run(partial);
}

}  // namespace ombrix::player
