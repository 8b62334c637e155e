// The narrow phase of the engine's geometry: a ray against a triangle, an ellipsoid against
// a triangle, and what a camera's frustum holds.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/geometry/box.h"

namespace ombrix::geometry {

// Which sides of a triangle count. A triangle's front is the side its corners a, b, c run
// clockwise seen from (left-handed space): the side cross(b - a, c - a) points to.
enum class Faces : uint8_t { None = 0, Front = 1, Back = 2, Both = 3 };
inline bool has(Faces set, Faces side) { return (uint8_t(set) & uint8_t(side)) != 0; }

// The ray origin + t direction (t >= 0) against one triangle: t of the hit, or none. A side
// that does not count is passed through; a triangle without area is never hit.
std::optional<float> rayTriangle(glm::vec3 origin, glm::vec3 direction, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                                 Faces faces);

// The point of the triangle nearest to p.
glm::vec3 closestOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c);

// An ellipsoid (centre, radii along X, Y, Z) touching a triangle. The test runs in the
// ellipsoid's space, where every length is divided by the radii and the ellipsoid is the
// unit sphere: it touches where the triangle's nearest point to the centre lies within 1.
struct Contact {
  glm::vec3 location;      // the triangle's point nearest to the centre (in the ellipsoid's measure)
  glm::vec3 intersection;  // the ellipsoid's surface on the line from the centre through location
  glm::vec3 target;        // the centre moved back along that line until the ellipsoid only touches
  float penetration;       // 1 - the nearest distance, in the ellipsoid's space: 0 touching, 1 centre on it
  float depth;             // how far the surface reaches past location, in the scene's units
};
std::optional<Contact> ellipsoidTriangle(glm::vec3 centre, glm::vec3 radii, glm::vec3 a, glm::vec3 b, glm::vec3 c);

// What a camera sees: the six planes of view and projection (depth 0..1), facing inwards,
// and the box around the frustum's eight corners.
class Frustum {
 public:
  // viewProjection: projection * view, as the engine composes column vectors.
  explicit Frustum(const glm::mat4& viewProjection);
  // The box around the corners (culling mode Box).
  const Box& box() const { return box_; }
  // A sphere wholly outside one plane is outside (culling mode Frustum Sphere).
  bool holdsSphere(glm::vec3 centre, float radius) const;
  // A node's box in its own space carried by its world matrix, wholly outside one plane,
  // is outside (culling mode Frustum Box).
  bool holdsOrientedBox(const Box& local, const glm::mat4& world) const;

 private:
  glm::vec4 planes_[6];
  Box box_;
};

}  // namespace ombrix::geometry
