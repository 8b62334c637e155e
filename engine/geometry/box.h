// Axis-aligned boxes of the engine's geometry: a mesh's bounds, a node's world box, the
// cells of the broad phase and the nodes of a mesh's BVH.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

namespace ombrix::geometry {

struct Box {
  glm::vec3 low{std::numeric_limits<float>::infinity()};
  glm::vec3 high{-std::numeric_limits<float>::infinity()};

  static Box around(glm::vec3 centre, glm::vec3 half) { return {centre - half, centre + half}; }
  bool empty() const { return !(low.x <= high.x && low.y <= high.y && low.z <= high.z); }
  // Every corner a finite number (a node placed at 3e38 scaled by 10 is not).
  bool finite() const {
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(low[i]) || !std::isfinite(high[i])) return false;
    return true;
  }
  void add(glm::vec3 p) {
    low = glm::min(low, p);
    high = glm::max(high, p);
  }
  void add(const Box& b) {
    low = glm::min(low, b.low);
    high = glm::max(high, b.high);
  }
  glm::vec3 centre() const { return (low + high) * 0.5f; }
  glm::vec3 size() const { return high - low; }
  bool overlaps(const Box& b) const {
    return low.x <= b.high.x && b.low.x <= high.x && low.y <= b.high.y && b.low.y <= high.y && low.z <= b.high.z &&
           b.low.z <= high.z;
  }
  bool contains(const Box& b) const {
    return low.x <= b.low.x && low.y <= b.low.y && low.z <= b.low.z && b.high.x <= high.x && b.high.y <= high.y &&
           b.high.z <= high.z;
  }
  // The box around this one carried by a model matrix (column vectors in memory as the
  // engine keeps them).
  Box transformed(const glm::mat4& m) const {
    if (empty()) return {};
    Box out;
    for (int corner = 0; corner < 8; ++corner)
      out.add(glm::vec3(m * glm::vec4((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                                      (corner & 4) ? high.z : low.z, 1)));
    return out;
  }
  // Where the ray origin + t direction enters the box, for t within [0, far]; false when it
  // misses. A zero direction component keeps the ray between that axis's planes or misses.
  bool ray(glm::vec3 origin, glm::vec3 direction, float far, float& enter) const {
    float t0 = 0;
    float t1 = far;
    for (int a = 0; a < 3; ++a) {
      if (direction[a] == 0) {
        if (origin[a] < low[a] || origin[a] > high[a]) return false;
        continue;
      }
      const float inverse = 1.0f / direction[a];
      float near = (low[a] - origin[a]) * inverse;
      float away = (high[a] - origin[a]) * inverse;
      if (near > away) std::swap(near, away);
      t0 = std::max(t0, near);
      t1 = std::min(t1, away);
      if (!(t0 <= t1)) return false;
    }
    enter = t0;
    return true;
  }
};

}  // namespace ombrix::geometry
