#include "engine/scene_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/geometry/scene_geometry.h"
#include "engine/node_kinds.h"

namespace ombrix::engine {

namespace {

glm::vec3 vec(const Vec3& v) { return {v.x, v.y, v.z}; }

// The composition takes a setting that is not a finite number as `fallback`, so that one
// node given a NaN leaves the world of its children and every answer finite.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
glm::vec3 finiteOr(glm::vec3 v, float fallback) {
  return {finiteOr(v.x, fallback), finiteOr(v.y, fallback), finiteOr(v.z, fallback)};
}

bool finite(const glm::mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

void readNodeState(SceneState::Node& n, const node::NodeState& s) {
  n.position = vec(s.position);
  n.rotation = vec(s.rotation);
  n.scale = vec(s.scale);
  n.visible = s.visible != 0;
  n.culling = s.culling;
  n.debug = s.debug != 0;
  n.useCollisions = s.useCollisions != 0;
  n.collisionRadius = vec(s.collisionRadius);
  n.collisionTranslation = vec(s.collisionTranslation);
  n.parentFixedValue = s.parent;
}

}  // namespace

SceneState::SceneState() : geometry_(std::make_unique<geometry::SceneGeometry>(*this)) {}
SceneState::~SceneState() = default;

void SceneState::locateHandles(uint32_t pluginIdentifier, HandleLocator locator) {
  byIdentifier_[pluginIdentifier] = std::move(locator);
}

void SceneState::locateHandle(const void* nodeRunData, HandleLocator locator) {
  byObject_[nodeRunData] = std::move(locator);
}

void* SceneState::handleAddress(const Node& node) const {
  if (auto it = byObject_.find(node.runData); it != byObject_.end()) return it->second(node.runData);
  if (auto it = byIdentifier_.find(node.identifier); it != byIdentifier_.end()) return it->second(node.runData);
  return nullptr;
}

SceneState::Node& SceneState::admit(void* runData, uint32_t identifier, int32_t fixedValue, EngineCommand code,
                                    UpdateCallback callback) {
  auto it = byRunData_.find(runData);
  Node* node;
  if (it == byRunData_.end()) {
    const int32_t handle = assignHandles_ ? nextHandle_++ : 0;
    nodes_.push_back(std::make_unique<Node>());
    node = nodes_.back().get();
    byRunData_[runData] = node;
    if (handle != 0) byHandle_[handle] = node;
    dirty_.push_back(node);
    node->runData = runData;
    node->identifier = identifier;
    node->handle = handle;
    node->record = recordFor(fixedValue);
    node->record->runData = runData;
    node->record->handle = handle;
    const NodeKindInfo* kind = kindOfUpdate(code);
    node->kind = kind != nullptr ? kind->kind : NodeKind::Primitive;
    node->fixedValue = fixedValue;
    byRunData_[runData] = node;
    byRecord_[node->record] = node;
    if (handle != 0) byHandle_[handle] = node;
  } else {
    node = it->second;
  }
  ++node->updates;
  node->updateCommand = code;
  // The primitive's per-frame update carries no callback; the one it registered stays.
  if (callback != nullptr) node->callback = callback;
  if (assignHandles_) {
    if (node->handle == 0) {
      node->record->handle = node->handle = nextHandle_++;
      byHandle_[node->handle] = node;
    }
    if (void* field = handleAddress(*node)) std::memcpy(field, &node->handle, sizeof node->handle);
  }
  return *node;
}

void SceneState::read(Node& n, int32_t size) {
  markDirty(n);
  const NodeKindInfo& kind = kindInfo(n);
  n.read = size >= kind.runDataSize;
  if (!n.read) return;
  // Without a locator of its own the handle goes into the kind's handle field.
  if (assignHandles_ && n.handle != 0 && handleAddress(n) == nullptr)
    std::memcpy(static_cast<uint8_t*>(n.runData) + kind.handleOffset, &n.handle, sizeof n.handle);
  if (const node::NodeState* state = nodeState(n)) readNodeState(n, *state);
  kind.read(n, n.runData);
}

void SceneState::readEveryFrame() {
  for (const auto& n : nodes_)
    if (n->read && kindInfo(*n).readEveryFrame != nullptr) kindInfo(*n).readEveryFrame(*n, n->runData);
}

bool SceneState::remove(int32_t handle) {
  if (handle == 0) return false;
  const Node* node = findByHandle(handle);
  return node != nullptr && forget(node->runData);
}

bool SceneState::forget(const void* runData) {
  auto found = byRunData_.find(runData);
  if (found == byRunData_.end()) return false;
  Node* gone = found->second;
  gone->record->runData = nullptr;
  unlinkParent(*gone);
  for (Node* child : gone->children) {
    child->parent = nullptr;
    markDirty(*child);
  }
  gone->children.clear();
  geometry_->forget(*gone);
  std::erase(dirty_, gone);
  byRunData_.erase(found);
  byRecord_.erase(gone->record);
  if (gone->handle != 0) byHandle_.erase(gone->handle);
  gone->gone = true;
  auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n.get() == gone; });
  gone_.push_back(std::move(*it));
  nodes_.erase(it);
  return true;
}

