// The one place where the engine's left-handed space becomes glTF's right-handed one:
// (x, y, z) -> (x, y, -z), Y stays up, and every triangle's winding is reversed so that
// its front face stays the side it faces.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace ombrix::gltf {

// A point or a direction (a normal) of the engine in glTF's space.
inline glm::vec3 toGltf(const glm::vec3& v) { return {v.x, v.y, -v.z}; }

// A transform of the engine in glTF's space: the mirror on both sides (M' = F M F with
// F = diag(1, 1, -1, 1)), so that M' applied to a converted point gives the converted
// image of the point under M.
inline glm::mat4 toGltf(const glm::mat4& m) {
  glm::mat4 out = m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if ((c == 2) != (r == 2)) out[c][r] = -m[c][r];
  return out;
}

// Triangles listed as index triples turned round: (a, b, c) -> (a, c, b).
inline void reverseWinding(std::vector<uint32_t>& triangles) {
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) std::swap(triangles[i + 1], triangles[i + 2]);
}

}  // namespace ombrix::gltf
