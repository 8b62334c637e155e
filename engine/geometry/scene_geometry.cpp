/*
 * Builds node meshes on demand and answers draws, ray picks and ellipsoid contacts from them. A
 * node gets an entry at first use, and its mesh is rebuilt once shapeRevision no longer matches;
 * the triangle tree follows when a query first needs it. A change only queues the entry: sync()
 * updates the queued boxes in the grid before a pick or contact search, which narrows from grid to
 * tree to world-space triangles. Stored water stays at rest, its heights computed from the scene's
 * time. Entries are keyed by node address, so a node must be forgotten before its address is
 * reused.
 */
#include "engine/geometry/scene_geometry.h"

#include "engine/node_kinds.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ombrix::geometry {

namespace {

using engine::SceneState;

// How notes name a node: by the name the engine keeps for it, else by its object.
std::string label(const Node& n) { return n.name.empty() ? "node " + std::to_string(n.fixedValue) : n.name; }

// A note for every count the engine had to bring into its bounds.
void countNotes(const Node& n, const engine::MeshCounts& m, Notes& notes) {
  for (const engine::CountSetting& c : engine::kindInfo(n).countSettings(n, m))
    if (c.setting != c.used)
      notes.push_back(std::string(c.name) + " " + std::to_string(c.setting) + " drawn as " + std::to_string(c.used));
}

// The sky box's six faces as the six parts of one mesh, in SkyFace order.
Mesh skyBox() {
  Mesh box;
  for (int face = 0; face < kSkyFaces; ++face) {
    const Mesh f = skyBoxFace(SkyFace(face));
    // Each face numbers its vertices from 0, so its indices shift by the vertices already merged:
    // after two faces of 4 vertices, index 1 becomes 9.
    const uint32_t base = uint32_t(box.vertices.size());
    const uint32_t first = uint32_t(box.indices.size());
    box.vertices.insert(box.vertices.end(), f.vertices.begin(), f.vertices.end());
    for (uint32_t i : f.indices) box.indices.push_back(base + i);
    box.parts.push_back({first, uint32_t(f.indices.size())});
    for (int k = 0; k < 3; ++k) {
      // The first face's bounds are taken as they are, since the default zeros are not a real
      // extent; the empty flag may only fall after all three axes are done.
      box.bounds.min[k] = box.bounds.empty ? f.bounds.min[k] : std::min(box.bounds.min[k], f.bounds.min[k]);
      box.bounds.max[k] = box.bounds.empty ? f.bounds.max[k] : std::max(box.bounds.max[k], f.bounds.max[k]);
    }
    box.bounds.empty = false;
  }
  return box;
}

bool isWater(const Node& n) { return engine::kindInfo(n).picture == engine::Picture::Water; }

Mesh buildMesh(const Node& n, Notes& notes) {
  const engine::MeshCounts counts = SceneState::meshCounts(n);
  switch (engine::kindInfo(n).picture) {
    case engine::Picture::Shape: return primitiveMesh(int16_t(n.shapeType), n.shape, counts, notes);
    case engine::Picture::Water: return waterGrid(n.water, counts, notes);
    case engine::Picture::Sky:
      if (n.skyType == sky::SkyType::Dome)
        return skyDome({n.domeTextureHeight, n.domeSpherePart, n.domeRadius}, counts, notes);
      return skyBox();
    case engine::Picture::None: break;
  }
  return {};
}

Waves wavesOf(const Node& water) { return {water.water.waveHeight, water.water.waveSpacing, water.water.waveLength}; }

// The material slot of triangle t: the mesh part its indices lie in.
int32_t slotOf(const Mesh& mesh, uint32_t t) {
  // Widened to 64 bits so that t * 3 cannot wrap. With parts {0, 96} and {96, 48}, triangle 32
  // starts at index 96 and so belongs to slot 1; a mesh without parts falls through to slot 0.
  const uint64_t index = uint64_t(t) * 3;
  for (size_t p = 0; p < mesh.parts.size(); ++p)
    if (index >= mesh.parts[p].first && index < uint64_t(mesh.parts[p].first) + mesh.parts[p].count) return int32_t(p);
  return 0;
}

glm::vec3 at(const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1)); }

