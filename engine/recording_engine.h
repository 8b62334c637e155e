// The recording engine: an engine object in the host simulator that records every
// command the plug-ins send and answers as the test scripts it.
//
//   ombrix::host::Host host;
//   ombrix::engine::RecordingEngine engine(host);       // an engine object in the host
//   engine.scene().locateHandles(kPrimitiveId, SceneState::handleField(&PrimitiveRunData::handle));
//   engine.answer(EngineCommand::GetPosition, {.x = 2.5f});
//   engine.onCommand(EngineCommand::HasParentNode, [](const EngineMessage&, EngineReply* r) { r->answer = 1; });
//   engine.setCollisions(node, {{.otherFixedValue = host.fixedValue(other)}});
//   engine.callUpdate(node);                            // the node's UpdateCallback, flag 0
//   EXPECT_EQ(engine.count(EngineCommand::CheckCollisions), 1u);
//
// Recording and scripting are kept apart from the scene the engine keeps (SceneState:
// the nodes it holds, read from their RunData, and its camera stack). The scene answers
// every command by itself; a scripted handler runs after it and so wins. In its frame
// handler (HandleRunObject) the engine composes the scene, calls the UpdateCallback
// (flag 0) of every node whose collision ellipsoid meets another node and picks for the
// cameras with a pick mode on; in the host's display step, after the frame's events, it
// draws the frame (through a FrameDrawer when one is set) calling the shader-constants
// callback before each draw with a shader material, and writes the frame statistics into
// the cameras (docs/engine.md).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/commands.h"
#include "engine/engine_records.h"
#include "engine/material_shaders.h"
#include "engine/scene_state.h"
#include "framework/engine_link.h"
#include "host/host.h"

namespace ombrix::engine {

// One command as the engine received it.
struct CommandRecord {
  int32_t code;
  // clang-format off
  void* engine;                // the first argument
  EngineMessage message;       // copy taken on entry
  EngineReply* replyAddress;   // as passed; null for a command without an answer
  EngineReply replyOnEntry;    // the reply block as the sender handed it over
  EngineReply reply;           // the reply block after the engine answered
  int depth;                   // engine activities (commands, callbacks) under way when it arrived
  bool afterDestroy;           // sent after the engine object was destroyed: not answered
  // clang-format on
  std::string_view name() const { return commandName(code); }
};

// One collision the engine reports on CheckCollisions.
struct Collision {
  std::optional<int32_t> otherFixedValue = std::nullopt;  // none: a record whose other-node reference is null
  Vec3 location = {};
  Vec3 intersection = {};
  Vec3 target = {};
  float depth = 0;  // computed collisions: how far the ellipsoid reaches past the location
};

// What the engine did in a frame that the scene does not keep, for the glTF frames'
// debugging extras: each camera's last pick, and the collisions found since the frame
// began (those of the frame's own test and those CheckCollisions reported).
struct PickRay {
  const void* camera = nullptr;       // the camera's RunData
  glm::vec3 origin{0}, direction{0};  // from the near plane to the far one; none: the mouse was outside
  bool cast = false;
  int32_t hitFixedValue = 0;  // 0: nothing hit
  glm::vec3 point{0};
};
struct Contact {
  int32_t fixedValue = 0;  // the node whose ellipsoid was tested; 0: a test of no node
  Collision collision;
};

// Fields a scripted answer writes into the reply; fields left empty stay as they are.
struct Answer {
  std::optional<uint8_t> answer = std::nullopt;   // 0, yes/no
  std::optional<float> x = std::nullopt;          // 4
  std::optional<float> y = std::nullopt;          // 8
  std::optional<float> z = std::nullopt;          // 12
  std::optional<int32_t> value56 = std::nullopt;  // 56
  void writeTo(EngineReply& reply) const;
};

class RecordingEngine {
 public:
  using CommandHandler = std::function<void(const EngineMessage& message, EngineReply* reply)>;

  // Creates the engine object (EngineTag at 180, CommandEntry at 644) in the host.
  explicit RecordingEngine(host::Host& host, host::Placement at = {});
  // Destroys the engine object if it still lives. The host must still exist then, or
  // have destroyed the object itself.
  ~RecordingEngine();
  RecordingEngine(const RecordingEngine&) = delete;
  RecordingEngine& operator=(const RecordingEngine&) = delete;

  EngineObject* runData() const { return alive_ ? runData_ : nullptr; }
  bool alive() const { return alive_; }
  int32_t fixedValue() const;
  // Through the host: DestroyRunObject, slot freed, RunData freed.
  void destroy();

