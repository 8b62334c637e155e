// A frame as the draw layer takes it: for every camera of the stack its rectangle and
// matrices, the sky, and the scene's meshes with their transforms and draw states.
// Made from the scene without any drawing API, so what a frame draws is testable
// without a context.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/draw_state.h"
#include "engine/render/meshes.h"

namespace ombrix::render {

struct DrawItem {
  const Mesh* mesh = nullptr;
  uint64_t meshId = 0;        // the mesh's build; a new id means new vertices
  uint64_t meshRevision = 0;  // bumped when the same build's vertices move (the water)
  glm::mat4 model{1.0f};
  DrawState state;
  int32_t nodeFixedValue = 0;  // the node drawn, for the material's shader constants
};

struct CameraView {
  int x = 0, y = 0, width = 0, height = 0;  // picture pixels, from the top-left corner
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 eye{0.0f};
  float farPlane = 1000;
};

struct FramePlan {
  int width = 0, height = 0;
  Colour background{0.18f, 0.2f, 0.24f, 1};
  std::vector<CameraView> views;  // in stack order
  std::vector<DrawItem> sky;      // drawn first in every view, centred on its eye
  std::vector<DrawItem> items;    // the scene's nodes and their debug lines
  Notes notes;                    // what could not be drawn
};

// The view and projection of a camera: left-handed, looking from `eye` at `target`,
// `fieldOfView` in radians. A degenerate camera (zero or non-finite values, eye on
// its target, up along the view) is brought to a drawable one with a note.
struct CameraSettings {
  glm::vec3 eye, target, up;
  float fieldOfView, aspectRatio, nearPlane, farPlane;
};
CameraView cameraView(const CameraSettings& camera, int x, int y, int width, int height, Notes& notes);

// The node's transform from its position, its rotation in degrees (X, then Y, then Z)
// and its scale.
glm::mat4 nodeTransform(const glm::vec3& position, const glm::vec3& rotationDegrees, const glm::vec3& scale);

}  // namespace ombrix::render
