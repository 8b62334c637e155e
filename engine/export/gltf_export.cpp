// A frame of the engine's scene written as a glTF 2.0 binary: the nodes, meshes,
// materials, cameras and sky of what the renderer draws, in glTF's space.
#include "engine/export/gltf_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/export/handedness.h"
#include "engine/export/tiny_gltf_setup.h"
#include "engine/node_kinds.h"
#include "engine/render/scene_frame.h"

namespace ombrix::gltf {
namespace {

using engine::kindInfo;
using engine::SceneState;
using render::DrawItem;
using render::DrawState;

// What the export takes of the frame: the geometry the renderer draws, as its plan
// holds it. The rectangle is the picture's concern, so it is left unbounded here.
render::SceneFrame frameGeometry(const SceneState& scene, render::MeshCache& cache) {
  // 1 << 30 is 1,073,741,824, the largest power of two a 32-bit int holds, and stands in for no
  // limit on width and height.
  return render::planFrame(scene, cache, 1 << 30, 1 << 30);
}

// Meant for inverted matrices: inverting one whose determinant is 0 divides by zero and leaves
// infinities or NaN. A single such element makes the matrix unusable.
bool finite(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

// GLM stores columns one after another and glTF wants the sixteen numbers in that same order, so
// they are copied straight through without a transpose.
std::vector<double> matrixValues(const glm::mat4& m) {
  const float* f = glm::value_ptr(m);
  return std::vector<double>(f, f + 16);
}

// The finite test has to come first, because clamp hands a NaN back unchanged. An infinite value
// becomes 0 as well, not 1.
double unit(float v) { return std::isfinite(v) ? std::clamp(double(v), 0.0, 1.0) : 0.0; }

// A colour channel as the engine gives it (the value shown) in glTF's linear terms.
double linear(float v) {
  const double c = unit(v);
  // The sRGB decoding curve, with its straight part near black: 0.5 gives ((0.5 + 0.055) / 1.055)
  // to the power 2.4, about 0.214, while 0 and 1 stay as they are.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int wrapMode(render::Wrap w) {
  switch (w) {
    case render::Wrap::Repeat: return TINYGLTF_TEXTURE_WRAP_REPEAT;
    case render::Wrap::Mirror: return TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT;
    case render::Wrap::ClampToEdge:
    // glTF has no border colour, so the edge clamp is the nearest it offers.
    case render::Wrap::ClampToBorder: return TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
  }
  // Reached by a value outside the enumeration; repeat is also what glTF assumes when nothing is
  // said.
  return TINYGLTF_TEXTURE_WRAP_REPEAT;
}

// Builds one model and is meant for a single write(). Nodes, meshes, accessors and materials refer
// to each other by index into the model's arrays, so entries are appended and never removed or
// reordered. The maps below remember which source object got which index, so shared geometry,
// materials and images go into the file once.
class Writer {
 public:
  // Keeps references to its arguments, so they have to outlive the writer.
  Writer(const SceneState& scene, const ImageSource& images, const Names& names, const FrameEvents& events,
         std::vector<std::string>& notes)
      : scene_(scene), images_(images), names_(names), events_(events), notes_(notes) {
    model_.asset.version = "2.0";
    model_.asset.generator = "Ombrix scene player";
    // Buffer 0 and scene 0 must exist before anything else runs: view() appends to the one and
    // nodes() and debug() add roots to the other.
    model_.buffers.emplace_back();
    model_.scenes.emplace_back();
    model_.defaultScene = 0;
  }

  std::string write(const render::SceneFrame& frame) {
    // Has to come first: it fills index_, through which cameras() finds the node that each camera
    // hangs on.
    nodes(frame);
    cameras();
    debug();
    model_.extras = object({{"frame", tinygltf::Value(scene_.frame())}, {"time", tinygltf::Value(scene_.time())}});
    for (const std::string& note : frame.plan.notes) notes_.push_back(note);
    // glTF does not allow a buffer of zero length. view() is what adds bytes, so while the buffer
    // is empty no buffer view refers to it.
    if (model_.buffers[0].data.empty()) model_.buffers.clear();
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    // The two flags ask for no pretty printing and for the binary container.
    writer.WriteGltfSceneToStream(&model_, out, false, true);
    return out.str();
  }

 private:
  // ---- nodes ------------------------------------------------------------------------------
  std::string nameOf(const SceneState::Node& n) const {
    // names_ may be empty, and may answer with an empty string; both fall through to the engine's
    // name, then to the kind and fixed value.
    if (names_) {
      std::string given = names_(n);
      if (!given.empty()) return given;
    }
    return n.name.empty() ? std::string(kindInfo(n).name) + " " + std::to_string(n.fixedValue) : n.name;
  }

  // Where the node stands in the file: a camera where its view puts it (glTF's camera
  // looks along its node's -Z, which the converted inverse view gives), any other node
  // where its world matrix puts it.
  glm::mat4 placed(const SceneState::Node& n) const {
    // Checked first, so a sky keeps the place that sky() chose. placed() therefore gives its final
    // answer for a sky only after sky() has run.
    const auto sky = skyPlaced_.find(&n);
    if (sky != skyPlaced_.end()) return sky->second;
    // A camera not yet read, or one whose view cannot be inverted, falls back to its world matrix.
    if (kindInfo(n).views && n.read) {
      const glm::mat4 inverse = glm::inverse(scene_.viewMatrix(n));
      if (finite(inverse)) return inverse;
    }
    return n.world;
  }

  void nodes(const render::SceneFrame& frame) {
    const std::vector<const SceneState::Node*> all = scene_.nodes();
    // The first pass creates a glTF node for each scene node, so the second can link a child to
    // its parent whichever comes first in the list.
    for (const SceneState::Node* n : all) {
      index_[n] = int(model_.nodes.size());
      tinygltf::Node node;
      node.name = nameOf(*n);
      node.extras = nodeExtras(*n);
      model_.nodes.push_back(std::move(node));
    }
    // Each drawn node takes the items of the first view: every view draws the same.
    if (!frame.plan.views.empty())
      for (const DrawItem& item : frame.plan.views[0].items) {
        if (item.hook < 0 || item.mesh == nullptr) continue;  // debug lines: the extras show them
        const SceneState::Node* n = frame.hooks[size_t(item.hook)].node;
        const int primitive = this->primitive(item, frame.hooks[size_t(item.hook)].material);
        if (primitive < 0) continue;
        // The primitive is copied into the node's own mesh. Two nodes drawing the same part thus
        // have separate meshes that point to the same accessors.
        meshOf(n).primitives.push_back(primitives_[size_t(primitive)]);
      }
    // Must stand between the drawn items and the placing loop, which reads skyPlaced_ through
    // placed().
    sky(frame);
    for (const SceneState::Node* n : all) {
      tinygltf::Node& node = model_.nodes[size_t(index_[n])];
      const glm::mat4 world = placed(*n);
      glm::mat4 local = world;
      const auto parent = n->parent ? index_.find(n->parent) : index_.end();
      if (parent != index_.end()) {
        // The child's matrix is rebuilt relative to where the file puts the parent: parent at x 10
        // and child at x 12 give a local x of 2. Using placed() for both keeps children of a
        // camera right, as its node follows the view and not the world matrix. The determinant
        // test catches a nearly flattened parent: a scale of 0.00001 on each axis gives about
        // 1e-15 and fails it.
        const glm::mat4 up = glm::inverse(placed(*n->parent));
        // Under a parent of no size the child's own transform is all that is left.
        local = finite(up) && std::fabs(glm::determinant(placed(*n->parent))) > 1e-12f ? up * world
                                                                                       : SceneState::localMatrix(*n);
        model_.nodes[size_t(parent->second)].children.push_back(index_[n]);
      } else {
        // Also taken by a node whose parent is not among the scene's nodes, so no node is left out
        // of the tree.
        model_.scenes[0].nodes.push_back(index_[n]);
      }
      // JSON has no way to write NaN or infinity, so such a matrix must not reach the file.
      if (!finite(local)) {
        notes_.push_back(nameOf(*n) + ": its transform is not finite: exported unmoved");
        local = glm::mat4(1.0f);
      }
      // A glTF node without a matrix stands unmoved, so the identity is left out.
      if (local != glm::mat4(1.0f)) node.matrix = matrixValues(toGltf(local));
    }
  }

  // Creates the mesh on first use, because glTF does not allow a mesh without primitives; nodes
  // that draw nothing stay without one. The reference points into a vector and may dangle once
  // another mesh is added, so use it at once. The node must already be in index_.
  tinygltf::Mesh& meshOf(const SceneState::Node* n) {
    tinygltf::Node& node = model_.nodes[size_t(index_[n])];
    if (node.mesh < 0) {
      node.mesh = int(model_.meshes.size());
      model_.meshes.emplace_back();
      model_.meshes.back().name = node.name;
    }
    return model_.meshes[size_t(node.mesh)];
  }

  // ---- cameras ----------------------------------------------------------------------------
  // Each camera of the stack, once, from the projection it is drawn with (left-handed,
  // depth 0..1: element 10 is f / (f - n), 14 is -n f / (f - n)).
  void cameras() {
    std::set<const SceneState::Node*> done;
    for (const void* entry : scene_.cameraStack()) {
      const SceneState::Node* n = scene_.find(entry);
      // A camera may stand at several places of the stack. The insert comes last, so it is tried
      // only for entries that passed the other tests, and it fails on a repeat.
      if (n == nullptr || !kindInfo(*n).views || !n->read || !done.insert(n).second) continue;
      const glm::mat4 p = scene_.projectionMatrix(*n);
      // GLM indexes column first, so these are elements 10 and 14. With near 1 and far 2000, a is
      // 2000/1999 and b is -2000/1999; then -b / a gives back 1, and b / (1 - a) gives back 2000
      // because 1 - a is -1/1999.
      const double a = p[2][2], b = p[3][2];
      tinygltf::Camera camera;
      camera.type = "perspective";
      camera.name = nameOf(*n);
      // Element 5 is the cotangent of half the vertical angle: a value of 1 gives 2 * atan(1),
      // which is 90 degrees in radians.
      camera.perspective.yfov = 2 * std::atan(1.0 / p[1][1]);
      camera.perspective.aspectRatio = p[1][1] / p[0][0];
      camera.perspective.znear = -b / a;
      camera.perspective.zfar = b / (1 - a);
      const auto& q = camera.perspective;
      // Written as a negated test so that NaN is refused too. Infinity would pass zfar > znear and
      // needs its own check.
      if (!(q.yfov > 0 && q.aspectRatio > 0 && q.znear > 0 && q.zfar > q.znear) || !std::isfinite(q.zfar)) {
        notes_.push_back(camera.name + ": its projection gives no glTF camera");
        continue;
      }
      // The size before the push is the index the camera is about to get.
      model_.nodes[size_t(index_[n])].camera = int(model_.cameras.size());
      model_.cameras.push_back(std::move(camera));
    }
  }

  // ---- the sky ----------------------------------------------------------------------------
  // The renderer draws the sky around the eye at half the far distance whatever its
  // size; the file puts it there around the first camera, inside its far plane.
  void sky(const render::SceneFrame& frame) {
    // Without a view there is no eye to place the sky around, and it keeps its world matrix.
    if (frame.plan.views.empty()) return;
    const render::CameraView& view = frame.plan.views[0];
    const SceneState::Node* sky = nullptr;
    for (const DrawItem& item : view.sky) {
      if (item.hook >= 0) sky = frame.hooks[size_t(item.hook)].node;  // the faces after the first have none
      if (sky == nullptr || item.mesh == nullptr || item.part.count == 0) continue;
      const int primitive = this->primitive(item, nullptr);
      if (primitive < 0) continue;
      // Done once per sky, at its first exported face; later faces join the same node. The extent
      // is the largest coordinate of the bounds in any direction. Bounds of 5 with a far plane of
      // 2000 scale by 0.5 * 2000 / 5 = 200, which puts the faces 1000 away and a cube's corners
      // about 1732, still inside the far plane.
      if (!skyPlaced_.count(sky)) {
        float extent = 0;
        for (int i = 0; i < 3; ++i)
          extent = std::max({extent, std::fabs(item.mesh->bounds.min[i]), std::fabs(item.mesh->bounds.max[i])});
        // Read from right to left: scale the mesh, apply the item's own matrix, then move it to
        // the eye. An extent of 0 keeps scale 1 and avoids dividing by zero.
        skyPlaced_[sky] = glm::translate(glm::mat4(1.0f), view.eye) * item.model *
                          glm::scale(glm::mat4(1.0f), glm::vec3(extent > 0 ? 0.5f * view.farPlane / extent : 1));
      }
      meshOf(sky).primitives.push_back(primitives_[size_t(primitive)]);
    }
  }

  // ---- extras ----------------------------------------------------------------------------
  using Fields = tinygltf::Value::Object;
  static tinygltf::Value object(Fields fields) { return tinygltf::Value(std::move(fields)); }
  // JSON cannot hold NaN or infinity; 0 is written in their place.
  static tinygltf::Value number(double v) { return tinygltf::Value(std::isfinite(v) ? v : 0.0); }
  static tinygltf::Value vector(const glm::vec3& v) {
    return tinygltf::Value(tinygltf::Value::Array{number(v.x), number(v.y), number(v.z)});
  }

  // What the engine keeps of the node, in its own (left-handed) space, as the frame ended.
  tinygltf::Value nodeExtras(const SceneState::Node& n) const {
    // name is the one chosen by nameOf(), while engineName is the engine's own string and may be
    // empty.
    Fields f{{"name", tinygltf::Value(nameOf(n))},
             {"fixedValue", tinygltf::Value(n.fixedValue)},
             {"handle", tinygltf::Value(n.handle)},
             {"kind", tinygltf::Value(std::string(kindInfo(n).name))},
             {"engineName", tinygltf::Value(n.name)},
             {"visible", tinygltf::Value(n.visible)},
             {"drawn", tinygltf::Value(n.trulyVisible)},
             {"position", vector(n.position)},
             {"rotation", vector(n.rotation)},
             {"scale", vector(n.scale)},
             {"absolutePosition", vector(SceneState::absolutePosition(n))},
             {"parentFixedValue", tinygltf::Value(n.parentFixedValue)},
             {"useCollisions", tinygltf::Value(n.useCollisions)}};
    // Written when at least one radius is not 0, so a missing translation means no ellipsoid and
    // not a translation of zero.
    if (n.collisionRadius != glm::vec3(0)) {
      f["collisionRadius"] = vector(n.collisionRadius);
      f["collisionTranslation"] = vector(n.collisionTranslation);
    }
    return object(std::move(f));
  }

  // The debugging extras, each set under a node of its own at the root ("collision
  // ellipsoids", "camera frustums", "pick rays", "collision contacts") that an author
  // can hide; every one drawn with lines in the engine's world space.
  void debug() {
    std::vector<int> groups;
    // Adds the group node at once and returns its index, which linesNode() needs to attach
    // children. Linking to the scene waits until the end.
    auto group = [&](const char* name, const char* kind) {
      tinygltf::Node g;
      g.name = name;
      g.extras = object({{"debug", tinygltf::Value(std::string(kind))}});
      groups.push_back(int(model_.nodes.size()));
      model_.nodes.push_back(std::move(g));
      return groups.back();
    };
    const int ellipsoids = group("collision ellipsoids", "ellipsoids");
    for (const SceneState::Node* n : scene_.nodes()) {
      const glm::vec3 r = n->collisionRadius;
      if (!n->read || !(r.x > 0 || r.y > 0 || r.z > 0)) continue;
      // The translation is added along the world's axes and does not turn with the node.
      const glm::vec3 c = SceneState::absolutePosition(*n) + n->collisionTranslation;
      const float centre[3] = {c.x, c.y, c.z}, radius[3] = {r.x, r.y, r.z};
      linesNode(ellipsoids, nameOf(*n) + " collision ellipsoid", render::ellipsoidRings(centre, radius), n->fixedValue);
    }
    const int frustums = group("camera frustums", "frustums");
    std::set<const SceneState::Node*> seen;
    for (const void* entry : scene_.cameraStack()) {
      const SceneState::Node* n = scene_.find(entry);
      if (n == nullptr || !kindInfo(*n).views || !n->read || !seen.insert(n).second) continue;
      // The inverse of projection times view leads from clip space back to the world.
      const glm::mat4 toWorld = glm::inverse(scene_.projectionMatrix(*n) * scene_.viewMatrix(*n));
      std::vector<glm::vec3> corners;
      for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 2; ++x) {
            // Corner number is x + 2y + 4z with each 0 or 1. Sideways and up the clip range is -1
            // to 1, but depth runs from 0 to 1, so z is used as it is.
            const glm::vec4 p = toWorld * glm::vec4(x ? 1 : -1, y ? 1 : -1, float(z), 1);
            // An inverted projection leaves w different from 1; without the division the corners
            // would not lie in world units.
            corners.push_back(glm::vec3(p) / p.w);
          }
      std::vector<glm::vec3> lines;
      // Corners whose numbers differ in one bit share an edge. Taking a pair only from the end
      // where the bit is clear gives each of the 12 edges once: corner 0 joins 1, 2 and 4.
      for (int a = 0; a < 8; ++a)
        for (int bit : {1, 2, 4})
          if (!(a & bit)) lines.insert(lines.end(), {corners[size_t(a)], corners[size_t(a | bit)]});
      linesNode(frustums, nameOf(*n) + " frustum", lineMesh(lines, {255, 128, 0, 255}), n->fixedValue);
    }
    const int rays = group("pick rays", "picks");
    for (const engine::PickRay& ray : events_.picks) {
      const SceneState::Node* n = scene_.find(ray.camera);
      if (n == nullptr || !ray.cast) continue;
      // A ray that hit ends at the point; one that missed is drawn as long as its direction
      // vector.
      const glm::vec3 end = ray.hitFixedValue ? ray.point : ray.origin + ray.direction;
      std::vector<glm::vec3> lines = {ray.origin, end};
      // The cross grows with distance so that it stays visible: arms of 0.1 up to 20 units away,
      // and of 1 at 200 units.
      if (ray.hitFixedValue) cross(lines, ray.point, 0.1f * std::max(1.0f, glm::length(ray.point - ray.origin) / 20));
      linesNode(rays, nameOf(*n) + (ray.hitFixedValue ? " pick ray and point" : " pick ray (no hit)"),
                lineMesh(lines, {0, 255, 255, 255}), n->fixedValue);
    }
    const int contacts = group("collision contacts", "contacts");
    for (const engine::Contact& c : events_.contacts) {
      std::vector<glm::vec3> lines;
      const glm::vec3 at(c.collision.location.x, c.collision.location.y, c.collision.location.z);
      cross(lines, at, 0.25f);
      const SceneState::Node* n = nullptr;
      // Runs through to the end, so if several nodes carry the fixed value the last one gives the
      // name; with no match the contact is called a test.
      for (const SceneState::Node* candidate : scene_.nodes())
        if (candidate->fixedValue == c.fixedValue) n = candidate;
      std::string name = (n ? nameOf(*n) : "a test") + " meets ";
      const SceneState::Node* other = nullptr;
      if (c.collision.otherFixedValue)
        for (const SceneState::Node* candidate : scene_.nodes())
          if (candidate->fixedValue == *c.collision.otherFixedValue) other = candidate;
      name += other ? nameOf(*other) : "a node";
      linesNode(contacts, name, lineMesh(lines, {255, 0, 255, 255}), c.fixedValue);
    }
    // The groups become roots even when empty, so a reader of the file finds all four.
    for (int g : groups) model_.scenes[0].nodes.push_back(g);
  }

  // Appends six points, the ends of one segment along each axis. size is half a segment's length.
  static void cross(std::vector<glm::vec3>& lines, const glm::vec3& at, float size) {
    for (int k = 0; k < 3; ++k) {
      glm::vec3 d(0);
      d[k] = size;
      lines.insert(lines.end(), {at - d, at + d});
    }
  }

  // Lines between each pair of points, in one colour.
  static render::Mesh lineMesh(const std::vector<glm::vec3>& points, std::array<uint8_t, 4> colour) {
    render::Mesh mesh;
    mesh.topology = render::Topology::Lines;
    for (const glm::vec3& p : points) {
      render::Vertex v{};
      v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
      v.normal[1] = 1;
      std::copy(colour.begin(), colour.end(), v.colour);
      // Points are not shared, so the index is simply the vertex's own position, taken before the
      // push.
      mesh.indices.push_back(uint32_t(mesh.vertices.size()));
      mesh.vertices.push_back(v);
    }
    return mesh;
  }

  // A node of world-space lines under `group`, its extras naming the node it is about.
  void linesNode(int group, std::string name, render::Mesh mesh, int32_t fixedValue) {
    // Nothing to draw means no node, as a mesh without primitives would not be allowed.
    if (mesh.empty()) return;
    // A deque keeps its elements in place when it grows at the end, so the pointer taken next
    // stays good.
    debugMeshes_.push_back(std::move(mesh));
    DrawItem item;
    item.mesh = &debugMeshes_.back();
    item.part = {0, uint32_t(item.mesh->indices.size())};
    // Each line mesh needs an id of its own, or primitive() would take it for an earlier one and
    // return that geometry. Counting from 2 to the power 63 keeps them apart from mesh ids below
    // it.
    item.meshId = nextDebugMesh_++;
    item.state = render::debugLineState();
    const int primitive = this->primitive(item, nullptr);
    if (primitive < 0) return;
    tinygltf::Node node;
    node.name = std::move(name);
    node.extras = object({{"fixedValue", tinygltf::Value(fixedValue)}});
    node.mesh = int(model_.meshes.size());
    model_.meshes.emplace_back();
    model_.meshes.back().name = node.name;
    model_.meshes.back().primitives.push_back(primitives_[size_t(primitive)]);
    // The size before the push is the new node's index.
    model_.nodes[size_t(group)].children.push_back(int(model_.nodes.size()));
    model_.nodes.push_back(std::move(node));
  }

  // ---- meshes -----------------------------------------------------------------------------
  // One primitive of an item (its part of the mesh, with its material), kept for every
  // item that draws the same part the same way.
  int primitive(const DrawItem& item, const materials::MaterialRecord* record) {
    // -1 tells the caller that there is nothing to draw; each caller tests for it before indexing
    // primitives_.
    if (item.mesh == nullptr || item.part.count == 0) return -1;
    // Comes before the lookup because the material index is part of the key. The key has no
    // drawing mode of its own: wireframe and point cloud belong to item.state, which material()
    // compares.
    const int material = this->material(item.state, record);
    const auto key = std::make_tuple(item.meshId, item.meshRevision, item.part.first, item.part.count, material);
    const auto known = primitiveIndex_.find(key);
    if (known != primitiveIndex_.end()) return known->second;

    const render::Mesh& mesh = *item.mesh;
    // A part that claims more than the mesh holds is cut at the mesh's last index.
    const uint32_t end = std::min<uint32_t>(item.part.first + item.part.count, uint32_t(mesh.indices.size()));
    std::vector<uint32_t> indices(mesh.indices.begin() + item.part.first, mesh.indices.begin() + end);
    tinygltf::Primitive p;
    p.material = material;
    if (mesh.topology == render::Topology::Lines) {
      p.mode = TINYGLTF_MODE_LINE;
    } else if (item.state.pointCloud) {
      p.mode = TINYGLTF_MODE_POINTS;
      // A point cloud needs each vertex once, however many triangles use it: 0 1 2 2 1 3 becomes 0
      // 1 2 3. unique() drops only neighbours, hence the sort.
      std::sort(indices.begin(), indices.end());
      indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    } else if (item.state.wireframe) {
      p.mode = TINYGLTF_MODE_LINE;
      indices = edges(indices);
    } else {
      p.mode = TINYGLTF_MODE_TRIANGLES;
      // Going from left-handed to right-handed space mirrors the geometry, which would turn front
      // faces into back faces if the order stayed.
      reverseWinding(indices);
    }
    // Can happen to a wireframe whose triangles have all three corners at one index, since edges()
    // drops such pairs.
    if (indices.empty()) return -1;
    const Attributes& a = attributes(item);
    p.attributes["POSITION"] = a.position;
    if (p.mode == TINYGLTF_MODE_TRIANGLES) {
      p.attributes["NORMAL"] = a.normal;
      p.attributes["TEXCOORD_0"] = a.uv;
    }
    // Colours go along in each mode, but only where the mesh has some; -1 means it is plain white.
    if (a.colour >= 0) p.attributes["COLOR_0"] = a.colour;
    // Four bytes per index, matching the unsigned int component type.
    p.indices = accessor(view(indices.data(), indices.size() * 4, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, indices.size(), TINYGLTF_TYPE_SCALAR);
    primitiveIndex_[key] = int(primitives_.size());
    primitives_.push_back(std::move(p));
    return int(primitives_.size()) - 1;
  }

  // The edges of a triangle list, each once, as a line list.
  static std::vector<uint32_t> edges(const std::vector<uint32_t>& triangles) {
    std::set<std::pair<uint32_t, uint32_t>> seen;
    std::vector<uint32_t> lines;
    // Written as i + 2 < size so that an empty list does not wrap below zero; one or two indices
    // left over at the end are ignored.
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
      for (int e = 0; e < 3; ++e) {
        uint32_t a = triangles[i + size_t(e)], b = triangles[i + size_t((e + 1) % 3)];
        // The pair is stored smaller number first, so an edge that two triangles run in opposite
        // directions counts once: 0 1 2 and 2 1 3 give five edges, not six.
        if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second) continue;
        lines.push_back(a);
        lines.push_back(b);
      }
    return lines;
  }

  // Accessor indices, with -1 for an attribute the mesh does not have.
  struct Attributes {
    int position = -1, normal = -1, uv = -1, colour = -1;
  };

  // The vertices of a mesh, in glTF's space, written once for all its parts.
  const Attributes& attributes(const DrawItem& item) {
    const auto key = std::make_pair(item.meshId, item.meshRevision);
    const auto known = attributes_.find(key);
    if (known != attributes_.end()) return known->second;
    const std::vector<render::Vertex>& vertices = item.mesh->vertices;
    std::vector<float> positions, normals, uvs;
    std::vector<uint8_t> colours;
    bool coloured = false;
    // The reversed infinities let the first vertex set both bounds. glTF requires these bounds for
    // positions.
    std::vector<double> low(3, INFINITY), high(3, -INFINITY);
    for (const render::Vertex& v : vertices) {
      glm::vec3 p = toGltf(glm::vec3(v.position[0], v.position[1], v.position[2]));
      for (int k = 0; k < 3; ++k) {
        // Must come before the bounds are updated, so that neither the positions nor their limits
        // hold a value that is not finite.
        if (!std::isfinite(p[k])) p[k] = 0;
        low[size_t(k)] = std::min(low[size_t(k)], double(p[k]));
        high[size_t(k)] = std::max(high[size_t(k)], double(p[k]));
      }
      positions.insert(positions.end(), {p.x, p.y, p.z});
      // glTF asks for unit normals; a point where the generator has none (a cone's tip)
      // gets one straight up.
      glm::vec3 n = toGltf(glm::vec3(v.normal[0], v.normal[1], v.normal[2]));
      const float length = glm::length(n);
      n = std::isfinite(length) && length > 1e-6f ? n / length : glm::vec3(0, 1, 0);
      normals.insert(normals.end(), {n.x, n.y, n.z});
      uvs.insert(uvs.end(), {std::isfinite(v.uv[0]) ? v.uv[0] : 0, std::isfinite(v.uv[1]) ? v.uv[1] : 0});
      colours.insert(colours.end(), v.colour, v.colour + 4);
      // White is neutral in glTF, where vertex colours multiply the base colour, so a mesh that is
      // opaque white throughout goes without them.
      coloured = coloured || v.colour[0] != 255 || v.colour[1] != 255 || v.colour[2] != 255 || v.colour[3] != 255;
    }
    Attributes a;
    const size_t count = vertices.size();
    a.position = accessor(view(positions.data(), positions.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                          TINYGLTF_COMPONENT_TYPE_FLOAT, count, TINYGLTF_TYPE_VEC3);
    model_.accessors[size_t(a.position)].minValues = low;
    model_.accessors[size_t(a.position)].maxValues = high;
    a.normal = accessor(view(normals.data(), normals.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER),
                        TINYGLTF_COMPONENT_TYPE_FLOAT, count, TINYGLTF_TYPE_VEC3);
    a.uv = accessor(view(uvs.data(), uvs.size() * 4, TINYGLTF_TARGET_ARRAY_BUFFER), TINYGLTF_COMPONENT_TYPE_FLOAT,
                    count, TINYGLTF_TYPE_VEC2);
    if (coloured) {
      a.colour = accessor(view(colours.data(), colours.size(), TINYGLTF_TARGET_ARRAY_BUFFER),
                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, count, TINYGLTF_TYPE_VEC4);
      // Makes a reader take the bytes 0 to 255 as 0 to 1.
      model_.accessors[size_t(a.colour)].normalized = true;
    }
    return attributes_[key] = a;
  }

  // ---- the buffer -------------------------------------------------------------------------
  int view(const void* data, size_t bytes, int target) {
    std::vector<unsigned char>& bin = model_.buffers[0].data;
    // Rounds the end up to a multiple of 4, since the floats and 32-bit indices that follow must
    // be aligned: 10 bytes become 12, and 12 stay 12. It matters after an image, whose length can
    // be anything.
    bin.resize((bin.size() + 3) & ~size_t(3), 0);
    tinygltf::BufferView v;
    v.buffer = 0;
    v.byteOffset = bin.size();
    v.byteLength = bytes;
    v.target = target;
    const auto* from = static_cast<const unsigned char*>(data);
    bin.insert(bin.end(), from, from + bytes);
    model_.bufferViews.push_back(v);
    return int(model_.bufferViews.size()) - 1;
  }

  // Leaves the accessor's own offset at 0, so it starts where its buffer view starts; each
  // attribute has a view to itself.
  int accessor(int bufferView, int componentType, size_t count, int type) {
    tinygltf::Accessor a;
    a.bufferView = bufferView;
    a.componentType = componentType;
    a.count = count;
    a.type = type;
    model_.accessors.push_back(std::move(a));
    return int(model_.accessors.size()) - 1;
  }

  // ---- materials --------------------------------------------------------------------------
  // The fixed-function state as a PBR material: the diffuse colour the renderer uses
  // (the white vertex colours where they stand in for it) as the base colour, the
  // emissive colour as emissive, the first texture slot as the base colour texture.
  int material(const DrawState& s, const materials::MaterialRecord* record) {
    std::string name = "default material";
    // strnlen stops at the end of the field, so a name that fills it without a terminating zero is
    // still read correctly.
    if (record != nullptr) name.assign(record->name, strnlen(record->name, sizeof record->name));
    // materialStates_ runs parallel to model_.materials. Equal states under different names stay
    // separate materials, so the names survive in the file.
    for (size_t i = 0; i < materialStates_.size(); ++i)
      if (materialStates_[i] == s && model_.materials[i].name == name) return int(i);
    tinygltf::Material m;
    m.name = name;
    const bool vertexDiffuse =
        s.vertexColour == render::VertexColour::Diffuse || s.vertexColour == render::VertexColour::DiffuseAndAmbient;
    // White leaves the vertex colours to carry the colour by themselves, while the opacity still
    // comes from the diffuse colour.
    const render::Colour base = vertexDiffuse ? render::Colour{1, 1, 1, s.diffuse.a} : s.diffuse;
    // Alpha is a share and not a colour, so it is clamped but not converted to linear.
    m.pbrMetallicRoughness.baseColorFactor = {linear(base.r), linear(base.g), linear(base.b), unit(base.a)};
    // No metal, as the fixed-function state has no such notion. For the roughness set next, a
    // power of 32 gives 1 - sqrt(0.25) = 0.5, and 128 or more ends at the floor of 0.05.
    m.pbrMetallicRoughness.metallicFactor = 0;
    // A specular power from 0 (no highlight: rough) up to 128 (a sharp one: smooth).
    m.pbrMetallicRoughness.roughnessFactor = s.shininess > 0 && std::isfinite(s.shininess)
                                                 ? std::clamp(1.0 - std::sqrt(s.shininess / 128.0), 0.05, 1.0)
                                                 : 1.0;
    m.emissiveFactor = {linear(s.emissive.r), linear(s.emissive.g), linear(s.emissive.b)};
    switch (s.blend) {
      case render::Blend::Opaque: m.alphaMode = "OPAQUE"; break;
      case render::Blend::AlphaTest:
        m.alphaMode = "MASK";
        m.alphaCutoff = 0.5;
        break;
      case render::Blend::Add:
      case render::Blend::Alpha:
      // glTF knows a single kind of blending, so additive drawing comes out as ordinary
      // transparency.
      case render::Blend::VertexAlpha: m.alphaMode = "BLEND"; break;
    }
    // Only the back culled is glTF's single side; the front culled, or nothing, draws
    // both sides here.
    m.doubleSided = !(s.cullBack && !s.cullFront);
    if (s.cullFront && !s.cullBack) notes_.push_back(name + ": the front faces are culled: exported with both sides");
    if (!s.lighting) {
      // The extension has no settings; an empty object is enough to switch it on.
      m.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
      used("KHR_materials_unlit");
    }
    const render::TextureSlot& slot = s.slots[0];
    // Image 0 means no texture. A render target is noted instead of looked up as an image.
    if (slot.renderTarget) notes_.push_back(name + ": a render target is not exported");
    else if (slot.image != 0) m.pbrMetallicRoughness.baseColorTexture.index = texture(slot);
    // Both lists must grow together, or the search at the top would compare the wrong state.
    model_.materials.push_back(std::move(m));
    materialStates_.push_back(s);
    return int(model_.materials.size()) - 1;
  }

  // glTF wants each extension named once for the file, however many materials use it.
  void used(const std::string& extension) {
    if (std::find(model_.extensionsUsed.begin(), model_.extensionsUsed.end(), extension) == model_.extensionsUsed.end())
      model_.extensionsUsed.push_back(extension);
  }

  // The image, embedded as PNG once, sampled as the slot says; -1 when the host has no
  // such image.
  int texture(const render::TextureSlot& slot) {
    const int image = this->image(slot.image);
    // -1 is what tinygltf takes as no texture, so the material stays valid without the image.
    if (image < 0) return -1;
    tinygltf::Sampler sampler;
    sampler.wrapS = sampler.wrapT = wrapMode(slot.sampling.wrap);
    switch (slot.sampling.filter) {
      case render::Filter::Nearest:
        sampler.magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
        sampler.minFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
        break;
      case render::Filter::Bilinear:
        sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST;
        break;
      case render::Filter::Trilinear:
        sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
        break;
    }
    int samplerIndex = -1;
    // Equal samplers are shared, so textures that differ only in their image use one entry.
    for (size_t i = 0; i < model_.samplers.size(); ++i)
      if (model_.samplers[i] == sampler) samplerIndex = int(i);
    if (samplerIndex < 0) {
      samplerIndex = int(model_.samplers.size());
      model_.samplers.push_back(sampler);
    }
    // A texture is the pair of image and sampler: the same image with another filter gets a second
    // texture, but its pixels are stored once.
    for (size_t i = 0; i < model_.textures.size(); ++i)
      if (model_.textures[i].source == image && model_.textures[i].sampler == samplerIndex) return int(i);
    tinygltf::Texture t;
    t.source = image;
    t.sampler = samplerIndex;
    model_.textures.push_back(t);
    return int(model_.textures.size()) - 1;
  }

  int image(uint16_t id) {
    // A failed lookup is remembered as -1 too, so a missing image is asked for and noted once.
    const auto known = imageIndex_.find(id);
    if (known != imageIndex_.end()) return known->second;
    const render::ImagePixels pixels = images_ ? images_(id) : render::ImagePixels{};
    int index = -1;
    if (pixels.width > 0 && pixels.height > 0 && pixels.rgba != nullptr) {
      const std::vector<unsigned char> png = pngBytes(pixels.width, pixels.height, pixels.rgba);
      tinygltf::Image image;
      image.name = "image " + std::to_string(id);
      image.mimeType = "image/png";
      // Target 0 marks a view that is neither vertices nor indices.
      image.bufferView = view(png.data(), png.size(), 0);
      index = int(model_.images.size());
      model_.images.push_back(std::move(image));
    } else {
      notes_.push_back("image " + std::to_string(id) + " is not in the host's bank: exported without it");
    }
    return imageIndex_[id] = index;
  }

  const SceneState& scene_;
  const ImageSource& images_;
  const Names& names_;
  const FrameEvents& events_;
  std::vector<std::string>& notes_;
  std::deque<render::Mesh> debugMeshes_;  // the extras' own lines, alive until the file is written
  // Starts at the top bit, in the upper half of the id range.
  uint64_t nextDebugMesh_ = uint64_t(1) << 63;
  tinygltf::Model model_;
  // Each scene node's place in model_.nodes, filled by nodes() before anything reads it.
  std::map<const SceneState::Node*, int> index_;
  std::map<const SceneState::Node*, glm::mat4> skyPlaced_;  // the sky, around the first camera
  // The finished primitives, copied into meshes as needed; primitiveIndex_ points into this list.
  std::vector<tinygltf::Primitive> primitives_;
  // Keyed by mesh id, revision, first index, index count and material, so a mesh changed under the
  // same id is written anew.
  std::map<std::tuple<uint64_t, uint64_t, uint32_t, uint32_t, int>, int> primitiveIndex_;
  std::map<std::pair<uint64_t, uint64_t>, Attributes> attributes_;
  std::vector<DrawState> materialStates_;
  std::map<uint16_t, int> imageIndex_;
};

}  // namespace

// Returns the bytes of the binary file in a string, which may contain zeros. Notes are appended,
// and what the caller already had in the list stays.
std::string frameGlb(const SceneState& scene, render::MeshCache& cache, const ImageSource& images, const Names& names,
                     const FrameEvents& events, std::vector<std::string>& notes) {
  // The plan is held here for the whole export, because the writer reads its items and hooks while
  // it works.
  const render::SceneFrame frame = frameGeometry(scene, cache);
  return Writer(scene, images, names, events, notes).write(frame);
}

}  // namespace ombrix::gltf
