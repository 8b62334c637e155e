#include "tools/player/runner.h"

#include "tools/player/pictures.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>

#include "engine/recording_engine.h"
#include "host/host.h"
#include "host/library.h"
#include "images/images.h"
#include "node/layout.h"
#include "node/materials.h"
#include "platform/hsvc2/hsvc2_control.h"
#include "tools/player/commands.h"
#include "tools/player/parser.h"
#include "tools/player/text.h"

#ifdef OMBRIX_PLAYER_CAMERA
#include "camera/layout.h"
#endif

namespace ombrix::player {
namespace {

// The host header is the host's: the plug-ins' own fields start after it.
constexpr size_t kHostHeaderSize = sizeof(HostHeader);

// The fields of the host's header a scene sees: the object's place and size in the
// frame. The plug-ins' tables name their own fields; these are named from here.
constexpr FieldInfo kHostHeaderFields[] = {
  detail::fieldRow<int32_t, int32_t>("2D x", offsetof(HostHeader, x), 76),
  detail::fieldRow<int32_t, int32_t>("2D y", offsetof(HostHeader, y), 84),
  detail::fieldRow<int32_t, int32_t>("width", offsetof(HostHeader, width), 96),
  detail::fieldRow<int32_t, int32_t>("height", offsetof(HostHeader, height), 100),
};

// Fields the trace shows in the author's terms rather than as numbers: colours as
// #RRGGBB, fixed values as the object's name, material handles as the material, text
// addresses as their text.
enum class Shown : uint8_t { Colour, FixedValue, Material, Text };
struct ShownField {
  std::string_view field;
  Shown shown;
};
constexpr ShownField kShownFields[] = {
  {"ambientColour", Shown::Colour},     {"diffuseColour", Shown::Colour}, {"emissiveColour", Shown::Colour},
  {"specularColour", Shown::Colour},    {"parent", Shown::FixedValue},    {"loadedMaterial", Shown::Material},
  {"vertexShaderText", Shown::Text},    {"pixelShaderText", Shown::Text},
};
constexpr size_t kShownTextLength = 40;  // longer texts are cut, with "..."

// A colour as the host encodes it (red in the low byte) in the #RRGGBB an author writes.
std::string colourText(uint32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "#";
  for (const uint32_t byte : {v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF}) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

// The initial display size the host has until a scene gives one.
constexpr int32_t kDefaultDisplayWidth = 640;
constexpr int32_t kDefaultDisplayHeight = 480;

// A record's bytes as of one moment, for the records an object keeps outside its RunData.
struct OwnedSnapshot {
  std::string label;
  std::span<const FieldInfo> fields;
  std::vector<uint8_t> bytes;
};

struct Value {
  ValueType type = ValueType::Number;
  double number = 0;
  std::string text;
  int object = -1;
};

struct Live {
  const ObjectDecl* decl = nullptr;
  HostHeader* runData = nullptr;
  engine::RecordingEngine* engine = nullptr;  // engines only
  int32_t fixed = 0;
  bool destroyed = false;
  std::string label;  // "cube#1"
};

// What the player's engines keep besides the recording engine's own scene state.
struct EngineSide {
  int object = -1;                                          // index into the scene's objects
  size_t noted = 0;                                         // commands already in the trace
  std::map<const void*, std::vector<uint8_t>> lastRead;     // node RunData as of its last update
};

const char* fetchKindName(int32_t kind) {
  switch (kind) {
    case -1: return "raw";
    case 0: return "integer";
    case 1: return "text";
    case 2: return "float";
    default: return "unknown kind";
  }
}

host::Comparison hostComparison(CompareOp op) {
  switch (op) {
    case CompareOp::Equal: return host::Comparison::Equal;
    case CompareOp::Different: return host::Comparison::Different;
    case CompareOp::Lower: return host::Comparison::Lower;
    case CompareOp::LowerOrEqual: return host::Comparison::LowerOrEqual;
    case CompareOp::Greater: return host::Comparison::Greater;
    case CompareOp::GreaterOrEqual: return host::Comparison::GreaterOrEqual;
    case CompareOp::About: break;
  }
  return host::Comparison::Equal;
}

std::string hex(uint32_t v) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
  return out;
}

// The display text with the object's name and the parameters put in.
std::string fillText(const ObjectType& type, AceKind kind, int number, const std::string& name,
                     const std::vector<std::string>& values) {
  std::string text = textOf(type, kind, number);
  if (kind == AceKind::Expression) {
    std::string out = name + ": " + text;
    for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + values[i];
    return out + ")";
  }
  std::string out;
  bool named = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'o') {
      out += name;
      named = true;
      ++i;
    } else if (text[i] == '%' && i + 1 < text.size() && isDigit(text[i + 1])) {
      const size_t k = size_t(text[i + 1] - '0');
      out += k < values.size() ? values[k] : "%" + std::string(1, text[i + 1]);
      ++i;
    } else {
      out += text[i];
    }
  }
  return named ? out : name + ": " + out;
}

bool compareValues(const Value& got, CompareOp op, const Value& want) {
  if (got.type == ValueType::Text || want.type == ValueType::Text) {
    const bool same = got.text == want.text;
    return op == CompareOp::Different ? !same : same;
  }
  const double a = got.number, b = want.number;
  switch (op) {
    case CompareOp::Equal: return a == b;
    case CompareOp::Different: return a != b;
    case CompareOp::Lower: return a < b;
    case CompareOp::LowerOrEqual: return a <= b;
    case CompareOp::Greater: return a > b;
    case CompareOp::GreaterOrEqual: return a >= b;
    case CompareOp::About: return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b));
  }
  return false;
}

// Why a file cannot be opened for reading ("there is no such file"), or an empty text.
std::string unreadable(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) return "there is no such file";
  if (std::filesystem::is_directory(status)) return "it is a folder";
  // A pipe or a device would hold the play until something writes to it.
  if (!std::filesystem::is_regular_file(status)) return "it is not a regular file";
  if (!std::ifstream(path, std::ios::binary)) return "it cannot be read";
  return {};
}

// Whether a file's first bytes read as text (letters, digits, blanks, UTF-8).
bool holdsText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char buffer[512];
  in.read(buffer, sizeof buffer);
  const std::string_view head(buffer, size_t(in.gcount()));
  if (head.empty()) return false;
  for (size_t i = 0; i < head.size(); ++i) {
    const auto c = static_cast<unsigned char>(head[i]);
    uint32_t codePoint = 0;
    if (c >= 0x80) {
      const size_t n = utf8Sequence(head, i, codePoint);
      if (n == 0 && i + 4 < head.size()) return false;  // a sequence cut by the end of the buffer is text
      i += n > 0 ? n - 1 : 0;
    } else if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') {
      return false;
    }
  }
  return true;
}

// Why the host's image filters cannot read an image file, or an empty text when they
// read it (decoded into `surface`).
std::string imageProblem(const HostServices& services, const std::string& path, images::HostSurface& surface) {
  if (std::string why = unreadable(path); !why.empty()) return why;
  if (images::loadImageFile(services, surface.get(), path.c_str(), 0) != 0) return {};
  if (holdsText(path)) return "it holds text, not an image";
  return "it is no image the host's image filters read (PNG, JPEG, BMP, TGA or GIF)";
}

// An image the editor stores that the play cannot start without.
Diagnostic imageFileError(const ImageFile& f, const std::string& why) {
  return {f.at, "cannot read " + player::quoted(f.written) + " as an image: " + why};
}

// Why a load cannot read the image or shader file an action is given, or an empty text
// (also for a parameter that names no file, or one the scene computes).
std::string fileArgProblem(const HostServices& services, const Arg& a) {
  if ((a.role != ParamRole::ImageFile && a.role != ParamRole::ShaderFile) || a.value->op != Expr::Op::Text) return {};
  if (a.role == ParamRole::ShaderFile) return unreadable(a.value->text);
  images::HostSurface decoded;
  return imageProblem(services, a.value->text, decoded);
}

std::string plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// A line on a terminal that says which frame a long play has reached: nothing for the
// first two seconds, then the frame about four times a second, erased at the end.
class Progress {
 public:
  Progress(std::ostream* out, int frames) : out_(out), frames_(frames), start_(Clock::now()), last_(start_) {}

  void at(int frame) {
    if (out_ == nullptr) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(2) || now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const std::string text = "playing frame " + std::to_string(frame) + " of " + std::to_string(frames_);
    *out_ << "\r" << text << std::flush;
    shown_ = std::max(shown_, text.size());
  }

  void done() {
    if (out_ != nullptr && shown_ > 0) *out_ << "\r" << std::string(shown_, ' ') << "\r" << std::flush;
    shown_ = 0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream* out_;
  int frames_;
  Clock::time_point start_, last_;
  size_t shown_ = 0;
};

class Player {
 public:
  Player(const Scene& scene, const PlayOptions& options, TraceSink& sink)
      : scene_(scene), options_(options), sink_(sink), host_(hostOptions(scene)) {}