void SceneState::releaseGone() {
  gone_.clear();
  geometry_->releaseRetired();
}

const SceneState::Node* SceneState::find(const void* runData) const {
  auto it = byRunData_.find(runData);
  return it == byRunData_.end() ? nullptr : it->second;
}

const SceneState::Node* SceneState::findByHandle(int32_t handle) const {
  if (handle == 0) return nullptr;
  const auto it = byHandle_.find(handle);
  return it == byHandle_.end() ? nullptr : it->second;
}

const SceneState::Node* SceneState::findByRecord(const void* record) const {
  const auto it = byRecord_.find(record);
  return it == byRecord_.end() ? nullptr : it->second;
}

SceneState::Node* SceneState::findMutable(const void* runData) { return const_cast<Node*>(find(runData)); }
SceneState::Node* SceneState::findByHandleMutable(int32_t handle) { return const_cast<Node*>(findByHandle(handle)); }

std::vector<const SceneState::Node*> SceneState::nodes() const {
  std::vector<const Node*> all;
  for (const auto& n : nodes_) all.push_back(n.get());
  return all;
}

EngineNodeRecord* SceneState::recordFor(int32_t fixedValue) {
  auto& slot = records_[fixedValue];
  if (!slot) slot = std::make_unique<EngineNodeRecord>(EngineNodeRecord{nullptr, 0, fixedValue});
  return slot.get();
}

// ---- parents --------------------------------------------------------------------------

bool SceneState::setParent(Node& node, const Node* parent) {
  markDirty(node);
  if (parent == nullptr) {
    unlinkParent(node);
    return true;
  }
  if (find(parent->runData) != parent) return false;
  // A parent chain that reached the node itself would loop forever: refused.
  size_t steps = 0;
  for (const Node* at = parent; at != nullptr && steps <= nodes_.size(); at = at->parent, ++steps)
    if (at == &node) return false;
  unlinkParent(node);
  node.parent = parent;
  const_cast<Node*>(parent)->children.push_back(&node);
  return true;
}

void SceneState::unlinkParent(Node& node) {
  if (node.parent != nullptr) std::erase(const_cast<Node*>(node.parent)->children, &node);
  node.parent = nullptr;
}

// ---- composition ----------------------------------------------------------------------

glm::mat4 SceneState::localMatrix(const Node& n) {
  const glm::vec3 position = finiteOr(n.position, 0.0f);
  const glm::vec3 rotation = glm::radians(finiteOr(n.rotation, 0.0f));
  const glm::vec3 scale = finiteOr(n.scale, 1.0f);
  glm::mat4 m = glm::translate(glm::mat4(1), position);
  m = glm::rotate(m, rotation.z, glm::vec3(0, 0, 1));
  m = glm::rotate(m, rotation.y, glm::vec3(0, 1, 0));
  m = glm::rotate(m, rotation.x, glm::vec3(1, 0, 0));
  return glm::scale(m, scale);
}

void SceneState::markDirty(Node& node) {
  if (node.dirty) return;
  node.dirty = true;
  dirty_.push_back(&node);
}

void SceneState::touch(Node& node) { markDirty(node); }

// Each changed node is composed from its highest changed ancestor down through every
// descendant; setParent refuses loops, and the bound keeps a chain finite whatever.
void SceneState::compose() {
  std::vector<Node*> below;
  while (!dirty_.empty()) {
    Node* top = dirty_.back();
    dirty_.pop_back();
    if (!top->dirty) continue;
    size_t steps = 0;
    while (top->parent != nullptr && top->parent->dirty && steps++ <= nodes_.size())
      top = const_cast<Node*>(top->parent);
    below.assign(1, top);
    while (!below.empty()) {
      Node* n = below.back();
      below.pop_back();
      const Node* parent = n->parent;
      n->world = (parent ? parent->world : glm::mat4(1)) * localMatrix(*n);
      n->trulyVisible = (parent ? parent->trulyVisible : true) && n->visible;
      n->dirty = false;
      geometry_->moved(*n);
      for (Node* child : n->children) below.push_back(child);
    }
  }
}

glm::vec3 SceneState::absolutePosition(const Node& n) { return glm::vec3(n.world[3]); }