  // Recording. The log holds the commands received since the last clearRecords; a
  // long run that has read what it needs clears it, and received() still counts every
  // command since the engine was made.
  const std::vector<CommandRecord>& commands() const { return records_; }
  size_t received() const { return received_; }
  std::vector<CommandRecord> commands(EngineCommand code) const;
  size_t count(EngineCommand code) const;
  const CommandRecord* last(EngineCommand code) const;  // null when none came
  // Also while a command is being received: its reply still lands in its own record
  // only, never in a later one.
  void clearRecords() {
    records_.clear();
    firstKept_ = received_;
  }
  // Commands that reached the engine's entry with the address of no engine.
  static int strayCommands();

  // Scripting. A handler answers in place of the scene: the scene still takes the
  // command in (nodes, parents, materials, the camera stack) but writes no answer; one
  // per code, the last registered wins (a null handler removes it). The reply is null
  // for commands without an answer.
  void onCommand(EngineCommand code, CommandHandler handler);
  // Runs after every command was answered, by the scene or a handler, before the engine
  // returns; it may still change the reply (a scene's scripted answers). One observer.
  using CommandObserver = std::function<void(int32_t code, const EngineMessage& message, EngineReply* reply)>;
  void onAnswered(CommandObserver observer) { observer_ = std::move(observer); }
  void answer(EngineCommand code, Answer fields);
  // Runs with a node's RunData before the engine writes into it (its handle at its
  // update, a camera's pick and statistics, the head of a collision report, a turn
  // toward a target, a primitive's shape flag, a camera's stack text) and before it calls
  // back into its object (UpdateCallback, the shader-constants callback): a trace then
  // compares only the records that can have changed. One observer.
  using WriteObserver = std::function<void(const void* runData)>;
  void onWrite(WriteObserver observer) { writeObserver_ = std::move(observer); }
  // The objects the engine is calling back now, outermost first: they may still write
  // into their records.
  const std::vector<const void*>& callingBack() const { return callingBack_; }
  // Runs at every HandleRunObject of the engine object.
  void onFrame(std::function<void()> handler) { onFrame_ = std::move(handler); }
  // The collisions CheckCollisions reports: for one node (found by the handle the
  // command carries), or for any node without a list of its own. They are written also
  // when a handler scripts the command. Until one is set, and when no handler scripts the
  // command, the engine computes them from the scene.
  void setCollisions(std::vector<Collision> collisions) { defaultCollisions_ = std::move(collisions); }
  void setCollisions(const void* nodeRunData, std::vector<Collision> collisions);

  // Callbacks into the plug-ins, from the test or from inside a scripted handler.
  // The node's UpdateCallback (from its update commands) with a block holding the
  // node's RunData at 84.
  int32_t callUpdate(const void* nodeRunData, int32_t flag = 0);
  int32_t callUpdate(UpdateCallback callback, const void* nodeRunData, int32_t flag = 0);
  // The material cache's ShaderConstantsCallback (RunData offset 364), with a block
  // holding 56 material index, 60 node FixedValue, 84 cache, 88 engine, 92 context.
  int32_t callShaderConstants(const void* cacheRunData, int32_t materialIndex, int32_t nodeFixedValue, int32_t context);

  // ---- the computed scene ----------------------------------------------------------
  // The collisions of an ellipsoid (centre, radii) with the nodes of the scene other
  // than `self`, nearest first. Radii that are not positive finite numbers meet nothing.
  std::vector<Collision> collisionsOf(const void* self, Vec3 centre, Vec3 radii) const;
  // The mouse position, in window pixels, that picking casts its ray through; until set
  // no pick hits anything.
  void setMousePosition(int32_t x, int32_t y) { mouse_ = {x, y}; }
  // The renderer of the frames (null: the engine walks the draw lists without drawing).
  void setDrawer(FrameDrawer* drawer) { drawer_ = drawer; }
  // Triangles drawn in the last frame.
  int64_t trianglesDrawn() const { return triangles_; }
  // The shader constants the material caches sent (commands 40, 41) during the draws of
  // the last frame, in order.
  struct ShaderConstant {
    // clang-format off
    bool pixel;                 // 41; else 40, vertex
    int32_t context;            // the draw's context value
    // clang-format on
    std::string name;
    std::vector<float> values;
  };
  const std::vector<ShaderConstant>& shaderConstants() const { return constants_; }
  // The materials' shaders as the engine compiled them, and what it has to say of them
  // (a shader that does not compile, a constant its program lacks), each said once.
  const MaterialShaders& materialShaders() const { return shaders_; }
  std::vector<std::string> takeShaderNotes() { return shaders_.takeNotes(); }
  // The engine's work of one frame: HandleRunObject runs the collisions and the picks,
  // and the host's display step, after the frame's events, the draw walk.
  void processFrame();
  void drawFrame();
  // What the engine found since the last call, for a trace: each pick (node, point,
  // distance) and each contact it reported (node, point, depth).
  std::vector<std::string> takeNotes() { return std::exchange(notes_, {}); }
  // The last pick of every camera that picked, and the frame's collisions.
  const std::map<const void*, PickRay>& picks() const { return picks_; }
  const std::vector<Contact>& contacts() const { return contacts_; }