  int run(std::vector<Diagnostic>& errors) {
    host_.setErrorHandler([this](const std::string& message) { warn(message); });
    try {
      loadPlugins();
    } catch (const std::exception& e) {
      errors.push_back({{}, e.what()});
      return 2;
    }
    if (!loadImageFiles(errors)) return 2;
    if (!options_.renderDir.empty()) {
      std::string reason;
      const bool window = scene_.window.at.line != 0;
      pictures_ = Pictures::open(options_.renderDir, options_.renderFrames, window ? scene_.window.width : kDefaultDisplayWidth,
                                 window ? scene_.window.height : kDefaultDisplayHeight, reason);
      if (!pictures_) {
        errors.push_back({{}, reason});
        return 2;
      }
    }
    // The display size is the process's: every play sets it.
    host_.setDisplaySize(scene_.display.at.line ? scene_.display.width : kDefaultDisplayWidth,
                         scene_.display.at.line ? scene_.display.height : kDefaultDisplayHeight);
    if (scene_.window.at.line) host_.setClientSize(scene_.window.width, scene_.window.height);
    host_.setWindowStretch(scene_.stretch);
    const int frames = options_.frames > 0 ? options_.frames : scene_.framesToPlay();
    sink_.begin(scene_, frames);

    Phase start{"start", 0, {}};
    for (size_t i = 0; i < scene_.objects.size(); ++i)
      if (!create(int(i), start.steps)) {
        // No object goes missing from a play: one the host refuses ends it.
        sink_.phase(start);
        errors.push_back({scene_.objects[i].at, "cannot create " + player::quoted(scene_.objects[i].name) + ": " +
                                                    (createError_.empty() ? "the host refused it" : createError_)});
        return 2;
      }
    runEvents(Event::Trigger::Start, start.steps);
    sink_.phase(start);
    if (endless(errors)) return 2;

    Progress progress(options_.progress, frames);
    for (frame_ = 1; frame_ <= frames; ++frame_) {
      Phase phase{"frame " + std::to_string(frame_), frame_, {}};
      if (pictures_) pictures_->beforeFrame(frame_);
      handlers(phase.steps);
      runEvents(Event::Trigger::Frames, phase.steps);
      // A warning or a failed expect goes to the same terminal: not after the progress.
      if (std::any_of(phase.steps.begin(), phase.steps.end(), speaks)) progress.done();
      sink_.phase(phase);
      if (endless(errors)) return 2;
      // A picture that cannot be written stops the pictures, not the play.
      if (pictures_ && pictureError_.empty() && !pictures_->afterFrame(frame_, pictureError_)) pictures_->beforeFrame(0);
      // What the host keeps of a frame is in the trace now.
      host_.clearEvents();
      host_.clearErrors();
      progress.at(frame_);
    }
    progress.done();
    frame_ = frames;

    Phase end{"end", frames, {}};
    runEvents(Event::Trigger::End, end.steps);
    sink_.phase(end);
    if (endless(errors)) return 2;
    sink_.final(finalState());

    Phase teardown{"teardown", frames, {}};
    for (size_t i = live_.size(); i-- > 0;)
      if (!live_[i].destroyed) destroy(int(i), nullptr, teardown.steps);
    sink_.phase(teardown);
    sink_.end(calls_, passed_, failures_);
    if (!pictureError_.empty()) {
      errors.push_back({{}, "pictures: " + pictureError_});
      return 2;
    }
    return failures_.empty() ? 0 : 1;
  }

 private:
  // An event that raises itself again inside its own steps: the host stopped it at its
  // depth bound, the step under way has returned, and the play ends there.
  bool endless(std::vector<Diagnostic>& errors) const {
    const std::optional<host::RaisedEvent>& deep = host_.tooDeepEvent();
    if (!deep) return false;
    Loc at;
    std::string object = "an object";
    std::string text;
    for (const Live& l : live_) {
      if (l.destroyed || l.runData != deep->object) continue;
      const int index = int(indexOf(l));
      object = l.decl->name;
      const AceDescriptor* ace = aceOf(*l.decl->type, AceKind::Condition, deep->condition);
      text = fillText(*l.decl->type, AceKind::Condition, deep->condition, l.decl->name,
                      std::vector<std::string>(ace != nullptr ? ace->paramTypes.size() : 0, "..."));
      for (const Event& e : scene_.events)
        if (e.trigger == Event::Trigger::Raised && e.condition.object == index && e.condition.number == deep->condition) {
          at = e.at;
          break;
        }
    }
    errors.push_back({at, "\"" + text + "\" (condition " + std::to_string(deep->condition) + " of " + object +
                              ") is raised again inside its own events without end: the host stops events raised inside "
                              "events at " + std::to_string(host::Host::kMaxEventDepth) +
                              " deep, and the play ends (let the event change nothing that makes the object raise it again)"});
    return true;
  }

  static host::Host::Options hostOptions(const Scene& scene) {
    return {.capacity = scene.maxObjects > 0 ? scene.maxObjects : host::Host::kDefaultCapacity};
  }

  // ---- objects ------------------------------------------------------------------------
  void loadPlugins() {
    for (const ObjectDecl& o : scene_.objects) {
      if (o.type->origin != TypeOrigin::Plugin || plugins_.count(o.type)) continue;
      plugins_[o.type] =
          &host_.load(host::library::platformFileName(options_.pluginsDir + "/" + std::string(o.type->pluginFile)));
    }
  }

  // Every image file the scene names, decoded by the host's image filters as the
  // plug-ins' loads are. False (with the reason) when one is no image they read.
  bool loadImageFiles(std::vector<Diagnostic>& errors) {
    decoded_.resize(scene_.objects.size());
    bool all = true;
    for (size_t i = 0; i < scene_.objects.size(); ++i)
      for (const ImageFile& f : scene_.objects[i].images) {
        auto surface = std::make_unique<images::HostSurface>();
        if (const std::string why = imageProblem(host_.services(), f.path, *surface); !why.empty()) {
          errors.push_back(imageFileError(f, why));
          all = false;
        }
        decoded_[i].push_back(std::move(surface));
      }
    return all;
  }

  // The rows a trace shows of a type: the host header's, then the plug-in's own.
  std::span<const FieldInfo> shownRows(const ObjectType& type) {
    auto it = shownRows_.find(&type);
    if (it == shownRows_.end()) {
      std::vector<FieldInfo> rows(std::begin(kHostHeaderFields), std::end(kHostHeaderFields));
      for (const FieldInfo& f : ownRows(type)) rows.push_back(f);
      it = shownRows_.emplace(&type, std::move(rows)).first;
    }
    return it->second;
  }

  // The plug-in's own rows: those past the host's header.
  std::span<const FieldInfo> ownRows(const ObjectType& type) {
    auto it = ownRows_.find(&type);
    if (it == ownRows_.end()) {
      std::vector<FieldInfo> rows;
      for (const FieldInfo& f : type.runFields)
        if (f.offset >= kHostHeaderSize) rows.push_back(f);
      it = ownRows_.emplace(&type, std::move(rows)).first;
    }
    return it->second;
  }

  std::vector<OwnedSnapshot> ownedSnapshot(const Live& l) {
    std::vector<OwnedSnapshot> out;
    if (l.destroyed || l.decl->type->ownedRecords == nullptr || !host_.isLive(l.runData)) return out;
    for (const OwnedRecord& r : l.decl->type->ownedRecords(l.runData)) {
      keepTexts(r.fields, r.data, r.size);
      out.push_back({r.label, r.fields, std::vector<uint8_t>(r.data, r.data + r.size)});
    }
    return out;
  }

  // The owned records that changed, position by position: their fields, and the
  // records that came or went.
  std::vector<FieldChange> ownedChanges(const std::vector<OwnedSnapshot>& before, const std::vector<OwnedSnapshot>& after) const {
    std::vector<FieldChange> out;
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
      if (i >= before.size()) {
        out.push_back({after[i].label, "none", "added"});
        continue;
      }
      if (i >= after.size()) {
        out.push_back({before[i].label, "held", "gone"});
        continue;
      }
      for (FieldChange& c : diffFields(after[i].fields, before[i].bytes.data(), after[i].bytes.data(), after[i].bytes.size(),
                                       0, namer())) {
        c.name = after[i].label + ": " + c.name;
        out.push_back(std::move(c));
      }
    }
    return out;
  }

  const ObjectType* typeOfRunData(const void* runData) const {
    for (const Live& l : live_)
      if (!l.destroyed && l.runData == runData) return l.decl->type;
    return nullptr;
  }

