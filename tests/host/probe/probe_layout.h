// The probe: a tiny plug-in built only for the tests of the host simulator and the
// recording engine. It speaks the host's prototypes directly (no ACE tables of the
// framework), so that the ground is tested on its own. Shared by the probe and the tests.
#pragma once

#include <cstdint>

#include "framework/engine_link.h"
#include "framework/host_abi.h"
#include "framework/layout.h"

namespace probe {

inline constexpr uint32_t kIdentifier = 0x50524F42;  // 'PROB'

enum class Condition : int32_t {
  OnEvent = 0,       // triggered; notes the flags word it sees, true
  CompareValue = 1,  // comparison: returns `value`
  CollidedWith = 2,  // triggered (integer fixed value): some record of the chain names it
};
inline constexpr int kConditionCount = 3;

enum class Action : int32_t {
  TakeParams = 0,          // integer, float, text, object, in that order
  RaiseEvent = 1,          // integer condition number
  SetValue = 2,            // integer
  AttachToEngine = 3,      // object; sends UpdatePrimitive when it carries EngineTag
  PingEngine = 4,          // IsTrulyVisible when the engine is alive; `value` = the answer
  SendShaderConstant = 5,  // SetVertexShaderConstant to the engine of the last shader callback
};
inline constexpr int kActionCount = 6;

enum class Expression : int32_t {
  Sum = 0,                  // (integer, integer) → integer
  Half = 1,                 // (integer) → float
  Bracket = 2,              // (text) → "<text>"
  Echo = 3,                 // (integer) → integer, fetched with the routine's parameter word
  PositionX = 4,            // (integer axis) → float from GetPosition, 0.0 without a live engine
  CollisionFixedValue = 5,  // (integer index) → FixedValue of that record of the chain
  NextBeforeFirst = 6,      // misuse: FetchNextExpressionParam without FetchFirstExpressionParam
  ActionFetch = 7,          // misuse: FetchActionParam inside an expression
};
inline constexpr int kExpressionCount = 8;

struct EditData {
  int32_t handleResult;  // 0, what HandleRunObject returns
  int32_t value;         // 4
  uint8_t reserved8[8];
};
OMBRIX_RECORD(EditData);
OMBRIX_FIELD(EditData, handleResult, 0, int32_t);
OMBRIX_FIELD(EditData, value, 4, int32_t);
OMBRIX_SIZE(EditData, 16);

// The engine's record of another node, as a node reads it.
struct OtherNode {
  uint8_t reserved0[8];
  int32_t fixedValue;  // 8
};
OMBRIX_RECORD(OtherNode);
OMBRIX_FIELD(OtherNode, fixedValue, 8, int32_t);

struct CollisionRecord {
  // clang-format off
  float location[3];        // 0
  float intersection[3];    // 12
  uint8_t reserved24[40];
  float target[3];          // 64
  const OtherNode* other;   // 76
  int32_t collisionIndex;   // 80
  CollisionRecord* next;    // 84
  // clang-format on
};
OMBRIX_RECORD(CollisionRecord);
OMBRIX_FIELD(CollisionRecord, location, 0, float[3]);
OMBRIX_FIELD(CollisionRecord, intersection, 12, float[3]);
OMBRIX_FIELD(CollisionRecord, target, 64, float[3]);
OMBRIX_FIELD(CollisionRecord, other, 76, const OtherNode*);
OMBRIX_FIELD(CollisionRecord, collisionIndex, 80, int32_t);
OMBRIX_FIELD(CollisionRecord, next, 84, CollisionRecord*);
OMBRIX_SIZE(CollisionRecord, 88);

struct RunData {
  // clang-format off
  ombrix::HostHeader header;                       // 0
  int32_t handleResult;                            // 128
  int32_t handleCalls;                             // 132
  int32_t createX;                                 // 136, from CreateInfo
  int32_t createY;                                 // 140
  int32_t value;                                   // 144
  int32_t gotInt;                                  // 148
  float gotFloat;                                  // 152
  char gotText[32];                                // 156
  ombrix::HostHeader* gotObject;                   // 188
  uint16_t flagsInEvent;                           // 192, flags word seen by OnEvent
  uint16_t reserved194;
  int32_t fetchNext;                               // 196, 1 once the running expression fetched its first parameter
  ombrix::EngineObject* engine;                    // 200
  int32_t nodeHandle;                              // 204, written by the engine
  CollisionRecord head;                            // 208
  int32_t collisionCount;                          // 296
  int32_t callbackFlag;                            // 300, last UpdateCallback flag
  int32_t shaderMaterial;                          // 304, from the last shader-constants block
  int32_t shaderNodeFixedValue;                    // 308
  int32_t shaderContext;                           // 312
  ombrix::EngineObject* shaderEngine;              // 316
  // clang-format on
  uint8_t reserved320[44];
  ombrix::ShaderConstantsCallback shaderCallback;  // 364, where an engine looks for it
};
OMBRIX_RECORD(RunData);
OMBRIX_FIELD(RunData, handleResult, 128, int32_t);
OMBRIX_FIELD(RunData, value, 144, int32_t);
OMBRIX_FIELD(RunData, gotObject, 188, ombrix::HostHeader*);
OMBRIX_FIELD(RunData, fetchNext, 196, int32_t);
OMBRIX_FIELD(RunData, engine, 200, ombrix::EngineObject*);
OMBRIX_FIELD(RunData, nodeHandle, 204, int32_t);
OMBRIX_FIELD(RunData, head, 208, CollisionRecord);
OMBRIX_FIELD(RunData, collisionCount, 296, int32_t);
OMBRIX_FIELD(RunData, shaderEngine, 316, ombrix::EngineObject*);
OMBRIX_FIELD(RunData, shaderCallback, 364, ombrix::ShaderConstantsCallback);
OMBRIX_SIZE(RunData, 368);

// What the library saw of its life, readable through the ProbeLog export.
struct Log {
  // clang-format off
  int32_t attached;   // DllMain reason 1
  int32_t detached;   // DllMain reason 0
  int32_t created;
  int32_t destroyed;
  int32_t lastFast;   // DestroyRunObject's second argument
  // clang-format on
};

using LogExport = Log* (*)();

}  // namespace probe
