// The node's link to its engine: the attachment test, the update command, the first
// frame's auto-add, leaving the engine, and the transform queries that refresh the
// node's own copy. Every piece is reached through the plug-in's traits.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "framework/boundary.h"
#include "framework/engine_link.h"
#include "node/collisions.h"
#include "node/traits.h"

namespace ombrix::node {

// The node's axis-wise transform vectors, named for the queries that refresh them.
enum class Axis : int32_t { X = 0, Y = 1, Z = 2 };

inline float& component(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
inline float component(const EngineReply& r, int axis) { return axis == 0 ? r.x : axis == 1 ? r.y : r.z; }

// A float truncated toward zero, as the comparison conditions hand it to the host. Values
// that do not fit an int32 (and NaN) give 0x80000000, the value the x86 conversion gives,
// instead of the undefined behaviour of a plain cast.
inline int32_t truncateToInt(float value) {
  if (!(value >= -2147483648.0f && value < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

template <NodeTraits T>
struct NodeLink {
  using Record = typename T::Record;

  static NodeState& state(Record& rec) { return rec.*T::kState; }
  static void*& engine(Record& rec) { return rec.*T::kEngine; }
  static int32_t& handle(Record& rec) { return rec.*T::kHandle; }

  // Attached: an engine is recorded and it is still one of the host's live objects.
  static bool attached(Record& rec) { return engine(rec) != nullptr && IsEngineAlive(engine(rec), rec.host); }

  static uint16_t engineCreation(Record& rec) { return static_cast<const HostHeader*>(engine(rec))->creationNumber; }

  // The collision chain holds a report of the node's live engine, not of one gone since.
  static bool chainIsCurrent(Record& rec) { return attached(rec) && state(rec).chainEngine == engineCreation(rec); }

  // The engine calls this after taking the node's settings; flag 0 asks for the
  // collision report. The node is the RunData the update put at offset 92.
  static int32_t OMBRIX_CDECL updateCallback(int32_t flag, void* block) {
    if (flag != 0 || block == nullptr) return 0;
    Record* rec = fromRef<Record>(static_cast<EngineMessage*>(block)->ref84);
    // The report sends commands to the node's recorded engine, so it runs only while
    // that engine is alive: a second engine that still holds the node may call back
    // after the recorded one is gone.
    // A boundary like every routine another module calls (framework/boundary.h).
    if (rec != nullptr && state(*rec).useCollisions != 0 && attached(*rec)) atBoundary([&] { report(*rec); }, [] {});
    return 0;
  }

  // The node's update command to its recorded engine (the caller has checked it).
  static void sendUpdate(Record& rec) { SendUpdate(engine(rec), T::kUpdateCommand, &updateCallback, &rec); }

  static void updateIfAttached(Record& rec) {
    if (attached(rec)) sendUpdate(rec);
  }

  // Makes the object the node's engine and sends the update at once (the object was
  // found just now, so it is not tested again).
  static void attachTo(Record& rec, void* newEngine) {
    engine(rec) = newEngine;
    sendUpdate(rec);
  }

  // The first frame's auto-add: when the autoAdd byte is set, clear it and attach to every
  // engine of the object list in list order, keeping the last (the first only, for a node
  // whose traits say kAutoAddFirstEngineOnly). Returns the engine kept, or null.
  static bool autoAddPending(Record& rec) { return state(rec).autoAdd != 0; }
  static void* autoAdd(Record& rec) {
    NodeState& s = state(rec);
    if (s.autoAdd == 0) return nullptr;
    s.autoAdd = 0;
    void* kept = nullptr;
    forEachEngine(rec.host, [&](void* found) {
      attachTo(rec, found);
      kept = found;
      return bool(T::kAutoAddFirstEngineOnly);
    });
    return kept;
  }

  // A message naming the node: engine at 84, NodeHandle at 88.
  static EngineMessage message(Record& rec) {
    EngineMessage m{};
    m.ref84 = ref(engine(rec));
    m.ref88 = handle(rec);
    return m;
  }

  // A command naming the node, to its recorded engine, with its answer.
  static EngineReply ask(Record& rec, EngineCommand code) {
    EngineMessage m = message(rec);
    EngineReply reply{};
    sendCommand(engine(rec), code, m, &reply);
    return reply;
  }

  // RemoveNode to the given engine with the node's handle; the handle becomes 0.
  static void removeFrom(Record& rec, void* target) {
    EngineMessage m{};
    m.ref84 = ref(target);
    m.ref88 = handle(rec);
    sendCommand(target, EngineCommand::RemoveNode, m);
    handle(rec) = 0;
  }

  // DestroyRunObject's part for the node: leave a live engine. Returns whether it did
  // (the camera then also leaves the engine's camera stack).
  static bool leaveOnDestroy(Record& rec) {
    if (!attached(rec)) return false;
    removeFrom(rec, engine(rec));
    return true;
  }

  // A transform component refreshed from the engine when attached (GetPosition,
  // GetRotation or GetScale with the axis at 56, the answer at 4), then the stored one.
  template <Vec3 NodeState::*Field>
  static float refresh(Record& rec, int axis) {
    float& stored = component(state(rec).*Field, axis);
    if (attached(rec)) {
      EngineMessage m = message(rec);
      m.argument56 = axis;
      EngineReply reply{};
      sendCommand(engine(rec), queryFor<Field>(), m, &reply);
      stored = reply.x;
    }
    return stored;
  }

  template <Vec3 NodeState::*Field>
  static constexpr EngineCommand queryFor() {
    if constexpr (Field == &NodeState::position) return EngineCommand::GetPosition;
    else if constexpr (Field == &NodeState::rotation) return EngineCommand::GetRotation;
    else return EngineCommand::GetScale;
  }

  template <Vec3 NodeState::*Field>
  static constexpr EngineCommand absoluteQueryFor() {
    if constexpr (Field == &NodeState::position) return EngineCommand::GetAbsolutePosition;
    else if constexpr (Field == &NodeState::rotation) return EngineCommand::GetAbsoluteRotation;
    else return EngineCommand::GetAbsoluteScale;
  }

  // The collision report: ask the engine for the node's collisions around its ellipsoid
  // and raise the pair of collision conditions once per collision, with collisionIndex
  // naming it. The host runs the raised events before RaiseEvent returns.
  static void report(Record& rec) {
    NodeState& s = state(rec);
    const EngineReply where = ask(rec, EngineCommand::GetAbsolutePosition);

    EngineMessage radii{};
    radii.x = s.collisionRadius.x;
    radii.y = s.collisionRadius.y;
    radii.z = s.collisionRadius.z;

    dropChain(s.head, chainIsCurrent(rec));

    EngineMessage m = message(rec);
    m.x = s.collisionTranslation.x + where.x;
    m.y = s.collisionTranslation.y + where.y;
    m.z = s.collisionTranslation.z + where.z;
    m.ref92 = 0;
    m.ref96 = ref(&radii);
    EngineReply reply{};
    reply.ref84 = ref(&s.head);
    sendCommand(engine(rec), EngineCommand::CheckCollisions, m, &reply);
    s.chainEngine = engineCreation(rec);

    // The engine's count, up to the limit of one chain.
    const int32_t count = std::min(reply.argument56, kMaxCollisionRecords);
    for (int32_t i = 0; i < count; ++i) {
      s.head.collisionIndex = i;
      rec.host.runHeader->raiseEvent(&rec, T::kCollidedCondition, 0);
      rec.host.runHeader->raiseEvent(&rec, T::kCollidedWithCondition, 0);
    }
  }
};

}  // namespace ombrix::node