  SceneState& scene() { return scene_; }
  const SceneState& scene() const { return scene_; }
  host::Host& host() { return host_; }

 private:
  class Kind;
  static int32_t OMBRIX_CDECL commandEntry(void* engineRunData, int32_t code, void* message, void* reply);
  int32_t receive(void* engineRunData, int32_t code, const EngineMessage* message, EngineReply* reply);
  // `answer` false: take the command in without answering it (a handler answers).
  void answerFromScene(EngineCommand code, const EngineMessage& message, EngineReply* reply, bool answer);
  // The scripted collisions, else (when `compute`) those the scene finds.
  void writeCollisions(const EngineMessage& message, EngineReply* reply, bool compute);
  bool usable(const char* what);
  void readNode(SceneState::Node& node);
  void answerNodeQuery(EngineCommand code, const EngineMessage& message, EngineReply* reply);
  void answerCamera(EngineCommand code, const EngineMessage& message, EngineReply* reply);
  void rotateXToTarget(SceneState::Node& node, const void* target);
  void keepShaderConstant(EngineCommand code, const EngineMessage& message);
  void pick(SceneState::Node& camera);
  // Whether the node is still the scene's and its object still the host's.
  bool holds(const SceneState::Node& node) const;
  void dropDeparted();
  void note(std::string text) { notes_.push_back(std::move(text)); }
  void writing(const void* runData) {
    if (writeObserver_) writeObserver_(runData);
  }
  void writeStatistics(SceneState::Node& camera);
  const materials::MaterialRecord* liveMaterial(int32_t handle, int32_t* index, void** cache) const;
  template <class F>
  void eachLiveMaterial(F&& visit) const;
  class Draws;

  host::Host& host_;
  std::unique_ptr<Kind> kind_;
  EngineObject* runData_ = nullptr;
  bool alive_ = false;
  int activity_ = 0;
  std::vector<CommandRecord> records_;
  size_t received_ = 0;   // commands received, cleared ones included
  size_t firstKept_ = 0;  // the number of the command at records_[0]
  std::map<int32_t, CommandHandler> handlers_;
  std::function<void()> onFrame_;
  CommandObserver observer_;
  WriteObserver writeObserver_;
  std::vector<const void*> callingBack_;
  std::optional<std::vector<Collision>> defaultCollisions_;
  std::map<const void*, std::vector<Collision>> nodeCollisions_;
  // Records linked after each head. They live as long as the engine: a node writes
  // into its chain when it drops it, long after the report.
  std::map<const void*, std::deque<EngineCollisionRecord>> chains_;
  SceneState scene_;
  std::optional<std::pair<int32_t, int32_t>> mouse_;
  FrameDrawer* drawer_ = nullptr;
  int64_t triangles_ = 0;
  int32_t nextContext_ = 1;
  std::vector<ShaderConstant> constants_;
  MaterialShaders shaders_;
  std::vector<std::string> notes_;
  // The live caches' materials by handle, while a frame draws (so that a frame of many
  // nodes looks each handle up once): record, position in its cache, the cache.
  struct MaterialPlace {
    const materials::MaterialRecord* record;
    int32_t index;
    void* cache;
  };
  std::optional<std::unordered_map<int32_t, MaterialPlace>> framePlaces_;
  // The matrices commands 42 and 43 answer with, one pair per camera: their addresses
  // stay readable as long as the engine.
  std::map<const void*, std::array<float, 32>> matrices_;
  std::map<const void*, PickRay> picks_;
  std::vector<Contact> contacts_;
  uint64_t departuresSeen_ = 0;  // the host's destructions at the last dropDeparted walk
};

}  // namespace ombrix::engine
