#include "engine/recording_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/geometry/scene_geometry.h"
#include "engine/node_kinds.h"

namespace ombrix::engine {

namespace {

// Every engine object's RunData address and its engine. The command entry finds its
// engine here rather than in the RunData, so that a command sent through a kept
// routine address after the object was destroyed is caught, not read from freed memory.
std::unordered_map<const void*, RecordingEngine*>& engines() {
  static std::unordered_map<const void*, RecordingEngine*> all;
  return all;
}

int strayCount = 0;

void copyVec(float (&to)[3], const Vec3& from) {
  to[0] = from.x;
  to[1] = from.y;
  to[2] = from.z;
}

Vec3 toVec(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 toGlm(Vec3 v) { return {v.x, v.y, v.z}; }

// A contact the scene's geometry found, as CheckCollisions reports it.
Collision collisionOf(const geometry::NodeContact& c) {
  Collision out;
  out.otherFixedValue = c.node->fixedValue;
  out.location = toVec(c.contact.location);
  out.intersection = toVec(c.contact.intersection);
  out.target = toVec(c.contact.target);
  out.depth = c.contact.depth;
  return out;
}

void writeFloats(EngineReply& reply, glm::vec3 v) {
  reply.x = v.x;
  reply.y = v.y;
  reply.z = v.z;
}

// The component of an axis argument (0 X, 1 Y, 2 Z); false for another value.
bool axisOf(int32_t axis, glm::vec3 v, float& out) {
  if (axis < 0 || axis > 2) return false;
  out = v[axis];
  return true;
}

// Numbers of the trace's notes: three decimals, so that the last bits a platform's maths
// library computes differently do not show.
std::string number(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(v));
  return std::strcmp(text, "-0.000") == 0 ? "0.000" : text;
}
std::string numbers(glm::vec3 v) { return "(" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + ")"; }

std::string nameOf(int32_t code) {
  const std::string_view name = commandName(code);
  return name.empty() ? "command " + std::to_string(code) : std::string(name);
}

}  // namespace

void Answer::writeTo(EngineReply& reply) const {
  if (answer) reply.answer = *answer;
  if (x) reply.x = *x;
  if (y) reply.y = *y;
  if (z) reply.z = *z;
  if (value56) reply.argument56 = *value56;
}

// The engine as an object type of the host.
class RecordingEngine::Kind final : public host::ObjectKind {
 public:
  explicit Kind(RecordingEngine& engine) : engine_(engine) {}
  std::string name() const override { return "recording engine"; }
  int32_t runDataSize(const void*) override { return sizeof(EngineObject); }
  int32_t createRunObject(void* runData, void*, void*) override {
    auto* object = static_cast<EngineObject*>(runData);
    object->tag = kEngineTag;
    object->command = &RecordingEngine::commandEntry;
    engine_.runData_ = object;
    engine_.alive_ = true;
    engines()[runData] = &engine_;
    return 0;
  }
  int32_t handleRunObject(void*) override {
    engine_.processFrame();
    if (engine_.onFrame_) engine_.onFrame_();
    return 0;
  }
  void displayRunObject(void*) override { engine_.drawFrame(); }
  int32_t destroyRunObject(void*, int32_t) override {
    // The registry keeps the address: a late command still finds this engine, dead.
    engine_.alive_ = false;
    return 0;
  }

