// A frame of the engine's scene as one glTF 2.0 binary (.glb): every node the cameras
// draw as a mesh under its parent, its matrix local to that parent; the materials as
// PBR materials from their fixed-function colours; every camera of the stack as a
// perspective camera; the sky as an inside-out mesh around the first camera; and, as
// named nodes an author can hide, the debugging extras (collision ellipsoids, camera
// frustums, pick rays, collision contacts). Space is converted once (handedness.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/recording_engine.h"
#include "engine/render/image_source.h"
#include "engine/render/mesh_cache.h"
#include "engine/scene_state.h"

namespace ombrix::gltf {

using render::ImageSource;
// The name a node has in the file (the scene's name of its object); empty: the
// engine's own name of the node, else its kind and FixedValue ("camera 3").
using Names = std::function<std::string(const engine::SceneState::Node& node)>;

// What the engine did in the frame that the debugging extras show.
struct FrameEvents {
  std::vector<engine::PickRay> picks;
  std::vector<engine::Contact> contacts;
};

// The frame as a .glb file's bytes. `cache` keeps the meshes from frame to frame (an
// exporter's own, as a renderer's). `notes` says what could not be exported.
std::string frameGlb(const engine::SceneState& scene, render::MeshCache& cache, const ImageSource& images,
                     const Names& names, const FrameEvents& events, std::vector<std::string>& notes);

}  // namespace ombrix::gltf
