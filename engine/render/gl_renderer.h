// The draw layer: takes a FramePlan and draws it with OpenGL 4.5 core into the
// context's framebuffer. It keeps the meshes' buffers and the images' textures
// between frames and uploads only what changed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/render/frame.h"
#include "engine/render/gl_context.h"
#include "engine/render/image_source.h"

namespace ombrix::render {

// Called right before each item with a hook is drawn (also when it has nothing to
// draw), with the item's hook; never for what a render target shows.
using BeforeDraw = std::function<void(int32_t hook)>;

class GlRenderer {
 public:
  GlRenderer(int width, int height);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool ok() const;
  std::string error() const;
  std::string driver() const { return context_.driver(); }
  int width() const { return context_.width(); }
  int height() const { return context_.height(); }
  // The pictures drawn from now on are width x height; false for a size the context
  // refuses (GlContext::resize), which keeps the size it had.
  bool resize(int width, int height) { return context_.resize(width, height); }

  // Draws the plan (its size must be the renderer's) and returns the picture. An image
  // the bank does not have is drawn as plain white and noted in `notes`.
  Picture draw(const FramePlan& plan, const ImageSource& images, Notes& notes, const BeforeDraw& before = {});
  // Triangles drawn in the last frame, over all views and render targets.
  size_t trianglesDrawn() const { return triangles_; }

 private:
  struct Gpu;
  void drawView(const FramePlan& plan, const CameraView& view, const ImageSource& images, Notes& notes,
                const BeforeDraw& before, bool intoTarget);
  void drawItem(const DrawItem& item, const glm::mat4& viewMatrix, const ImageSource& images, Notes& notes,
                bool intoTarget);
  void renderTargets(const FramePlan& plan, const ImageSource& images, Notes& notes);

  GlContext context_;
  std::unique_ptr<Gpu> gpu_;
  size_t triangles_ = 0;
};

}  // namespace ombrix::render