  // An object ("cube#1"), or a record an object keeps for the engine ("cache#1 material 0").
  std::string nameOfAddress(uint32_t address) const {
    for (const Live& l : live_)
      if (!l.destroyed && uint32_t(reinterpret_cast<uintptr_t>(l.runData)) == address) return l.label;
    // The engine's record of a node, which collision records point at.
    for (const auto& e : engines_)
      for (const engine::SceneState::Node* n : e->scene().nodes())
        if (uint32_t(reinterpret_cast<uintptr_t>(n->record)) == address) return "the node of " + labelOf(n->runData);
    for (const Live& l : live_) {
      if (l.destroyed || l.decl->type->ownedRecords == nullptr) continue;
      for (const OwnedRecord& r : l.decl->type->ownedRecords(l.runData))
        if (uint32_t(reinterpret_cast<uintptr_t>(r.data)) == address)
          return r.label + (r.name.empty() ? "" : " \"" + r.name + "\"") + " of " + l.decl->name;
    }
    return {};
  }

  // A field's value in the author's terms, or an empty text to show it plain.
  std::string shownValue(const FieldInfo& f, const uint8_t* p) const {
    const std::string_view name = f.name;
    const auto shown = std::find_if(std::begin(kShownFields), std::end(kShownFields),
                                    [&](const ShownField& s) { return s.field == name; });
    if (shown == std::end(kShownFields) || f.size != 4) return {};
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    switch (shown->shown) {
      case Shown::Colour: return colourText(v);
      case Shown::FixedValue: {
        if (v == 0) return "none";
        for (const Live& o : live_)
          if (o.fixed == int32_t(v)) return o.decl->name + (o.destroyed ? " (destroyed)" : "");
        return {};
      }
      case Shown::Material: {
        if (v == 0) return "none";
        return nameOfAddress(v);
      }
      case Shown::Text: {
        if (v == 0) return "none";
        auto it = texts_.find(v);
        return it != texts_.end() ? "\"" + it->second + "\"" : std::string();
      }
    }
    return {};
  }

  AddressNamer namer() const {
    return {[this](uint32_t a) { return nameOfAddress(a); },
            [this](const FieldInfo& f, const uint8_t* p) { return shownValue(f, p); },
            [](const FieldInfo& f) { return std::string_view(f.name) == "nodeHandle"; }};
  }

  // The texts a record's text fields point at while they point there: a later diff
  // shows them by their text, also once the plug-in has freed them.
  void keepTexts(std::span<const FieldInfo> fields, const uint8_t* data, size_t size) {
    for (const FieldInfo& f : fields) {
      if (f.type != FieldType::Address || f.offset + 4 > size) continue;
      const std::string_view name = f.name;
      const auto shown = std::find_if(std::begin(kShownFields), std::end(kShownFields),
                                      [&](const ShownField& s) { return s.field == name && s.shown == Shown::Text; });
      if (shown == std::end(kShownFields)) continue;
      uint32_t v;
      std::memcpy(&v, data + f.offset, sizeof v);
      if (v == 0) continue;
      const char* text = reinterpret_cast<const char*>(uintptr_t(v));
      const size_t length = strnlen(text, kShownTextLength + 1);
      texts_[v] = std::string(text, std::min(length, kShownTextLength)) + (length > kShownTextLength ? "..." : "");
    }
  }

  std::string labelOf(const void* runData) const {
    if (runData == nullptr) return "0";
    const std::string name = nameOfAddress(uint32_t(reinterpret_cast<uintptr_t>(runData)));
    return name.empty() ? hex(uint32_t(reinterpret_cast<uintptr_t>(runData))) : name;
  }

  std::vector<uint8_t> snapshot(const void* runData) const {
    const int32_t size = host_.isLive(runData) ? host_.runDataSize(runData) : 0;
    const auto* p = static_cast<const uint8_t*>(runData);
    return size > 0 ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
  }

  std::vector<FieldChange> changesSince(const Live& l, const std::vector<uint8_t>& before) {
    if (l.destroyed || !host_.isLive(l.runData) || before.empty()) return {};
    const std::vector<uint8_t> after = snapshot(l.runData);
    if (after.size() != before.size()) return {};
    return diffFields(shownRows(*l.decl->type), before.data(), after.data(), after.size(), kHostHeaderSize, namer());
  }

  bool create(int index, std::vector<Step>& into) {
    const ObjectDecl& o = scene_.objects[size_t(index)];
    Step step;
    step.kind = Step::Kind::Create;
    step.at = o.at;
    step.text = "create " + std::string(o.type->name) + " " + o.name + " at " + std::to_string(o.x) + ", " + std::to_string(o.y);
    if (o.sized) step.text += " size " + std::to_string(o.width) + " x " + std::to_string(o.height);
    for (const Setting& s : o.settings)
      if (s.row->kind != PropertyKind::Image || s.value.empty() || s.value[0] != '"')  // image files: below
        step.params.push_back((s.scope.empty() ? "" : s.scope + ": ") + s.label + " = " + s.value);
    for (const EngineAnswer& a : o.answers) step.params.push_back("answer " + std::string(commandNameOf(int32_t(a.code))));
    // The editor's images join the application's image bank; a Surface object hands out
    // its decoded files.
    std::vector<uint8_t> editData = o.editData;
    std::vector<void*> surfaceImages;
    for (size_t i = 0; i < o.images.size(); ++i) {
      const ImageFile& f = o.images[i];
      images::HostSurface& surface = *decoded_[size_t(index)][i];
      int32_t width = 0, height = 0;
      const uint8_t* pixels = ombrix_hsvc2_surface_pixels(surface.get(), &width, &height);
      if (f.offset < 0) {
        surfaceImages.push_back(surface.get());
        step.params.push_back(f.label + " = \"" + f.written + "\" (" + std::to_string(width) + " x " + std::to_string(height) + ")");
        continue;
      }
      const uint16_t id = host_.addImage(width, height, pixels);
      std::memcpy(editData.data() + f.offset, &id, sizeof id);
      step.params.push_back(f.label + " = \"" + f.written + "\" -> image " + std::to_string(id) + " (" + std::to_string(width) +
                            " x " + std::to_string(height) + ")");
    }
    open_.push_back(&step);
    Live l;
    l.decl = &o;
    const host::Placement at{o.x, o.y};
    switch (o.type->origin) {
      case TypeOrigin::Engine: {
        engines_.push_back(std::make_unique<engine::RecordingEngine>(host_, at));
        l.engine = engines_.back().get();
        l.runData = reinterpret_cast<HostHeader*>(l.engine->runData());
        sides_.push_back({index, 0, {}});
        scriptEngine(sides_.size() - 1);
        locateHandles(*l.engine);
        if (scene_.window.at.line) l.engine->scene().setWindowSize(scene_.window.width, scene_.window.height);
        if (mouse_) l.engine->setMousePosition(mouse_->first, mouse_->second);
        if (pictures_) pictures_->attach(*l.engine, o.name);
        break;
      }
      case TypeOrigin::Plain: l.runData = host_.createBlank(host::Host::kPlainRunDataSize, at); break;
      case TypeOrigin::Surface: l.runData = host_.createSurface(surfaceImages, at); break;
      case TypeOrigin::Plugin: l.runData = host_.createWithEditData(*plugins_.at(o.type), editData, at); break;
    }
    if (l.runData == nullptr) {
      l.destroyed = true;
      l.label = o.name;
      createError_ = host_.errors().empty() ? std::string() : host_.errors().back();
    } else {
      l.fixed = host_.fixedValue(l.runData);
      l.label = o.name + "#" + std::to_string(l.runData->objectNumber);
      step.object = l.label;
    }
    live_.push_back(l);
    if (!l.destroyed && o.type->origin == TypeOrigin::Plugin) {
      // What CreateRunObject made of the EditData, against the zero fill.
      const std::vector<uint8_t> zero(size_t(host_.runDataSize(l.runData)), 0);
      step.changes = diffFields(shownRows(*o.type), zero.data(), reinterpret_cast<const uint8_t*>(l.runData), zero.size(),
                                kHostHeaderSize, namer(), {.addresses = false, .undocumented = true});
      for (FieldChange& c : ownedChanges({}, ownedSnapshot(l))) step.changes.push_back(std::move(c));
      for (size_t c = 0; c < countOf(*o.type, AceKind::Condition); ++c)
        if (isTriggered(*o.type, int(c)))
          host_.onEvent(l.runData, int32_t(c), [this, index, c] { raised(index, int(c)); });
    }
    open_.pop_back();
    into.push_back(std::move(step));
    return !l.destroyed;
  }

  // The engine writes each node's handle into the node's RunData at the offset its type
  // names. Every plug-in is loaded before the first object is created.
  void locateHandles(engine::RecordingEngine& e) {
    for (const auto& [type, plugin] : plugins_) {
      if (type->handleOffset < 0) continue;
      const int32_t offset = type->handleOffset;
      e.scene().locateHandles(plugin->identifier(),
                              [offset](void* runData) -> void* { return static_cast<uint8_t*>(runData) + offset; });
    }
  }