glm::vec3 SceneState::absoluteScale(const Node& n) {
  return {glm::length(glm::vec3(n.world[0])), glm::length(glm::vec3(n.world[1])), glm::length(glm::vec3(n.world[2]))};
}

// Rotations compose as Z * Y * X; the angles come back in degrees, Y within -90..90.
// A zero scale leaves that axis without a direction: it counts as unrotated.
glm::vec3 SceneState::absoluteRotation(const Node& n) {
  const glm::vec3 scale = absoluteScale(n);
  const glm::vec3 unit[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  glm::vec3 c[3];
  for (int i = 0; i < 3; ++i) c[i] = scale[i] > 0 ? glm::vec3(n.world[i]) / scale[i] : unit[i];
  const float sy = std::clamp(-c[0].z, -1.0f, 1.0f);
  const float y = std::asin(sy);
  float x;
  float z;
  if (std::abs(sy) < 0.99999f) {
    x = std::atan2(c[1].z, c[2].z);
    z = std::atan2(c[0].y, c[0].x);
  } else {
    x = std::atan2(-c[2].y, c[1].y);
    z = 0;
  }
  return glm::degrees(glm::vec3(x, y, z));
}

// ---- cameras --------------------------------------------------------------------------

void SceneState::insertInStack(const void* camera, int32_t index) {
  if (index < 0 || size_t(index) > stack_.size()) stack_.push_back(camera);
  else stack_.insert(stack_.begin() + index, camera);
}

void SceneState::removeFromStackAt(int32_t index) {
  if (index >= 0 && size_t(index) < stack_.size()) stack_.erase(stack_.begin() + index);
}

void SceneState::removeFromStack(const void* camera) { std::erase(stack_, camera); }

std::string SceneState::stackPositions(const void* camera) const {
  std::string text;
  for (size_t i = 0; i < stack_.size(); ++i)
    if (stack_[i] == camera) text += (text.empty() ? "" : ",") + std::to_string(i);
  return text;
}

// With target and rotation bound and the rotation set last, the camera looks along its
// rotated +Z axis, at the distance of its target; otherwise at its target.
glm::vec3 SceneState::cameraTarget(const Node& camera) {
  const glm::vec3 target = camera.camera.target;
  if (!camera.camera.bindTargetAndRotation || camera.camera.lastSet != camera::LastSet::Rotation) return target;
  const glm::vec3 eye = absolutePosition(camera);
  float distance = glm::length(finiteOr(target, 0.0f) - eye);
  if (!(distance > 0) || !std::isfinite(distance)) distance = 1;
  const glm::vec3 rotation = glm::radians(absoluteRotation(camera));
  glm::mat4 r(1);
  r = glm::rotate(r, rotation.z, glm::vec3(0, 0, 1));
  r = glm::rotate(r, rotation.y, glm::vec3(0, 1, 0));
  r = glm::rotate(r, rotation.x, glm::vec3(1, 0, 0));
  return eye + glm::vec3(r * glm::vec4(0, 0, 1, 0)) * distance;
}

// A target on the eye looks along +Z; an up vector along the view (or none) becomes +Y,
// or +Z when looking along Y.
glm::mat4 SceneState::viewMatrix(const Node& camera) const {
  const glm::vec3 eye = absolutePosition(camera);
  glm::vec3 target = finiteOr(cameraTarget(camera), 0.0f);
  if (glm::length(target - eye) == 0) target = eye + glm::vec3(0, 0, 1);
  const glm::vec3 ahead = glm::normalize(target - eye);
  glm::vec3 up = finiteOr(camera.camera.upVector, 0.0f);
  if (glm::length(up) == 0 || glm::length(glm::cross(glm::normalize(up), ahead)) < 1e-6f) {
    up = glm::vec3(0, 1, 0);
    if (glm::length(glm::cross(up, ahead)) < 1e-6f) up = glm::vec3(0, 0, 1);
  }
  const glm::mat4 view = glm::lookAtLH(eye, target, up);
  // Settings past what a float can carry (an eye at 3e38) would give no finite view: the
  // view is then the unmoved one.
  return finite(view) ? view : glm::mat4(1);
}

// The platform's perspective projection (docs/conventions.md): left-handed, row vectors,
// depth clipped to 0..1, so element 10 is f / (f - n), 11 is 1 and 14 is -n f / (f - n).
// Settings that give no projection are replaced: a field of view outside (0, pi) by
// pi / 2.5, an aspect ratio that is not positive by the viewport's, a near plane that is
// not positive by 1, a far plane not beyond the near one by near + 1000.
glm::mat4 SceneState::projectionMatrix(const Node& camera) const {
  const CameraSettings& c = camera.camera;
  const float pi = std::numbers::pi_v<float>;
  const float fov = std::isfinite(c.fieldOfView) && c.fieldOfView > 0 && c.fieldOfView < pi ? c.fieldOfView : pi / 2.5f;
  const Viewport v = viewport(camera);
  float aspect = c.aspectRatio;
  if (!std::isfinite(aspect) || !(aspect > 0)) aspect = v.height > 0 ? float(v.width) / float(v.height) : 4.0f / 3.0f;
  const float nearPlane = std::isfinite(c.nearPlane) && c.nearPlane > 0 ? c.nearPlane : 1.0f;
  const float farPlane = std::isfinite(c.farPlane) && c.farPlane > nearPlane ? c.farPlane : nearPlane + 1000.0f;
  const glm::mat4 projection = glm::perspectiveLH_ZO(fov, aspect, nearPlane, farPlane);
  // Extremes that are numbers but overflow (a field of view of 1e-30, an aspect ratio
  // of 1e-40) get the projection of the default settings.
  if (finite(projection)) return projection;
  return glm::perspectiveLH_ZO(pi / 2.5f, v.height > 0 ? float(v.width) / float(v.height) : 4.0f / 3.0f, 1.0f, 1001.0f);
}

bool SceneState::cameraDraws(const Node* camera) {
  return camera != nullptr && kindInfo(*camera).views && camera->read && camera->trulyVisible;
}

Viewport SceneState::viewport(const Node& camera) const {
  if (camera.viewport.width > 0 && camera.viewport.height > 0) return camera.viewport;
  return window_;
}

// ---- meshes ---------------------------------------------------------------------------

MeshCounts SceneState::meshCounts(const Node& n) { return kindInfo(n).counts(n); }

int32_t SceneState::materialSlotCount(const Node& n) { return kindInfo(n).slots(n); }

int64_t SceneState::triangleCount(const Node& n) {
  const NodeKindInfo& kind = kindInfo(n);
  const MeshCounts m = kind.counts(n);
  const int32_t slots = std::max(1, kind.slots(n));
  int64_t total = 0;
  for (int32_t i = 0; i < slots; ++i) total += kind.triangles(n, m, i);
  return total;
}

namespace {

// Culling mode Box: the node's world box against the box around the frustum; Frustum
// Box: its own box, carried by its world matrix, against the six planes; Frustum Sphere:
// the sphere around its box against them. Off, and a stored value outside the modes,
// keep the node.
bool keeps(const geometry::Frustum& frustum, geometry::SceneGeometry& geometry, const SceneState::Node& n) {
  switch (n.culling) {
    case 1: return geometry.worldBox(n).overlaps(frustum.box());
    case 2: return frustum.holdsOrientedBox(geometry.localBounds(n), n.world);
    case 3: {
      const geometry::Box local = geometry.localBounds(n);
      if (local.empty()) return false;
      const float scale = std::max(
          {glm::length(glm::vec3(n.world[0])), glm::length(glm::vec3(n.world[1])), glm::length(glm::vec3(n.world[2]))});
      return frustum.holdsSphere(glm::vec3(n.world * glm::vec4(local.centre(), 1)),
                                 glm::length(local.size()) / 2 * scale);
    }
    default: return true;
  }
}

}  // namespace

std::vector<SceneState::DrawItem> SceneState::drawList(const Node& camera) const {
  std::vector<DrawItem> items;
  for (const auto& n : nodes_)
    if (kindInfo(*n).draws && !kindInfo(*n).materialSlots && n->read && n->trulyVisible)
      items.push_back({n.get(), -1, nullptr, triangleCount(*n)});
  const geometry::Frustum frustum(projectionMatrix(camera) * viewMatrix(camera));
  for (const auto& n : nodes_) {
    const NodeKindInfo& kind = kindInfo(*n);
    if (!kind.draws || !kind.materialSlots || !n->read || !n->trulyVisible) continue;
    if (n->culling != 0 && !keeps(frustum, *geometry_, *n)) continue;
    const MeshCounts m = kind.counts(*n);
    for (int32_t slot = 0; slot < kind.slots(*n); ++slot) {
      const materials::MaterialRecord* material =
          size_t(slot) < n->materials.size() ? n->materials[size_t(slot)].record : nullptr;
      items.push_back({n.get(), slot, material, kind.triangles(*n, m, slot)});
    }
  }
  return items;
}

// ---- materials --------------------------------------------------------------------------

const materials::MaterialRecord* SceneState::resolveMaterial(int32_t handle) const {
  if (handle == 0 || !resolveMaterial_) return nullptr;
  return resolveMaterial_(handle);
}

void SceneState::resolveMaterials() {
  for (auto& n : nodes_)
    for (MaterialSlot& slot : n->materials) slot.record = resolveMaterial(slot.handle);
}

}  // namespace ombrix::engine
