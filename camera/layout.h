// The camera's records: the EditData the editor stores, the RunData the engine reads
// and writes in place, and the text record the engine fills for its stack positions.
// Every documented field has a row in its record's field table; the editor's property
// rows name the EditData fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "framework/engine_link.h"
#include "framework/host_abi.h"
#include "framework/layout.h"
#include "framework/params.h"
#include "framework/properties.h"
#include "node/layout.h"

namespace ombrix::camera {

using node::NodeSettings;
using node::NodeState;

// The object constants the host reads.
inline constexpr uint32_t kIdentifier = 0x49524341;  // 'IRCA'
inline constexpr uint32_t kObjectFlags = 0x910;
inline constexpr int32_t kHandleResult = 0;  // the handler runs every frame

// ---- EditData (136 bytes, read once by CreateRunObject) ----------------------------------

struct CameraEditData {
  // clang-format off
  uint8_t hostHeader[20];          // 0x00, the host's header of extension edit data
  int16_t width;                   // 0x14, object width in the frame editor, pixels
  int16_t height;                  // 0x16
  NodeSettings node;               // 0x18, position, rotation, scale, visibility, culling, debug, collisions
  Vec3 target;                     // 0x5C
  Vec3 upVector;                   // 0x68
  float fieldOfView;               // 0x74, radians, copied unchanged
  float aspectRatio;               // 0x78, width / height
  float nearPlane;                 // 0x7C
  float farPlane;                  // 0x80
  uint8_t bindTargetAndRotation;   // 0x84
  uint8_t autoAdd;                 // 0x85, join the first engine found at the first frame
  // clang-format on
  uint8_t padding86[2];
};
OMBRIX_RECORD(CameraEditData);

// clang-format off
inline constexpr FieldInfo kCameraEditDataFields[] = {
  OMBRIX_FIELD_ROW(CameraEditData, hostHeader,            0x00, uint8_t[20]),
  OMBRIX_FIELD_ROW(CameraEditData, width,                 0x14, int16_t),
  OMBRIX_FIELD_ROW(CameraEditData, height,                0x16, int16_t),
  OMBRIX_RECORD_ROW(CameraEditData, node,                 0x18, NodeSettings, node::kNodeSettingsFields),
  OMBRIX_FIELD_ROW(CameraEditData, target,                0x5C, Vec3),
  OMBRIX_FIELD_ROW(CameraEditData, upVector,              0x68, Vec3),
  OMBRIX_FIELD_ROW(CameraEditData, fieldOfView,           0x74, float),
  OMBRIX_FIELD_ROW(CameraEditData, aspectRatio,           0x78, float),
  OMBRIX_FIELD_ROW(CameraEditData, nearPlane,             0x7C, float),
  OMBRIX_FIELD_ROW(CameraEditData, farPlane,              0x80, float),
  OMBRIX_FIELD_ROW(CameraEditData, bindTargetAndRotation, 0x84, uint8_t),
  OMBRIX_FIELD_ROW(CameraEditData, autoAdd,               0x85, uint8_t),
  OMBRIX_FIELD_ROW(CameraEditData, padding86,             0x86, uint8_t[2]),
};
// clang-format on
static_assert(fieldsEnd<CameraEditData>(kCameraEditDataFields, 136));

// ---- RunData (1036 bytes, shared with the engine) -----------------------------------------

// Which of target and rotation was set last, for the engine when target and rotation
// are bound. The camera writes only Target or Rotation and never clears the marker.
enum class LastSet : int16_t { None = 0, Target = 1, Rotation = 2 };

inline constexpr size_t kPickNameSize = 130;

struct CameraRunData {
  // clang-format off
  HostHeader host;                                // 0x000
  uint8_t hostBlocks[0x27C - sizeof(HostHeader)]; // 0x080, the host's standard blocks
  ParamCursor* cursor;                            // 0x27C
  NodeState node;                                 // 0x280
  Vec3 target;                                    // 0x324, refreshed by the target queries
  Vec3 upVector;                                  // 0x330
  float fieldOfView;                              // 0x33C, always radians
  float aspectRatio;                              // 0x340
  float nearPlane;                                // 0x344
  float farPlane;                                 // 0x348
  uint8_t bindTargetAndRotation;                  // 0x34C
  uint8_t reserved34D;
  int16_t lastSet;                                // 0x34E, a LastSet
  void* engine;                                   // 0x350, the engine object's RunData, 0 = none
  int32_t nodeHandle;                             // 0x354, written by the engine
  int32_t creationX;                              // 0x358, frame coordinates at creation
  int32_t creationY;                              // 0x35C
  int32_t baseWidth;                              // 0x360, the width window scaling starts from
  int32_t baseHeight;                             // 0x364
  int32_t displayWidth;                           // 0x368, the initial display size
  int32_t displayHeight;                          // 0x36C
  Vec3 pickPoint;                                 // 0x370, written by the engine
  int32_t pickFixedValue;                         // 0x37C, written by the engine
  uint8_t constantPick;                           // 0x380
  uint8_t pickOnce;                               // 0x381, set by the camera, cleared by the engine
  char pickName[kPickNameSize];                   // 0x382, written by the engine; may lack its zero
  int32_t framesPerSecond;                        // 0x404, written by the engine
  int32_t trianglesDrawn;                         // 0x408, written by the engine
  // clang-format on
};
OMBRIX_RECORD(CameraRunData);

// clang-format off
inline constexpr FieldInfo kCameraRunDataFields[] = {
  OMBRIX_FIELD_ROW(CameraRunData, host,                  0x000, HostHeader),
  OMBRIX_FIELD_ROW(CameraRunData, hostBlocks,            0x080, uint8_t[0x27C - 0x80]),
  OMBRIX_FIELD_ROW(CameraRunData, cursor,                0x27C, ParamCursor*),
  OMBRIX_RECORD_ROW(CameraRunData, node,                 0x280, NodeState, node::kNodeStateFields),
  OMBRIX_FIELD_ROW(CameraRunData, target,                0x324, Vec3),
  OMBRIX_FIELD_ROW(CameraRunData, upVector,              0x330, Vec3),
  OMBRIX_FIELD_ROW(CameraRunData, fieldOfView,           0x33C, float),
  OMBRIX_FIELD_ROW(CameraRunData, aspectRatio,           0x340, float),
  OMBRIX_FIELD_ROW(CameraRunData, nearPlane,             0x344, float),
  OMBRIX_FIELD_ROW(CameraRunData, farPlane,              0x348, float),
  OMBRIX_FIELD_ROW(CameraRunData, bindTargetAndRotation, 0x34C, uint8_t),
  OMBRIX_FIELD_ROW(CameraRunData, lastSet,               0x34E, int16_t),
  OMBRIX_FIELD_ROW(CameraRunData, engine,                0x350, void*),
  OMBRIX_FIELD_ROW(CameraRunData, nodeHandle,            0x354, int32_t),
  OMBRIX_FIELD_ROW(CameraRunData, creationX,             0x358, int32_t),
  OMBRIX_FIELD_ROW(CameraRunData, creationY,             0x35C, int32_t),
  OMBRIX_FIELD_ROW(CameraRunData, baseWidth,             0x360, int32_t),
  OMBRIX_FIELD_ROW(CameraRunData, baseHeight,            0x364, int32_t),
  OMBRIX_FIELD_ROW(CameraRunData, displayWidth,          0x368, int32_t),
  OMBRIX_FIELD_ROW(CameraRunData, displayHeight,         0x36C, int32_t),
  OMBRIX_FIELD_ROW(CameraRunData, pickPoint,             0x370, Vec3),
  OMBRIX_FIELD_ROW(CameraRunData, pickFixedValue,        0x37C, int32_t),
  OMBRIX_FIELD_ROW(CameraRunData, constantPick,          0x380, uint8_t),
  OMBRIX_FIELD_ROW(CameraRunData, pickOnce,              0x381, uint8_t),
  OMBRIX_FIELD_ROW(CameraRunData, pickName,              0x382, char[kPickNameSize]),
  OMBRIX_FIELD_ROW(CameraRunData, framesPerSecond,       0x404, int32_t),
  OMBRIX_FIELD_ROW(CameraRunData, trianglesDrawn,        0x408, int32_t),
};
// clang-format on
static_assert(fieldsEnd<CameraRunData>(kCameraRunDataFields, 1036));
static_assert(offsetof(CameraRunData, cursor) == kCursorOffsetOfCameraPrimitive,
              "other plug-ins recognise our objects by the cursor there");
// The node fields at the camera offsets the engine uses.
// clang-format off
//                                                                useCollisions radius translation head   collisionIndex
static_assert(node::collisionFieldsAt(offsetof(CameraRunData, node), {0x2A9,       0x2AC, 0x2B8,      0x2C4, 0x314}));
// clang-format on
static_assert(offsetof(CameraRunData, node) + offsetof(NodeState, autoAdd) == 0x31C);
static_assert(offsetof(CameraRunData, node) + offsetof(NodeState, parent) == 0x320);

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

// ---- The text record of GetCameraStackIndices (24 bytes, shared with the engine) ---------

// A standard string object: the camera makes it empty, the engine writes the camera's
// stack positions into it, growing it onto the process heap when the text reaches 16
// bytes, and the camera releases what the engine allocated with free().
struct StackIndexText {
  static constexpr uint32_t kInlineCapacity = 16;  // inline while the capacity is below this

