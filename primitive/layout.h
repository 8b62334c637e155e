// The primitive's records: the EditData the editor stores in the game file, the RunData
// that the engine reads in place after every UpdatePrimitive, and the editor's rows.
#pragma once

#include <cstdint>
#include <iterator>

#include "framework/engine_link.h"
#include "framework/host_abi.h"
#include "framework/layout.h"
#include "framework/params.h"
#include "framework/properties.h"
#include "node/layout.h"
#include "node/materials.h"

namespace ombrix::primitive {

using node::NodeSettings;
using node::NodeState;

// The object constants the host reads.
inline constexpr uint32_t kIdentifier = 0x49525052;  // 'IRPR'
inline constexpr uint32_t kObjectFlags = 0x911;
inline constexpr int32_t kHandleResult = 2;  // the handler runs every frame

// The shapes. Actions can choose only Cube to Tube; Cylinder and Cone come from the editor.
enum class PrimitiveType : int16_t { Cube = 0, Sphere = 1, Arrow = 2, Plane = 3, Tube = 4, Cylinder = 5, Cone = 6 };

// How the host's 2D position drives the node's 3D position, every frame.
enum class TransposeMode : int16_t {
  // clang-format off
  None = 0,      // nothing is taken from 2D
  // clang-format on
  XtoX_YtoY = 1,
  XtoX_YtoZ = 2,
  XtoY_YtoX = 3,
  XtoY_YtoZ = 4,
  XtoZ_YtoX = 5,
  XtoZ_YtoY = 6,
  XtoX_YtoMinusZ = 7,
};

// The shape parameters, in the same order in the EditData and in the RunData. The tube
// keeps its settings in the cylinder and cone fields; the cone's height is totalHeight.
// hillCountX and hillCountY are floats although they count hills.
struct ShapeParameters {
  float cubeSize;               // 0x00
  float sphereRadius;           // 0x04
  int32_t spherePolygonCount;   // 0x08
  int32_t cylinderTesselation;  // 0x0C, also the tube's
  int32_t coneTesselation;      // 0x10
  float cylinderHeight;         // 0x14, also the tube's height
  float totalHeight;            // 0x18, also the cone's height
  float cylinderDiameter;       // 0x1C, also the tube's thickness
  float coneDiameter;           // 0x20, also the tube's diameter
  float tileSizeX;              // 0x24
  float tileSizeY;              // 0x28
  int32_t tileCountX;           // 0x2C
  int32_t tileCountY;           // 0x30
  float textureRepeatX;         // 0x34
  float textureRepeatY;         // 0x38
  float hillCountX;             // 0x3C
  float hillCountY;             // 0x40
  float hillHeight;             // 0x44
};
OMBRIX_RECORD(ShapeParameters);

// clang-format off
inline constexpr FieldInfo kShapeParameterFields[] = {
  OMBRIX_FIELD_ROW(ShapeParameters, cubeSize,            0x00, float),
  OMBRIX_FIELD_ROW(ShapeParameters, sphereRadius,        0x04, float),
  OMBRIX_FIELD_ROW(ShapeParameters, spherePolygonCount,  0x08, int32_t),
  OMBRIX_FIELD_ROW(ShapeParameters, cylinderTesselation, 0x0C, int32_t),
  OMBRIX_FIELD_ROW(ShapeParameters, coneTesselation,     0x10, int32_t),
  OMBRIX_FIELD_ROW(ShapeParameters, cylinderHeight,      0x14, float),
  OMBRIX_FIELD_ROW(ShapeParameters, totalHeight,         0x18, float),
  OMBRIX_FIELD_ROW(ShapeParameters, cylinderDiameter,    0x1C, float),
  OMBRIX_FIELD_ROW(ShapeParameters, coneDiameter,        0x20, float),
  OMBRIX_FIELD_ROW(ShapeParameters, tileSizeX,           0x24, float),
  OMBRIX_FIELD_ROW(ShapeParameters, tileSizeY,           0x28, float),
  OMBRIX_FIELD_ROW(ShapeParameters, tileCountX,          0x2C, int32_t),
  OMBRIX_FIELD_ROW(ShapeParameters, tileCountY,          0x30, int32_t),
  OMBRIX_FIELD_ROW(ShapeParameters, textureRepeatX,      0x34, float),
  OMBRIX_FIELD_ROW(ShapeParameters, textureRepeatY,      0x38, float),
  OMBRIX_FIELD_ROW(ShapeParameters, hillCountX,          0x3C, float),
  OMBRIX_FIELD_ROW(ShapeParameters, hillCountY,          0x40, float),
  OMBRIX_FIELD_ROW(ShapeParameters, hillHeight,          0x44, float),
};
// clang-format on
static_assert(fieldsEnd<ShapeParameters>(kShapeParameterFields, 72));

struct PrimitiveEditData {
  // clang-format off
  uint8_t hostHeader[20];       // 0x00, the host's
  ShapeParameters shape;        // 0x14
  int16_t primitiveType;        // 0x5C, a PrimitiveType
  int16_t transposeMode;        // 0x5E, a TransposeMode
  float editorX;                // 0x60, written by EditorDisplay, not read at run time
  float editorY;                // 0x64
  NodeSettings node;            // 0x68
  uint8_t autoAdd;              // 0xAC
  // clang-format on
  uint8_t padding[3];
};
OMBRIX_RECORD(PrimitiveEditData);

// clang-format off
inline constexpr FieldInfo kEditDataFields[] = {
  OMBRIX_FIELD_ROW(PrimitiveEditData, hostHeader,     0x00, uint8_t[20]),
  OMBRIX_RECORD_ROW(PrimitiveEditData, shape,         0x14, ShapeParameters, kShapeParameterFields),
  OMBRIX_FIELD_ROW(PrimitiveEditData, primitiveType,  0x5C, int16_t),
  OMBRIX_FIELD_ROW(PrimitiveEditData, transposeMode,  0x5E, int16_t),
  OMBRIX_FIELD_ROW(PrimitiveEditData, editorX,        0x60, float),
  OMBRIX_FIELD_ROW(PrimitiveEditData, editorY,        0x64, float),
  OMBRIX_RECORD_ROW(PrimitiveEditData, node,          0x68, NodeSettings, node::kNodeSettingsFields),
  OMBRIX_FIELD_ROW(PrimitiveEditData, autoAdd,        0xAC, uint8_t),
  OMBRIX_FIELD_ROW(PrimitiveEditData, padding,        0xAD, uint8_t[3]),
};
// clang-format on
static_assert(fieldsEnd<PrimitiveEditData>(kEditDataFields, 176));

struct PrimitiveRunData {
  // clang-format off
  HostHeader host;                      // 0
  uint8_t hostArea128[124];
  int32_t frameWord;                    // 252, set to 1 by the per-frame handler in modes other than 0
  uint8_t hostArea256[380];
  ParamCursor* cursor;                  // 0x27C
  int16_t transposeMode;                // 0x280, a TransposeMode
  uint8_t unused282[10];
  NodeState node;                       // 0x28C
  ShapeParameters shape;                // 0x330
  int16_t primitiveType;                // 0x378, a PrimitiveType
  uint8_t shapeChanged;                 // 0x37A, set to 1 by the node, cleared by the engine
  uint8_t reserved37B;
  node::MaterialSlots* materialSlots;   // 0x37C
  void* engine;                         // 0x380, null when none
  int32_t nodeHandle;                   // 0x384, written by the engine
  // clang-format on
};
OMBRIX_RECORD(PrimitiveRunData);

// clang-format off
inline constexpr FieldInfo kRunDataFields[] = {
  OMBRIX_FIELD_ROW(PrimitiveRunData, frameWord,       252,   int32_t),
  OMBRIX_FIELD_ROW(PrimitiveRunData, cursor,          0x27C, ParamCursor*),
  OMBRIX_FIELD_ROW(PrimitiveRunData, transposeMode,   0x280, int16_t),
  OMBRIX_RECORD_ROW(PrimitiveRunData, node,           0x28C, NodeState, node::kNodeStateFields),
  OMBRIX_RECORD_ROW(PrimitiveRunData, shape,          0x330, ShapeParameters, kShapeParameterFields),
  OMBRIX_FIELD_ROW(PrimitiveRunData, primitiveType,   0x378, int16_t),
  OMBRIX_FIELD_ROW(PrimitiveRunData, shapeChanged,    0x37A, uint8_t),
  OMBRIX_FIELD_ROW(PrimitiveRunData, materialSlots,   0x37C, node::MaterialSlots*),
  OMBRIX_FIELD_ROW(PrimitiveRunData, engine,          0x380, void*),
  OMBRIX_FIELD_ROW(PrimitiveRunData, nodeHandle,      0x384, int32_t),
};
// clang-format on
static_assert(fieldsEnd<PrimitiveRunData>(kRunDataFields, 904));
static_assert(offsetof(PrimitiveRunData, cursor) == kCursorOffsetOfCameraPrimitive,
              "other plug-ins recognise our objects by the cursor there");
// clang-format off
//                                                                   useCollisions radius translation head   collisionIndex
static_assert(node::collisionFieldsAt(offsetof(PrimitiveRunData, node), {0x2B5,       0x2B8, 0x2C4,      0x2D0, 0x320}));
// clang-format on
static_assert(offsetof(PrimitiveRunData, node) + offsetof(NodeState, autoAdd) == 0x328);

// Where the node code finds the primitive's node, and how the primitive differs.
struct PrimitiveNode {
  using Record = PrimitiveRunData;
  static constexpr auto kState = &PrimitiveRunData::node;
  static constexpr auto kEngine = &PrimitiveRunData::engine;
  static constexpr auto kHandle = &PrimitiveRunData::nodeHandle;
  static constexpr auto kMaterialSlots = &PrimitiveRunData::materialSlots;
  static constexpr EngineCommand kUpdateCommand = EngineCommand::UpdatePrimitive;
  static constexpr int32_t kCollidedCondition = 10;      // "%o : Has collided with a node"
  static constexpr int32_t kCollidedWithCondition = 12;  // "%o : Has collided with node: %0"
  static constexpr bool kCollisionConditionsUpdateFirst = true;
  static constexpr bool kCollisionsOffDropsChain = true;
  static constexpr bool kAutoAddFirstEngineOnly = false;
};

// ---- The editor's rows ---------------------------------------------------------------

inline constexpr const char* kTypeChoices[] = {"Cube", "Sphere", "Arrow", "Plane", "Tube", "Cylinder", "Cone"};
// The labels end with a blank, except the first.
inline constexpr const char* kTransposeChoices[] = {
    "No Transposition",
    "Transpose 2dx -> 3dx, 2dy -> 3dy ",
    "Transpose 2dx -> 3dx, 2dy -> 3dz ",
    "Transpose 2dx -> 3dy, 2dy -> 3dx ",
    "Transpose 2dx -> 3dy, 2dy -> 3dz ",
    "Transpose 2dx -> 3dz, 2dy -> 3dx ",
    "Transpose 2dx -> 3dz, 2dy -> 3dy ",
    "Transpose 2dx -> 3dx, 2dy(i) -> 3dz ",
};
// Every row of the editor, in display order. The shape rows (0x80003 to 0x80014) are
// shown only for the shapes that use them; the tube shows four of them under its own
// labels, and an identifier names the same field whatever its label.
// clang-format off
inline constexpr PropertyRow kProperties[] = {
  OMBRIX_GROUP(        0x80001, "Primitive Settings"),
  OMBRIX_LIST_PROPERTY(0x80002, "Primitive Type",                   PrimitiveEditData, primitiveType, kTypeChoices),
  OMBRIX_PROPERTY(     0x80003, "Size",                   Decimal,  PrimitiveEditData, shape.cubeSize),
  OMBRIX_PROPERTY(     0x80004, "Radius",                 Decimal,  PrimitiveEditData, shape.sphereRadius),
  OMBRIX_PROPERTY(     0x80005, "Polygon Count",          Whole,    PrimitiveEditData, shape.spherePolygonCount),
  OMBRIX_PROPERTY(     0x80006, "Cylinder Tesselation",   Whole,    PrimitiveEditData, shape.cylinderTesselation),
  OMBRIX_PROPERTY(     0x80007, "Cone Tesselation",       Whole,    PrimitiveEditData, shape.coneTesselation),
  OMBRIX_PROPERTY(     0x80008, "Cylinder Height",        Decimal,  PrimitiveEditData, shape.cylinderHeight),
  OMBRIX_PROPERTY(     0x80009, "Total Height",           Decimal,  PrimitiveEditData, shape.totalHeight),
  OMBRIX_PROPERTY(     0x8000A, "Cylinder Diameter",      Decimal,  PrimitiveEditData, shape.cylinderDiameter),
  OMBRIX_PROPERTY(     0x8000B, "Cone Diameter",          Decimal,  PrimitiveEditData, shape.coneDiameter),
  OMBRIX_PROPERTY(     0x8000C, "Tile Size X",            Decimal,  PrimitiveEditData, shape.tileSizeX),
  OMBRIX_PROPERTY(     0x8000D, "Tile Size Y",            Decimal,  PrimitiveEditData, shape.tileSizeY),
  OMBRIX_PROPERTY(     0x8000E, "Tile Count X",           Whole,    PrimitiveEditData, shape.tileCountX),
  OMBRIX_PROPERTY(     0x8000F, "Tile Count Y",           Whole,    PrimitiveEditData, shape.tileCountY),
  OMBRIX_PROPERTY(     0x80010, "Texture Repeat Count X", Decimal,  PrimitiveEditData, shape.textureRepeatX),
  OMBRIX_PROPERTY(     0x80011, "Texture Repeat Count Y", Decimal,  PrimitiveEditData, shape.textureRepeatY),
  OMBRIX_PROPERTY(     0x80012, "Hill Count X",           Decimal,  PrimitiveEditData, shape.hillCountX),
  OMBRIX_PROPERTY(     0x80013, "Hill Count Y",           Decimal,  PrimitiveEditData, shape.hillCountY),
  OMBRIX_PROPERTY(     0x80014, "Hill Height",            Decimal,  PrimitiveEditData, shape.hillHeight),
  OMBRIX_PROPERTY(     0x80006, "Tube Tesselation",       Whole,    PrimitiveEditData, shape.cylinderTesselation),
  OMBRIX_PROPERTY(     0x80008, "Tube Height",            Decimal,  PrimitiveEditData, shape.cylinderHeight),
  OMBRIX_PROPERTY(     0x8000B, "Tube Diameter",          Decimal,  PrimitiveEditData, shape.coneDiameter),
  OMBRIX_PROPERTY(     0x8000A, "Tube Thickness",         Decimal,  PrimitiveEditData, shape.cylinderDiameter),
  OMBRIX_GROUP(        0x80015, "Node Properties"),
  OMBRIX_PROPERTY(     0x80016, "Auto Add to Engine",     CheckBox, PrimitiveEditData, autoAdd),
  OMBRIX_LIST_PROPERTY(0x80017, "Transpose 2D",                     PrimitiveEditData, transposeMode, kTransposeChoices),
#define OMBRIX_NODE_EDIT PrimitiveEditData
#define OMBRIX_NODE_FIRST_ID 0x80018
#include "node/properties.def"
};
// clang-format on
// Identifiers 0x80003 to 0x80014 name the EditData words from 0x14 to 0x58, in order.
static_assert(kProperties[2].id == 0x80003 && kProperties[2].offset == 0x14);
static_assert(kProperties[19].id == 0x80014 && kProperties[19].offset == 0x58);
static_assert(std::size(kProperties) == 47 && kProperties[46].id == 0x8002B && kProperties[46].offset == 0xA8);

}  // namespace ombrix::primitive
