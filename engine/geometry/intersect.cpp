/*
 * Measures rays and ellipsoids against single triangles, and spheres and boxes against a camera's
 * planes. The ellipsoid test scales space until the ellipsoid is a unit sphere, asks
 * closestOnTriangle() for the point nearest the origin, and scales the answer back. Frustum works
 * out its planes and corner box once, and its tests then only read them.
 */
#include "engine/geometry/intersect.h"

#include <cmath>

namespace ombrix::geometry {

// Moller and Trumbore's test: the hit's barycentric coordinates u, v and its t from three
// triple products. det > 0: the ray meets the front.
std::optional<float> rayTriangle(glm::vec3 origin, glm::vec3 direction, glm::vec3 a, glm::vec3 b, glm::vec3 c,
                                 Faces faces) {
  const glm::vec3 e1 = b - a;
  const glm::vec3 e2 = c - a;
  const glm::vec3 p = glm::cross(direction, e2);
  const float det = glm::dot(e1, p);
  // det is 0 when the ray runs parallel to the triangle or the triangle has no area; this must
  // come before the division.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  // det equals -dot(direction, cross(e1, e2)), so it is positive when the ray runs against the
  // front's normal.
  if (!has(faces, det > 0 ? Faces::Front : Faces::Back)) return std::nullopt;
  const float inverse = 1.0f / det;
  const glm::vec3 s = origin - a;
  const float u = glm::dot(s, p) * inverse;
  if (u < 0 || u > 1) return std::nullopt;
  const glm::vec3 q = glm::cross(s, e1);
  const float v = glm::dot(direction, q) * inverse;
  if (v < 0 || u + v > 1) return std::nullopt;
  const float t = glm::dot(e2, q) * inverse;
  if (!(t >= 0) || !std::isfinite(t)) return std::nullopt;
  return t;
}

// Ericson's walk over the triangle's Voronoi regions: a corner, an edge or the face.
glm::vec3 closestOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  const glm::vec3 ab = b - a;
  const glm::vec3 ac = c - a;
  const glm::vec3 ap = p - a;
  const float d1 = glm::dot(ab, ap);
  const float d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const glm::vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp);
  const float d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  // d1 - d3 is the squared length of ab, so the quotient is the share of the way from a to b. With
  // a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-1,0), d1 is 4 and d3 is -12: 4 / 16 gives
  // (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const glm::vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp);
  const float d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float sum = va + vb + vc;
  if (!(sum > 0)) return a;  // no area: its corner a stands for it
  return a + ab * (vb / sum) + ac * (vc / sum);
}

std::optional<Contact> ellipsoidTriangle(glm::vec3 centre, glm::vec3 radii, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  // The radii are divided by, so none may be 0.
  const glm::vec3 inverse = 1.0f / radii;
  const glm::vec3 sa = (a - centre) * inverse;
  const glm::vec3 sb = (b - centre) * inverse;
  const glm::vec3 sc = (c - centre) * inverse;
  const glm::vec3 q = closestOnTriangle(glm::vec3(0), sa, sb, sc);
  const float distance = glm::length(q);
  // Negated so that a NaN distance also means no contact.
  if (!(distance <= 1)) return std::nullopt;
  glm::vec3 along;
  if (distance > 0) {
    along = q / distance;
  } else {
    // The centre lies on the triangle: the line runs into it, against its front.
    const glm::vec3 n = glm::cross(sb - sa, sc - sa);
    const float length = glm::length(n);
    along = length > 0 ? -n / length : glm::vec3(0, -1, 0);
  }
  Contact contact;
  contact.location = centre + q * radii;
  contact.intersection = centre + along * radii;
  // With the centre at 0, radii of 1 and a floor at y = -0.5, along is (0,-1,0) and distance 0.5:
  // the target is y = 0.5, from where the ellipsoid just reaches the floor.
  contact.target = centre + along * (distance - 1) * radii;
  contact.penetration = 1 - distance;
  contact.depth = glm::length(along * radii) * (1 - distance);
  return contact;
}

// The planes from the rows of projection * view: -w <= x, y <= w and 0 <= z <= w.
Frustum::Frustum(const glm::mat4& m) {
  // glm indexes a matrix by column first, so a row is gathered across the four columns.
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  planes_[0] = row(3) + row(0);
  planes_[1] = row(3) - row(0);
  planes_[2] = row(3) + row(1);
  planes_[3] = row(3) - row(1);
  // Depth starts at 0 rather than -w, so row 2 alone is the near plane.
  planes_[4] = row(2);
  planes_[5] = row(3) - row(2);
  const glm::mat4 inverse = glm::inverse(m);
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec4 p = inverse * glm::vec4((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : 0, 1);
    // Dividing by w undoes the perspective; m must be invertible for the corners to exist.
    box_.add(glm::vec3(p) / p.w);
  }
}

bool Frustum::holdsSphere(glm::vec3 centre, float radius) const {
  for (const glm::vec4& p : planes_) {
    // The planes are not normalised, so the radius is scaled by the normal's length instead.
    const float length = glm::length(glm::vec3(p));
    if (length > 0 && glm::dot(glm::vec3(p), centre) + p.w < -radius * length) return false;
  }
  return true;
}

bool Frustum::holdsOrientedBox(const Box& local, const glm::mat4& world) const {
  if (local.empty()) return false;
  glm::vec3 corners[8];
  for (int corner = 0; corner < 8; ++corner)
    corners[corner] = glm::vec3(world * glm::vec4((corner & 1) ? local.high.x : local.low.x,
                                                  (corner & 2) ? local.high.y : local.low.y,
                                                  (corner & 4) ? local.high.z : local.low.z, 1));
  for (const glm::vec4& p : planes_) {
    // The box is refused only when all eight corners lie behind the same plane. One that is
    // outside past a frustum edge, but behind no single plane, is still held.
    bool anyInside = false;
    for (const glm::vec3& c : corners) anyInside = anyInside || glm::dot(glm::vec3(p), c) + p.w >= 0;
    if (!anyInside) return false;
  }
  return true;
}

}  // namespace ombrix::geometry