// A scale of 0 on an axis gives determinant 0, and a broken matrix a non-finite one; callers then
// skip the inverse and take the whole tree instead.
bool invertible(const glm::mat4& m) {
  const float det = glm::determinant(m);
  return std::isfinite(det) && det != 0;
}

}  // namespace

bool solid(const Node& n) { return n.read && engine::kindInfo(n).materialSlots; }

// Leaves the node's position out, so moving the sky node does not shift the sky. Negative scales
// are kept.
glm::mat4 skyMatrix(const Node& n) {
  Node turned;
  turned.position = glm::vec3(0);
  turned.rotation = n.rotation;
  turned.scale = n.scale;
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(turned.scale[k]) || turned.scale[k] == 0) turned.scale[k] = 1;
  return SceneState::localMatrix(turned);
}

Faces drawnFaces(const materials::MaterialRecord* m) {
  if (m == nullptr) return Faces::Front;
  // The two sides combine as bits: culling both leaves 0, so no side is drawn or picked.
  return Faces(uint8_t(m->frontfaceCulling ? 0 : uint8_t(Faces::Front)) |
               uint8_t(m->backfaceCulling ? 0 : uint8_t(Faces::Back)));
}

// Finds or makes the node's entry. Ids of forgotten nodes are reused before the vector grows, and
// growth moves entries, so an Entry reference must not be held while another node may be added.
SceneGeometry::Entry& SceneGeometry::entry(const Node& node) {
  auto [it, added] = ids_.try_emplace(&node, 0);
  if (added) {
    if (free_.empty()) {
      it->second = uint32_t(entries_.size());
      entries_.emplace_back();
    } else {
      it->second = free_.back();
      free_.pop_back();
    }
    Entry& e = entries_[it->second];
    e = Entry{};
    e.node = &node;
    e.stale = true;
    // Queued here directly, because moved() returns early for an entry already marked stale.
    stale_.push_back(it->second);
  }
  return entries_[it->second];
}

void SceneGeometry::moved(const Node& node) {
  Entry& e = entry(node);
  if (e.stale) return;
  e.stale = true;
  stale_.push_back(ids_[&node]);
}

void SceneGeometry::forget(const Node& node) {
  auto it = ids_.find(&node);
  if (it == ids_.end()) return;
  grid_.remove(it->second);
  // What the frame's walk holds of the node's meshes stays until the walk ends.
  retired_.push_back(std::move(entries_[it->second]));
  entries_[it->second] = Entry{};
  free_.push_back(it->second);
  ids_.erase(it);
}

// The mesh is rebuilt here, but the grid is not told: a shape change also needs moved() for the
// broad phase to see the new bounds. A rebuild frees the previous NodeShape and ends references to
// it.
const NodeShape& SceneGeometry::shape(const Node& node) {
  Entry& e = entry(node);
  if (!e.shape || e.shape->builtAt != node.shapeRevision) {
    auto s = std::make_unique<NodeShape>();
    Notes notes;
    countNotes(node, SceneState::meshCounts(node), notes);
    s->mesh = buildMesh(node, notes);
    for (std::string& note : notes) {
      const std::string name = label(node) + ":";
      s->notes.push_back(note.rfind(name, 0) == 0 ? note : label(node) + ": " + note);
    }
    const Bounds& b = s->mesh.bounds;
    if (!b.empty) s->bounds = {{b.min[0], b.min[1], b.min[2]}, {b.max[0], b.max[1], b.max[2]}};
    if (isWater(node) && !b.empty) {
      const Waves w = wavesOf(node);
      // The height is a product of a sine and a cosine, so it stays within plus or minus |height|,
      // also for a negative setting. Bounds this wide hold at any time, and the grid needs no
      // update as the waves run.
      const float crest = waterMoves(w) ? std::fabs(w.height) : 0;
      s->bounds.low.y = -crest;
      s->bounds.high.y = crest;
    }
    s->id = newMeshId();
    s->builtAt = node.shapeRevision;
    e.shape = std::move(s);
    e.bvhBuilt = false;
    // Emptied so that the next drawn() copies the new grid; the revision is kept and goes on
    // growing.
    e.animated = {};
  }
  return *e.shape;
}