  // The engine answers every command from its scene; the player then puts in what the
  // scene scripts and writes the command into the trace.
  void scriptEngine(size_t sideIndex) {
    engine::RecordingEngine& e = *engines_.back();
    e.onAnswered([this, sideIndex](int32_t code, const EngineMessage& m, EngineReply* r) {
      if (layoutOf(code) != nullptr) command(sideIndex, code, m, r);
    });
  }

  // ---- the engine's answers ---------------------------------------------------------------
  void command(size_t sideIndex, int32_t code, const EngineMessage& m, EngineReply* r) {
    EngineSide& side = sides_[sideIndex];
    Live& engineLive = live_[size_t(side.object)];
    engine::RecordingEngine& e = *engineLive.engine;
    const EngineAnswer* scripted = nullptr;
    for (const EngineAnswer& a : engineLive.decl->answers)
      if (int32_t(a.code) == code) scripted = &a;
    if (scripted != nullptr && r != nullptr) {
      engine::Answer fields;
      switch (layoutOf(code)->reply) {
        case ReplyShape::YesNo: fields.answer = uint8_t(scripted->values[0] != 0); break;
        case ReplyShape::Float: fields.x = float(scripted->values[0]); break;
        case ReplyShape::Floats:
          fields.x = float(scripted->values[0]);
          fields.y = float(scripted->values[1]);
          fields.z = float(scripted->values[2]);
          break;
        case ReplyShape::Count: fields.value56 = int32_t(scripted->values[0]); break;
        default: break;
      }
      fields.writeTo(*r);
    }
    // The engine names a node after the scene's object (pick results).
    const bool update = code == int32_t(EngineCommand::UpdateSky) || code == int32_t(EngineCommand::UpdateCamera) ||
                        code == int32_t(EngineCommand::UpdateWater) || code == int32_t(EngineCommand::UpdatePrimitive);
    if (engine::SceneState::Node* node =
            update ? e.scene().findMutable(fromRef<void>(code == int32_t(EngineCommand::UpdateSky) ? m.ref88 : m.ref92))
                   : nullptr)
      for (const Live& l : live_)
        if (!l.destroyed && l.runData == node->runData) node->name = l.decl->name;
    side.noted = e.commands().size();
    auto line = std::make_unique<CommandLine>(describe(side, code, m, r));
    Item item;
    item.command = std::move(line);
    addItem(std::move(item));
  }

  CommandLine describe(EngineSide& side, int32_t code, const EngineMessage& m, const EngineReply* r) {
    engine::RecordingEngine& e = *live_[size_t(side.object)].engine;
    CommandLine c;
    c.code = code;
    c.name = std::string(commandNameOf(code));
    if (c.name.empty()) c.name = "command " + std::to_string(code);
    c.engine = live_[size_t(side.object)].label;
    const CommandLayout* layout = layoutOf(code);
    if (layout == nullptr) return c;
    uint8_t bytes[sizeof(EngineMessage)];
    std::memcpy(bytes, &m, sizeof bytes);
    auto word = [&](uint8_t offset) {
      int32_t v;
      std::memcpy(&v, bytes + offset, 4);
      return v;
    };
    auto floats = [](const uint8_t* p) {
      float v[3];
      std::memcpy(v, p, sizeof v);
      return "(" + formatNumber(v[0]) + ", " + formatNumber(v[1]) + ", " + formatNumber(v[2]) + ")";
    };
    const void* nodeRunData = nullptr;
    for (int i = 0; i < layout->slotCount; ++i) {
      const SlotUse& s = layout->slots[i];
      const int32_t v = word(s.offset);
      switch (s.slot) {
        case Slot::Engine:
          if (fromRef<void>(v) != e.runData()) c.fields.push_back({"engine", labelOf(fromRef<void>(v))});
          break;
        case Slot::Node:
          nodeRunData = fromRef<void>(v);
          c.subject = labelOf(nodeRunData);
          break;
        case Slot::Handle: c.subject = nodeByHandle(e, v); break;
        case Slot::Callback:
          if (v == 0) c.fields.push_back({"callback", "none"});
          break;
        case Slot::Object: c.fields.push_back({s.name, labelOf(fromRef<void>(v))}); break;
        case Slot::Axis: c.fields.push_back({s.name, v == 0 ? "X" : v == 1 ? "Y" : v == 2 ? "Z" : std::to_string(v)}); break;
        case Slot::Number: c.fields.push_back({s.name, std::to_string(v)}); break;
        case Slot::Image: c.fields.push_back({s.name, std::to_string(m.imageHandle)}); break;
        case Slot::Material: {
          const std::string name = v != 0 ? nameOfAddress(uint32_t(v)) : std::string();
          c.fields.push_back({s.name, name.empty() ? std::to_string(v) : name});
          break;
        }
        case Slot::Centre: c.fields.push_back({s.name, floats(bytes + s.offset)}); break;
        case Slot::RadiusBlock:
          // The block is the sender's and lives while the command runs: read now.
          c.fields.push_back({s.name, v == 0 ? "none" : floats(fromRef<uint8_t>(v) + 4)});
          break;
        case Slot::Context:
        case Slot::Address: c.fields.push_back({s.name, hex(uint32_t(v))}); break;
      }
    }
    if (layout->update && nodeRunData != nullptr && host_.isLive(nodeRunData)) {
      // The settings the engine re-reads: what changed since it last read this node. The
      // handle is the engine's own, written just before.
      const ObjectType* type = typeOfRunData(nodeRunData);
      std::vector<uint8_t> now = snapshot(nodeRunData);
      std::vector<uint8_t> shown = now;
      if (type != nullptr && type->handleOffset >= 0 && size_t(type->handleOffset) + 4 <= shown.size())
        std::memset(shown.data() + type->handleOffset, 0, 4);
      auto it = side.lastRead.find(nodeRunData);
      if (type != nullptr) {
        if (it == side.lastRead.end() || it->second.size() != now.size()) {
          c.subject += " (new)";
          for (FieldValue& f : nonZeroFields(ownRows(*type), shown.data(), shown.size(), namer(), true))
            c.fields.push_back(std::move(f));
        } else {
          std::vector<uint8_t> before = it->second;
          if (type->handleOffset >= 0) std::memset(before.data() + type->handleOffset, 0, 4);
          for (FieldChange& f : diffFields(ownRows(*type), before.data(), shown.data(), shown.size(), kHostHeaderSize, namer(),
                                           {.addresses = false, .undocumented = false}))
            c.fields.push_back({f.name, f.after});
        }
      }
      side.lastRead[nodeRunData] = std::move(now);
    }
    if ((code == int32_t(EngineCommand::SetVertexShaderConstant) || code == int32_t(EngineCommand::SetPixelShaderConstant)) &&
        !e.shaderConstants().empty()) {
      // The engine copied the constant during the call: show it as the engine kept it.
      const engine::RecordingEngine::ShaderConstant& kept = e.shaderConstants().back();
      std::string values;
      for (float f : kept.values) values += (values.empty() ? "" : ", ") + formatNumber(f);
      for (FieldValue& f : c.fields) {
        if (f.name == "name") f.value = "\"" + kept.name + "\"";
        if (f.name == "values") f.value = "(" + values + ")";
      }
    }
#ifdef OMBRIX_PLAYER_CAMERA
    if (code == int32_t(EngineCommand::GetCameraStackIndices))
      if (const auto* record = fromRef<camera::StackIndexText>(m.ref92)) c.reply = "\"" + std::string(record->text()) + "\"";
#endif
    if (r != nullptr) {
      switch (layout->reply) {
        case ReplyShape::YesNo: c.reply = r->answer ? "yes" : "no"; break;
        case ReplyShape::Float: c.reply = formatNumber(r->x); break;
        case ReplyShape::Floats:
          c.reply = "(" + formatNumber(r->x) + ", " + formatNumber(r->y) + ", " + formatNumber(r->z) + ")";
          break;
        case ReplyShape::Count: c.reply = std::to_string(r->argument56); break;
        case ReplyShape::Address: c.reply = hex(uint32_t(r->argument56)); break;
        default: break;
      }
    } else if (layout->reply != ReplyShape::None && layout->reply != ReplyShape::Unread) {
      c.note = "sent without a reply block";
    }
    return c;
  }

