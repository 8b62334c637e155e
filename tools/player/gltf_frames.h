// The frames of a play in 3D (--export-gltf DIR, --render-frames): each engine's frame,
// as the frame's events left it, written as DIR/<engine>-<frame>.glb, four digits, and
// kept for the report's 3D panel.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/recording_engine.h"
#include "tools/player/gltf_page.h"
#include "tools/player/result.h"

namespace ombrix::player {

class GltfFrames {
 public:
  // The name a node has in the files: the scene's name of the object with that
  // FixedValue, empty when none.
  using ObjectName = std::function<std::string(int32_t fixedValue)>;

  // How much of a play the report's page keeps in 3D when no frames are chosen: the
  // first frames, at most `frames` of them and as many as hold `nodes` nodes in all;
  // `lastFrame` is the play's last frame. Zero frames: no limit.
  struct Limit {
    int frames = 0;
    size_t nodes = 0;
    int lastFrame = 0;
  };

  // The folder is made when missing; a failure when it cannot be. `dir` empty: no files;
  // `page` null: no 3D panel. `frames` empty: every frame, within `limit`.
  static Result<std::unique_ptr<GltfFrames>> open(const std::string& dir, GltfPage* page, std::vector<int> frames,
                                                  ObjectName names, Limit limit);

  // A new engine of the play; its files are named after `name`.
  void attach(engine::RecordingEngine& engine, const std::string& name);
  // After frame `frame`'s events: writes the engines' files of a frame asked for and
  // hands them to the page; a failure when a file cannot be written.
  Result<> afterFrame(int frame);
  // What could not be exported to the files, each said once, for the trace (with no
  // files, the page says it).
  std::vector<std::string> notes();

  ~GltfFrames();

 private:
  struct Engine;
  GltfFrames(std::string dir, GltfPage* page, std::vector<int> frames, ObjectName names, Limit limit);

  std::string dir_;
  GltfPage* page_;
  std::vector<int> frames_;
  Limit limit_;
  int exported_ = 0;          // frames exported so far
  size_t exportedNodes_ = 0;  // and the nodes they held
  bool full_ = false;         // past the limit: no frame is exported after these
  ObjectName names_;
  std::vector<std::unique_ptr<Engine>> engines_;
  std::vector<std::string> pending_;
  std::vector<std::string> told_;
};

}  // namespace ombrix::player