SceneGeometry::Drawn SceneGeometry::drawn(const Node& node) {
  const NodeShape& s = shape(node);
  Entry& e = entry(node);
  if (!isWater(node)) return {&s.mesh, s.id, 0};
  // Calls at the same scene time share one animation. The id stays that of the build, so only the
  // revision tells that the vertices moved.
  if (e.animated.vertices.size() != s.mesh.vertices.size() || e.animatedAt != scene_.time() || e.revision == 0) {
    if (e.animated.vertices.size() != s.mesh.vertices.size()) e.animated = s.mesh;
    animateWater(e.animated, wavesOf(node), scene_.time());
    e.animatedAt = scene_.time();
    ++e.revision;
  }
  return {&e.animated, s.id, e.revision};
}

float SceneGeometry::waterHeight(const Node& water, float x, float z) const {
  return waveHeight(wavesOf(water), x, z, scene_.time());
}

// One box a triangle; a water's reach from its troughs to its crests, as its heights
// follow the frame's time.
const Bvh& SceneGeometry::bvh(Entry& e) {
  const NodeShape& s = shape(*e.node);
  if (e.bvhBuilt) return e.bvh;
  const Mesh& m = s.mesh;
  std::vector<Box> boxes(m.topology == Topology::Triangles ? m.indices.size() / 3 : 0);
  for (size_t t = 0; t < boxes.size(); ++t)
    for (int k = 0; k < 3; ++k) {
      const float* p = m.vertices[m.indices[t * 3 + size_t(k)]].position;
      boxes[t].add({p[0], p[1], p[2]});
    }
  if (isWater(*e.node))
    for (Box& b : boxes) {
      // Waves change only y, so widening the boxes in y keeps the tree valid for every frame
      // without a rebuild.
      b.low.y = s.bounds.low.y;
      b.high.y = s.bounds.high.y;
    }
  e.bvh.build(boxes);
  e.bvhBuilt = true;
  return e.bvh;
}

// Works from the rest mesh, so a query does not depend on the water having been drawn. The entry's
// shape must exist; both callers get it through bvh() first.
void SceneGeometry::triangle(const Entry& e, uint32_t t, glm::vec3& a, glm::vec3& b, glm::vec3& c) const {
  const Mesh& m = e.shape->mesh;
  glm::vec3* corners[3] = {&a, &b, &c};
  const bool water = isWater(*e.node);
  for (int k = 0; k < 3; ++k) {
    const float* p = m.vertices[m.indices[size_t(t) * 3 + size_t(k)]].position;
    *corners[k] = {p[0], water ? waterHeight(*e.node, p[0], p[2]) : p[1], p[2]};
  }
}

void SceneGeometry::sync() {
  for (uint32_t id : stale_) {
    Entry& e = entries_[id];
    // An id can be queued after its node left, or twice when it was reused; the null node and the
    // cleared flag skip those. worldBox() adds nothing to the queue, as the node already has its
    // entry.
    if (e.node == nullptr || !e.stale) continue;
    e.stale = false;
    if (solid(*e.node)) grid_.place(id, worldBox(*e.node));
    else grid_.remove(id);
  }
  stale_.clear();
}

