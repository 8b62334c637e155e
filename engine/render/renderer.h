// The engine's renderer: set as a RecordingEngine's FrameDrawer, it draws every frame
// of the scene into a picture, headless.
//
//   render::SceneRenderer renderer(640, 480, render::hostImages(host));
//   engine.setDrawer(&renderer);
//   ... frames play ...
//   renderer.picture();   // the last frame's picture
//   renderer.takeNotes(); // what could not be drawn, each said once
//
// What a render target shows: the scene as the first camera of the stack that draws
// (a hidden camera draws nothing) sees it, drawn before the frame into a square texture
// of the slot's size, without the nodes whose material shows a render target.
#pragma once

#include <set>
#include <string>

#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_cache.h"
#include "engine/scene_state.h"
#include "host/host.h"

namespace ombrix::render {

// What the last frame cost: the engine's own part (the scene turned into meshes and
// states) and the drawing (the draw calls up to the picture read back).
struct FrameCost {
  double planSeconds = 0;
  double drawSeconds = 0;
};

class SceneRenderer final : public engine::FrameDrawer {
 public:
  SceneRenderer(int width, int height, ImageSource images);

  bool ok() const { return gl_.ok(); }
  std::string error() const { return gl_.error(); }
  std::string driver() const { return gl_.driver(); }

  void drawFrame(const engine::SceneState& scene, engine::DrawHooks& hooks) override;

  const Picture& picture() const { return picture_; }
  // clang-format off
  int frames() const { return frames_; }           // frames drawn
  // clang-format on
  size_t trianglesDrawn() const { return gl_.trianglesDrawn(); }
  const FrameCost& lastCost() const { return cost_; }
  const MeshCache& meshes() const { return cache_; }
  // The notes of the frames drawn since the last call that were not given before.
  Notes takeNotes();

 private:
  GlRenderer gl_;
  int width_, height_;  // the picture asked for until the scene is given a window
  ImageSource images_;
  MeshCache cache_;
  Picture picture_;
  int frames_ = 0;
  FrameCost cost_;
  Notes pending_;
  std::set<std::string> told_;
};

}  // namespace ombrix::render
