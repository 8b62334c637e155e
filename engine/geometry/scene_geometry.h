// The scene's geometry, one for all: every node's mesh in its own space (the seven shapes,
// the water at the frame's time, the sky), its bounds, a BVH over its triangles, and the
// broad phase between nodes. The renderer draws these meshes, the picks and the collisions
// hit their triangles and the culling reads their bounds, so what is drawn is what is hit.
//
// The scene tells its geometry when a node's world or shape changed (moved()) and when it
// left (forget()); every query first brings the broad phase up to date for the nodes that
// changed since the last one, so a query is current inside any command, at the cost of
// what changed, not of the scene.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/geometry/box.h"
#include "engine/geometry/bvh.h"
#include "engine/geometry/grid.h"
#include "engine/geometry/intersect.h"
#include "engine/geometry/meshes.h"
#include "engine/scene_state.h"

namespace ombrix::geometry {

using Node = engine::SceneState::Node;

// The sides of a mesh part's triangles a material draws (and lets be picked): the front
// unless it culls front faces, the back unless it culls back faces. No material: the
// engine's default, which culls back faces.
Faces drawnFaces(const materials::MaterialRecord* material);

// A node's mesh in its own space, as last built.
struct NodeShape {
  Mesh mesh;        // the water flat at rest: its heights come from the waves at the frame's time
  Box bounds;       // the water's reaches its wave crests and troughs
  Notes notes;      // what the build changed or left out, each naming the node
  uint64_t id = 0;  // the build, unique in the process
  uint32_t builtAt = 0;
};

// The nearest triangle a ray hit.
struct Hit {
  const Node* node;
  glm::vec3 point;
  float distance;  // from the ray's origin, in the scene's units
};

// The deepest contact of an ellipsoid with one other node.
struct NodeContact {
  const Node* node;
  Contact contact;
};

class SceneGeometry {
 public:
  explicit SceneGeometry(const engine::SceneState& scene) : scene_(scene) {}

  // The node's world matrix, visibility or shape changed (the scene calls it while
  // composing); it left the scene.
  void moved(const Node& node);
  void forget(const Node& node);
  // The meshes of the nodes that left are let go (once no frame's walk holds them).
  void releaseRetired() { retired_.clear(); }

  const NodeShape& shape(const Node& node);
  // What the renderer draws for the node: its mesh, the water's moved to the frame's time
  // (the revision grows whenever the vertices moved).
  struct Drawn {
    const Mesh* mesh;
    uint64_t id;
    uint64_t revision;
  };
  Drawn drawn(const Node& node);
  // The node's bounds in its own space and carried into the world.
  Box localBounds(const Node& node) { return shape(node).bounds; }
  Box worldBox(const Node& node) { return localBounds(node).transformed(node.world); }
  // The water's height at x, z of its own space at the frame's time.
  float waterHeight(const Node& water, float x, float z) const;

  // The nearest hit of the ray origin + t direction, t within [0, 1], on the triangles of
  // the truly visible primitives and waters, each side counted as `faces` says for the
  // node's mesh part (its material slot). The scene must be composed.
  using FacesOf = std::function<Faces(const Node& node, int32_t slot)>;
  std::optional<Hit> pick(glm::vec3 origin, glm::vec3 direction, const FacesOf& faces);
  // The contacts of the ellipsoid (centre and radii in world space) with the triangles of
  // every primitive and water but `self`, one per node, deepest first. Radii that are not
  // positive finite numbers meet nothing.
  std::vector<NodeContact> contacts(glm::vec3 centre, glm::vec3 radii, const Node* self);

  // The work the queries did since the geometry was made: nodes whose triangles were
  // examined (the narrow phase) and triangles tested.
  struct Work {
    uint64_t narrowNodes = 0;
    uint64_t triangles = 0;
  };
  const Work& work() const { return work_; }

 private:
  struct Entry {
    // clang-format off
    const Node* node = nullptr;
    std::unique_ptr<NodeShape> shape;
    Bvh bvh;
    uint32_t bvhAt = 0;   // the shape build the BVH is of (0: none)
    bool bvhBuilt = false;
    Mesh animated;        // the water as last drawn
    double animatedAt = 0;
    uint64_t revision = 0;
    bool stale = true;    // its place in the broad phase waits for the next query
    // clang-format on
  };
  Entry& entry(const Node& node);
  const Bvh& bvh(Entry& e);
  void sync();
  // The triangle `t` of the node's mesh in the node's own space (the water's at the
  // frame's time).
  void triangle(const Entry& e, uint32_t t, glm::vec3& a, glm::vec3& b, glm::vec3& c) const;

  const engine::SceneState& scene_;
  std::vector<Entry> entries_;
  std::vector<Entry> retired_;
  std::vector<uint32_t> free_;
  std::unordered_map<const Node*, uint32_t> ids_;
  std::vector<uint32_t> stale_;
  Grid grid_;
  Work work_;
};

// The sky's transform: its rotation and its scale, an axis of no size (or not a number)
// counting as 1. Its scale has no editor setting, so a stored game may hold 0 there,
// and the sky would vanish.
glm::mat4 skyMatrix(const Node& sky);

// Whether a node has triangles that rays and ellipsoids meet: a primitive or a water whose
// settings the engine read.
bool solid(const Node& node);

}  // namespace ombrix::geometry