std::optional<Hit> SceneGeometry::pick(glm::vec3 origin, glm::vec3 direction, const FacesOf& faces) {
  sync();
  std::optional<Hit> best;
  // The ray ends at t = 1, so the length of direction is its reach: with (0, 0, 100), a hit at t =
  // 0.25 lies 25 units away.
  float far = 1;
  grid_.ray(origin, direction, far, [&](uint32_t id, float& nearest) {
    Entry& e = entries_[id];
    const Node& n = *e.node;
    // Visibility is checked here, not in the grid, which also serves contacts(); hidden nodes
    // still collide.
    if (!n.trulyVisible) return;
    ++work_.narrowNodes;
    const Bvh& tree = bvh(e);
    // Triangles are met in world space (a mirroring scale turns their fronts as it turns
    // them on the screen); the tree is walked in the node's own space, where the ray keeps
    // its parameter.
    auto test = [&](uint32_t t, float& limit) {
      ++work_.triangles;
      glm::vec3 a, b, c;
      triangle(e, t, a, b, c);
      const auto hit = rayTriangle(origin, direction, at(n.world, a), at(n.world, b), at(n.world, c),
                                   faces(n, slotOf(e.shape->mesh, t)));
      // A hit at exactly the limit replaces the earlier one, so among equal distances the last
      // triangle tested wins.
      if (hit && *hit <= limit) {
        limit = *hit;
        best = Hit{&n, origin + direction * *hit, *hit * glm::length(direction)};
      }
    };
    if (invertible(n.world)) {
      const glm::mat4 toLocal = glm::inverse(n.world);
      // The direction takes w = 0 to escape the translation and must not be normalised: under a
      // scale of 2, (0, 0, 10) becomes (0, 0, 5), and t = 0.5 marks the same point in both spaces.
      tree.ray(glm::vec3(toLocal * glm::vec4(origin, 1)), glm::vec3(toLocal * glm::vec4(direction, 0)), nearest, test);
    } else if (!tree.empty()) {
      // A flattened node has no local ray, yet its world triangles can still be hit, so the tree
      // is queried with its own bounds.
      tree.overlapping(tree.bounds(), [&](uint32_t t) { test(t, nearest); });
    }
  });
  return best;
}

std::vector<NodeContact> SceneGeometry::contacts(glm::vec3 centre, glm::vec3 radii, const Node* self) {
  sync();
  std::vector<NodeContact> found;
  // Written as a negated comparison so that NaN radii are refused too.
  for (int i = 0; i < 3; ++i)
    if (!(radii[i] > 0) || !std::isfinite(radii[i]) || !std::isfinite(centre[i])) return found;
  const Box reach = Box::around(centre, radii);
  // Finite inputs can still overflow when added, hence the second test.
  if (!reach.finite()) return found;
  grid_.overlapping(reach, [&](uint32_t id) {
    Entry& e = entries_[id];
    const Node& n = *e.node;
    if (&n == self) return;
    ++work_.narrowNodes;
    const Bvh& tree = bvh(e);
    if (tree.empty()) return;
    // The local box only selects candidates; the exact test runs in world space, where the radii
    // are given.
    const Box local = invertible(n.world) ? reach.transformed(glm::inverse(n.world)) : tree.bounds();
    std::optional<Contact> deepest;
    tree.overlapping(local, [&](uint32_t t) {
      ++work_.triangles;
      glm::vec3 a, b, c;
      triangle(e, t, a, b, c);
      const auto contact = ellipsoidTriangle(centre, radii, at(n.world, a), at(n.world, b), at(n.world, c));
      if (contact && (!deepest || contact->penetration > deepest->penetration)) deepest = contact;
    });
    if (deepest) found.push_back({&n, *deepest});
  });
  // Equal depths are ordered by fixedValue, so the result does not follow the grid's visiting
  // order.
  std::sort(found.begin(), found.end(), [](const NodeContact& a, const NodeContact& b) {
    if (a.contact.penetration != b.contact.penetration) return a.contact.penetration > b.contact.penetration;
    return a.node->fixedValue < b.node->fixedValue;
  });
  return found;
}

}  // namespace ombrix::geometry
