// The node's actions, conditions and expressions, one routine per behaviour, written
// once against the plug-in's traits. Settings are stored first; the engine hears of
// them only while attached.
#pragma once

#include <cstdint>
#include <type_traits>

#include "framework/ace.h"
#include "framework/engine_link.h"
#include "framework/params.h"
#include "node/collisions.h"
#include "node/link.h"
#include "node/materials.h"
#include "node/traits.h"

namespace ombrix::node {

// A setting's parameter fetched as the field stores it: a float (kind 2) for a float
// field, an integer (kind 0) for a count.
template <class Value>
Value fetchAs(ActionParams& in) {
  if constexpr (std::is_same_v<Value, float>) return in.decimal();
  else return in.integer();
}

template <NodeTraits T>
struct NodeRoutines {
  using Record = typename T::Record;
  using Link = NodeLink<T>;
  static NodeState& state(Record& rec) { return Link::state(rec); }

  // ---- Attachment --------------------------------------------------------------------

  static void addToEngine(Record& rec, ActionParams& in) {
    // The node is not removed from a previous engine.
    if (void* found = engineFromObject(in.object())) Link::attachTo(rec, found);
  }

  // Sent to the selected engine with the node's current handle, even when the node was
  // never added to it; the node forgets its engine all the same.
  static void removeFromEngine(Record& rec, ActionParams& in) {
    void* target = engineFromObject(in.object());
    if (target == nullptr) return;
    Link::removeFrom(rec, target);
    Link::engine(rec) = nullptr;
  }

  static bool addedToEngine(Record& rec, ActionParams& in) {
    void* found = engineFromFixedValue(in.integer(), rec.host);
    return found != nullptr && found == Link::engine(rec);
  }

  // ---- Transform ---------------------------------------------------------------------

  template <Vec3 NodeState::*Field, int Axis>
  static void setComponent(Record& rec, ActionParams& in) {
    component(state(rec).*Field, Axis) = in.decimal();
    if (Link::attached(rec)) {
      if constexpr (Field == &NodeState::rotation && HasAngleHook<T>) T::onAngleSet(rec);
      Link::sendUpdate(rec);
    }
  }

  // Fetches all three, stores all three, one update.
  template <Vec3 NodeState::*Field>
  static void setVector(Record& rec, ActionParams& in) {
    const float x = in.decimal();
    const float y = in.decimal();
    const float z = in.decimal();
    state(rec).*Field = Vec3{x, y, z};
    Link::updateIfAttached(rec);
  }

  template <Vec3 NodeState::*Field, int Axis>
  static float refreshed(Record& rec) {
    return Link::template refresh<Field>(rec, Axis);
  }

  // The comparison conditions hand the host the refreshed component truncated toward zero.
  template <Vec3 NodeState::*Field, int Axis>
  static int32_t compareComponent(Record& rec) {
    return truncateToInt(Link::template refresh<Field>(rec, Axis));
  }

  // The world transform, asked of the engine only for a node with a parent; not stored.
  template <Vec3 NodeState::*Field, int Axis>
  static float absolute(Record& rec) {
    if (state(rec).parent != 0 && Link::attached(rec)) {
      return component(Link::ask(rec, Link::template absoluteQueryFor<Field>()), Axis);
    }
    return component(state(rec).*Field, Axis);
  }

  // ---- Visibility, culling, debug drawing --------------------------------------------

  // A byte of the node state set to a fixed value, then the update.
  template <auto NodeState::*Field, auto Value>
  static void setFixed(Record& rec) {
    state(rec).*Field = Value;
    Link::updateIfAttached(rec);
  }

  // A switch: any non-zero value means on.
  template <uint8_t NodeState::*Field>
  static void setSwitch(Record& rec, ActionParams& in) {
    state(rec).*Field = in.integer() != 0 ? 1 : 0;
    Link::updateIfAttached(rec);
  }

  static void setCulling(Record& rec, ActionParams& in) {
    const int32_t v = in.integer();
    state(rec).culling = static_cast<int16_t>(v < 0 ? 0 : v > 3 ? 3 : v);
    Link::updateIfAttached(rec);
  }

  template <uint8_t NodeState::*Field>
  static bool byteIsSet(Record& rec) {
    return state(rec).*Field != 0;
  }

  static int32_t autoCull(Record& rec) { return state(rec).culling; }