  // The node a command names by its handle: the live object whose RunData holds that
  // handle (RemoveNode leaves the engine's scene before the trace sees it).
  std::string nodeByHandle(engine::RecordingEngine& e, int32_t handle) const {
    if (handle != 0)
      for (const Live& l : live_) {
        const int32_t offset = l.decl->type->handleOffset;
        if (l.destroyed || offset < 0 || offset + 4 > host_.runDataSize(l.runData)) continue;
        int32_t held;
        std::memcpy(&held, reinterpret_cast<const uint8_t*>(l.runData) + offset, 4);
        if (held == handle) return l.label;
      }
    const engine::SceneState::Node* n = e.scene().findByHandle(handle);
    return n != nullptr ? labelOf(n->runData) : "handle=" + hex(uint32_t(handle));
  }

  // Commands the engine recorded but did not answer (sent after it was destroyed).
  void unansweredCommands() {
    for (EngineSide& side : sides_) {
      const auto& records = live_[size_t(side.object)].engine->commands();
      for (; side.noted < records.size(); ++side.noted) {
        const engine::CommandRecord& rec = records[side.noted];
        CommandLine c;
        c.code = rec.code;
        c.name = std::string(commandNameOf(rec.code));
        c.engine = live_[size_t(side.object)].label;
        c.note = rec.afterDestroy ? "not answered: the engine object was destroyed" : "not answered";
        Item item;
        item.command = std::make_unique<CommandLine>(std::move(c));
        addItem(std::move(item));
      }
      // Every command is in the trace now: the engine's log need not keep it, so a long
      // play holds only the commands of the step under way.
      live_[size_t(side.object)].engine->clearRecords();
      side.noted = 0;
    }
  }

  void addItem(Item item) {
    if (!open_.empty()) open_.back()->items.push_back(std::move(item));
  }

  void warn(std::string text) {
    if (!open_.empty()) open_.back()->warnings.push_back(std::move(text));
  }

  // ---- changes, step by step ------------------------------------------------------------
  // The objects a step watches, as of the start of its latest stretch: a raised event cuts
  // the stretch, so what the event's own steps change is listed under them, not again
  // under the call that raised it.
  struct Watch {
    std::vector<size_t> objects;  // indices into live_
    bool named = false;           // changes carry the object's label ("cube#1: ...")
    std::vector<std::vector<uint8_t>> start;
    std::vector<std::vector<OwnedSnapshot>> ownedStart;
    std::vector<FieldChange> changes;
  };

  void restart(Watch& w) {
    w.start.clear();
    w.ownedStart.clear();
    for (size_t i : w.objects) {
      w.start.push_back(live_[i].destroyed ? std::vector<uint8_t>() : snapshot(live_[i].runData));
      w.ownedStart.push_back(ownedSnapshot(live_[i]));
    }
  }

  void cut(Watch& w) {
    for (size_t k = 0; k < w.objects.size(); ++k) {
      const Live& l = live_[w.objects[k]];
      std::vector<FieldChange> changes = changesSince(l, w.start[k]);
      for (FieldChange& c : ownedChanges(w.ownedStart[k], ownedSnapshot(l))) changes.push_back(std::move(c));
      for (FieldChange& c : changes) {
        if (w.named) c.name = l.label + ": " + c.name;
        w.changes.push_back(std::move(c));
      }
    }
  }

  // Watches objects while `run` runs; their changes outside raised events.
  template <class Run>
  std::vector<FieldChange> watching(std::vector<size_t> objects, bool named, Run&& run) {
    Watch w;
    w.objects = std::move(objects);
    w.named = named;
    restart(w);
    watches_.push_back(&w);
    run();
    watches_.pop_back();
    cut(w);
    return std::move(w.changes);
  }

  size_t indexOf(const Live& l) const { return size_t(&l - live_.data()); }

  // ---- frames and events ----------------------------------------------------------------
  void handlers(std::vector<Step>& into) {
    Step step;
    step.kind = Step::Kind::Handlers;
    step.text = "objects' frame handlers";
    std::vector<size_t> plugins;
    for (size_t i = 0; i < live_.size(); ++i)
      if (!live_[i].destroyed && live_[i].decl->type->origin == TypeOrigin::Plugin) plugins.push_back(i);
    open_.push_back(&step);
    step.changes = watching(std::move(plugins), true, [&] {
      host_.frame();
      unansweredCommands();
    });
    if (pictures_)
      for (std::string& note : pictures_->notes()) step.notes.push_back(std::move(note));
    open_.pop_back();
    if (step.hasEffect() || !step.notes.empty() || !step.warnings.empty()) into.push_back(std::move(step));
  }

  bool onFrame(const Event& e) const {
    if (e.trigger != Event::Trigger::Frames) return false;
    if (e.open) return frame_ >= e.first && (frame_ - e.first) % e.every == 0;
    return frame_ >= e.first && frame_ <= e.last;
  }

  void runEvents(Event::Trigger trigger, std::vector<Step>& into) {
    for (const Event& e : scene_.events) {
      if (e.trigger != trigger || (trigger == Event::Trigger::Frames && !onFrame(e))) continue;
      if (host_.tooDeepEvent()) return;
      runBody(e, into);
    }
  }

  // Statements run in order; a condition that is false ends the event, as the host
  // runs an event's actions only when all its conditions hold.
  void runBody(const Event& e, std::vector<Step>& into) {
    for (const Statement& st : e.body) {
      const bool keepGoing = statement(st, into);
      if (!keepGoing || host_.tooDeepEvent()) break;
    }
  }

  void raised(int index, int condition) {
    const Live& l = live_[size_t(index)];
    auto r = std::make_unique<Raised>();
    r->object = l.label;
    r->condition = condition;
    const AceDescriptor* ace = aceOf(*l.decl->type, AceKind::Condition, condition);
    r->text = fillText(*l.decl->type, AceKind::Condition, condition, l.decl->name,
                       std::vector<std::string>(ace != nullptr ? ace->paramTypes.size() : 0, "..."));
    // What the step under way changed up to here is its own; what changes from here to
    // the end of the events is theirs.
    if (!watches_.empty()) cut(*watches_.back());
    for (const Event& e : scene_.events) {
      if (e.trigger != Event::Trigger::Raised || e.condition.object != index || e.condition.number != condition) continue;
      Step test;
      test.at = e.at;
      const bool holds = callStep(e.condition, test).number != 0;
      r->steps.push_back(std::move(test));
      if (holds) runBody(e, r->steps);
    }
    if (!watches_.empty()) restart(*watches_.back());
    Item item;
    item.raised = std::move(r);
    addItem(std::move(item));
  }

  // ---- statements --------------------------------------------------------------------------
  // Returns false when a condition of the event did not hold.
  bool statement(const Statement& st, std::vector<Step>& into) {
    Step step;
    step.at = st.at;
    bool keepGoing = true;
    switch (st.kind) {
      case Statement::Kind::Call: {
        const Value v = callStep(st.call, step);
        if (st.call.kind == AceKind::Condition && !step.skipped && v.number == 0) {
          keepGoing = false;
          step.notes.push_back("the condition is false: the rest of the event does not run");
        }
        break;
      }
      case Statement::Kind::Expect: expect(st, step); break;
      case Statement::Kind::Move: move(st, step); break;
      case Statement::Kind::Destroy: destroy(st.object, &st, into); return true;
      case Statement::Kind::Collisions: collisions(st, step); break;
      case Statement::Kind::Callback: callback(st, step); break;
      case Statement::Kind::Window:
        step.kind = Step::Kind::Window;
        step.text = "window " + std::to_string(st.width) + " x " + std::to_string(st.height);
        host_.setClientSize(st.width, st.height);
        step.notes.push_back("the host's window now has a client area of " + std::to_string(st.width) + " x " +
                             std::to_string(st.height));
        for (auto& e : engines_) e->scene().setWindowSize(st.width, st.height);
        break;
      case Statement::Kind::Mouse:
        step.kind = Step::Kind::Mouse;
        step.text = "mouse " + std::to_string(st.mouseX) + ", " + std::to_string(st.mouseY);
        mouse_ = {st.mouseX, st.mouseY};
        for (auto& e : engines_) e->setMousePosition(st.mouseX, st.mouseY);
        step.notes.push_back("the mouse is over window pixel " + std::to_string(st.mouseX) + ", " +
                             std::to_string(st.mouseY) + ": the engines' picks aim there");
        break;
    }
    into.push_back(std::move(step));
    return keepGoing;
  }