 private:
  RecordingEngine& engine_;
};

RecordingEngine::RecordingEngine(host::Host& host, host::Placement at)
    : host_(host), kind_(std::make_unique<Kind>(*this)) {
  host_.create(*kind_, at);
  scene_.setMaterialResolver([this](int32_t handle) { return liveMaterial(handle, nullptr, nullptr); });
}

RecordingEngine::~RecordingEngine() {
  if (alive_) host_.destroy(runData_);
  auto& all = engines();
  for (auto it = all.begin(); it != all.end();) it = it->second == this ? all.erase(it) : std::next(it);
}

int32_t RecordingEngine::fixedValue() const {
  return alive_ ? fixedValueOf(*reinterpret_cast<const HostHeader*>(runData_)) : 0;
}

void RecordingEngine::destroy() {
  if (alive_) host_.destroy(runData_);
}

std::vector<CommandRecord> RecordingEngine::commands(EngineCommand code) const {
  std::vector<CommandRecord> matching;
  std::copy_if(records_.begin(), records_.end(), std::back_inserter(matching),
               [&](const CommandRecord& r) { return r.code == static_cast<int32_t>(code); });
  return matching;
}

size_t RecordingEngine::count(EngineCommand code) const {
  return static_cast<size_t>(std::count_if(
      records_.begin(), records_.end(), [&](const CommandRecord& r) { return r.code == static_cast<int32_t>(code); }));
}

const CommandRecord* RecordingEngine::last(EngineCommand code) const {
  auto it = std::find_if(records_.rbegin(), records_.rend(),
                         [&](const CommandRecord& r) { return r.code == static_cast<int32_t>(code); });
  return it == records_.rend() ? nullptr : &*it;
}

int RecordingEngine::strayCommands() { return strayCount; }

void RecordingEngine::onCommand(EngineCommand code, CommandHandler handler) {
  if (handler) handlers_[static_cast<int32_t>(code)] = std::move(handler);
  else handlers_.erase(static_cast<int32_t>(code));
}

void RecordingEngine::answer(EngineCommand code, Answer fields) {
  onCommand(code, [fields](const EngineMessage&, EngineReply* reply) {
    if (reply != nullptr) fields.writeTo(*reply);
  });
}

void RecordingEngine::setCollisions(const void* nodeRunData, std::vector<Collision> collisions) {
  nodeCollisions_[nodeRunData] = std::move(collisions);
}

int32_t RecordingEngine::commandEntry(void* engineRunData, int32_t code, void* message, void* reply) {
  auto it = engines().find(engineRunData);
  if (it == engines().end()) {
    ++strayCount;
    return 0;
  }
  return it->second->receive(engineRunData, code, static_cast<const EngineMessage*>(message),
                             static_cast<EngineReply*>(reply));
}

int32_t RecordingEngine::receive(void* engineRunData, int32_t code, const EngineMessage* message, EngineReply* reply) {
  CommandRecord record{};
  record.code = code;
  record.engine = engineRunData;
  if (message != nullptr) record.message = *message;
  record.replyAddress = reply;
  if (reply != nullptr) record.replyOnEntry = *reply;
  record.depth = activity_;
  record.afterDestroy = !alive_;
  const size_t number = received_++;
  records_.push_back(record);

  if (!alive_) {
    host_.reportError("engine: " + nameOf(code) + " sent to an engine object that was destroyed");
    return 0;
  }
  if (message == nullptr) {
    host_.reportError("engine: " + nameOf(code) + " sent without a message");
    return 0;
  }
  ++activity_;
  auto found = handlers_.find(code);
  const bool scripted = found != handlers_.end();
  answerFromScene(static_cast<EngineCommand>(code), *message, reply, !scripted);
  if (scripted) {
    const CommandHandler handler = found->second;  // it may replace itself while it runs
    handler(*message, reply);
    // A parent the script refused is no parent in the scene either.
    if (code == int32_t(EngineCommand::SetParentNode) && reply != nullptr && reply->answer == 0)
      if (SceneState::Node* node = scene_.findByHandleMutable(message->ref88)) scene_.setParent(*node, nullptr);
  }
  if (observer_) {
    const CommandObserver observer = observer_;
    observer(code, *message, reply);
  }
  --activity_;
  if (reply != nullptr && number >= firstKept_ && number - firstKept_ < records_.size())
    records_[number - firstKept_].reply = *reply;
  return 0;
}

void RecordingEngine::answerFromScene(EngineCommand code, const EngineMessage& message, EngineReply* reply,
                                      bool answer) {
  auto admit = [&](int32_t nodeRef, int32_t callbackRef) {
    void* node = fromRef<void>(nodeRef);
    host::ObjectKind* kind = host_.kindOf(node);
    if (kind == nullptr) {
      host_.reportError("engine: " + nameOf(int32_t(code)) + " for a RunData that is no live object");
      return;
    }
    writing(node);
    SceneState::Node& held =
        scene_.admit(node, kind->identifier(), host_.fixedValue(node), code,
                     reinterpret_cast<UpdateCallback>(static_cast<uintptr_t>(static_cast<uint32_t>(callbackRef))));
    readNode(held);
  };
  if (const NodeKindInfo* kind = kindOfUpdate(code)) {
    admit(message.*kind->nodeRef, kind->callbackRef != nullptr ? message.*kind->callbackRef : 0);
    return;
  }
  switch (code) {
    case EngineCommand::RemoveNode: scene_.remove(message.ref88); break;
    case EngineCommand::ReleaseImage: scene_.releaseImage(message.imageHandle); break;
    case EngineCommand::CheckCollisions: writeCollisions(message, reply, answer); break;
    case EngineCommand::SetVertexShaderConstant:
    case EngineCommand::SetPixelShaderConstant: keepShaderConstant(code, message); break;
    case EngineCommand::GetCameraTarget:
    case EngineCommand::GetViewMatrix:
    case EngineCommand::GetProjectionMatrix:
    case EngineCommand::IsInCameraStack:
    case EngineCommand::InsertInCameraStack:
    case EngineCommand::RemoveFromCameraStackAt:
    case EngineCommand::RemoveFromCameraStack:
    case EngineCommand::GetCameraStackIndices:
      if (answer || code != EngineCommand::GetCameraStackIndices) answerCamera(code, message, answer ? reply : nullptr);
      break;
    default: answerNodeQuery(code, message, answer ? reply : nullptr); break;
  }
}

// Reads the node from its RunData; a camera then picks (when asked to) and gets the
// statistics, so that what the camera reads right after its update is current.
void RecordingEngine::readNode(SceneState::Node& node) {
  scene_.read(node, host_.runDataSize(node.runData));
  if (node.name.empty()) node.name = std::string(kindInfo(node).name) + " " + std::to_string(node.fixedValue);
  if (kindInfo(node).views && node.read) {
    pick(node);
    writeStatistics(node);
  }
}

// The node commands: the node is named by its handle at 88.
void RecordingEngine::answerNodeQuery(EngineCommand code, const EngineMessage& message, EngineReply* reply) {
  SceneState::Node* node = scene_.findByHandleMutable(message.ref88);
  if (node == nullptr) return;
  scene_.compose(*node);
  float component = 0;
  switch (code) {
    case EngineCommand::GetRequiredMaterialCount:
      if (reply) reply->argument56 = SceneState::materialSlotCount(*node);
      return;
    case EngineCommand::SetParentNode: {
      const void* parentData = fromRef<void>(message.ref92);
      const SceneState::Node* parent = parentData ? scene_.find(parentData) : nullptr;
      // A parent outside the scene, one closing a loop, or one that is no node of the
      // node core (the sky: it has no position to hang a node under) is refused, and the
      // node is left without a parent, as the node's own record then says.
      const bool takes = parentData == nullptr || (parent != nullptr && kindInfo(*parent).stateOffset >= 0);
      const bool yes = takes && scene_.setParent(*node, parent);
      if (!yes) scene_.setParent(*node, nullptr);
      if (reply) reply->answer = yes ? 1 : 0;
      return;
    }
    case EngineCommand::HasParentNode:
      if (reply) reply->answer = node->parent != nullptr ? 1 : 0;
      return;
    case EngineCommand::GetPosition:
      if (reply && axisOf(message.argument56, node->position, component)) reply->x = component;
      return;
    case EngineCommand::GetRotation:
      if (reply && axisOf(message.argument56, node->rotation, component)) reply->x = component;
      return;
    case EngineCommand::GetScale:
      if (reply && axisOf(message.argument56, node->scale, component)) reply->x = component;
      return;
    case EngineCommand::SetNodeMaterial: {
      const int32_t slot = message.argument56;
      if (slot < 0 || slot >= SceneState::kMaxMaterialSlots) return;
      if (node->materials.size() <= size_t(slot)) node->materials.resize(size_t(slot) + 1);
      node->materials[size_t(slot)] = {message.ref92, scene_.resolveMaterial(message.ref92)};
      return;
    }
    case EngineCommand::GetAbsolutePosition:
      if (reply) writeFloats(*reply, SceneState::absolutePosition(*node));
      return;
    case EngineCommand::GetAbsoluteRotation:
      if (reply) writeFloats(*reply, SceneState::absoluteRotation(*node));
      return;
    case EngineCommand::GetAbsoluteScale:
      if (reply) writeFloats(*reply, SceneState::absoluteScale(*node));
      return;
    case EngineCommand::IsTrulyVisible:
      if (reply) reply->answer = node->trulyVisible ? 1 : 0;
      return;
    case EngineCommand::RotateXToTarget: rotateXToTarget(*node, fromRef<void>(message.ref92)); return;
    default: return;
  }
}

// The camera commands: 32 and 64 to 67 name the camera by its RunData at 88, 68 by its
// handle at 88, 42 and 43 by its handle at 84.
void RecordingEngine::answerCamera(EngineCommand code, const EngineMessage& message, EngineReply* reply) {
  const void* cameraData = fromRef<void>(message.ref88);
  switch (code) {
    case EngineCommand::GetCameraTarget: {
      const SceneState::Node* camera = scene_.find(cameraData);
      if (camera != nullptr) scene_.compose(*camera);
      if (reply && camera && kindInfo(*camera).views) writeFloats(*reply, SceneState::cameraTarget(*camera));
      return;
    }
    case EngineCommand::GetViewMatrix:
    case EngineCommand::GetProjectionMatrix: {
      const SceneState::Node* camera = scene_.findByHandle(message.ref84);
      if (reply == nullptr || camera == nullptr || !kindInfo(*camera).views) return;
      scene_.compose(*camera);
      std::array<float, 32>& both = matrices_[camera->runData];
      const bool view = code == EngineCommand::GetViewMatrix;
      const glm::mat4 m = view ? scene_.viewMatrix(*camera) : scene_.projectionMatrix(*camera);
      float* at = both.data() + (view ? 0 : 16);
      std::memcpy(at, glm::value_ptr(m), 16 * sizeof(float));
      reply->argument56 = ref(at);
      return;
    }
    case EngineCommand::IsInCameraStack: {
      const auto& stack = scene_.cameraStack();
      if (reply) reply->answer = std::find(stack.begin(), stack.end(), cameraData) != stack.end() ? 1 : 0;
      return;
    }
    case EngineCommand::InsertInCameraStack: scene_.insertInStack(cameraData, message.argument56); return;
    case EngineCommand::RemoveFromCameraStackAt: scene_.removeFromStackAt(message.argument56); return;
    case EngineCommand::RemoveFromCameraStack: scene_.removeFromStack(cameraData); return;
    case EngineCommand::GetCameraStackIndices: {
      // The text goes into the camera's string record, onto the heap once it does not
      // fit inline; the camera frees it.
      auto* record = fromRef<camera::StackIndexText>(message.ref92);
      const SceneState::Node* camera = scene_.findByHandle(message.ref88);
      if (record == nullptr || camera == nullptr) return;
      writing(camera->runData);
      const std::string text = scene_.stackPositions(camera->runData);
      if (text.size() < camera::StackIndexText::kInlineCapacity) {
        std::memcpy(record->inlineText, text.c_str(), text.size() + 1);
      } else {
        char* heap = static_cast<char*>(std::malloc(text.size() + 1));
        if (heap == nullptr) return;
        std::memcpy(heap, text.c_str(), text.size() + 1);
        record->heapText = heap;
        record->capacity = uint32_t(text.size());
      }
      record->length = uint32_t(text.size());
      return;
    }
    default: return;
  }
}

// Turns the node's X axis toward the target's world position, in its parent's frame,
// keeping its X angle (a turn about X leaves the axis where it is). The angles go into
// the node's RunData too: the node's next update re-reads them from there.
void RecordingEngine::rotateXToTarget(SceneState::Node& node, const void* targetData) {
  const SceneState::Node* target = targetData ? scene_.find(targetData) : nullptr;
  node::NodeState* state = nodeState(node);
  if (target == nullptr || state == nullptr) return;
  writing(node.runData);
  scene_.compose(*target);
  scene_.compose(node);
  glm::vec3 d = SceneState::absolutePosition(*target) - SceneState::absolutePosition(node);
  if (node.parent != nullptr) d = glm::vec3(glm::inverse(node.parent->world) * glm::vec4(d, 0));
  const float length = glm::length(d);
  if (!(length > 0) || !std::isfinite(length)) return;
  d /= length;
  const glm::vec3 rotation(node.rotation.x, glm::degrees(-std::asin(std::clamp(d.z, -1.0f, 1.0f))),
                           glm::degrees(std::atan2(d.y, d.x)));
  node.rotation = rotation;
  scene_.touch(node);
  state->rotation = toVec(rotation);
}

// Commands 40 and 41: the floats are copied during the call (their address is the
// cache's). Counts are bounded so that a wild count cannot make the engine read far.
void RecordingEngine::keepShaderConstant(EngineCommand code, const EngineMessage& message) {
  constexpr int32_t kMaxFloats = 256;
  constexpr size_t kMaxName = 256;
  const auto* name = fromRef<const char>(message.ref88);
  const auto* floats = fromRef<const float>(message.ref92);
  ShaderConstant c{code == EngineCommand::SetPixelShaderConstant, message.ref84, {}, {}};
  if (name != nullptr) c.name.assign(name, strnlen(name, kMaxName));
  if (floats != nullptr && message.argument56 > 0)
    c.values.assign(floats, floats + std::min(message.argument56, kMaxFloats));
  if (message.argument56 > kMaxFloats)
    host_.reportError("engine: " + nameOf(int32_t(code)) + " with " + std::to_string(message.argument56) +
                      " floats: the first " + std::to_string(kMaxFloats) + " kept");
  shaders_.setConstant(c.context, c.pixel, c.name, c.values);
  constants_.push_back(std::move(c));
}

// The contacts the scene's geometry finds for the ellipsoid, one per other node, the
// deepest first (docs/engine.md says what location, intersection and target hold).
std::vector<Collision> RecordingEngine::collisionsOf(const void* self, Vec3 centre, Vec3 radii) const {
  std::vector<Collision> list;
  for (const geometry::NodeContact& c : scene_.geometry().contacts(toGlm(centre), toGlm(radii), scene_.find(self)))
    list.push_back(collisionOf(c));
  return list;
}

// The head record is the one the node named at reply offset 84; further collisions go
// into records of the engine linked from it. The head's collision index is the node's.
void RecordingEngine::writeCollisions(const EngineMessage& message, EngineReply* reply, bool compute) {
  if (reply == nullptr) {
    host_.reportError("engine: CheckCollisions sent without a reply block");
    return;
  }
  auto* head = fromRef<EngineCollisionRecord>(reply->ref84);
  if (head == nullptr) {
    host_.reportError("engine: CheckCollisions without a head CollisionRecord at reply offset 84");
    return;
  }
  const SceneState::Node* node = scene_.findByHandle(message.ref88);
  // The head lies in the reporting node's RunData.
  if (node != nullptr) writing(node->runData);
  const std::vector<Collision>* list = defaultCollisions_ ? &*defaultCollisions_ : nullptr;
  if (node != nullptr) {
    if (auto it = nodeCollisions_.find(node->runData); it != nodeCollisions_.end()) list = &it->second;
  }
  std::vector<Collision> computed;
  if (list == nullptr && !compute) return;
  if (list == nullptr) {
    // The radii lie in the block whose address the message carries at 96.
    const auto* radii = fromRef<const EngineMessage>(message.ref96);
    scene_.compose();
    // Each contact is named after the node the geometry found: a contact costs the same
    // in a scene of any size.
    if (radii != nullptr)
      for (const geometry::NodeContact& found : scene_.geometry().contacts(
               glm::vec3(message.x, message.y, message.z), glm::vec3(radii->x, radii->y, radii->z), node)) {
        const Collision c = collisionOf(found);
        note("contact of " + (node ? node->name : std::string("a node the engine does not hold")) + " with " +
             found.node->name + " at " + numbers(toGlm(c.location)) + ", " + number(c.depth) + " deep");
        computed.push_back(c);
      }
    list = &computed;
  }
  for (const Collision& c : *list) contacts_.push_back({node ? node->fixedValue : 0, c});
  std::deque<EngineCollisionRecord>& chain = chains_[head];
  if (chain.size() + 1 < list->size()) chain.resize(list->size() - 1, EngineCollisionRecord{});
  EngineCollisionRecord* record = head;
  for (size_t i = 0; i < list->size(); ++i) {
    const Collision& c = (*list)[i];
    copyVec(record->location, c.location);
    copyVec(record->intersection, c.intersection);
    copyVec(record->targetLocation, c.target);
    record->other = c.otherFixedValue ? scene_.recordFor(*c.otherFixedValue) : nullptr;
    EngineCollisionRecord* next = i + 1 < list->size() ? &chain[i] : nullptr;
    record->next = next;
    record = next;
  }
  reply->argument56 = static_cast<int32_t>(list->size());
}

// ---- the frame ----------------------------------------------------------------------------

// The record a MaterialHandle names, when a live material cache holds it in its list; its
// position there and the cache on request. A handle no live cache holds (its cache was
// destroyed, or the material deleted) draws with the engine's default material: the
// engine never reads through an address it cannot vouch for.
// Every material the live caches hold: visit(record, position, cache) until it says stop.
template <class F>
void RecordingEngine::eachLiveMaterial(F&& visit) const {
  for (HostHeader* object : host_.liveObjects()) {
    host::ObjectKind* kind = host_.kindOf(object);
    if (kind == nullptr || kind->identifier() != materials::kIdentifier ||
        host_.runDataSize(object) < int32_t(sizeof(materials::MaterialsRunData)))
      continue;
    const materials::MaterialList* list = reinterpret_cast<const materials::MaterialsRunData*>(object)->materials;
    for (int32_t i = 0; list != nullptr && i < list->count(); ++i)
      if (visit(list->at(i), i, static_cast<void*>(object))) return;
  }
}

const materials::MaterialRecord* RecordingEngine::liveMaterial(int32_t handle, int32_t* index, void** cache) const {
  if (handle == 0) return nullptr;
  MaterialPlace found{nullptr, 0, nullptr};
  if (framePlaces_) {
    if (auto it = framePlaces_->find(handle); it != framePlaces_->end()) found = it->second;
  } else {
    eachLiveMaterial([&](const materials::MaterialRecord* record, int32_t i, void* owner) {
      if (ref(record) != handle) return false;
      found = {record, i, owner};
      return true;
    });
  }
  if (index) *index = found.index;
  if (cache) *cache = found.cache;
  return found.record;
}

// A ray from the camera through the mouse position, from the near plane to the far one,
// onto the triangles the camera draws (the faces its materials draw): the nearest hit is
// the pick. A miss (or no mouse position, or the mouse outside the camera's rectangle)
// writes fixed value 0, the point 0, 0, 0 and the empty name. A pick once request is
// cleared when done.
void RecordingEngine::pick(SceneState::Node& cameraNode) {
  auto& camera = *static_cast<camera::CameraRunData*>(cameraNode.runData);
  if (camera.constantPick == 0 && camera.pickOnce == 0) return;
  writing(cameraNode.runData);
  camera.pickOnce = 0;
  ++cameraNode.picks;
  scene_.compose();
  std::optional<geometry::Hit> hit;
  const Viewport v = scene_.viewport(cameraNode);
  PickRay& ray = picks_[cameraNode.runData];
  ray = {cameraNode.runData};
  if (mouse_ && v.width > 0 && v.height > 0 && mouse_->first >= v.x && mouse_->first < v.x + v.width &&
      mouse_->second >= v.y && mouse_->second < v.y + v.height) {
    const float nx = 2.0f * (float(mouse_->first - v.x) + 0.5f) / float(v.width) - 1.0f;
    const float ny = 1.0f - 2.0f * (float(mouse_->second - v.y) + 0.5f) / float(v.height);
    const glm::mat4 inverse = glm::inverse(scene_.projectionMatrix(cameraNode) * scene_.viewMatrix(cameraNode));
    // Depth runs 0..1 from the near plane to the far one (docs/conventions.md).
    const glm::vec4 nearPoint = inverse * glm::vec4(nx, ny, 0, 1);
    const glm::vec4 farPoint = inverse * glm::vec4(nx, ny, 1, 1);
    const glm::vec3 origin = glm::vec3(nearPoint) / nearPoint.w;
    const glm::vec3 direction = glm::vec3(farPoint) / farPoint.w - origin;
    ray.cast = true;
    ray.origin = origin;
    ray.direction = direction;
    if (std::isfinite(glm::length(origin)) && std::isfinite(glm::length(direction)))
      hit = scene_.geometry().pick(origin, direction, [](const SceneState::Node& n, int32_t slot) {
        return geometry::drawnFaces(size_t(slot) < n.materials.size() ? n.materials[size_t(slot)].record : nullptr);
      });
  }
  ray.hitFixedValue = hit ? hit->node->fixedValue : 0;
  ray.point = hit ? hit->point : glm::vec3(0);
  camera.pickFixedValue = hit ? hit->node->fixedValue : 0;
  camera.pickPoint = toVec(hit ? hit->point : glm::vec3(0));
  std::memset(camera.pickName, 0, sizeof camera.pickName);
  if (hit)
    std::memcpy(camera.pickName, hit->node->name.data(), std::min(hit->node->name.size(), sizeof camera.pickName - 1));
  note("pick by " + cameraNode.name + ": " +
       (hit ? hit->node->name + " at " + numbers(hit->point) + ", " +
                  number(glm::length(hit->point - SceneState::absolutePosition(cameraNode))) + " from the eye"
            : "nothing"));
}

// Frames per second: the play's frame rate; triangles: those drawn in the last frame.
void RecordingEngine::writeStatistics(SceneState::Node& cameraNode) {
  auto& camera = *static_cast<camera::CameraRunData*>(cameraNode.runData);
  writing(cameraNode.runData);
  camera.framesPerSecond = scene_.frameRate();
  camera.trianglesDrawn = int32_t(std::min<int64_t>(triangles_, std::numeric_limits<int32_t>::max()));
}

// What the engine does right before each draw. A node that left the scene during the
// walk (a shader-constants event destroyed it) is neither counted nor called for.
class RecordingEngine::Draws final : public DrawHooks {
 public:
  explicit Draws(RecordingEngine& engine) : engine_(engine) {}
  void beforeDraw(const SceneState::DrawItem& item) override {
    if (item.node->gone || !engine_.holds(*item.node)) return;
    triangles += item.triangles;
    if (item.material == nullptr || item.material->usesShader == 0) return;
    int32_t index = 0;
    void* cache = nullptr;
    const int32_t handle = ref(item.material);
    // A cache an event of this frame destroyed is asked nothing.
    if (engine_.liveMaterial(handle, &index, &cache) == nullptr || !engine_.host_.isLive(cache)) return;
    engine_.shaders_.drawing(engine_.nextContext_, item.material, index);
    engine_.callShaderConstants(cache, index, item.node->fixedValue, engine_.nextContext_++);
  }
  const shaders::Program* programOf(const SceneState::DrawItem& item) override {
    if (item.material == nullptr || item.material->usesShader == 0) return nullptr;
    int32_t index = 0;
    void* cache = nullptr;
    if (engine_.liveMaterial(ref(item.material), &index, &cache) == nullptr) return nullptr;
    return engine_.shaders_.programOf(item.material, index);
  }
  int64_t triangles = 0;

