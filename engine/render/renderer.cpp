#include "engine/render/renderer.h"

#include <chrono>
#include <string>
#include <utility>

#include "engine/render/scene_frame.h"

namespace ombrix::render {

// A size no picture can have gets a context of one pixel, sized anew once the window
// has a size.
SceneRenderer::SceneRenderer(int width, int height, ImageSource images)
    : gl_(GlContext::fits(width, height) ? width : 1, GlContext::fits(width, height) ? height : 1),
      width_(width),
      height_(height),
      images_(std::move(images)) {}

void SceneRenderer::drawFrame(const engine::SceneState& scene, engine::DrawHooks& hooks) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // The picture is the host window's client area: once the scene is given the window,
  // it follows every change of its size.
  std::string unpictured;
  const int width = scene.windowGiven() ? scene.window().width : width_;
  const int height = scene.windowGiven() ? scene.window().height : height_;
  if (gl_.ok() && !gl_.resize(width, height))
    unpictured = "the window's " + std::to_string(width) + " x " + std::to_string(height) +
                 " is no picture size (1 to " + std::to_string(GlContext::kMaxSide) +
                 " pixels a side): its frames are not pictured";
  const bool pictured = unpictured.empty();
  SceneFrame frame = planFrame(scene, cache_, gl_.width(), gl_.height());
  for (CameraView& view : frame.plan.views)
    for (DrawItem& item : view.items)
      if (item.hook >= 0 && item.state.usesShader) item.program = hooks.programOf(frame.hooks[size_t(item.hook)]);
  const Clock::time_point planned = Clock::now();
  Notes notes = std::move(frame.plan.notes);
  if (gl_.ok() && pictured) {
    picture_ = gl_.draw(frame.plan, images_, notes, [&](int32_t hook) { hooks.beforeDraw(frame.hooks[size_t(hook)]); });
  } else {
    // No picture, but the engine hears of every draw all the same.
    for (const engine::SceneState::DrawItem& item : frame.hooks) hooks.beforeDraw(item);
    notes.push_back(gl_.ok() ? unpictured : "no picture: " + gl_.error());
  }
  cost_.planSeconds = std::chrono::duration<double>(planned - start).count();
  cost_.drawSeconds = std::chrono::duration<double>(Clock::now() - planned).count();
  if (pictured) ++frames_;
  for (std::string& note : notes)
    if (told_.insert(note).second) pending_.push_back(std::move(note));
}

// Empties the queue but not told_, so a collected note does not come back.
Notes SceneRenderer::takeNotes() { return std::exchange(pending_, {}); }

}  // namespace ombrix::render
