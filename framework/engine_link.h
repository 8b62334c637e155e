// The link to the engine object that holds and draws the 3D scene.
//
// An engine is any host object whose RunData carries EngineTag at offset 180; it is
// driven through the CommandEntry whose address it keeps at offset 644. Every command
// passes a zeroed 104-byte message and, when it answers, a zeroed 104-byte reply.
// Nodes hand the engine their own RunData address; from then on the engine reads their
// settings in place after every update command and writes back the NodeHandle.
#pragma once

#include <cstdint>

#include "framework/host_abi.h"
#include "framework/params.h"

namespace ombrix {

inline constexpr uint32_t kEngineTag = 0x4952454E;  // 'IREN'

// Command codes. The values are the engine's and never change.
enum class EngineCommand : int32_t {
  ReleaseImage = 1,
  UpdateCamera = 4,
  UpdateSky = 8,
  UpdateWater = 10,
  UpdatePrimitive = 11,
  RemoveNode = 15,
  GetRequiredMaterialCount = 17,
  SetParentNode = 18,
  HasParentNode = 19,
  GetPosition = 20,
  GetRotation = 21,
  GetScale = 22,
  SetNodeMaterial = 24,
  GetCameraTarget = 32,
  CheckCollisions = 33,
  GetAbsolutePosition = 35,
  GetAbsoluteRotation = 36,
  GetAbsoluteScale = 37,
  IsTrulyVisible = 38,
  SetVertexShaderConstant = 40,
  SetPixelShaderConstant = 41,
  GetViewMatrix = 42,
  GetProjectionMatrix = 43,
  IsInCameraStack = 64,
  InsertInCameraStack = 65,
  RemoveFromCameraStackAt = 66,
  RemoveFromCameraStack = 67,
  GetCameraStackIndices = 68,
  RotateXToTarget = 86,
};

// The engine's entry and the callbacks it calls, all called the caller-cleans way.
using CommandEntry = int32_t(OMBRIX_CDECL*)(void* engineRunData, int32_t code, void* message, void* reply);
using UpdateCallback = int32_t(OMBRIX_CDECL*)(int32_t flag, void* block);
using ShaderConstantsCallback = int32_t(OMBRIX_CDECL*)(void* block);

// The message block of every command, and the shape of the blocks the engine passes
// to the callbacks. The four references at 84..96 hold addresses or handles: which
// one each command carries is in the command's comment at its send site and in the
// command's row of the engine (engine/commands.h).
struct EngineMessage {
  // clang-format off
  uint8_t answer;            // 0, yes/no answer (replies only)
  uint8_t zero1[3];
  float x;                   // 4
  float y;                   // 8
  float z;                   // 12
  uint8_t zero16[34];
  uint16_t imageHandle;      // 50, host image handle (ReleaseImage)
  uint8_t zero52[4];
  int32_t argument56;        // 56, axis, index, count or address
  int32_t value60;           // 60, second value (engine-to-plug-in callback only)
  uint8_t zero64[20];
  int32_t ref84;             // 84, as a rule the engine's RunData address
  int32_t ref88;             // 88, as a rule the NodeHandle
  int32_t ref92;             // 92
  int32_t ref96;             // 96
  // clang-format on
  uint8_t zero100[4];
};
OMBRIX_RECORD(EngineMessage);
OMBRIX_FIELD(EngineMessage, answer, 0, uint8_t);
OMBRIX_FIELD(EngineMessage, x, 4, float);
OMBRIX_FIELD(EngineMessage, y, 8, float);
OMBRIX_FIELD(EngineMessage, z, 12, float);
OMBRIX_FIELD(EngineMessage, imageHandle, 50, uint16_t);
OMBRIX_FIELD(EngineMessage, argument56, 56, int32_t);
OMBRIX_FIELD(EngineMessage, value60, 60, int32_t);
OMBRIX_FIELD(EngineMessage, ref84, 84, int32_t);
OMBRIX_FIELD(EngineMessage, ref88, 88, int32_t);
OMBRIX_FIELD(EngineMessage, ref92, 92, int32_t);
OMBRIX_FIELD(EngineMessage, ref96, 96, int32_t);
OMBRIX_SIZE(EngineMessage, 104);
using EngineReply = EngineMessage;

// The engine object as the plug-ins see it.
struct EngineObject {
  uint8_t reserved0[180];
  // clang-format off
  uint32_t tag;              // 180, EngineTag
  uint8_t reserved184[460];
  CommandEntry command;      // 644
  // clang-format on
};
OMBRIX_RECORD(EngineObject);
OMBRIX_FIELD(EngineObject, tag, 180, uint32_t);
OMBRIX_FIELD(EngineObject, command, 644, CommandEntry);
OMBRIX_SIZE(EngineObject, 648);

// A 32-bit reference slot for an address (the plug-ins are 32-bit).
inline int32_t ref(const void* address) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(address)); }
template <class T>
T* fromRef(int32_t value) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

// The four below run on every send, so they are inline: a call of their own would cost
// more than their work before a short walk.

// True when the object is not null and carries EngineTag at offset 180.
inline bool carriesEngineTag(const void* runData) {
  return runData != nullptr && static_cast<const EngineObject*>(runData)->tag == kEngineTag;
}

// True when a live slot of the host's object list holds exactly that engine address and
// the object there carries EngineTag: the host may give a destroyed engine's address to
// an object of another type it creates later.
// Always a walk: remembering where the engine was found cannot answer alike while the
// host's list changes, for instance in the middle of a destruction, when ObjectCount
// and the slots disagree.
// The walk of forEachLiveObject, counting the live entries down: nothing runs during
// this walk that could change the list, so the count is read once, which leaves the
// loop a register it would otherwise spill inside the routine entries.
inline bool IsEngineAlive(const void* engine, const HostHeader& self) {
  const RunHeader& rh = *self.runHeader;
  const ObjectSlot* slot = rh.objectList;
  for (int32_t left = rh.objectCount; left > 0; ++slot) {
    if (slot->object == nullptr) continue;
    if (slot->object == engine) return carriesEngineTag(engine);
    --left;
  }
  return false;
}

// Calls the engine's CommandEntry. The caller has zeroed and filled the message (and
// zeroed the reply); reply is null for commands without an answer.
inline void sendCommand(void* engine, EngineCommand code, EngineMessage& message, EngineReply* reply = nullptr) {
  static_cast<EngineObject*>(engine)->command(engine, static_cast<int32_t>(code), &message, reply);
}

// The node update of the camera (4), the water (10) and the primitive (11): engine at 84,
// the object's UpdateCallback at 88 (0 for none) and its RunData at 92.
inline void SendUpdate(void* engine, EngineCommand code, UpdateCallback callback, void* runData) {
  EngineMessage message{};
  message.ref84 = ref(engine);
  message.ref88 = ref(reinterpret_cast<const void*>(callback));
  message.ref92 = ref(runData);
  sendCommand(engine, code, message);
}

// Engine lookups through a parameter: an object-selector result, or a fixed value.
// Both answer the object only when it carries EngineTag, else null.
void* engineFromObject(HostHeader* selected);
void* engineFromFixedValue(int32_t fixedValue, const HostHeader& self);

// Calls f(void* engine) for every live object carrying EngineTag, in list order;
// stops early when f returns true (the auto-add scan).
template <class F>
void forEachEngine(const HostHeader& self, F&& f) {
  forEachLiveObject(self, [&](HostHeader& object) {
    return carriesEngineTag(&object) ? bool(f(static_cast<void*>(&object))) : false;
  });
}

}  // namespace ombrix