 private:
  RecordingEngine& engine_;
};

bool RecordingEngine::holds(const SceneState::Node& n) const {
  return !n.gone && host_.isLive(n.runData) && host_.fixedValue(n.runData) == n.fixedValue;
}

// A node can leave the host without telling this engine: one added to a second engine
// tells only that one when it is destroyed. Its RunData is gone (or another object's
// now): the node leaves the scene before the engine touches it again.
void RecordingEngine::dropDeparted() {
  // Only a destruction makes a node depart: without one since the last walk, every node
  // still holds.
  if (host_.destructions() == departuresSeen_) return;
  departuresSeen_ = host_.destructions();
  for (const SceneState::Node* n : scene_.nodes())
    if (!holds(*n)) scene_.forget(n->runData);
}

// The frame handler's part: collisions and picks, at the positions the frame's handlers
// left. The callbacks run the game's events, which may destroy or remove any node: every
// node is looked up and checked again before the engine calls or writes it.
void RecordingEngine::processFrame() {
  if (!alive_) return;
  ++activity_;
  dropDeparted();
  scene_.readEveryFrame();
  scene_.nextFrame();
  scene_.compose();
  contacts_.clear();

  // Collisions: every node whose ellipsoid meets another node hears of it through its
  // UpdateCallback.
  std::vector<const void*> colliding;
  for (const SceneState::Node* n : scene_.nodes()) {
    if (!n->read || !n->useCollisions || n->callback == nullptr || nodeState(*n) == nullptr) continue;
    const glm::vec3 centre = SceneState::absolutePosition(*n) + n->collisionTranslation;
    const std::vector<Collision> found = collisionsOf(n->runData, toVec(centre), toVec(n->collisionRadius));
    for (const Collision& c : found) contacts_.push_back({n->fixedValue, c});
    if (!found.empty()) colliding.push_back(n->runData);
  }
  for (const void* runData : colliding) {
    const SceneState::Node* n = scene_.find(runData);
    if (n == nullptr || !holds(*n) || n->callback == nullptr) continue;
    callUpdate(n->callback, runData, 0);
    dropDeparted();
  }

  scene_.compose();
  for (const SceneState::Node* n : scene_.nodes())
    if (kindInfo(*n).views && n->read && holds(*n)) pick(*scene_.findMutable(n->runData));
  --activity_;
}

// The draw walk, once every handler and event of the frame has run: the picture, the
// triangles and the shader constants are of the scene as the frame left it.
void RecordingEngine::drawFrame() {
  if (!alive_) return;
  ++activity_;
  dropDeparted();
  scene_.readEveryFrame();
  scene_.compose();
  constants_.clear();
  // The frame's events may have changed materials: the slots are read right before the
  // draw, from one look at the live caches.
  std::unordered_map<int32_t, MaterialPlace> places;
  eachLiveMaterial([&](const materials::MaterialRecord* record, int32_t i, void* owner) {
    places.try_emplace(ref(record), MaterialPlace{record, i, owner});
    return false;
  });
  framePlaces_ = std::move(places);
  scene_.resolveMaterials();
  Draws draws(*this);
  shaders_.beginFrame();
  if (drawer_ != nullptr) {
    drawer_->drawFrame(scene_, draws);
  } else {
    for (const void* entry : std::vector<const void*>(scene_.cameraStack())) {
      const SceneState::Node* camera = scene_.find(entry);
      if (!SceneState::cameraDraws(camera)) continue;
      for (const SceneState::DrawItem& item : scene_.drawList(*camera)) draws.beforeDraw(item);
    }
  }
  framePlaces_.reset();
  triangles_ = draws.triangles;
  scene_.clearReleasedImages();
  dropDeparted();
  scene_.releaseGone();
  // The meshes of this frame are built: the primitives' shape flags are taken.
  for (const SceneState::Node* n : scene_.nodes())
    if (const int32_t flag = kindInfo(*n).shapeFlagOffset;
        flag >= 0 && n->read && static_cast<uint8_t*>(n->runData)[flag] != 0) {
      writing(n->runData);
      static_cast<uint8_t*>(n->runData)[flag] = 0;
    }
  for (const SceneState::Node* n : scene_.nodes())
    if (kindInfo(*n).views && n->read) writeStatistics(*scene_.findMutable(n->runData));
  --activity_;
}

bool RecordingEngine::usable(const char* what) {
  if (alive_) return true;
  host_.reportError(std::string("engine: ") + what + " asked of an engine object that was destroyed");
  return false;
}

int32_t RecordingEngine::callUpdate(const void* nodeRunData, int32_t flag) {
  const SceneState::Node* node = scene_.find(nodeRunData);
  if (node == nullptr || node->callback == nullptr) {
    host_.reportError("engine: callUpdate for a node that registered no UpdateCallback");
    return 0;
  }
  return callUpdate(node->callback, nodeRunData, flag);
}

int32_t RecordingEngine::callUpdate(UpdateCallback callback, const void* nodeRunData, int32_t flag) {
  if (!usable("callUpdate")) return 0;
  EngineMessage block{};
  block.ref84 = ref(nodeRunData);
  writing(nodeRunData);
  callingBack_.push_back(nodeRunData);
  ++activity_;
  const int32_t result = callback(flag, &block);
  --activity_;
  callingBack_.pop_back();
  return result;
}

int32_t RecordingEngine::callShaderConstants(const void* cacheRunData, int32_t materialIndex, int32_t nodeFixedValue,
                                             int32_t context) {
  if (!usable("callShaderConstants")) return 0;
  if (host_.runDataSize(cacheRunData) < static_cast<int32_t>(sizeof(MaterialCacheLink))) {
    host_.reportError("engine: callShaderConstants for an object too small to be a material cache");
    return 0;
  }
  const ShaderConstantsCallback callback = static_cast<const MaterialCacheLink*>(cacheRunData)->shaderCallback;
  if (callback == nullptr) {
    host_.reportError("engine: the material cache holds no ShaderConstantsCallback at 364");
    return 0;
  }
  EngineMessage block{};
  block.argument56 = materialIndex;
  block.value60 = nodeFixedValue;
  block.ref84 = ref(cacheRunData);
  block.ref88 = ref(runData_);
  block.ref92 = context;
  writing(cacheRunData);
  callingBack_.push_back(cacheRunData);
  ++activity_;
  const int32_t result = callback(&block);
  --activity_;
  callingBack_.pop_back();
  return result;
}

}  // namespace ombrix::engine