  union {
    char inlineText[kInlineCapacity];  // 0, zero-terminated, while capacity < 16
    char* heapText;                    // 0, otherwise: a malloc'd buffer
  };
  uint32_t length;    // 16, bytes of text
  uint32_t capacity;  // 20, 15 when empty

  static StackIndexText empty() {
    StackIndexText s;
    std::memset(&s, 0, sizeof s);
    s.capacity = kInlineCapacity - 1;
    return s;
  }
  bool isInline() const { return capacity < kInlineCapacity; }
  // The text, never read past the inline bytes or past the stated length.
  std::string_view text() const {
    if (isInline()) {
      const size_t limit = length < kInlineCapacity - 1 ? length : kInlineCapacity - 1;
      return {inlineText, strnlen(inlineText, limit)};
    }
    if (heapText == nullptr) return {};
    // The engine's buffer holds capacity + 1 bytes: neither count is read past.
    return {heapText, strnlen(heapText, length < capacity ? length : capacity)};
  }
  // Frees the heap buffer the engine made, and leaves the record empty.
  void release();
};
OMBRIX_RECORD(StackIndexText);

// clang-format off
inline constexpr FieldInfo kStackIndexTextFields[] = {
  OMBRIX_FIELD_ROW(StackIndexText, inlineText, 0, char[16]),
  OMBRIX_FIELD_ROW(StackIndexText, heapText,   0, char*),
  OMBRIX_FIELD_ROW(StackIndexText, length,     16, uint32_t),
  OMBRIX_FIELD_ROW(StackIndexText, capacity,   20, uint32_t),
};
// clang-format on
static_assert(fieldsEnd<StackIndexText>(kStackIndexTextFields, 24));

// ---- The editor's property sheet ------------------------------------------------------
// Group rows carry an information text of their label followed by "."; every other
// row's information text is its label. The node rows from "Position X" on are the
// node plug-ins' common ones, the visibility row under the camera's own label.

// clang-format off
inline constexpr PropertyRow kProperties[] = {
  OMBRIX_GROUP(        0x80001, "Camera Settings"),
  OMBRIX_PROPERTY(     0x80002, "Target X",                 Decimal,  CameraEditData, target.x),
  OMBRIX_PROPERTY(     0x80003, "Target Y",                 Decimal,  CameraEditData, target.y),
  OMBRIX_PROPERTY(     0x80004, "Target Z",                 Decimal,  CameraEditData, target.z),
  OMBRIX_PROPERTY(     0x80005, "Up Vector Position X",     Decimal,  CameraEditData, upVector.x),
  OMBRIX_PROPERTY(     0x80006, "Up Vector Position Y",     Decimal,  CameraEditData, upVector.y),
  OMBRIX_PROPERTY(     0x80007, "Up Vector Position Z",     Decimal,  CameraEditData, upVector.z),
  OMBRIX_PROPERTY(     0x80008, "Field of View",            Decimal,  CameraEditData, fieldOfView),
  OMBRIX_PROPERTY(     0x80009, "Aspect Ratio",             Decimal,  CameraEditData, aspectRatio),
  OMBRIX_PROPERTY(     0x8000A, "Near Clipping Plane",      Decimal,  CameraEditData, nearPlane),
  OMBRIX_PROPERTY(     0x8000B, "Far Clipping Plane",       Decimal,  CameraEditData, farPlane),
  OMBRIX_PROPERTY(     0x8000C, "Bind Target And Rotation", CheckBox, CameraEditData, bindTargetAndRotation),
  OMBRIX_GROUP(        0x8000D, "Node Properties"),
  OMBRIX_PROPERTY(     0x8000E, "Auto Add to Engine",       CheckBox, CameraEditData, autoAdd),
#define OMBRIX_NODE_EDIT CameraEditData
#define OMBRIX_NODE_FIRST_ID 0x8000F
#define OMBRIX_NODE_VISIBLE_LABEL "Visible/Render"
#include "node/properties.def"
};
// clang-format on

// The identifiers run 0x80001..0x80022 without a gap, in sheet order.
consteval bool propertiesNumberedInOrder() {
  for (size_t i = 0; i < std::size(kProperties); ++i) {
    if (kProperties[i].id != 0x80001 + i) return false;
  }
  return true;
}
static_assert(std::size(kProperties) == 34 && propertiesNumberedInOrder());
static_assert(kProperties[7].offset == 0x74 && kProperties[13].offset == 0x85 && kProperties[24].offset == 0x3E);
static_assert(std::string_view(kProperties[23].label) == "Visible/Render" && kProperties[23].offset == 0x3C);
static_assert(std::string_view(kProperties[26].label) == "Collision Properties");
static_assert(std::string_view(kProperties[33].label) == "Translation Z" && kProperties[33].offset == 0x58);

}  // namespace ombrix::camera
