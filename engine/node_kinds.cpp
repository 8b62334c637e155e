// The engine's kinds of node: each kind's reading and mesh measures, then the table of
// kinds that names them.
#include "engine/node_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "camera/layout.h"
#include "engine/geometry/meshes.h"
#include "primitive/layout.h"
#include "sky/layout.h"
#include "water/layout.h"

namespace ombrix::engine {

namespace {

glm::vec3 vec(const Vec3& v) { return {v.x, v.y, v.z}; }

int32_t clampCount(int32_t value, int32_t low, int32_t high) { return std::clamp(value, low, high); }

// The bounds of the tessellation counts: a mesh of the largest counts stays a few
// million triangles.
constexpr int32_t kMaxSegments = 1024;
constexpr int32_t kMaxSphereSegments = 256;
constexpr int32_t kMaxTiles = 1024;

template <class Record>
const Record& as(const void* runData) {
  return *static_cast<const Record*>(runData);
}

int32_t noSlots(const SceneState::Node&) { return 0; }
int32_t oneSlot(const SceneState::Node&) { return 1; }
std::vector<CountSetting> noCountSettings(const SceneState::Node&, const MeshCounts&) { return {}; }

// ---- camera -------------------------------------------------------------------------

// The camera's rectangle is its object's in the host's frame: the header's place and size.
void readCameraRectangle(SceneState::Node& n, const void* runData) {
  const auto& r = as<camera::CameraRunData>(runData);
  n.viewport = {r.host.x, r.host.y, r.host.width, r.host.height};
}

void readCamera(SceneState::Node& n, const void* runData) {
  const auto& r = as<camera::CameraRunData>(runData);
  n.camera.target = vec(r.target);
  n.camera.upVector = vec(r.upVector);
  n.camera.fieldOfView = r.fieldOfView;
  n.camera.aspectRatio = r.aspectRatio;
  n.camera.nearPlane = r.nearPlane;
  n.camera.farPlane = r.farPlane;
  n.camera.bindTargetAndRotation = r.bindTargetAndRotation != 0;
  n.camera.lastSet = static_cast<camera::LastSet>(r.lastSet);
  n.camera.constantPick = r.constantPick != 0;
  readCameraRectangle(n, runData);
}

MeshCounts cameraCounts(const SceneState::Node&) { return {}; }
int64_t cameraTriangles(const SceneState::Node&, const MeshCounts&, int32_t) { return 0; }

// ---- primitive ----------------------------------------------------------------------

void readPrimitive(SceneState::Node& n, const void* runData) {
  const auto& r = as<primitive::PrimitiveRunData>(runData);
  const auto type = static_cast<primitive::PrimitiveType>(r.primitiveType);
  if (r.shapeChanged != 0 || type != n.shapeType || std::memcmp(&r.shape, &n.shape, sizeof n.shape) != 0 ||
      n.updates == 1)
    ++n.shapeRevision;
  n.shapeType = type;
  n.shape = r.shape;
  // The node sets the flag when it changed the shape; the engine clears it in its
  // frame processing, once the frame's meshes are built.
}

// Sphere: `segments` around (the polygon count, 4..256), segments / 2 rings (at least
// 2), a fan at each pole. Cylinder: `segments` sides (3..1024) and two capping fans.
// Cone: sides and a base fan. Tube: outer and inner walls and two rings. Arrow: a
// cylinder shaft of the cylinder tessellation and a cone head of the cone tessellation.
// Plane: tiles X by tiles Y (1..1024 each).
MeshCounts primitiveCounts(const SceneState::Node& n) {
  MeshCounts m;
  switch (n.shapeType) {
    case primitive::PrimitiveType::Sphere:
      m.segments = clampCount(n.shape.spherePolygonCount, 4, kMaxSphereSegments);
      m.rings = std::max(2, m.segments / 2);
      break;
    case primitive::PrimitiveType::Arrow:
      m.segments = clampCount(n.shape.cylinderTesselation, 3, kMaxSegments);
      m.headSegments = clampCount(n.shape.coneTesselation, 3, kMaxSegments);
      break;
    case primitive::PrimitiveType::Cylinder:
    case primitive::PrimitiveType::Tube: m.segments = clampCount(n.shape.cylinderTesselation, 3, kMaxSegments); break;
    case primitive::PrimitiveType::Cone: m.segments = clampCount(n.shape.coneTesselation, 3, kMaxSegments); break;
    case primitive::PrimitiveType::Plane:
      m.segments = clampCount(n.shape.tileCountX, 1, kMaxTiles);
      m.rings = clampCount(n.shape.tileCountY, 1, kMaxTiles);
      break;
    default: break;
  }
  return m;
}

int32_t primitiveSlots(const SceneState::Node& n) { return n.shapeType == primitive::PrimitiveType::Arrow ? 2 : 1; }

// A shape of no size is drawn empty: it counts no triangles.
int64_t primitiveTriangles(const SceneState::Node& n, const MeshCounts& m, int32_t slot) {
  if (!geometry::primitivePartHasSize(int16_t(n.shapeType), n.shape, slot)) return 0;
  const int64_t s = m.segments;
  switch (n.shapeType) {
    case primitive::PrimitiveType::Cube: return 12;
    case primitive::PrimitiveType::Sphere: return 2 * s * (m.rings - 1);
    case primitive::PrimitiveType::Arrow: return slot == 0 ? 4 * s : 2 * int64_t(m.headSegments);
    case primitive::PrimitiveType::Plane: return 2 * s * m.rings;
    case primitive::PrimitiveType::Tube: return 8 * s;
    case primitive::PrimitiveType::Cylinder: return 4 * s;
    case primitive::PrimitiveType::Cone: return 2 * s;
  }
  return 0;
}

std::vector<CountSetting> primitiveCountSettings(const SceneState::Node& n, const MeshCounts& m) {
  using primitive::PrimitiveType;
  switch (n.shapeType) {
    case PrimitiveType::Sphere: return {{"polygon count", n.shape.spherePolygonCount, m.segments}};
    case PrimitiveType::Arrow:
      return {{"cylinder tesselation", n.shape.cylinderTesselation, m.segments},
              {"cone tesselation", n.shape.coneTesselation, m.headSegments}};
    case PrimitiveType::Cylinder:
    case PrimitiveType::Tube: return {{"tesselation", n.shape.cylinderTesselation, m.segments}};
    case PrimitiveType::Cone: return {{"cone tesselation", n.shape.coneTesselation, m.segments}};
    case PrimitiveType::Plane:
      return {{"tile count x", n.shape.tileCountX, m.segments}, {"tile count y", n.shape.tileCountY, m.rings}};
    default: return {};
  }
}

// ---- water --------------------------------------------------------------------------

void readWater(SceneState::Node& n, const void* runData) {
  const auto& r = as<water::WaterRunData>(runData);
  if (r.meshValid == 0 || std::memcmp(&r.water, &n.water, sizeof n.water) != 0 || n.updates == 1) ++n.shapeRevision;
  n.water = r.water;
}

// Tiles X by tiles Y (1..1024 each).
MeshCounts waterCounts(const SceneState::Node& n) {
  MeshCounts m;
  m.segments = clampCount(n.water.tileCountX, 1, kMaxTiles);
  m.rings = clampCount(n.water.tileCountY, 1, kMaxTiles);
  return m;
}

int64_t waterTriangles(const SceneState::Node& n, const MeshCounts& m, int32_t) {
  return geometry::waterHasSize(n.water) ? 2 * int64_t(m.segments) * m.rings : 0;
}

std::vector<CountSetting> waterCountSettings(const SceneState::Node& n, const MeshCounts& m) {
  return {{"tile count x", n.water.tileCountX, m.segments}, {"tile count y", n.water.tileCountY, m.rings}};
}

// ---- sky ----------------------------------------------------------------------------

// The sky is no node of the node core: it keeps its rotation, scale and visibility.
void readSky(SceneState::Node& n, const void* runData) {
  const auto& r = as<sky::SkyRunData>(runData);
  n.rotation = vec(r.rotation);
  n.scale = vec(r.scale);
  n.visible = r.visible != 0;
  n.skyType = static_cast<sky::SkyType>(r.type);
  const uint16_t faces[6] = {r.top, r.bottom, r.left, r.right, r.front, r.back};
  std::copy(std::begin(faces), std::end(faces), n.skyFaces);
  n.skyDome = r.dome;
  if (r.horizontalResolution != n.domeHorizontalResolution || r.verticalResolution != n.domeVerticalResolution ||
      std::memcmp(&r.textureHeight, &n.domeTextureHeight, sizeof(float)) != 0 ||
      std::memcmp(&r.spherePart, &n.domeSpherePart, sizeof(float)) != 0 ||
      std::memcmp(&r.radius, &n.domeRadius, sizeof(float)) != 0 || n.updates == 1)
    ++n.shapeRevision;
  n.domeHorizontalResolution = r.horizontalResolution;
  n.domeVerticalResolution = r.verticalResolution;
  n.domeTextureHeight = r.textureHeight;
  n.domeSpherePart = r.spherePart;
  n.domeRadius = r.radius;
}

// Dome: horizontal by vertical resolution (3..256, 1..256); a box has no counts.
MeshCounts skyCounts(const SceneState::Node& n) {
  MeshCounts m;
  if (n.skyType == sky::SkyType::Dome) {
    m.segments = clampCount(n.domeHorizontalResolution, 3, kMaxSphereSegments);
    m.rings = clampCount(n.domeVerticalResolution, 1, kMaxSphereSegments);
  }
  return m;
}

// The box draws the faces that have an image, two triangles each; the dome its bands,
// none when it has no size.
int64_t skyTriangles(const SceneState::Node& n, const MeshCounts& m, int32_t) {
  if (n.skyType != sky::SkyType::Dome)
    return 2 * std::count_if(std::begin(n.skyFaces), std::end(n.skyFaces), [](uint16_t face) { return face != 0; });
  const bool sized = geometry::domeHasSize({n.domeTextureHeight, n.domeSpherePart, n.domeRadius});
  return sized ? 2 * int64_t(m.segments) * m.rings : 0;
}

std::vector<CountSetting> skyCountSettings(const SceneState::Node& n, const MeshCounts& m) {
  return {{"horizontal resolution", n.domeHorizontalResolution, m.segments},
          {"vertical resolution", n.domeVerticalResolution, m.rings}};
}

static_assert(sizeof(primitive::PrimitiveRunData::shapeChanged) == 1, "the engine clears the shape flag as one byte");

template <class RunData>
constexpr int32_t sizeOf() {
  return int32_t(sizeof(RunData));
}

}  // namespace

// ---- the kinds ----------------------------------------------------------------------

// Cameras, primitives and water carry their RunData address at 92 and their callback at
// 88; the sky its RunData address at 88 and no callback.
constexpr std::array<NodeKindInfo, kNodeKindCount> kKinds{{
    // clang-format off
  {NodeKind::Camera, "camera", EngineCommand::UpdateCamera, &EngineMessage::ref92, &EngineMessage::ref88,
   sizeOf<camera::CameraRunData>(), int32_t(offsetof(camera::CameraRunData, nodeHandle)),
   int32_t(offsetof(camera::CameraRunData, node)), -1, true, false, false, Picture::None,
   readCamera, readCameraRectangle, cameraCounts, noSlots, cameraTriangles, noCountSettings},
  {NodeKind::Primitive, "primitive", EngineCommand::UpdatePrimitive, &EngineMessage::ref92, &EngineMessage::ref88,
   sizeOf<primitive::PrimitiveRunData>(), int32_t(offsetof(primitive::PrimitiveRunData, nodeHandle)),
   int32_t(offsetof(primitive::PrimitiveRunData, node)), int32_t(offsetof(primitive::PrimitiveRunData, shapeChanged)),
   false, true, true, Picture::Shape,
   readPrimitive, nullptr, primitiveCounts, primitiveSlots, primitiveTriangles, primitiveCountSettings},
  {NodeKind::Water, "water", EngineCommand::UpdateWater, &EngineMessage::ref92, &EngineMessage::ref88,
   sizeOf<water::WaterRunData>(), int32_t(offsetof(water::WaterRunData, nodeHandle)),
   int32_t(offsetof(water::WaterRunData, node)), -1, false, true, true, Picture::Water,
   readWater, nullptr, waterCounts, oneSlot, waterTriangles, waterCountSettings},
  {NodeKind::Sky, "sky", EngineCommand::UpdateSky, &EngineMessage::ref88, nullptr,
   sizeOf<sky::SkyRunData>(), int32_t(offsetof(sky::SkyRunData, nodeHandle)), -1, -1, false, true, false, Picture::Sky,
   readSky, nullptr, skyCounts, noSlots, skyTriangles, skyCountSettings},
    // clang-format on
}};

consteval bool inKindOrder() {
  for (size_t i = 0; i < kKinds.size(); ++i)
    if (size_t(kKinds[i].kind) != i) return false;
  return true;
}
static_assert(inKindOrder(), "kNodeKinds is indexed by NodeKind");

// Every field a row names lies inside its RunData, one update command brings one kind, a
// camera draws nothing, and only what draws has material slots.
consteval bool rowsHold() {
  for (const NodeKindInfo& k : kKinds) {
    if (k.handleOffset < 0 || k.handleOffset + 4 > k.runDataSize) return false;
    if (k.stateOffset >= 0 && k.stateOffset + int32_t(sizeof(node::NodeState)) > k.runDataSize) return false;
    if (k.shapeFlagOffset >= k.runDataSize || k.nodeRef == nullptr) return false;
    if (k.views == k.draws || k.draws != (k.picture != Picture::None) || (k.materialSlots && !k.draws)) return false;
    for (const NodeKindInfo& other : kKinds)
      if (&other != &k && other.update == k.update) return false;
  }
  return true;
}
static_assert(rowsHold(), "a row of kNodeKinds names a field outside its RunData or contradicts itself");

constinit const std::array<NodeKindInfo, kNodeKindCount> kNodeKinds = kKinds;

const NodeKindInfo* kindOfUpdate(EngineCommand code) {
  for (const NodeKindInfo& k : kNodeKinds)
    if (k.update == code) return &k;
  return nullptr;
}

node::NodeState* nodeState(const SceneState::Node& node) {
  const int32_t offset = kindInfo(node).stateOffset;
  if (offset < 0 || !node.read) return nullptr;
  return reinterpret_cast<node::NodeState*>(static_cast<uint8_t*>(node.runData) + offset);
}

}  // namespace ombrix::engine
