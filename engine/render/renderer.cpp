#include "engine/render/renderer.h"

#include <chrono>
#include <utility>

#include "engine/render/scene_frame.h"

namespace ombrix::render {

SceneRenderer::SceneRenderer(int width, int height, ImageSource images)
    : gl_(width, height), images_(std::move(images)) {}

void SceneRenderer::drawFrame(const engine::SceneState& scene, engine::DrawHooks& hooks) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  SceneFrame frame = planFrame(scene, cache_, gl_.width(), gl_.height());
  for (CameraView& view : frame.plan.views)
    for (DrawItem& item : view.items)
      if (item.hook >= 0 && item.state.usesShader) item.program = hooks.programOf(frame.hooks[size_t(item.hook)]);
  const Clock::time_point planned = Clock::now();
  Notes notes = std::move(frame.plan.notes);
  if (gl_.ok()) {
    picture_ = gl_.draw(frame.plan, images_, notes, [&](int32_t hook) { hooks.beforeDraw(frame.hooks[size_t(hook)]); });
  } else {
    // No picture, but the engine hears of every draw all the same.
    for (const engine::SceneState::DrawItem& item : frame.hooks) hooks.beforeDraw(item);
    notes.push_back("no picture: " + gl_.error());
  }
  cost_.planSeconds = std::chrono::duration<double>(planned - start).count();
  cost_.drawSeconds = std::chrono::duration<double>(Clock::now() - planned).count();
  ++frames_;
  for (std::string& note : notes)
    if (told_.insert(note).second) pending_.push_back(std::move(note));
}

Notes SceneRenderer::takeNotes() { return std::exchange(pending_, {}); }

}  // namespace ombrix::render