  Value eval(const Expr& e, Step& step) {
    Value v;
    switch (e.op) {
      case Expr::Op::Number: v.number = e.number; return v;
      case Expr::Op::Text: v.type = ValueType::Text; v.text = e.text; return v;
      case Expr::Op::Frame: v.number = frame_; return v;
      case Expr::Op::Fixed: v.number = live_[size_t(e.object)].fixed; return v;
      case Expr::Op::Object: v.type = ValueType::Object; v.object = e.object; return v;
      case Expr::Op::Negate: v.number = -eval(*e.left, step).number; return v;
      case Expr::Op::Add: v.number = eval(*e.left, step).number + eval(*e.right, step).number; return v;
      case Expr::Op::Subtract: v.number = eval(*e.left, step).number - eval(*e.right, step).number; return v;
      case Expr::Op::Multiply: v.number = eval(*e.left, step).number * eval(*e.right, step).number; return v;
      case Expr::Op::Divide: {
        const double d = eval(*e.right, step).number;
        const double n = eval(*e.left, step).number;
        if (d == 0) {
          step.notes.push_back("division by zero at line " + std::to_string(e.at.line) + " column " + std::to_string(e.at.column) + " gives 0");
          v.number = 0;
        } else {
          v.number = n / d;
        }
        return v;
      }
      case Expr::Op::Call: {
        // An expression inside arithmetic runs before the call it is a parameter of.
        Step inner;
        v = callStep(*e.call, inner);
        step.params.push_back(inner.text + " = " + inner.result);
        for (std::string& n : inner.notes) step.notes.push_back(std::move(n));
        for (std::string& n : inner.warnings) step.warnings.push_back(std::move(n));
        for (Item& item : inner.items) step.items.push_back(std::move(item));
        return v;
      }
    }
    return v;
  }

  std::string shown(const Value& v) const {
    switch (v.type) {
      case ValueType::Number: return formatNumber(v.number);
      case ValueType::Text: return "\"" + v.text + "\"";
      case ValueType::Object: return scene_.objects[size_t(v.object)].name;
    }
    return "?";
  }

  // A parameter for the host: an expression on its own is handed over as such and runs
  // when the routine fetches it (nested evaluation); anything else is computed first.
  host::Param toParam(const Expr& e, Step& step, std::string& display, std::optional<double>* number = nullptr) {
    if (e.op == Expr::Op::Call) {
      const Call& call = *e.call;
      const Live& l = live_[size_t(call.object)];
      display = fillText(*l.decl->type, AceKind::Expression, call.number, l.decl->name, argSources(call));
      if (l.destroyed) {
        step.notes.push_back(l.decl->name + " is destroyed: its expression gives 0");
        return host::Param(int32_t(0));
      }
      std::vector<host::Param> params;
      for (const Arg& a : call.args) {
        std::string ignored;
        params.push_back(toParam(*a.value, step, ignored));
      }
      ++calls_;
      return host::Param::expression(l.runData, call.number, std::move(params));
    }
    const Value v = eval(e, step);
    display = shown(v);
    switch (v.type) {
      case ValueType::Number:
        if (number != nullptr) *number = v.number;
        return host::Param(v.number);
      case ValueType::Text: return host::Param(v.text);
      case ValueType::Object: {
        const Live& target = live_[size_t(v.object)];
        if (target.destroyed) step.notes.push_back(target.decl->name + " is destroyed: the parameter is 0");
        return host::Param::object(target.destroyed ? nullptr : target.runData);
      }
    }
    return host::Param(int32_t(0));
  }

  static std::vector<std::string> argSources(const Call& call) {
    std::vector<std::string> out;
    for (const Arg& a : call.args) out.push_back(a.source);
    return out;
  }

  // Runs one ACE call as a step; the value is the condition's truth (1/0) or the
  // expression's result.
  Value callStep(const Call& call, Step& step) {
    const Live& l = live_[size_t(call.object)];
    const ObjectType& type = *l.decl->type;
    step.kind = Step::Kind::Call;
    step.object = l.label;
    step.ace = call.kind;
    step.number = call.number;
    if (step.at.line == 0) step.at = call.at;
    Value out;
    if (l.destroyed) {
      step.text = fillText(type, call.kind, call.number, l.decl->name, argSources(call));
      step.skipped = true;
      step.notes.push_back(l.decl->name + " was destroyed: not run");
      return out;
    }
    open_.push_back(&step);
    std::vector<host::Param> params;
    std::vector<std::string> display(call.args.size());
    const Arg* comparison = nullptr;
    host::Param operand(int32_t(0));
    std::vector<int> paramIndex(call.args.size(), -1);  // argument -> index among the fetched ones
    std::vector<std::optional<double>> given(call.args.size());  // numbers as the scene gave them
    host::Words words;
    const Arg* colour = nullptr;
    for (size_t i = 0; i < call.args.size(); ++i) {
      const Arg& a = call.args[i];
      if (call.kind != AceKind::Expression && ParamType(a.type) == ParamType::Colour) {
        // A colour is not fetched: the host hands it to the routine as its second word.
        colour = &a;
        const double v = eval(*a.value, step).number;
        words.param2 = std::isfinite(v) ? int32_t(uint32_t(int64_t(std::fmod(std::trunc(v), 4294967296.0)))) : 0;
        display[i] = colourText(uint32_t(words.param2));
        continue;
      }
      if (a.comparison) {
        comparison = &a;
        operand = toParam(*a.value, step, display[i]);
        display[i] = std::string(opText(a.op)) + " " + display[i];
        continue;
      }
      paramIndex[i] = int(params.size());
      params.push_back(toParam(*a.value, step, display[i], &given[i]));
      if (a.value->op == Expr::Op::Fixed) display[i] = a.source;  // the object, not its number
      // A file name shows as written; the host gets it taken from the scene's folder.
      if ((a.role == ParamRole::ImageFile || a.role == ParamRole::ShaderFile) && a.value->op == Expr::Op::Text)
        display[i] = a.source;
    }
    host::Call r;
    ++calls_;
    step.changes = watching({indexOf(l)}, false, [&] {
      switch (call.kind) {
        case AceKind::Action: r = host_.action(l.runData, call.number, std::move(params), words); break;
        case AceKind::Condition:
          r = comparison ? host_.compare(l.runData, call.number, hostComparison(comparison->op), operand, std::move(params), words)
                         : host_.condition(l.runData, call.number, std::move(params), words);
          break;
        case AceKind::Expression: r = host_.expression(l.runData, call.number, std::move(params)); break;
      }
      unansweredCommands();
    });
    open_.pop_back();
    raisedLast(step);
    // The host reports misuse as it happens (setErrorHandler): r.errors holds the same.

    // Each parameter as the routine fetched it.
    std::vector<std::optional<int32_t>> integers(call.args.size());  // the ones fetched as integers
    bool changedOnTheWay = false;  // a value was saturated or clamped
    for (size_t i = 0; i < call.args.size(); ++i) {
      if (&call.args[i] == colour) {
        step.params.push_back(call.args[i].source + " = " + colourText(uint32_t(words.param2)) + " as the colour word");
        continue;
      }
      if (paramIndex[i] < 0) {
        step.params.push_back(display[i] + " compared by the host with " + formatNumber(double(r.result)));
        continue;
      }
      const host::Fetch* fetch = nullptr;
      for (const host::Fetch& f : r.fetches)
        if (f.depth == 0 && f.index == paramIndex[i]) fetch = &f;
      if (fetch == nullptr) {
        step.params.push_back(display[i] + " not fetched");
        continue;
      }
      std::string served;
      if (fetch->kind == int32_t(ParamKind::Float)) served = formatNumber(std::bit_cast<float>(fetch->served));
      else if (fetch->kind == int32_t(ParamKind::Integer)) served = std::to_string(fetch->served);
      else served = display[i];
      if (fetch->kind == int32_t(ParamKind::Integer)) integers[i] = fetch->served;
      const AceDescriptor* ace = aceOf(type, call.kind, call.number);
      const char* title = ace != nullptr && i < ace->paramTitles.size() ? ace->paramTitles[i] : nullptr;
      if (std::optional<std::string> note = valueNote(title, *fetch, given[i])) {
        step.notes.push_back(std::move(*note));
        changedOnTheWay = true;
      }
      const std::string source = call.args[i].source;
      // A material handle is the material it names, a fixed value the object it names.
      if (fetch->kind == int32_t(ParamKind::Integer) && call.args[i].role == ParamRole::MaterialHandle && fetch->served != 0)
        if (std::string name = nameOfAddress(uint32_t(fetch->served)); !name.empty()) served = name;
      const bool fixedValue = call.args[i].value->op == Expr::Op::Fixed;
      std::string text = served + " as " + fetchKindName(fetch->kind);
      if (source != served) text = source + " = " + text;
      if (served != display[i] && !fixedValue) display[i] = served;
      step.params.push_back(text);
    }
    step.text = fillText(type, call.kind, call.number, l.decl->name, display);
    const bool sent = std::any_of(step.items.begin(), step.items.end(), [](const Item& i) { return i.command != nullptr; });
    switch (call.kind) {
      case AceKind::Action: {
        for (std::string& n : fileNotes(call)) step.notes.push_back(std::move(n));
        if (!step.changes.empty() && !sent && type.handleOffset >= 0) step.notes.push_back(whyNothingSent(l));
        if (!step.changes.empty()) break;
        std::vector<std::string> why = whyUnchanged(call, l, integers);
        const bool rereads = sent && onlyUpdates(step);
        if (why.empty() && !rereads && sent) break;
        if (why.empty() && !(step.notes.size() > 0 && !changedOnTheWay)) {
          // Nothing else explains it: the setting already held what the action stores.
          const std::string what = changedOnTheWay   ? "no setting changed"
                                   : call.args.empty() ? "no setting changed: " + l.decl->name + " is already so"
                                                       : "no setting changed: " + l.decl->name + " already holds the value given";
          why.push_back(what + (rereads ? "; the engine re-reads the same values" : ""));
        } else if (!why.empty() && rereads) {
          why.back() += "; the engine only re-reads the same values";
        }
        for (std::string& n : why) step.notes.push_back(std::move(n));
        break;
      }
      case AceKind::Condition:
        out.number = r.isTrue ? 1 : 0;
        step.result = r.isTrue ? "true" : "false";
        break;
      case AceKind::Expression:
        if (r.isText()) {
          out.type = ValueType::Text;
          out.text = r.text.value_or("");
          step.result = "\"" + out.text + "\"";
        } else if (r.isFloat()) {
          out.number = std::bit_cast<float>(r.result);
          step.result = formatNumber(out.number) + " (float)";
        } else {
          out.number = r.result;
          step.result = std::to_string(r.result);
        }
        break;
    }
    return out;
  }

