// The records every scene node shares with the engine: the node state block that the
// engine re-reads after every update command, the collision record it fills, and the
// node settings block of the EditData that CreateRunObject copies into the node state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/layout.h"

namespace ombrix::node {

// The engine's own record of a node, as far as a node reads it: the FixedValue of the
// object that owns the node sits at offset 8. The rest is the engine's.
struct EngineNodeRecord {
  uint8_t reserved0[8];
  int32_t fixedValue;  // 8
};
OMBRIX_RECORD(EngineNodeRecord);

// One collision of the node's ellipsoid with another node. The head record lies in the
// node's RunData; the engine fills it on CheckCollisions and links records of its own
// from it. A record counts as a collision when otherNode is not null.
struct CollisionRecord {
  Vec3 location;                // 0
  Vec3 intersection;            // 12
  uint8_t engineOnly24[40];     // 24, the engine's; nodes never read it
  Vec3 targetLocation;          // 64, read by the camera only
  EngineNodeRecord* otherNode;  // 76
  int32_t collisionIndex;       // 80, head only: the collision being reported
  CollisionRecord* next;        // 84
};
OMBRIX_RECORD(CollisionRecord);

// clang-format off
inline constexpr FieldInfo kCollisionRecordFields[] = {
  OMBRIX_FIELD_ROW(CollisionRecord, location,       0, Vec3),
  OMBRIX_FIELD_ROW(CollisionRecord, intersection,   12, Vec3),
  OMBRIX_FIELD_ROW(CollisionRecord, engineOnly24,   24, uint8_t[40]),
  OMBRIX_FIELD_ROW(CollisionRecord, targetLocation, 64, Vec3),
  OMBRIX_FIELD_ROW(CollisionRecord, otherNode,      76, EngineNodeRecord*),
  OMBRIX_FIELD_ROW(CollisionRecord, collisionIndex, 80, int32_t),
  OMBRIX_FIELD_ROW(CollisionRecord, next,           84, CollisionRecord*),
};
// clang-format on
static_assert(fieldsEnd<CollisionRecord>(kCollisionRecordFields, 88));

// Automatic culling modes, as stored in the node state and the EditData, and the
// editor's labels for them.
enum class CullingMode : int16_t { Off = 0, Box = 1, FrustumBox = 2, FrustumSphere = 3 };
inline constexpr const char* kCullingChoices[] = {"Off", "Box", "Frustum Box", "Frustum Sphere"};

// The node state block. The engine reads every field up to the collision settings after
// each update command, so the offsets are the engine's as much as ours.
struct NodeState {
  // clang-format off
  Vec3 position;                // 0, relative to the parent
  Vec3 rotation;                // 12
  Vec3 scale;                   // 24
  uint8_t visible;              // 36
  uint8_t reserved37;
  int16_t culling;              // 38, a CullingMode
  uint8_t debug;                // 40
  uint8_t useCollisions;        // 41
  // The node's own, not read by the engine: the creation number of the engine whose
  // report the chain holds. The records behind the head are that engine's and go with
  // it, and the host may give a later engine the same address, so the chain is read or
  // unlinked only while the node's live engine is the one that built it.
  uint16_t chainEngine;         // 42
  Vec3 collisionRadius;         // 44
  Vec3 collisionTranslation;    // 56, from the node's absolute position
  CollisionRecord head;         // 68, written by the engine
  uint8_t autoAdd;              // 156, cleared on the first frame
  uint8_t reserved157[3];
  int32_t parent;               // 160, FixedValue of the parent node object, 0 = none
  // clang-format on
};
OMBRIX_RECORD(NodeState);

// clang-format off
inline constexpr FieldInfo kNodeStateFields[] = {
  OMBRIX_FIELD_ROW(NodeState, position,             0, Vec3),
  OMBRIX_FIELD_ROW(NodeState, rotation,             12, Vec3),
  OMBRIX_FIELD_ROW(NodeState, scale,                24, Vec3),
  OMBRIX_FIELD_ROW(NodeState, visible,              36, uint8_t),
  OMBRIX_FIELD_ROW(NodeState, culling,              38, int16_t),
  OMBRIX_FIELD_ROW(NodeState, debug,                40, uint8_t),
  OMBRIX_FIELD_ROW(NodeState, useCollisions,        41, uint8_t),
  OMBRIX_FIELD_ROW(NodeState, chainEngine,          42, uint16_t),
  OMBRIX_FIELD_ROW(NodeState, collisionRadius,      44, Vec3),
  OMBRIX_FIELD_ROW(NodeState, collisionTranslation, 56, Vec3),
  OMBRIX_RECORD_ROW(NodeState, head,                68, CollisionRecord, kCollisionRecordFields),
  OMBRIX_FIELD_ROW(NodeState, autoAdd,              156, uint8_t),
  OMBRIX_FIELD_ROW(NodeState, parent,               160, int32_t),
};
// clang-format on
static_assert(fieldsEnd<NodeState>(kNodeStateFields, 164));

// The node settings of the EditData: the first 68 bytes of the node state, as the
// editor stores them in the game file.
struct NodeSettings {
  // clang-format off
  Vec3 position;                // 0
  Vec3 rotation;                // 12
  Vec3 scale;                   // 24
  uint8_t visible;              // 36
  uint8_t padding37;
  int16_t culling;              // 38
  uint8_t debug;                // 40
  uint8_t useCollisions;        // 41
  uint8_t padding42[2];
  Vec3 collisionRadius;         // 44
  Vec3 collisionTranslation;    // 56
  // clang-format on
};
OMBRIX_RECORD(NodeSettings);

// clang-format off
inline constexpr FieldInfo kNodeSettingsFields[] = {
  OMBRIX_FIELD_ROW(NodeSettings, position,             0, Vec3),
  OMBRIX_FIELD_ROW(NodeSettings, rotation,             12, Vec3),
  OMBRIX_FIELD_ROW(NodeSettings, scale,                24, Vec3),
  OMBRIX_FIELD_ROW(NodeSettings, visible,              36, uint8_t),
  OMBRIX_FIELD_ROW(NodeSettings, culling,              38, int16_t),
  OMBRIX_FIELD_ROW(NodeSettings, debug,                40, uint8_t),
  OMBRIX_FIELD_ROW(NodeSettings, useCollisions,        41, uint8_t),
  OMBRIX_FIELD_ROW(NodeSettings, collisionRadius,      44, Vec3),
  OMBRIX_FIELD_ROW(NodeSettings, collisionTranslation, 56, Vec3),
};
// clang-format on
static_assert(fieldsEnd<NodeSettings>(kNodeSettingsFields, 68));

// Where a record that holds the node state at `state` puts the collision fields the
// engine reads and writes; each node plug-in checks its record against the offsets the
// engine uses: static_assert(collisionFieldsAt(offsetof(Rec, node), {...})).
struct CollisionFieldOffsets {
  uint32_t useCollisions;
  uint32_t collisionRadius;
  uint32_t collisionTranslation;
  uint32_t head;
  uint32_t collisionIndex;
};
consteval bool collisionFieldsAt(size_t state, CollisionFieldOffsets at) {
  return state + offsetof(NodeState, useCollisions) == at.useCollisions &&
         state + offsetof(NodeState, collisionRadius) == at.collisionRadius &&
         state + offsetof(NodeState, collisionTranslation) == at.collisionTranslation &&
         state + offsetof(NodeState, head) == at.head &&
         state + offsetof(NodeState, head) + offsetof(CollisionRecord, collisionIndex) == at.collisionIndex;
}

// CreateRunObject's copy of the node settings, field by field. The head record, the
// parent and the engine link are left to the host's zero fill.
inline void copySettings(NodeState& state, const NodeSettings& settings) {
  state.position = settings.position;
  state.rotation = settings.rotation;
  state.scale = settings.scale;
  state.visible = settings.visible;
  state.culling = settings.culling;
  state.debug = settings.debug;
  state.useCollisions = settings.useCollisions;
  state.collisionRadius = settings.collisionRadius;
  state.collisionTranslation = settings.collisionTranslation;
}

}  // namespace ombrix::node
