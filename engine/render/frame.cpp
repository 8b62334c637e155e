/*
 * Builds a camera's view and projection matrices and a node's model matrix, for a left-handed
 * scene. cameraView replaces unusable settings before it computes with them: the eye first, then
 * the target and the up vector, which are judged against it, then the lens values. nodeTransform
 * works independently of it.
 */
#include "engine/render/frame.h"

#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace ombrix::render {
namespace {

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

CameraView cameraView(const CameraSettings& c, int x, int y, int width, int height, Notes& notes) {
  CameraView v;
  v.x = x, v.y = y, v.width = width, v.height = height;
  glm::vec3 eye = finite(c.eye) ? c.eye : glm::vec3(0.0f);
  glm::vec3 target = finite(c.target) ? c.target : eye + glm::vec3(0, 0, 1);
  if (!finite(c.eye) || !finite(c.target)) notes.push_back("camera position or target not a number: drawn from the origin");
  // Normalizing a zero-length direction would give NaN, so the target moves one unit ahead of the
  // eye.
  if (glm::length(target - eye) < 1e-6f) {
    target = eye + glm::vec3(0, 0, 1);
    notes.push_back("camera on its target: looking along +Z");
  }
  const glm::vec3 forward = glm::normalize(target - eye);
  glm::vec3 up = finite(c.up) ? c.up : glm::vec3(0, 1, 0);
  // The length test guards the normalize after it. The cross product's length is the sine of the
  // angle between the two directions, so near 0 they are parallel and leave lookAtLH no sideways
  // axis.
  if (glm::length(up) < 1e-6f || glm::length(glm::cross(glm::normalize(up), forward)) < 1e-4f) {
    up = std::fabs(forward.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    notes.push_back("camera up vector along its view: another up taken");
  }
  v.eye = eye;
  v.view = glm::lookAtLH(eye, target, up);

  float fov = c.fieldOfView;
  if (!std::isfinite(fov) || fov <= 0.001f || fov >= 3.14f) {
    notes.push_back("field of view " + std::to_string(fov) + " out of range: 72 degrees taken");
    fov = glm::radians(72.0f);
  }
  float aspect = c.aspectRatio;
  // An unusable ratio is taken from the rectangle without a note: 1280 by 720 gives about 1.78.
  if (!std::isfinite(aspect) || aspect <= 0) aspect = height > 0 ? float(width) / float(height) : 1.0f;
  float nearPlane = c.nearPlane, farPlane = c.farPlane;
  if (!std::isfinite(nearPlane) || nearPlane <= 0 || !std::isfinite(farPlane) || farPlane <= nearPlane) {
    notes.push_back("clipping planes " + std::to_string(nearPlane) + " to " + std::to_string(farPlane) +
                    " out of order: 1 to 3000 taken");
    nearPlane = 1, farPlane = 3000;
  }
  v.farPlane = farPlane;
  v.projection = glm::perspectiveLH_NO(fov, aspect, nearPlane, farPlane);
  return v;
}

// A vertex is scaled first, then turned about X, Y and Z, then moved. With scale 2, 90 degrees
// about Z and position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), (0, 2, 0) and finally (5,
// 2, 0).
glm::mat4 nodeTransform(const glm::vec3& position, const glm::vec3& rotationDegrees, const glm::vec3& scale) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position);
  m = glm::rotate(m, glm::radians(rotationDegrees.z), glm::vec3(0, 0, 1));
  m = glm::rotate(m, glm::radians(rotationDegrees.y), glm::vec3(0, 1, 0));
  m = glm::rotate(m, glm::radians(rotationDegrees.x), glm::vec3(1, 0, 0));
  return glm::scale(m, scale);
}

}  // namespace ombrix::render
