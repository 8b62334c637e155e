// The pictures of a play, drawn by the engine's renderer and written as PNG files.
#include "tools/player/pictures.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/render/renderer.h"
#include "platform/files/names.h"

namespace ombrix::player {
namespace {

// Turns each attached engine's frames into PNG files, pairing every engine with a renderer of its
// own. For each frame, beforeFrame must run first: it decides whether the frame is wanted and
// hands the engines their renderers, and afterFrame relies on that decision when it writes what
// was drawn. Renderer trouble doesn't stop the play but is collected for notes(), while a file
// that can't be written is returned as a failure.
class DrawnPictures final : public Pictures {
 public:
  DrawnPictures(std::string dir, std::vector<int> frames, int lastFrame, int width, int height)
      : dir_(std::move(dir)), frames_(std::move(frames)), lastFrame_(lastFrame), width_(width), height_(height) {}

  // Sets no drawer itself: an engine attached during a frame gets one at the next beforeFrame.
  void attach(engine::RecordingEngine& engine, const std::string& name) override {
    auto drawn = std::make_unique<Drawn>(name, engine, width_, height_);
    if (!drawn->renderer.ok()) notes_.push_back(name + ": no pictures: " + drawn->renderer.error());
    engines_.push_back(std::move(drawn));
  }

  void beforeFrame(int frame) override {
    wanted_ = frames_.empty() || std::find(frames_.begin(), frames_.end(), frame) != frames_.end();
    // A null drawer takes the renderer away again for frames nobody asked for. The pointer stays
    // good when engines_ grows, since each Drawn lives on the heap.
    for (auto& e : engines_) e->engine.setDrawer(wanted_ && e->renderer.ok() ? &e->renderer : nullptr);
  }

  std::vector<std::string> notes() override {
    // Emptied as it is read, so that a renderer's failure from attach is told once.
    std::vector<std::string> all = std::exchange(notes_, {});
    for (auto& e : engines_)
      for (std::string& n : e->renderer.takeNotes()) all.push_back(e->name + ": picture: " + n);
    return all;
  }

  Result<> afterFrame(int frame) override {
    if (!wanted_) return {};
    for (auto& e : engines_) {
      // An engine destroyed or without a renderer drew nothing this frame.
      if (!e->engine.alive() || !e->renderer.ok() || e->renderer.frames() == e->framesWritten) continue;
      e->framesWritten = e->renderer.frames();
      const std::string path = dir_ + "/" + pictureName(e->name, frame, lastFrame_);
      const render::Picture& picture = e->renderer.picture();
      const uint64_t hash = render::pictureHash(picture);
      std::error_code copyError;
      // If frames 1, 2 and 3 look alike, 2 and 3 are both copied from 1's file, as a copy leaves
      // lastPath alone. A copy that fails falls through to encoding.
      if (!e->lastPath.empty() && hash == e->lastHash &&
          std::filesystem::copy_file(e->lastPath, path, std::filesystem::copy_options::overwrite_existing, copyError)) {
        continue;
      }
      if (std::string error; !render::writePng(path, picture, error)) return fail({}, {}, error);
      e->lastPath = path;
      e->lastHash = hash;
    }
    return {};
  }

 private:
  struct Drawn {
    Drawn(std::string n, engine::RecordingEngine& e, int width, int height)
        : name(std::move(n)), engine(e), renderer(width, height, render::hostImages(e.host())) {}
    // The engine holds a plain pointer to the renderer, which must be cleared before the renderer
    // goes.
    ~Drawn() {
      if (engine.alive()) engine.setDrawer(nullptr);
    }
    std::string name;
    engine::RecordingEngine& engine;
    render::SceneRenderer renderer;
    // The renderer's frame count at the last write; an equal count means nothing new was drawn.
    int framesWritten = 0;
    std::string lastPath;
    uint64_t lastHash = 0;
  };

  std::string dir_;
  std::vector<int> frames_;
  int lastFrame_;
  int width_, height_;
  bool wanted_ = false;
  std::vector<std::unique_ptr<Drawn>> engines_;
  std::vector<std::string> notes_;
};

}  // namespace

const char* whyNoPictures() { return nullptr; }

Result<std::unique_ptr<Pictures>> Pictures::open(const std::string& dir, std::vector<int> frames, int lastFrame,
                                                 int width, int height) {
  std::error_code error;
  std::filesystem::create_directories(files::pathOf(dir), error);
  // This check alone decides, so a folder that already exists is accepted.
  if (!std::filesystem::is_directory(files::pathOf(dir), error))
    return fail({}, {}, "cannot make the picture folder " + dir);
  return std::make_unique<DrawnPictures>(dir, std::move(frames), lastFrame, width, height);
}

}  // namespace ombrix::player
