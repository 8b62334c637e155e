// How a node plug-in tells the shared node code where its node lives and how it differs
// from the other nodes. Each plug-in writes one traits type next to its RunData record:
//
//   struct PrimitiveNode {
//     using Record = PrimitiveRunData;
//     static constexpr auto kState  = &PrimitiveRunData::node;        // NodeState
//     static constexpr auto kEngine = &PrimitiveRunData::engine;      // void*
//     static constexpr auto kHandle = &PrimitiveRunData::nodeHandle;  // int32_t
//     static constexpr EngineCommand kUpdateCommand = EngineCommand::UpdatePrimitive;
//     static constexpr int32_t kCollidedCondition = 10;      // raised by the report
//     static constexpr int32_t kCollidedWithCondition = 12;  // raised right after it
//     static constexpr bool kCollisionConditionsUpdateFirst = true;
//     static constexpr bool kCollisionsOffDropsChain = true;
//     static constexpr bool kAutoAddFirstEngineOnly = false;
//     static constexpr auto kMaterialSlots = &PrimitiveRunData::materialSlots;  // optional
//   };
//
// Optional members: kMaterialSlots (MaterialSlots* member: a list of slots) or
// kLoadedMaterial (int32_t member: a single slot); onAngleSet(Record&), called by the
// single-axis angle setters while attached, just before their update.
#pragma once

#include <concepts>
#include <cstdint>

#include "framework/engine_link.h"
#include "framework/host_abi.h"
#include "framework/params.h"
#include "node/layout.h"

namespace ombrix::node {

class MaterialSlots;

template <class T>
concept NodeTraits = requires(typename T::Record& rec) {
  { rec.host } -> std::same_as<HostHeader&>;
  { rec.cursor } -> std::same_as<ParamCursor*&>;
  { rec.*T::kState } -> std::same_as<NodeState&>;
  { rec.*T::kEngine } -> std::same_as<void*&>;
  { rec.*T::kHandle } -> std::same_as<int32_t&>;
  { T::kUpdateCommand } -> std::convertible_to<EngineCommand>;
  { T::kCollidedCondition } -> std::convertible_to<int32_t>;
  { T::kCollidedWithCondition } -> std::convertible_to<int32_t>;
  { T::kCollisionConditionsUpdateFirst } -> std::convertible_to<bool>;
  { T::kCollisionsOffDropsChain } -> std::convertible_to<bool>;
  { T::kAutoAddFirstEngineOnly } -> std::convertible_to<bool>;
};

// A node with a list of material slots (the primitive).
template <class T>
concept ListSlotTraits = NodeTraits<T> && requires(typename T::Record& rec) {
  { rec.*T::kMaterialSlots } -> std::same_as<MaterialSlots*&>;
};

// A node with one material slot (the water).
template <class T>
concept SingleSlotTraits = NodeTraits<T> && requires(typename T::Record& rec) {
  { rec.*T::kLoadedMaterial } -> std::same_as<int32_t&>;
};

// A node whose single-axis angle setters record something before their update (the
// camera's last-set marker).
template <class T>
concept HasAngleHook = requires(typename T::Record& rec) {
  T::onAngleSet(rec);
};

}  // namespace ombrix::node
