// The water's records: the EditData the editor stores in the game file, the RunData that
// the engine reads in place after every UpdateWater, and the editor's rows.
#pragma once

#include <cstdint>
#include <iterator>

#include "framework/engine_link.h"
#include "framework/host_abi.h"
#include "framework/layout.h"
#include "framework/params.h"
#include "framework/properties.h"
#include "node/layout.h"

namespace ombrix::water {

using node::NodeSettings;
using node::NodeState;

// The object constants the host reads.
inline constexpr uint32_t kIdentifier = 0x49525741;  // 'IRWA'
inline constexpr uint32_t kObjectFlags = 0x901;
inline constexpr int32_t kHandleResult = 1;  // the handler has work on its first call only

// The nine water settings, in the same order in the EditData and in the RunData. The
// first six shape the tile grid, the last three the waves.
struct WaterSettings {
  // clang-format off
  float tileSizeX;        // 0x00
  float tileSizeY;        // 0x04
  int32_t tileCountX;     // 0x08
  int32_t tileCountY;     // 0x0C
  float textureRepeatX;   // 0x10
  float textureRepeatY;   // 0x14
  float waveHeight;       // 0x18
  float waveSpacing;      // 0x1C, the time between two waves
  float waveLength;       // 0x20
  // clang-format on
};
OMBRIX_RECORD(WaterSettings);

// clang-format off
inline constexpr FieldInfo kWaterSettingsFields[] = {
  OMBRIX_FIELD_ROW(WaterSettings, tileSizeX,      0x00, float),
  OMBRIX_FIELD_ROW(WaterSettings, tileSizeY,      0x04, float),
  OMBRIX_FIELD_ROW(WaterSettings, tileCountX,     0x08, int32_t),
  OMBRIX_FIELD_ROW(WaterSettings, tileCountY,     0x0C, int32_t),
  OMBRIX_FIELD_ROW(WaterSettings, textureRepeatX, 0x10, float),
  OMBRIX_FIELD_ROW(WaterSettings, textureRepeatY, 0x14, float),
  OMBRIX_FIELD_ROW(WaterSettings, waveHeight,     0x18, float),
  OMBRIX_FIELD_ROW(WaterSettings, waveSpacing,    0x1C, float),
  OMBRIX_FIELD_ROW(WaterSettings, waveLength,     0x20, float),
};
// clang-format on
static_assert(fieldsEnd<WaterSettings>(kWaterSettingsFields, 36));

struct WaterEditData {
  // clang-format off
  uint8_t hostHeader[20];   // 0x00, the host's
  WaterSettings water;      // 0x14
  NodeSettings node;        // 0x38
  uint8_t autoAdd;          // 0x7C
  // clang-format on
  uint8_t padding[3];
};
OMBRIX_RECORD(WaterEditData);

// clang-format off
inline constexpr FieldInfo kEditDataFields[] = {
  OMBRIX_FIELD_ROW(WaterEditData, hostHeader, 0x00, uint8_t[20]),
  OMBRIX_RECORD_ROW(WaterEditData, water,     0x14, WaterSettings, kWaterSettingsFields),
  OMBRIX_RECORD_ROW(WaterEditData, node,      0x38, NodeSettings, node::kNodeSettingsFields),
  OMBRIX_FIELD_ROW(WaterEditData, autoAdd,    0x7C, uint8_t),
  OMBRIX_FIELD_ROW(WaterEditData, padding,    0x7D, uint8_t[3]),
};
// clang-format on
static_assert(fieldsEnd<WaterEditData>(kEditDataFields, 128));

struct WaterRunData {
  // clang-format off
  HostHeader host;              // 0
  uint8_t hostArea128[232];
  ParamCursor* cursor;          // 0x168
  NodeState node;               // 0x16C
  WaterSettings water;          // 0x210
  int32_t loadedMaterial;       // 0x234, the MaterialHandle of the one slot
  void* engine;                 // 0x238, null when none
  int32_t meshValid;            // 0x23C, the node only writes 0 (rebuild the grid)
  int32_t nodeHandle;           // 0x240, written by the engine
  // clang-format on
};
OMBRIX_RECORD(WaterRunData);

// clang-format off
inline constexpr FieldInfo kRunDataFields[] = {
  OMBRIX_FIELD_ROW(WaterRunData, cursor,          0x168, ParamCursor*),
  OMBRIX_RECORD_ROW(WaterRunData, node,           0x16C, NodeState, node::kNodeStateFields),
  OMBRIX_RECORD_ROW(WaterRunData, water,          0x210, WaterSettings, kWaterSettingsFields),
  OMBRIX_FIELD_ROW(WaterRunData, loadedMaterial,  0x234, int32_t),
  OMBRIX_FIELD_ROW(WaterRunData, engine,          0x238, void*),
  OMBRIX_FIELD_ROW(WaterRunData, meshValid,       0x23C, int32_t),
  OMBRIX_FIELD_ROW(WaterRunData, nodeHandle,      0x240, int32_t),
};
// clang-format on
static_assert(fieldsEnd<WaterRunData>(kRunDataFields, 580));
static_assert(offsetof(WaterRunData, cursor) == kCursorOffsetOfCacheWaterSky,
              "other plug-ins recognise our objects by the cursor there");
// clang-format off
//                                                               useCollisions radius translation head   collisionIndex
static_assert(node::collisionFieldsAt(offsetof(WaterRunData, node), {0x195,       0x198, 0x1A4,      0x1B0, 0x200}));
// clang-format on
static_assert(offsetof(WaterRunData, node) + offsetof(NodeState, autoAdd) == 0x208);

// Where the node code finds the water's node, and how the water differs: its report
// raises 11 and 12, its collision conditions send no update, and switching collisions
// off keeps the chain (switching on again shows the old chain).
struct WaterNode {
  using Record = WaterRunData;
  static constexpr auto kState = &WaterRunData::node;
  static constexpr auto kEngine = &WaterRunData::engine;
  static constexpr auto kHandle = &WaterRunData::nodeHandle;
  static constexpr auto kLoadedMaterial = &WaterRunData::loadedMaterial;
  static constexpr EngineCommand kUpdateCommand = EngineCommand::UpdateWater;
  static constexpr int32_t kCollidedCondition = 11;      // "%o : Has collided with a node"
  static constexpr int32_t kCollidedWithCondition = 12;  // "%o : Has collided with node: %0"
  static constexpr bool kCollisionConditionsUpdateFirst = false;
  static constexpr bool kCollisionsOffDropsChain = false;
  static constexpr bool kAutoAddFirstEngineOnly = false;
};

// ---- The editor's rows ---------------------------------------------------------------

// The explanation the editor shows with "Wave Spacing" (0x80009), the one row of the
// sheet that has one.
inline constexpr const char* kWaveSpacingExplanation = "Time between each wave";

// Every row of the editor, in display order.
// clang-format off
inline constexpr PropertyRow kProperties[] = {
  OMBRIX_GROUP(        0x80001, "Water Settings"),
  OMBRIX_PROPERTY(     0x80002, "Tile Size X",            Decimal,  WaterEditData, water.tileSizeX),
  OMBRIX_PROPERTY(     0x80003, "Tile Size Y",            Decimal,  WaterEditData, water.tileSizeY),
  OMBRIX_PROPERTY(     0x80004, "Tile Count X",           Whole,    WaterEditData, water.tileCountX),
  OMBRIX_PROPERTY(     0x80005, "Tile Count Y",           Whole,    WaterEditData, water.tileCountY),
  OMBRIX_PROPERTY(     0x80006, "Texture Repeat Count X", Decimal,  WaterEditData, water.textureRepeatX),
  OMBRIX_PROPERTY(     0x80007, "Texture Repeat Count Y", Decimal,  WaterEditData, water.textureRepeatY),
  OMBRIX_PROPERTY(     0x80008, "Wave Height",            Decimal,  WaterEditData, water.waveHeight),
  OMBRIX_PROPERTY(     0x80009, "Wave Spacing",           Decimal,  WaterEditData, water.waveSpacing),
  OMBRIX_PROPERTY(     0x8000A, "Wave Length",            Decimal,  WaterEditData, water.waveLength),
  OMBRIX_GROUP(        0x8000B, "Node Properties"),
  OMBRIX_PROPERTY(     0x8000C, "Auto Add to Engine",     CheckBox, WaterEditData, autoAdd),
#define OMBRIX_NODE_EDIT WaterEditData
#define OMBRIX_NODE_FIRST_ID 0x8000D
#include "node/properties.def"
};
// clang-format on
// The water settings 0x80002 to 0x8000A name the EditData words from 0x14 to 0x34, in order.
static_assert(kProperties[1].id == 0x80002 && kProperties[1].offset == 0x14);
static_assert(kProperties[9].id == 0x8000A && kProperties[9].offset == 0x34);
static_assert(std::size(kProperties) == 32 && kProperties[31].id == 0x80020 && kProperties[31].offset == 0x78);

}  // namespace ombrix::water
