// The scene's objects made and unmade: the plug-ins loaded, the image files decoded, each
// object created in the host (an engine as a recording engine the player answers for),
// and destroyed by a destroy line or at the teardown.
#include <cstring>
#include <filesystem>
#include <set>

#include "host/library.h"
#include "platform/files/names.h"
#include "platform/hsvc2/hsvc2_control.h"
#include "tools/player/commands.h"
#include "tools/player/play.h"

namespace ombrix::player {

// The host throws when a plug-in's library cannot be loaded: its reason is the error,
// one for every plug-in of the scene, so that a check names them all.
Result<> loadScenePlugins(host::Host& host, const Scene& scene, const std::string& folder,
                          std::map<const ObjectType*, host::Plugin*>& loaded) {
  // Named the system's way, in one kind of separator.
  const std::filesystem::path dir = files::pathOf(folder);
  std::vector<Diagnostic> errors;
  std::set<const ObjectType*> tried;
  for (const ObjectDecl& o : scene.objects) {
    if (o.type->origin != TypeOrigin::Plugin || !tried.insert(o.type).second || loaded.count(o.type)) continue;
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error))
      return fail(scene.file, {},
                  "cannot load the plug-ins: no folder " + files::textOf(std::filesystem::path(dir).make_preferred()));
    const std::string file = files::textOf((dir / files::pathOf(o.type->pluginFile)).make_preferred());
    try {
      loaded[o.type] = &host.load(host::library::platformFileName(file));
    } catch (const std::exception& e) {
      errors.push_back({{}, e.what()});
    }
  }
  if (!errors.empty()) return fail(scene.file, std::move(errors));
  return {};
}

Result<> Player::loadPlugins() { return loadScenePlugins(host_, scene_, options_.pluginsDir, plugins_); }

// Every image file the scene names, decoded by the host's image filters as the
// plug-ins' loads are; a failure names every one they cannot read.
Result<> Player::loadImageFiles() {
  decoded_.resize(scene_.objects.size());
  std::vector<Diagnostic> errors;
  for (size_t i = 0; i < scene_.objects.size(); ++i)
    for (const ImageFile& f : scene_.objects[i].images) {
      auto surface = std::make_unique<images::HostSurface>();
      if (const Result<> decoded = decodeImage(host_.services(), f.path, *surface); !decoded)
        errors.push_back(imageFileError(f, decoded.error().reason()));
      decoded_[i].push_back(std::move(surface));
    }
  if (!errors.empty()) return fail(scene_.file, std::move(errors));
  return {};
}

Result<> Player::create(int index, std::vector<Step>& into) {
  const ObjectDecl& o = scene_.objects[size_t(index)];
  Step step = createStep(o);
  // The editor's images join the application's image bank; a Surface object hands out
  // its decoded files.
  std::vector<uint8_t> editData = o.editData;
  std::vector<void*> surfaceImages;
  handImages(index, editData, surfaceImages, step);
  open_.push_back(&step);
  Live l;
  l.decl = &o;
  const host::Placement at{o.x, o.y};
  switch (o.type->origin) {
    case TypeOrigin::Engine:
      createEngine(index, at, l);
      step.notes.push_back("its clock runs at " + std::to_string(frameRate()) + " frames a second" +
                           (scene_.frameRate == 0 ? " (the default; 'frame rate N' sets another)" : ""));
      break;
    case TypeOrigin::Plain: l.runData = host_.createBlank(host::Host::kPlainRunDataSize, at); break;
    case TypeOrigin::Surface: l.runData = host_.createSurface(surfaceImages, at); break;
    case TypeOrigin::Plugin: l.runData = host_.createWithEditData(*plugins_.at(o.type), editData, at); break;
  }
  std::string refused;  // why the host refused the object
  if (l.runData == nullptr) {
    l.destroyed = true;
    l.label = o.name;
    refused = host_.errors().empty() ? "the host refused it" : host_.errors().back();
  } else {
    l.fixed = host_.fixedValue(l.runData);
    l.size = host_.runDataSize(l.runData);
    l.label = o.name + "#" + std::to_string(l.runData->objectNumber);
    step.object = l.label;
  }
  if (!l.destroyed) {
    liveByAddress_[uint32_t(reinterpret_cast<uintptr_t>(l.runData))] = live_.size();
    if (o.type->ownedRecords != nullptr) owners_.push_back(live_.size());
  }
  live_.push_back(l);
  if (!l.destroyed && o.type->origin == TypeOrigin::Plugin) created(index, l, step);
  open_.pop_back();
  into.push_back(std::move(step));
  if (l.destroyed) return fail(scene_.file, o.at, "cannot create " + player::quoted(o.name) + ": " + refused);
  return {};
}

