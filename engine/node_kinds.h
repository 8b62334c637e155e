// The engine's kinds of node, one row each (kNodeKinds, node_kinds.cpp): what a kind's
// RunData is, the update command that brings it, where its handle and settings sit,
// whether and how it is drawn, and the functions that read it and count its mesh (the mesh itself, and its bounds, are
// engine/geometry's).
// The scene, the engine's frame and the renderer look a node's kind up here instead of
// asking which kind it is. Adding a kind is a NodeKind value and its row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene_state.h"
#include "framework/engine_link.h"

namespace ombrix::engine {

// How the renderer pictures a node of the kind.
enum class Picture : uint8_t {
  None,   // nothing is drawn (a camera)
  Shape,  // the primitive's mesh of its shape type, rebuilt on the shape revision
  Water,  // the water's grid, its waves moved every frame
  Sky,    // behind everything, unlit: the box's faces or the dome
};

// A tessellation setting of a node and the count its mesh is built with (they differ
// when the setting lies outside the count's bounds).
struct CountSetting {
  const char* name;  // as the renderer's notes name it: "tile count x"
  int32_t setting;
  int32_t used;
};

struct NodeKindInfo {
  NodeKind kind;
  // clang-format off
  const char* name;        // the engine names a node after it ("camera 3") until it has another name
  EngineCommand update;    // the update command that brings such a node
  // Where the update command carries the node's RunData address and its UpdateCallback
  // (null: the command carries none).
  int32_t EngineMessage::*nodeRef;
  int32_t EngineMessage::*callbackRef;
  int32_t runDataSize;     // of the kind's RunData record: a smaller RunData is not read
  int32_t handleOffset;    // the RunData's NodeHandle, which the engine writes
  int32_t stateOffset;     // the RunData's node::NodeState block, -1: none (the sky keeps its own)
  // A flag of the RunData the node sets when it changed its shape; the engine clears it
  // once the frame's meshes are built (-1: none).
  int32_t shapeFlagOffset;
  bool views;              // a camera: stands in the camera stack, picks, gets the statistics
  bool draws;              // in the cameras' draw lists
  // clang-format on
  // Its mesh has material slots, other nodes meet it and a ray hits it; a node that
  // draws without is drawn first, behind everything, with no material (the sky).
  bool materialSlots;
  Picture picture;

  // The kind's own reading and mesh (node_kinds.cpp, beside its row).
  void (*read)(SceneState::Node& node, const void* runData);  // settings, after readNodeState
  // What the RunData holds that its object changes without an update command, read
  // again at every frame (null: nothing): the camera's rectangle, which the host's
  // window scaling moves in the camera's frame handler.
  void (*readEveryFrame)(SceneState::Node& node, const void* runData);
  MeshCounts (*counts)(const SceneState::Node& node);
  int32_t (*slots)(const SceneState::Node& node);  // material slots of the mesh
  int64_t (*triangles)(const SceneState::Node& node, const MeshCounts& counts, int32_t slot);
  std::vector<CountSetting> (*countSettings)(const SceneState::Node& node, const MeshCounts& counts);
};

inline constexpr size_t kNodeKindCount = 4;
// In NodeKind order; constant-initialised, so it may be read while other globals are made.
extern const std::array<NodeKindInfo, kNodeKindCount> kNodeKinds;

inline const NodeKindInfo& kindInfo(NodeKind kind) { return kNodeKinds[size_t(kind)]; }
inline const NodeKindInfo& kindInfo(const SceneState::Node& node) { return kindInfo(node.kind); }
// The kind an update command brings; null for a command that is no update.
const NodeKindInfo* kindOfUpdate(EngineCommand code);
// The node's NodeState block in its RunData; null for a kind without one or a node not read.
node::NodeState* nodeState(const SceneState::Node& node);

}  // namespace ombrix::engine
