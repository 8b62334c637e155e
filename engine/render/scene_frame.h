// The first layer of the renderer: one frame of the engine's scene turned into a
// FramePlan (meshes from the cache, transforms, draw states) without a drawing API.
//
// Every draw of the scene's draw lists becomes one plan item whose hook names it, also
// when nothing of it can be drawn (a sphere of radius 0), so the engine hears of each
// draw as it does without pictures and its statistics do not depend on them.
#pragma once

#include <vector>

#include "engine/render/frame.h"
#include "engine/render/mesh_cache.h"
#include "engine/scene_state.h"

namespace ombrix::render {

struct SceneFrame {
  FramePlan plan;
  std::vector<engine::SceneState::DrawItem> hooks;  // the scene's draws, as the plan items name them
};

// The frame of `scene` for a picture of width x height: each camera of the stack in
// stack order, into its rectangle. Camera entries that name no camera of the scene are
// left out with a note; without a camera the picture is the background alone.
SceneFrame planFrame(const engine::SceneState& scene, MeshCache& cache, int width, int height);

}  // namespace ombrix::render
