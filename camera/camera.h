// The camera as a scene node, its object constants and its life-cycle steps.
#pragma once

#include <cstdint>

#include "camera/layout.h"
#include "framework/ace.h"
#include "framework/engine_link.h"
#include "node/link.h"

namespace ombrix::camera {

// Where the shared node code finds the camera's node, and how the camera differs from
// the other nodes.
struct CameraNode {
  using Record = CameraRunData;
  static constexpr auto kState = &CameraRunData::node;
  static constexpr auto kEngine = &CameraRunData::engine;
  static constexpr auto kHandle = &CameraRunData::nodeHandle;
  static constexpr EngineCommand kUpdateCommand = EngineCommand::UpdateCamera;
  static constexpr int32_t kCollidedCondition = 9;       // "%o : Has collided with a node"
  static constexpr int32_t kCollidedWithCondition = 11;  // "%o : Has collided with node: %0"
  static constexpr bool kCollisionConditionsUpdateFirst = false;
  static constexpr bool kCollisionsOffDropsChain = true;
  static constexpr bool kAutoAddFirstEngineOnly = true;
  // The single-axis angle setters tell the engine that the rotation was set last.
  static void onAngleSet(CameraRunData& rec) { rec.lastSet = static_cast<int16_t>(LastSet::Rotation); }
};
static_assert(node::NodeTraits<CameraNode> && node::HasAngleHook<CameraNode>);

using Link = node::NodeLink<CameraNode>;

// The object constants the host reads.
inline constexpr uint32_t kIdentifier = 0x49524341;  // 'IRCA'
inline constexpr uint32_t kObjectFlags = 0x910;
inline constexpr int32_t kHandleResult = 0;          // the handler runs every frame

// The camera's numbered rows, filled at static initialisation from the tables. The
// accessor is constexpr so that the library's constant definition can name it.
extern AceRegistry aceRegistry;
constexpr AceRegistry& registry() { return aceRegistry; }

// CreateRunObject, HandleRunObject and DestroyRunObject.
void create(void* runData, void* editData, CreateInfo& info);
void handle(void* runData);
void destroy(void* runData);

}  // namespace ombrix::camera
