/*
 * Walks the camera stack and gives each camera that draws a view with matrices and draw items.
 * planFrame hands one SceneFrame to a Planner, whose methods write into it: a draw from a camera's
 * list first goes into the hooks, and its index there becomes the hook of a plan item. Debug lines
 * carry hook -1. World matrices and visibility are read as SceneState::compose left them, so
 * changed nodes must be composed beforehand.
 */
#include "engine/render/scene_frame.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/geometry/scene_geometry.h"
#include "engine/node_kinds.h"

namespace ombrix::render {
namespace {

using engine::kindInfo;
using engine::Picture;
using engine::SceneState;

// The mesh slots a node keeps in the cache.
enum Which : int { kBounds = 2, kEllipsoid = 3 };

// How notes name a node: by the name the engine keeps for it, else by its object.
std::string label(const SceneState::Node& n) {
  return n.name.empty() ? "node " + std::to_string(n.fixedValue) : n.name;
}

// The far plane of a perspective matrix of the engine's (left-handed, depth 0..1:
// element 10 is f / (f - n), element 14 is -n f / (f - n)).
float farPlaneOf(const glm::mat4& p) {
  // The two elements give the far plane back: with near 1 and far 1001, a is 1.001 and b is
  // -1.001, so 1.001 / 0.001 gives 1001. A far plane so distant that a rounds to 1 is taken as
  // 1000.
  const float a = p[2][2], b = p[3][2];
  const float far = a != 1 ? -b / (a - 1) : 1000.0f;
  return std::isfinite(far) && far > 0 ? far : 1000.0f;
}

// The sky is drawn unlit, both sides, behind everything, its image stopping at its edges.
DrawState skyState(uint16_t image) {
  DrawState s;
  s.lighting = false;
  s.vertexColour = VertexColour::None;
  s.cullBack = false;
  s.depth = DepthTest::Off;
  s.depthWrite = false;
  s.slots[0].image = image;
  s.slots[0].sampling.wrap = Wrap::ClampToEdge;
  return s;
}

class Planner {
 public:
  Planner(const SceneState& scene, MeshCache& cache, SceneFrame& frame) : scene_(scene), cache_(cache), frame_(frame) {}

  void view(const SceneState::Node& camera) {
    const engine::Viewport rect = scene_.viewport(camera);
    FramePlan& plan = frame_.plan;
    // Only a note: the view is planned all the same, because its draws still need their hooks.
    // Touching edges count as outside: in a picture 640 wide, x = 640 is out.
    if (rect.width <= 0 || rect.height <= 0 || rect.x >= plan.width || rect.y >= plan.height ||
        rect.x + rect.width <= 0 || rect.y + rect.height <= 0) {
      note(label(camera) + ": its rectangle " + std::to_string(rect.x) + ", " + std::to_string(rect.y) + " " +
           std::to_string(rect.width) + " x " + std::to_string(rect.height) + " lies outside the picture");
    }
    CameraView v;
    v.x = rect.x, v.y = rect.y, v.width = rect.width, v.height = rect.height;
    v.view = scene_.viewMatrix(camera);
    v.projection = scene_.projectionMatrix(camera);
    v.eye = SceneState::absolutePosition(camera);
    v.farPlane = farPlaneOf(v.projection);
    for (const SceneState::DrawItem& item : scene_.drawList(camera)) {
      const int32_t hook = int32_t(frame_.hooks.size());
      frame_.hooks.push_back(item);
      if (kindInfo(*item.node).picture == Picture::Sky) sky(*item.node, hook, v);
      else node(item, hook, v);
    }
    plan.views.push_back(std::move(v));
  }

  void note(std::string text) { frame_.plan.notes.push_back(std::move(text)); }

 private:
  static DrawItem placed(const Mesh& mesh, uint64_t id, uint64_t revision, MeshPart part, const glm::mat4& model,
                         int32_t hook) {
    DrawItem d;
    d.mesh = &mesh;
    d.meshId = id;
    d.meshRevision = revision;
    d.part = part;
    d.model = model;
    d.hook = hook;
    return d;
  }
  static DrawItem placed(const CachedMesh& m, MeshPart part, const glm::mat4& model, int32_t hook) {
    return placed(m.mesh, m.id, m.revision, part, model, hook);
  }

  // The node's mesh from the scene's geometry, and what its build had to say.
  geometry::SceneGeometry::Drawn mesh(const SceneState::Node& n) {
    geometry::SceneGeometry& g = scene_.geometry();
    // Runs for each draw, so a node with three material slots adds its notes three times per
    // camera; SceneRenderer::drawFrame passes each text on once.
    for (const std::string& note : g.shape(n).notes) frame_.plan.notes.push_back(note);
    return g.drawn(n);
  }