// The create step as the trace opens it: the object, its settings, its scripted answers.
Step Player::createStep(const ObjectDecl& o) {
  Step step;
  step.kind = Step::Kind::Create;
  step.at = o.at;
  step.text =
      "create " + std::string(o.type->name) + " " + o.name + " at " + std::to_string(o.x) + ", " + std::to_string(o.y);
  if (o.sized) step.text += " size " + std::to_string(o.width) + " x " + std::to_string(o.height);
  for (const Setting& s : o.settings)
    if (s.row->kind != PropertyKind::Image || s.value.empty() || s.value[0] != '"')  // image files: below
      step.params.push_back((s.scope.empty() ? "" : s.scope + ": ") + s.label + " = " + s.value);
  for (const EngineAnswer& a : o.answers)
    step.params.push_back("answer " + std::string(commandNameOf(int32_t(a.code))));
  return step;
}

// The object's image files: into the image bank (their numbers into the EditData), or
// for a Surface object, into the images it is created with.
void Player::handImages(int index, std::vector<uint8_t>& editData, std::vector<void*>& surfaceImages, Step& step) {
  const ObjectDecl& o = scene_.objects[size_t(index)];
  for (size_t i = 0; i < o.images.size(); ++i) {
    const ImageFile& f = o.images[i];
    images::HostSurface& surface = *decoded_[size_t(index)][i];
    int32_t width = 0, height = 0;
    const uint8_t* pixels = ombrix_hsvc2_surface_pixels(surface.get(), &width, &height);
    if (f.offset < 0) {
      surfaceImages.push_back(surface.get());
      step.params.push_back(f.label + " = \"" + f.written + "\" (" + std::to_string(width) + " x " +
                            std::to_string(height) + ")");
      continue;
    }
    const uint16_t id = host_.addImage(width, height, pixels);
    // The bank keeps a copy: the play's own goes, so that the image counts once against
    // the image budget.
    decoded_[size_t(index)][i].reset();
    std::memcpy(editData.data() + f.offset, &id, sizeof id);
    step.params.push_back(f.label + " = \"" + f.written + "\" -> image " + std::to_string(id) + " (" +
                          std::to_string(width) + " x " + std::to_string(height) + ")");
  }
}

// An engine object: a recording engine the player answers for.
void Player::createEngine(int index, host::Placement at, Live& l) {
  const ObjectDecl& o = scene_.objects[size_t(index)];
  engines_.push_back(std::make_unique<engine::RecordingEngine>(host_, at));
  l.engine = engines_.back().get();
  l.runData = reinterpret_cast<HostHeader*>(l.engine->runData());
  // ... and among the nodes the engine wrote into or called back.
  if (options_.fieldChanges) l.engine->onWrite([this](const void* runData) { touch(runData); });
  sides_.push_back({index, 0, {}, {}});
  scriptEngine(sides_.size() - 1);
  locateHandles(*l.engine);
  if (scene_.window.at.line) l.engine->scene().setWindowSize(scene_.window.width, scene_.window.height);
  l.engine->scene().setFrameRate(frameRate());
  if (mouse_) l.engine->setMousePosition(mouse_->first, mouse_->second);
  if (pictures_) pictures_->attach(*l.engine, o.name);
  if (gltf_) gltf_->attach(*l.engine, o.name);
}

// A plug-in object the host created, its triggered conditions wired to the events they
// raise.
void Player::created(int index, const Live& l, Step& step) {
  const ObjectType& type = *l.decl->type;
  // What CreateRunObject made of the EditData, against the zero fill.
  const std::vector<uint8_t> zero(size_t(host_.runDataSize(l.runData)), 0);
  step.changes = diffFields(shownRows(type), zero.data(), reinterpret_cast<const uint8_t*>(l.runData), zero.size(),
                            kHostHeaderSize, namer(), {.addresses = false, .undocumented = true});
  for (FieldChange& c : ownedChanges({}, ownedSnapshot(l))) step.changes.push_back(std::move(c));
  for (size_t c = 0; c < countOf(type, AceKind::Condition); ++c)
    if (isTriggered(type, int(c))) host_.onEvent(l.runData, int32_t(c), [this, index, c] { raised(index, int(c)); });
}

// The engine writes each node's handle into the node's RunData at the offset its type
// names. Every plug-in is loaded before the first object is created.
void Player::locateHandles(engine::RecordingEngine& e) {
  for (const auto& [type, plugin] : plugins_) {
    if (type->handleOffset < 0) continue;
    const int32_t offset = type->handleOffset;
    e.scene().locateHandles(plugin->identifier(),
                            [offset](void* runData) -> void* { return static_cast<uint8_t*>(runData) + offset; });
  }
}

// The engine answers every command from its scene; the player then puts in what the
// scene scripts and writes the command into the trace.
void Player::scriptEngine(size_t sideIndex) {
  engine::RecordingEngine& e = *engines_.back();
  e.onAnswered([this, sideIndex](int32_t code, const EngineMessage& m, EngineReply* r) {
    if (layoutOf(code) != nullptr) command(sideIndex, code, m, r);
  });
}

void Player::destroy(int index, const Statement* st, std::vector<Step>& into) {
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

}  // namespace ombrix::player
