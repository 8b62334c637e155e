// The frames of a play written as glTF binaries, one file for each engine and frame.
#include "tools/player/gltf_frames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/export/gltf_export.h"
#include "platform/files/names.h"

namespace ombrix::player {

// Turns chosen frames of a play into .glb files, one for each live engine. A caller gets the
// object from open(), registers engines with attach(), then calls afterFrame() once a frame's
// events are done. What an export could not carry over gathers in a shared pending list, which
// notes() empties. Each engine has its own mesh cache, kept from frame to frame.
struct GltfFrames::Engine {
  std::string name;
  engine::RecordingEngine& engine;
  render::MeshCache cache;
};

GltfFrames::GltfFrames(std::string dir, std::vector<int> frames, ObjectName names)
    : dir_(std::move(dir)), frames_(std::move(frames)), names_(std::move(names)) {}

GltfFrames::~GltfFrames() = default;

Result<std::unique_ptr<GltfFrames>> GltfFrames::open(const std::string& dir, std::vector<int> frames, ObjectName names) {
  std::error_code error;
  std::filesystem::create_directories(files::pathOf(dir), error);
  // This check decides, not the error of the creation: a folder that already exists passes.
  if (!std::filesystem::is_directory(files::pathOf(dir), error)) return fail({}, {}, "cannot make the glTF folder " + dir);
  return std::unique_ptr<GltfFrames>(new GltfFrames(dir, std::move(frames), std::move(names)));
}

void GltfFrames::attach(engine::RecordingEngine& engine, const std::string& name) {
  // Only a reference is held, so the engine object must outlive the later afterFrame() calls.
  engines_.push_back(std::unique_ptr<Engine>(new Engine{name, engine, {}}));
}

Result<> GltfFrames::afterFrame(int frame) {
  if (!frames_.empty() && std::find(frames_.begin(), frames_.end(), frame) == frames_.end()) return {};
  for (auto& e : engines_) {
    if (!e->engine.alive()) continue;
    const render::ImageSource images = render::hostImages(e->engine.host());
    // Calling an empty std::function throws, so with no name source nodes get an empty name.
    const gltf::Names names = [this](const engine::SceneState::Node& n) { return names_ ? names_(n.fixedValue) : ""; };
    std::vector<std::string> notes;
    gltf::FrameEvents events;
    for (const auto& [camera, ray] : e->engine.picks()) events.picks.push_back(ray);
    events.contacts = e->engine.contacts();
    const std::string bytes = gltf::frameGlb(e->engine.scene(), e->cache, images, names, events, notes);
    for (std::string& note : notes) pending_.push_back(e->name + ": glTF: " + note);
    char number[16];
    // Four digits are a minimum: frame 7 gives "0007", frame 12345 gives "12345".
    std::snprintf(number, sizeof number, "%04d", frame);
    const std::string path = dir_ + "/" + e->name + "-" + number + ".glb";
    std::ofstream file(files::pathOf(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open or write also shows here, and the engines after this one then get no file for
    // the frame.
    if (!file.flush()) return fail({}, {}, "cannot write " + path);
  }
  return {};
}

std::vector<std::string> GltfFrames::notes() {
  std::vector<std::string> fresh;
  for (std::string& note : pending_)
    if (std::find(told_.begin(), told_.end(), note) == told_.end()) {
      // Recorded before the next note is looked at, so repeats within one batch are dropped too.
      told_.push_back(note);
      fresh.push_back(std::move(note));
    }
  pending_.clear();
  return fresh;
}

}  // namespace ombrix::player