  static bool isTrulyVisible(Record& rec) {
    if (state(rec).parent == 0 || !Link::attached(rec)) return state(rec).visible != 0;
    return Link::ask(rec, EngineCommand::IsTrulyVisible).answer != 0;
  }

  // ---- Parent ------------------------------------------------------------------------

  static void setParentNode(Record& rec, ActionParams& in) {
    const int32_t f = in.integer();
    NodeState& s = state(rec);
    if (!Link::attached(rec)) {
      s.parent = 0;
      return;
    }
    HostHeader* parent = f != 0 ? FindByFixedValue(f, rec.host) : nullptr;
    EngineMessage m = Link::message(rec);
    m.ref92 = ref(parent);
    EngineReply reply{};
    sendCommand(Link::engine(rec), EngineCommand::SetParentNode, m, &reply);
    s.parent = reply.answer != 0 ? f : 0;
  }

  // Attached: the engine's no clears the recorded parent. Not attached: the record is
  // forgotten (the expression) or kept (the condition, which checks the object itself).
  static void confirmParent(Record& rec) {
    if (Link::ask(rec, EngineCommand::HasParentNode).answer == 0) state(rec).parent = 0;
  }

  static bool hasParentNode(Record& rec) {
    NodeState& s = state(rec);
    if (Link::attached(rec)) confirmParent(rec);
    if (s.parent != 0 && FindByFixedValue(s.parent, rec.host) != nullptr) return true;
    s.parent = 0;
    return false;
  }

  static int32_t parentNode(Record& rec) {
    if (!Link::attached(rec)) {
      state(rec).parent = 0;
      return 0;
    }
    confirmParent(rec);
    return state(rec).parent;
  }

  static void rotateXToTarget(Record& rec, ActionParams& in) {
    const int32_t f = in.integer();
    if (!Link::attached(rec)) return;
    HostHeader* target = f != 0 ? FindByFixedValue(f, rec.host) : nullptr;
    EngineMessage m = Link::message(rec);
    m.ref92 = ref(target);
    EngineReply unread{};
    sendCommand(Link::engine(rec), EngineCommand::RotateXToTarget, m, &unread);
    Link::updateIfAttached(rec);
  }
};

template <NodeTraits T>
struct CollisionRoutines {
  using Record = typename T::Record;
  using Link = NodeLink<T>;
  static NodeState& state(Record& rec) { return Link::state(rec); }

  static void useCollisionsOn(Record& rec) { setUse(rec, 1); }
  static void useCollisionsOff(Record& rec) { setUse(rec, 0); }
  static void setUseCollisions(Record& rec, ActionParams& in) { setUse(rec, in.integer() != 0 ? 1 : 0); }

  static void setUse(Record& rec, uint8_t on) {
    state(rec).useCollisions = on;
    if (on == 0 && T::kCollisionsOffDropsChain) dropChain(state(rec).head, Link::chainIsCurrent(rec));
    Link::updateIfAttached(rec);
  }

  // A new radius or translation component; an unchanged one (exact equality) does
  // nothing. With collisions on and the node attached the report runs inside the action.
  template <Vec3 NodeState::*Field, int Axis>
  static void shape(Record& rec, ActionParams& in) {
    const float v = in.decimal();
    float& stored = component(state(rec).*Field, Axis);
    if (v == stored) return;
    stored = v;
    if (state(rec).useCollisions == 1 && Link::attached(rec)) Link::report(rec);
  }

  template <Vec3 NodeState::*Field, int Axis>
  static float setting(Record& rec) {
    return component(state(rec).*Field, Axis);
  }

  static bool usesCollisions(Record& rec) { return state(rec).useCollisions != 0; }

  static void updateFirst(Record& rec) {
    if constexpr (T::kCollisionConditionsUpdateFirst) Link::updateIfAttached(rec);
  }

  // The chain as the queries read it: null while collisions are off, and unless the
  // node's live engine built it. The records behind the head, and the engine records
  // every record names, are the engine's and are freed with it, so a chain left from a
  // report of an engine that is gone is never read; one the node's engine made is read
  // again when the node comes back to it.
  static const CollisionRecord* chain(Record& rec) {
    if (state(rec).useCollisions == 0 || !Link::chainIsCurrent(rec)) return nullptr;
    return &state(rec).head;
  }