  // The sky's mesh: the dome, or the box's six faces as six parts, each with its image.
  void sky(const SceneState::Node& n, int32_t hook, CameraView& v) {
    const size_t before = v.sky.size();
    const glm::mat4 model = geometry::skyMatrix(n);
    const geometry::SceneGeometry::Drawn m = mesh(n);
    if (n.skyType == sky::SkyType::Dome) {
      DrawItem d = placed(*m.mesh, m.id, m.revision, m.mesh->part(0), model, hook);
      d.state = skyState(n.skyDome);
      v.sky.push_back(d);
    } else {
      for (int face = 0; face < kSkyFaces; ++face) {
        if (n.skyFaces[face] == 0) continue;
        // A sky is one draw to the engine, so only the first face with an image carries the hook:
        // with images on faces 1 and 3 alone, face 1 gets it and face 3 gets -1.
        DrawItem d = placed(*m.mesh, m.id, m.revision, m.mesh->part(face), model, v.sky.size() == before ? hook : -1);
        d.state = skyState(n.skyFaces[face]);
        v.sky.push_back(d);
      }
    }
    if (v.sky.size() == before) {  // nothing to show: the engine still hears of the draw
      DrawItem d;
      d.hook = hook;
      v.sky.push_back(d);
    }
  }

  void node(const SceneState::DrawItem& item, int32_t hook, CameraView& v) {
    const SceneState::Node& n = *item.node;
    const geometry::SceneGeometry::Drawn m = mesh(n);
    DrawItem d = placed(*m.mesh, m.id, m.revision, m.mesh->part(item.slot), n.world, hook);
    d.state = drawState(item.material, frame_.plan.notes);
    v.items.push_back(d);
    // drawList gives a node's slots in ascending order and culls the node as a whole, so waiting
    // for the last slot (slot 2 of 3) adds the lines once per view.
    if (n.debug && item.slot + 1 == SceneState::materialSlotCount(n)) debugLines(n, v);
  }

  // "Draw Debug Data": the mesh's bounds and axes in the node's space, and the
  // collision ellipsoid where the engine tests it.
  void debugLines(const SceneState::Node& n, CameraView& v) {
    const geometry::Box local = scene_.geometry().localBounds(n);
    Bounds b;
    b.empty = local.empty();
    for (int k = 0; k < 3 && !b.empty; ++k) b.min[k] = local.low[k], b.max[k] = local.high[k];
    const CachedMesh& box = cache_.mesh(n.runData, kBounds, n.shapeRevision, [&] { return boundsAndAxes(b); });
    DrawItem d = placed(box, box.mesh.part(0), n.world, -1);
    d.state = debugLineState();
    v.items.push_back(d);

    const glm::vec3 radius = n.collisionRadius;
    // One positive radius is enough: (0, 5, 0) gets rings, (0, 0, 0) none, and a NaN counts as not
    // positive.
    if (!(radius.x > 0 || radius.y > 0 || radius.z > 0)) return;
    const glm::vec3 centre = SceneState::absolutePosition(n) + n.collisionTranslation;
    const float c[3] = {centre.x, centre.y, centre.z}, r[3] = {radius.x, radius.y, radius.z};
    uint64_t key = 0;
    // Hashes the bits of the six floats; converting the values instead would turn 0.25 and 0.5
    // both into 0. The multiplier is odd, so a change of any single float gives another key.
    for (float f : {c[0], c[1], c[2], r[0], r[1], r[2]}) {
      uint32_t bits = 0;
      std::memcpy(&bits, &f, 4);
      key = key * 1000003u + bits;
    }
    // The centre is already a world position, so the rings are built in world space and placed by
    // the identity; a node that moves therefore needs a new key.
    const CachedMesh& rings = cache_.mesh(n.runData, kEllipsoid, key, [&] { return ellipsoidRings(c, r); });
    DrawItem e = placed(rings, rings.mesh.part(0), glm::mat4(1.0f), -1);
    e.state = debugLineState();
    v.items.push_back(e);
  }

  const SceneState& scene_;
  MeshCache& cache_;
  SceneFrame& frame_;
};

}  // namespace

SceneFrame planFrame(const SceneState& scene, MeshCache& cache, int width, int height) {
  SceneFrame frame;
  frame.plan.width = width;
  frame.plan.height = height;
  frame.plan.releasedImages = scene.releasedImages();
  Planner planner(scene, cache, frame);
  const std::vector<const void*>& stack = scene.cameraStack();
  bool hidden = false;
  for (size_t i = 0; i < stack.size(); ++i) {
    // The stack holds bare addresses, and SceneState::forget leaves them in it, so an entry is
    // looked up before anything is read through it.
    const SceneState::Node* camera = scene.find(stack[i]);
    if (camera == nullptr || !kindInfo(*camera).views || !camera->read) {
      planner.note("camera stack entry " + std::to_string(i) + " is no camera of this engine's scene: not drawn");
      continue;
    }
    if (!SceneState::cameraDraws(camera)) {
      planner.note(label(*camera) + " is not visible: it draws nothing");
      hidden = true;
      continue;
    }
    planner.view(*camera);
  }
  if (frame.plan.views.empty())
    planner.note(hidden ? "every camera of the stack is hidden: only the background is drawn"
                        : "no camera in the stack: only the background is drawn");
  // Comes after the last view, once the meshes this plan points to have been asked for.
  cache.sweep();
  return frame;
}

}  // namespace ombrix::render