  // An action stored a setting and told no engine: the engine the node was added to,
  // as its RunData keeps it, says why.
  std::string whyNothingSent(const Live& l) const {
    const std::string nothing = "nothing sent to an engine";
    const int32_t offset = l.decl->type->view.engine;
    if (offset < 0 || size_t(offset) + 4 > size_t(host_.runDataSize(l.runData))) return nothing;
    uint32_t engine = 0;
    std::memcpy(&engine, reinterpret_cast<const uint8_t*>(l.runData) + offset, sizeof engine);
    if (engine == 0) {
      const int32_t node = l.decl->type->nodeOffset;
      const auto* state = node >= 0 ? reinterpret_cast<const node::NodeState*>(reinterpret_cast<const uint8_t*>(l.runData) + node)
                                    : nullptr;
      if (state != nullptr && state->autoAdd != 0)
        return nothing + ": " + l.decl->name + " is in no engine yet (Auto Add to Engine adds it on the first frame)";
      return nothing + ": " + l.decl->name + " is in no engine";
    }
    for (const Live& e : live_)
      if (e.engine != nullptr && uint32_t(reinterpret_cast<uintptr_t>(e.runData)) == engine)
        return e.destroyed ? nothing + ": its engine " + e.label + " was destroyed" : nothing;
    return nothing;
  }

  // A value that changed on its way into the routine: a number past a 32-bit integer
  // saturates, one past the largest float becomes an infinity, and a choice outside a
  // row's listed choices is clamped (a switch takes any value but 0 as on).
  static std::optional<std::string> valueNote(const char* title, const host::Fetch& fetch, const std::optional<double>& given) {
    if (!given || !std::isfinite(*given)) return std::nullopt;
    const std::string v = formatNumber(*given);
    if (fetch.kind == int32_t(ParamKind::Integer)) {
      if (std::trunc(*given) != double(fetch.served) && std::fabs(*given) >= 2147483648.0)
        return v + " does not fit in a 32-bit integer: the routine gets " + std::to_string(fetch.served);
      int32_t first = 0, last = 0;
      if (titleChoices(title, first, last) && (fetch.served < first || fetch.served > last)) {
        const std::string served = std::to_string(fetch.served);
        if (last == 1) return served + " is neither 0 nor 1: the routine takes any value but 0 as 1";
        return served + " is outside the choices the row lists (" + std::to_string(first) + " to " + std::to_string(last) +
               "): the routine clamps it";
      }
      return std::nullopt;
    }
    if (fetch.kind == int32_t(ParamKind::Float) && std::isinf(std::bit_cast<float>(fetch.served)))
      return v + " is past the largest float: the routine gets " + formatNumber(std::bit_cast<float>(fetch.served));
    return std::nullopt;
  }

  // Files given to an action that a load cannot read, whatever the action stored.
  std::vector<std::string> fileNotes(const Call& call) {
    std::vector<std::string> out;
    for (const Arg& a : call.args)
      if (const std::string problem = fileArgProblem(host_.services(), a); !problem.empty())
        out.push_back("cannot load " + a.source + ": " + problem);
    return out;
  }

  // The live object with that fixed value, or null.
  const Live* byFixedValue(int32_t fixed) const {
    for (const Live& o : live_)
      if (!o.destroyed && o.fixed == fixed) return &o;
    return nullptr;
  }

  // Why an action changed nothing, where its parameters tell: an index past its list, a
  // handle that is no material, an object that is not what the row looks for, a file
  // that cannot be loaded, a node that is in no engine.
  std::vector<std::string> whyUnchanged(const Call& call, const Live& l, const std::vector<std::optional<int32_t>>& integers) {
    std::vector<std::string> why;
    const Live* surface = nullptr;
    for (size_t i = 0; i < call.args.size(); ++i) {
      const Arg& a = call.args[i];
      const std::optional<int32_t>& n = integers[i];
      switch (a.role) {
        case ParamRole::Value:
        case ParamRole::ImageFile:  // fileNotes
        case ParamRole::ShaderFile: break;
        case ParamRole::MaterialIndex: {
          if (!n || l.decl->type->ownedRecords == nullptr) break;
          const size_t count = l.decl->type->ownedRecords(l.runData).size();
          if (*n < 0 || size_t(*n) >= count)
            why.push_back("material index " + std::to_string(*n) + ": " + l.decl->name + " holds " +
                          plural(count, "material", "materials"));
          break;
        }
        case ParamRole::SlotIndex:
          if (n && (*n < 0 || *n >= node::MaterialSlots::kMaxSlots))
            why.push_back("slot index " + std::to_string(*n) + ": a node's material slots are numbered 0 to " +
                          std::to_string(node::MaterialSlots::kMaxSlots - 1));
          break;
        case ParamRole::MaterialHandle:
          if (n && *n < 0 && nameOfAddress(uint32_t(*n)).empty())
            why.push_back(std::to_string(*n) + " is no material (a cache gives -1 for a material index it does not hold)");
          break;
        case ParamRole::EngineObject:
          if (a.value->op == Expr::Op::Object && live_[size_t(a.value->object)].decl->type->origin != TypeOrigin::Engine)
            why.push_back(scene_.objects[size_t(a.value->object)].name + " is not an engine");
          break;
        case ParamRole::EngineFixedValue:
        case ParamRole::SurfaceObject: {
          if (!n) break;
          const Live* o = byFixedValue(*n);
          const bool engine = a.role == ParamRole::EngineFixedValue;
          const TypeOrigin wanted = engine ? TypeOrigin::Engine : TypeOrigin::Surface;
          const char* what = engine ? "an engine" : "a Surface object";
          if (o == nullptr) why.push_back(std::to_string(*n) + " is the fixed value of no live object, not of " + what);
          else if (o->decl->type->origin != wanted) why.push_back(std::to_string(*n) + " is the fixed value of " + o->decl->name + ", not of " + what);
          else if (!engine) surface = o;
          break;
        }
        case ParamRole::SurfaceImage:
          if (n && surface != nullptr && (*n < 0 || size_t(*n) >= surface->decl->images.size()))
            why.push_back("image " + std::to_string(*n) + " of " + surface->decl->name + ": it holds " +
                          plural(surface->decl->images.size(), "image", "images") + ", numbered from 0");
          break;
      }
    }
    // A node that is in no engine drops a material load whole: nothing is kept to send later.
    const std::string text = textOf(*l.decl->type, call.kind, call.number);
    if (why.empty() && l.decl->type->handleOffset >= 0 && text.find("Load Material") != std::string::npos &&
        whyNothingSent(l) != "nothing sent to an engine")
      why.push_back(whyNothingSent(l) + ": the material load is lost (a node keeps a material only while it is in an engine)");
    return why;
  }

  // Every command the step sent asks the engine to re-read a node.
  static bool onlyUpdates(const Step& step) {
    for (const Item& i : step.items)
      if (i.raised || (i.command && (layoutOf(i.command->code) == nullptr || !layoutOf(i.command->code)->update))) return false;
    return true;
  }

