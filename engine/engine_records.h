// The records the engine shares with the plug-ins, as the engine sees them.
#pragma once

#include <cstdint>

#include "framework/engine_link.h"
#include "framework/layout.h"

namespace ombrix::engine {

// The engine's record of one node. Collision records point at it; the plug-ins read
// only the FixedValue at offset 8 (the object that owns the node).
struct EngineNodeRecord {
  // clang-format off
  void* runData;        // 0, the node's RunData (null for a node the scene does not hold)
  int32_t handle;       // 4, its NodeHandle
  int32_t fixedValue;   // 8
  // clang-format on
};
OMBRIX_RECORD(EngineNodeRecord);
OMBRIX_FIELD(EngineNodeRecord, runData, 0, void*);
OMBRIX_FIELD(EngineNodeRecord, handle, 4, int32_t);
OMBRIX_FIELD(EngineNodeRecord, fixedValue, 8, int32_t);
OMBRIX_SIZE(EngineNodeRecord, 12);

// One collision. The head record lies in the node's RunData; the engine fills it and
// links records of its own from it.
struct EngineCollisionRecord {
  // clang-format off
  float location[3];                 // 0, collision location X, Y, Z
  float intersection[3];             // 12
  uint8_t engineOnly24[40];          // 24, the engine's; the nodes do not read it
  float targetLocation[3];           // 64
  EngineNodeRecord* other;           // 76, null: not a collision
  int32_t collisionIndex;            // 80, the node's word in the head record: never written by the engine
  EngineCollisionRecord* next;       // 84
  // clang-format on
};
OMBRIX_RECORD(EngineCollisionRecord);
OMBRIX_FIELD(EngineCollisionRecord, location, 0, float[3]);
OMBRIX_FIELD(EngineCollisionRecord, intersection, 12, float[3]);
OMBRIX_FIELD(EngineCollisionRecord, targetLocation, 64, float[3]);
OMBRIX_FIELD(EngineCollisionRecord, other, 76, EngineNodeRecord*);
OMBRIX_FIELD(EngineCollisionRecord, collisionIndex, 80, int32_t);
OMBRIX_FIELD(EngineCollisionRecord, next, 84, EngineCollisionRecord*);
OMBRIX_SIZE(EngineCollisionRecord, 88);

// The one field of a material cache's RunData the engine reads: the routine it calls
// while drawing with one of the cache's materials.
struct MaterialCacheLink {
  uint8_t reserved0[364];
  ShaderConstantsCallback shaderCallback;  // 364
};
OMBRIX_RECORD(MaterialCacheLink);
OMBRIX_FIELD(MaterialCacheLink, shaderCallback, 364, ShaderConstantsCallback);
OMBRIX_SIZE(MaterialCacheLink, 368);

}  // namespace ombrix::engine
