#include "engine/render/scene_frame.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/node_kinds.h"

namespace ombrix::render {
namespace {

using engine::kindInfo;
using engine::Picture;
using engine::SceneState;

// The mesh slots a node keeps in the cache.
enum Which : int { kShape = 0, kWater = 1, kBounds = 2, kEllipsoid = 3, kDome = 4, kFace = 8 };

// How notes name a node: by the name the engine keeps for it, else by its object.
std::string label(const SceneState::Node& n) {
  return n.name.empty() ? "node " + std::to_string(n.fixedValue) : n.name;
}

// A note for every count the engine had to bring into its bounds, given when the mesh
// is built.
void countNotes(const SceneState::Node& n, const engine::MeshCounts& m, Notes& notes) {
  for (const engine::CountSetting& c : kindInfo(n).countSettings(n, m))
    if (c.setting != c.used)
      notes.push_back(label(n) + ": " + c.name + " " + std::to_string(c.setting) + " drawn as " + std::to_string(c.used));
}

// Notes from a mesh build name the node they are about.
Mesh built(const SceneState::Node& n, Notes& notes, Mesh (*make)(const SceneState::Node&, Notes&)) {
  Notes mine;
  countNotes(n, SceneState::meshCounts(n), mine);
  Mesh mesh = make(n, mine);
  for (std::string& note : mine) notes.push_back(note.rfind(label(n) + ":", 0) == 0 ? note : label(n) + ": " + note);
  return mesh;
}

// The far plane of a perspective matrix of the engine's (left-handed, depth 0..1:
// element 10 is f / (f - n), element 14 is -n f / (f - n)).
float farPlaneOf(const glm::mat4& p) {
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
    if (rect.width <= 0 || rect.height <= 0 || rect.x >= plan.width || rect.y >= plan.height || rect.x + rect.width <= 0 ||
        rect.y + rect.height <= 0) {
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
  static DrawItem placed(const CachedMesh& m, MeshPart part, const glm::mat4& model, int32_t hook) {
    DrawItem d;
    d.mesh = &m.mesh;
    d.meshId = m.id;
    d.meshRevision = m.revision;
    d.part = part;
    d.model = model;
    d.hook = hook;
    return d;
  }

  // The sky turns with its rotation and stretches with its scale. Its scale has no
  // editor setting, so a stored game may hold 0 there: an axis of no size (or not a
  // number) counts as 1, or the sky would vanish.
  static glm::mat4 skyMatrix(const SceneState::Node& n) {
    SceneState::Node turned = n;
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(turned.scale[k]) || turned.scale[k] == 0) turned.scale[k] = 1;
    return SceneState::localMatrix(turned);
  }

  void sky(const SceneState::Node& n, int32_t hook, CameraView& v) {
    const size_t before = v.sky.size();
    const glm::mat4 model = skyMatrix(n);
    if (n.skyType == sky::SkyType::Dome) {
      const CachedMesh& m = cache_.mesh(n.runData, kDome, n.shapeRevision, [&] {
        return built(n, frame_.plan.notes, [](const SceneState::Node& s, Notes& notes) {
          return skyDome({s.domeTextureHeight, s.domeSpherePart, s.domeRadius}, SceneState::meshCounts(s), notes);
        });
      });
      DrawItem d = placed(m, m.mesh.part(0), model, hook);
      d.state = skyState(n.skyDome);
      v.sky.push_back(d);
    } else {
      for (int face = 0; face < kSkyFaces; ++face) {
        if (n.skyFaces[face] == 0) continue;
        const CachedMesh& m = cache_.mesh(nullptr, kFace + face, 0, [face] { return skyBoxFace(SkyFace(face)); });
        DrawItem d = placed(m, m.mesh.part(0), model, v.sky.size() == before ? hook : -1);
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
    const CachedMesh* m = nullptr;
    if (kindInfo(n).picture == Picture::Water) {
      CachedMesh& water = cache_.moving(n.runData, kWater, n.shapeRevision, [&] {
        return built(n, frame_.plan.notes, [](const SceneState::Node& w, Notes& notes) {
          return waterGrid(w.water, SceneState::meshCounts(w), notes);
        });
      });
      animateWater(water.mesh, {n.water.waveHeight, n.water.waveSpacing, n.water.waveLength}, scene_.time());
      m = &water;
    } else {
      m = &cache_.mesh(n.runData, kShape, n.shapeRevision, [&] {
        return built(n, frame_.plan.notes, [](const SceneState::Node& p, Notes& notes) {
          return primitiveMesh(int16_t(p.shapeType), p.shape, SceneState::meshCounts(p), notes);
        });
      });
    }
    DrawItem d = placed(*m, m->mesh.part(item.slot), n.world, hook);
    d.state = drawState(item.material, frame_.plan.notes);
    v.items.push_back(d);
    if (n.debug && item.slot + 1 == SceneState::materialSlotCount(n)) debugLines(n, v);
  }

  // "Draw Debug Data": the mesh's bounds and axes in the node's space, and the
  // collision ellipsoid where the engine tests it.
  void debugLines(const SceneState::Node& n, CameraView& v) {
    glm::vec3 low, high;
    SceneState::localBounds(n, low, high);
    Bounds b;
    b.empty = false;
    for (int k = 0; k < 3; ++k) b.min[k] = low[k], b.max[k] = high[k];
    const CachedMesh& box = cache_.mesh(n.runData, kBounds, n.shapeRevision, [&] { return boundsAndAxes(b); });
    DrawItem d = placed(box, box.mesh.part(0), n.world, -1);
    d.state = debugLineState();
    v.items.push_back(d);

    const glm::vec3 radius = n.collisionRadius;
    if (!(radius.x > 0 || radius.y > 0 || radius.z > 0)) return;
    const glm::vec3 centre = SceneState::absolutePosition(n) + n.collisionTranslation;
    const float c[3] = {centre.x, centre.y, centre.z}, r[3] = {radius.x, radius.y, radius.z};
    uint64_t key = 0;
    for (float f : {c[0], c[1], c[2], r[0], r[1], r[2]}) {
      uint32_t bits = 0;
      std::memcpy(&bits, &f, 4);
      key = key * 1000003u + bits;
    }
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
  for (size_t i = 0; i < stack.size(); ++i) {
    const SceneState::Node* camera = scene.find(stack[i]);
    if (camera == nullptr || !kindInfo(*camera).views || !camera->read) {
      planner.note("camera stack entry " + std::to_string(i) + " is no camera of this engine's scene: not drawn");
      continue;
    }
    planner.view(*camera);
  }
  if (frame.plan.views.empty()) planner.note("no camera in the stack: only the background is drawn");
  cache.sweep();
  return frame;
}

}  // namespace ombrix::render
