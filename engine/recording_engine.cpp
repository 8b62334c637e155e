#include "engine/recording_engine.h"

#include <algorithm>
#include <string>
#include <unordered_map>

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
    if (engine_.onFrame_) engine_.onFrame_();
    return 0;
  }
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
}

RecordingEngine::~RecordingEngine() {
  if (alive_) host_.destroy(runData_);
  auto& all = engines();
  for (auto it = all.begin(); it != all.end();) it = it->second == this ? all.erase(it) : std::next(it);
}

int32_t RecordingEngine::fixedValue() const { return alive_ ? fixedValueOf(*reinterpret_cast<const HostHeader*>(runData_)) : 0; }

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
  return static_cast<size_t>(std::count_if(records_.begin(), records_.end(), [&](const CommandRecord& r) {
    return r.code == static_cast<int32_t>(code);
  }));
}

const CommandRecord* RecordingEngine::last(EngineCommand code) const {
  auto it = std::find_if(records_.rbegin(), records_.rend(),
                         [&](const CommandRecord& r) { return r.code == static_cast<int32_t>(code); });
  return it == records_.rend() ? nullptr : &*it;
}

int RecordingEngine::strayCommands() { return strayCount; }

void RecordingEngine::onCommand(EngineCommand code, CommandHandler handler) {
  if (handler)
    handlers_[static_cast<int32_t>(code)] = std::move(handler);
  else
    handlers_.erase(static_cast<int32_t>(code));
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

int32_t RecordingEngine::receive(void* engineRunData, int32_t code, const EngineMessage* message,
                                 EngineReply* reply) {
  CommandRecord record{};
  record.code = code;
  record.engine = engineRunData;
  if (message != nullptr) record.message = *message;
  record.replyAddress = reply;
  if (reply != nullptr) record.replyOnEntry = *reply;
  record.depth = activity_;
  record.afterDestroy = !alive_;
  const size_t index = records_.size();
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
  answerFromScene(static_cast<EngineCommand>(code), *message, reply);
  if (auto found = handlers_.find(code); found != handlers_.end()) {
    const CommandHandler handler = found->second;  // it may replace itself while it runs
    handler(*message, reply);
  }
  --activity_;
  if (reply != nullptr && index < records_.size()) records_[index].reply = *reply;
  return 0;
}

void RecordingEngine::answerFromScene(EngineCommand code, const EngineMessage& message, EngineReply* reply) {
  auto admit = [&](int32_t nodeRef, int32_t callbackRef) {
    void* node = fromRef<void>(nodeRef);
    host::ObjectKind* kind = host_.kindOf(node);
    if (kind == nullptr) {
      host_.reportError("engine: " + nameOf(int32_t(code)) + " for a RunData that is no live object");
      return;
    }
    scene_.admit(node, kind->identifier(), host_.fixedValue(node), code,
                 reinterpret_cast<UpdateCallback>(static_cast<uintptr_t>(static_cast<uint32_t>(callbackRef))));
  };
  switch (code) {
    case EngineCommand::UpdateCamera:
    case EngineCommand::UpdateWater:
    case EngineCommand::UpdatePrimitive: admit(message.ref92, message.ref88); break;
    case EngineCommand::UpdateSky: admit(message.ref88, 0); break;
    case EngineCommand::RemoveNode: scene_.remove(message.ref88); break;
    case EngineCommand::CheckCollisions: writeCollisions(message, reply); break;
    default: break;
  }
}

// The head record is the one the node named at reply offset 84; further collisions go
// into records of the engine linked from it. The head's collision index is the node's.
void RecordingEngine::writeCollisions(const EngineMessage& message, EngineReply* reply) {
  if (reply == nullptr) {
    host_.reportError("engine: CheckCollisions sent without a reply block");
    return;
  }
  auto* head = fromRef<EngineCollisionRecord>(reply->ref84);
  if (head == nullptr) {
    host_.reportError("engine: CheckCollisions without a head CollisionRecord at reply offset 84");
    return;
  }
  const std::vector<Collision>* list = &defaultCollisions_;
  if (const SceneState::Node* node = scene_.findByHandle(message.ref88)) {
    if (auto it = nodeCollisions_.find(node->runData); it != nodeCollisions_.end()) list = &it->second;
  }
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
  ++activity_;
  const int32_t result = callback(flag, &block);
  --activity_;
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
  ++activity_;
  const int32_t result = callback(&block);
  --activity_;
  return result;
}

}  // namespace ombrix::engine