  void expect(const Statement& st, Step& step) {
    Step call;
    call.at = st.at;
    const Value got = callStep(st.call, call);
    step = std::move(call);
    step.kind = Step::Kind::Expect;
    step.expectation = true;
    std::string text = (st.negate ? "not " : "") + step.text;
    if (step.skipped) {
      step.passed = false;
      step.failure = scene_.objects[size_t(st.call.object)].name + " was destroyed";
    } else if (st.compares) {
      const Value want = eval(*st.expected, step);
      text += " " + std::string(opText(st.op)) + " " + shown(want);
      step.passed = compareValues(got, st.op, want);
      if (!step.passed) step.failure = "got " + (got.type == ValueType::Text ? "\"" + got.text + "\"" : formatNumber(got.number));
    } else {
      step.passed = (got.number != 0) != st.negate;
      if (!step.passed) step.failure = std::string("the condition is ") + (got.number != 0 ? "true" : "false");
    }
    step.text = text;
    if (step.passed) {
      ++passed_;
    } else {
      failures_.push_back({st.at, st.source + " does not hold: " + step.failure +
                                      (frame_ > 0 ? " (frame " + std::to_string(frame_) + ")" : "")});
    }
  }

  void move(const Statement& st, Step& step) {
    Live& l = live_[size_t(st.object)];
    step.kind = Step::Kind::Move;
    step.object = l.label;
    const double x = eval(*st.x, step).number, y = eval(*st.y, step).number;
    step.text = "move " + l.decl->name + (st.relative ? " by " : " to ") + formatNumber(x) + ", " + formatNumber(y);
    if (l.destroyed) {
      step.skipped = true;
      step.notes.push_back(l.decl->name + " was destroyed: not moved");
      return;
    }
    auto clamp = [](double v) {
      if (std::isnan(v)) return int32_t(0);
      return int32_t(std::max(-2147483648.0, std::min(2147483647.0, std::trunc(v))));
    };
    const int32_t nx = clamp(st.relative ? l.runData->x + x : x);
    const int32_t ny = clamp(st.relative ? l.runData->y + y : y);
    if (nx != l.runData->x) step.changes.push_back({"2D x", std::to_string(l.runData->x), std::to_string(nx)});
    if (ny != l.runData->y) step.changes.push_back({"2D y", std::to_string(l.runData->y), std::to_string(ny)});
    l.runData->x = nx;
    l.runData->y = ny;
  }

  void destroy(int index, const Statement* st, std::vector<Step>& into) {
    Live& l = live_[size_t(index)];
    Step step;
    step.kind = Step::Kind::Destroy;
    step.object = l.label;
    step.text = "destroy " + l.label;
    if (st != nullptr) step.at = st->at;
    if (l.destroyed) {
      step.skipped = true;
      step.notes.push_back(l.decl->name + " is already destroyed");
      into.push_back(std::move(step));
      return;
    }
    open_.push_back(&step);
    if (l.engine != nullptr) l.engine->destroy();
    else host_.destroy(l.runData);
    l.destroyed = true;
    unansweredCommands();
    open_.pop_back();
    into.push_back(std::move(step));
  }

  void collisions(const Statement& st, Step& step) {
    const Live& l = live_[size_t(st.object)];
    step.kind = Step::Kind::Collisions;
    step.object = l.label;
    std::vector<engine::Collision> list;
    std::string names;
    for (int other : st.others) {
      engine::Collision c;
      c.otherFixedValue = live_[size_t(other)].fixed;
      list.push_back(c);
      names += (names.empty() ? "" : ", ") + scene_.objects[size_t(other)].name;
    }
    step.text = "collisions " + l.decl->name + " = " + (names.empty() ? "none" : names);
    for (auto& e : engines_) e->setCollisions(l.runData, list);
  }

  void callback(const Statement& st, Step& step) {
    const Live& l = live_[size_t(st.object)];
    step.kind = Step::Kind::Callback;
    step.object = l.label;
    step.text = "callback " + l.decl->name + " (the engine calls its UpdateCallback with 0)";
    if (l.destroyed) {
      step.skipped = true;
      step.notes.push_back(l.decl->name + " was destroyed");
      return;
    }
    engine::RecordingEngine* holder = nullptr;
    for (auto& e : engines_)
      if (e->alive() && e->scene().find(l.runData) != nullptr && e->scene().find(l.runData)->callback != nullptr) holder = e.get();
    if (holder == nullptr) {
      step.skipped = true;
      step.notes.push_back("no live engine holds " + l.label + " with an UpdateCallback: nothing to call");
      return;
    }
    open_.push_back(&step);
    step.changes = watching({indexOf(l)}, false, [&] {
      holder->callUpdate(l.runData, 0);
      unansweredCommands();
    });
    open_.pop_back();
    raisedLast(step);
  }

  // Whether a step, or a step of an event it raised, has a warning or a failed expect.
  static bool speaks(const Step& s) {
    if (!s.warnings.empty() || !s.passed) return true;
    for (const Item& i : s.items)
      if (i.raised && std::any_of(i.raised->steps.begin(), i.raised->steps.end(), speaks)) return true;
    return false;
  }

  // A step's raised events after its own commands: each event's steps, with what they
  // changed, come under the condition that started them.
  static void raisedLast(Step& step) {
    std::stable_partition(step.items.begin(), step.items.end(), [](const Item& i) { return i.command != nullptr; });
  }

  // ---- the end ------------------------------------------------------------------------------
  std::vector<FinalObject> finalState() {
    std::vector<FinalObject> out;
    for (const Live& l : live_) {
      FinalObject f;
      f.name = l.label;
      f.type = std::string(l.decl->type->name);
      f.destroyed = l.destroyed;
      if (!l.destroyed && l.engine != nullptr) {
        std::string nodes;
        for (const engine::SceneState::Node* n : l.engine->scene().nodes())
          nodes += (nodes.empty() ? "" : ", ") + labelOf(n->runData) + " (" + std::to_string(n->updates) + " updates)";
        f.fields.push_back({"nodes", nodes.empty() ? "none" : nodes});
        f.fields.push_back({"commands received", std::to_string(l.engine->received())});
      } else if (!l.destroyed) {
        const std::vector<uint8_t> now = snapshot(l.runData);
        f.fields = readFields(shownRows(*l.decl->type), now.data(), now.size(), namer());
        for (const OwnedSnapshot& o : ownedSnapshot(l))
          for (FieldValue& v : readFields(o.fields, o.bytes.data(), o.bytes.size(), namer()))
            f.fields.push_back({o.label + ": " + v.name, std::move(v.value), v.zero});
      }
      out.push_back(std::move(f));
    }
    return out;
  }

  const Scene& scene_;
  const PlayOptions& options_;
  TraceSink& sink_;
  // The host outlives the engines (their objects live in it), and both the live list.
  host::Host host_;
  std::vector<std::unique_ptr<engine::RecordingEngine>> engines_;
  // After the engines: the pictures let go of them first.
  std::unique_ptr<Pictures> pictures_;
  std::string pictureError_;
  std::vector<EngineSide> sides_;
  std::map<const ObjectType*, host::Plugin*> plugins_;
  std::map<const ObjectType*, std::vector<FieldInfo>> shownRows_, ownRows_;
  // The scene's image files as decoded surfaces, per object in declaration order; a
  // Surface object's stay while it lives.
  std::vector<std::vector<std::unique_ptr<images::HostSurface>>> decoded_;
  std::vector<Live> live_;
  std::vector<Step*> open_;
  std::vector<Watch*> watches_;  // the steps under way that watch objects, innermost last
  std::string createError_;  // why the host refused an object
  std::map<uint32_t, std::string> texts_;  // text fields' texts by address (keepTexts)
  int frame_ = 0;
  std::optional<std::pair<int32_t, int32_t>> mouse_;  // the last mouse line's position
  int calls_ = 0;
  int passed_ = 0;
  std::vector<Diagnostic> failures_;
};

}  // namespace

FileReport checkSceneFiles(const Scene& scene) {
  FileReport report;
  host::Host host;  // its image filters, as a play decodes with them
  for (const ObjectDecl& o : scene.objects)
    for (const ImageFile& f : o.images) {
      images::HostSurface surface;
      if (const std::string why = imageProblem(host.services(), f.path, surface); !why.empty())
        report.errors.push_back(imageFileError(f, why));
    }
  // Files given to actions, as written in the scene: a load of one that cannot be read
  // does nothing.
  auto calls = [&](const Call& call) {
    for (const Arg& a : call.args)
      if (const std::string why = fileArgProblem(host.services(), a); !why.empty())
        report.warnings.push_back({a.at, "cannot load " + a.source + " (" +
                                             (a.role == ParamRole::ImageFile ? "an image" : "a shader") + "): " + why +
                                             "; the action will do nothing with it"});
  };
  for (const Event& e : scene.events)
    for (const Statement& st : e.body)
      if (st.kind == Statement::Kind::Call || st.kind == Statement::Kind::Expect) calls(st.call);
  return report;
}

int playScene(const Scene& scene, const PlayOptions& options, TraceSink& sink, std::vector<Diagnostic>& errors) {
  Player player(scene, options, sink);
  return player.run(errors);
}

}  // namespace ombrix::player
