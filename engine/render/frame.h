// A frame as the draw layer takes it: for every camera of the stack its rectangle,
// its matrices, the sky and the scene's meshes with their transforms and draw states.
// Made from the scene without any drawing API, so what a frame draws is testable
// without a context.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/draw_state.h"
#include "engine/geometry/meshes.h"
#include "engine/shaders/programs.h"

namespace ombrix::render {

using geometry::animateWater;
using geometry::boundsAndAxes;
using geometry::Dome;
using geometry::ellipsoidRings;
using geometry::kSkyFaces;
using geometry::primitiveMesh;
using geometry::skyBoxFace;
using geometry::skyDome;
using geometry::SkyFace;
using geometry::waterGrid;

struct DrawItem {
  const Mesh* mesh = nullptr;
  MeshPart part;              // the indices drawn
  uint64_t meshId = 0;        // the mesh's build; a new id means new vertices
  uint64_t meshRevision = 0;  // bumped when the same build's vertices move (the water)
  glm::mat4 model{1.0f};
  DrawState state;
  // The material's shaders (from the engine); null: the engine's own stages.
  const shaders::Program* program = nullptr;
  // The scene's draw this item is (an index into FramePlan::hooks), told to the engine
  // right before it is drawn; -1 for what only the picture shows (debug lines).
  int32_t hook = -1;
};

struct CameraView {
  int x = 0, y = 0, width = 0, height = 0;  // picture pixels, from the top-left corner
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 eye{0.0f};
  float farPlane = 1000;
  std::vector<DrawItem> sky;    // drawn first, around the eye, behind everything
  std::vector<DrawItem> items;  // the scene's nodes and their debug lines
};

struct FramePlan {
  int width = 0, height = 0;
  Colour background{0.18f, 0.2f, 0.24f, 1};
  std::vector<CameraView> views;  // in stack order
  Notes notes;                    // what could not be drawn
  // Host images let go since the last frame: their textures go before this frame is
  // drawn, as an id may come back as another image.
  std::vector<uint16_t> releasedImages;
};

}  // namespace ombrix::render
