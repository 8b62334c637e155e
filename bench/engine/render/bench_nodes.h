// The nodes the renderer's benchmarks place: a node's settings at a point, and a
// camera of the whole picture looking along +Z.
#pragma once

#include "camera/layout.h"
#include "node/layout.h"

namespace ombrix::bench {

inline node::NodeSettings placedAt(float x, float y, float z) {
  node::NodeSettings n{};
  n.position = {x, y, z};
  n.scale = {1, 1, 1};
  n.visible = 1;
  return n;
}

inline camera::CameraEditData cameraAt(float y, float z, int width, int height) {
  camera::CameraEditData cam{};
  cam.width = width;
  cam.height = height;
  cam.node = placedAt(0, y, z);
  cam.upVector = {0, 1, 0};
  cam.fieldOfView = 1.2566371f;
  cam.nearPlane = 1;
  cam.farPlane = 2000;
  cam.autoAdd = 1;
  return cam;
}

}  // namespace ombrix::bench