  // Both look at the whole chain, not at the collision being reported.
  static bool hasCollided(Record& rec) {
    updateFirst(rec);
    const CollisionRecord* head = chain(rec);
    return head != nullptr && anyCollision(*head);
  }

  static bool hasCollidedWith(Record& rec, ActionParams& in) {
    const int32_t f = in.integer();
    updateFirst(rec);
    const CollisionRecord* head = chain(rec);
    return head != nullptr && findCollision(*head, f) != nullptr;
  }

  // A vector of the first record naming node f: location, intersection or the camera's
  // target location.
  template <Vec3 CollisionRecord::*Field, int Axis>
  static float collisionVector(Record& rec, ExpressionParams& in) {
    const int32_t f = in.integer();
    const CollisionRecord* head = chain(rec);
    if (head == nullptr) return 0.0f;
    const CollisionRecord* found = findCollision(*head, f);
    if (found == nullptr) return 0.0f;
    Vec3 v = found->*Field;
    return component(v, Axis);
  }

  // During the events of a report: the partner of the collision being reported.
  static int32_t fvLastCollision(Record& rec) {
    const CollisionRecord* head = chain(rec);
    if (head == nullptr) return 0;
    const CollisionRecord* r = collisionAt(*head, head->collisionIndex);
    return r != nullptr ? fixedValueOf(*r) : 0;
  }
};

// Material slots. The cache's -1 for a material it does not hold is ignored (see
// kMissingMaterial); a load while not attached is dropped entirely.
template <NodeTraits T>
struct MaterialRoutines {
  using Record = typename T::Record;
  using Link = NodeLink<T>;

  static void setNodeMaterial(Record& rec, int32_t slot, int32_t handle) {
    EngineMessage m = Link::message(rec);
    m.argument56 = slot;
    m.ref92 = handle;
    sendCommand(Link::engine(rec), EngineCommand::SetNodeMaterial, m);
  }

  // ---- A list of slots ---------------------------------------------------------------

  static const MaterialSlots& slots(Record& rec) requires ListSlotTraits<T> { return *(rec.*T::kMaterialSlots); }

  static void loadMaterialAt(Record& rec, ActionParams& in) requires ListSlotTraits<T> {
    const int32_t handle = in.integer();
    const int32_t index = in.integer();
    if (handle == kMissingMaterial || !Link::attached(rec) || !MaterialSlots::loadable(index)) return;
    (rec.*T::kMaterialSlots)->load(index, handle);
    setNodeMaterial(rec, index, handle);
  }

  static bool hasLoadedMaterialAt(Record& rec, ActionParams& in) requires ListSlotTraits<T> {
    const int32_t* slot = slots(rec).at(in.integer());
    return slot != nullptr && *slot != 0;
  }

  static bool hasLoadedMaterialAtIndex(Record& rec, ActionParams& in) requires ListSlotTraits<T> {
    const int32_t handle = in.integer();
    const int32_t* slot = slots(rec).at(in.integer());
    return slot != nullptr && *slot == handle;
  }

  static int32_t aLoadedMaterial(Record& rec, ExpressionParams& in) requires ListSlotTraits<T> {
    const int32_t* slot = slots(rec).at(in.integer());
    return slot != nullptr ? *slot : 0;
  }

  // The engine's count of the mesh's materials; the list is not looked at.
  static int32_t reqMaterialCount(Record& rec) requires ListSlotTraits<T> {
    if (!Link::attached(rec)) return 0;
    return Link::ask(rec, EngineCommand::GetRequiredMaterialCount).argument56;
  }

  // ---- A single slot -----------------------------------------------------------------

  static void loadMaterial(Record& rec, ActionParams& in) requires SingleSlotTraits<T> {
    const int32_t handle = in.integer();
    if (handle == kMissingMaterial || !Link::attached(rec)) return;
    rec.*T::kLoadedMaterial = handle;
    setNodeMaterial(rec, 0, handle);
  }

  static bool hasLoadedMaterial(Record& rec) requires SingleSlotTraits<T> { return rec.*T::kLoadedMaterial != 0; }

  static bool hasLoadedMaterialIs(Record& rec, ActionParams& in) requires SingleSlotTraits<T> {
    return rec.*T::kLoadedMaterial == in.integer();
  }

  static int32_t loadedMaterial(Record& rec) requires SingleSlotTraits<T> { return rec.*T::kLoadedMaterial; }
};

}  // namespace ombrix::node
