// The primitive's own behaviour: its tables, creation, the 2D-to-3D transposition, the
// shape setters and the editor display entry.
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

#include "tests/node/fixture.h"

namespace ombrix::testing {
namespace {

using host::Param;
using primitive::PrimitiveEditData;
using primitive::ShapeParameters;

// Writes a float's bits without moving them through the x87 registers, where a
// signalling NaN would come out quiet.
void setBits(float& f, uint32_t bits) { std::memcpy(&f, &bits, sizeof bits); }

class Primitive : public NodeFixture<PrimitivePlugin> {
 protected:
  static PrimitiveEditData editData(int16_t mode = 0) {
    PrimitiveEditData ed = plainEditData<PrimitivePlugin>();
    ed.transposeMode = mode;
    ed.node.position = {1, 2, 3};
    return ed;
  }
};

TEST_F(Primitive, RegisteredTablesMatchTheListing) {
  expectRegistryMatchesListing(primitive::registry, OMBRIX_TEST_DIR "/aces.txt");
  const RunInfos& infos = plugin.runInfos();
  EXPECT_EQ(infos.identifier, 0x49525052u);
  EXPECT_EQ(infos.editDataSize, 176);
  EXPECT_EQ(infos.objectFlags, 0x911u);
  EXPECT_EQ(infos.conditionCount, 13);
  EXPECT_EQ(infos.actionCount, 61);
  EXPECT_EQ(infos.expressionCount, 59);
  EXPECT_EQ(plugin.runDataSize(nullptr), 904);
}

// The shape, the type, the mode and the node settings are copied bit for bit, without
// checks: signalling NaNs keep their bits (a float moved through the x87 registers of
// an unoptimised i386 build gets its quiet bit set).
TEST_F(Primitive, CreationCopiesEditDataBitForBit) {
  PrimitiveEditData ed = editData();
  ed.shape.cubeSize = std::bit_cast<float>(0x7FC01234u);  // a NaN with a payload
  setBits(ed.shape.textureRepeatY, 0x7F800001u);          // signalling NaNs
  setBits(ed.node.rotation.y, 0xFF800123u);
  setBits(ed.node.collisionRadius.x, 0x7FA00000u);
  ed.shape.sphereRadius = -0.0f;
  ed.shape.spherePolygonCount = -5;
  ed.shape.hillHeight = std::bit_cast<float>(0x00000001u);  // a denormal
  ed.shape.tileCountY = 0x7FFFFFFF;
  ed.primitiveType = 6;  // Cone, which no action can choose
  ed.node.culling = 9;
  ed.node.useCollisions = 1;
  ed.node.collisionTranslation = {4, 5, 6};
  ed.autoAdd = 1;
  create(ed, {77, 88});
  EXPECT_EQ(std::memcmp(&rec().shape, &ed.shape, sizeof(ShapeParameters)), 0);
  EXPECT_EQ(std::bit_cast<uint32_t>(state().rotation.y), 0xFF800123u);
  EXPECT_EQ(std::bit_cast<uint32_t>(state().collisionRadius.x), 0x7FA00000u);
  EXPECT_EQ(rec().primitiveType, 6);
  EXPECT_EQ(expr("PrimType(").asInt(), 6);
  EXPECT_EQ(rec().transposeMode, 0);
  EXPECT_EQ(state().culling, 9);
  EXPECT_EQ(state().useCollisions, 1);
  EXPECT_EQ(state().collisionTranslation.z, 6.0f);
  EXPECT_EQ(state().autoAdd, 1);
  EXPECT_EQ(rec().host.x, 77);
  EXPECT_EQ(rec().host.y, 88);
  EXPECT_EQ(rec().host.width, 32);
  EXPECT_EQ(rec().host.height, 32);
  EXPECT_EQ(rec().shapeChanged, 0);
  ASSERT_NE(rec().materialSlots, nullptr);
  EXPECT_EQ(rec().materialSlots->size(), 0);
  EXPECT_EQ(rec().cursor->object, object);
}

// Every mode at creation, from the 2D start position and the EditData position (1, 2, 3).
TEST_F(Primitive, TranspositionAtCreation) {
  const struct {
    int16_t mode;
    host::Placement at;
    ombrix::Vec3 expected;
    // clang-format off
  } cases[] = {
    {0, {100, 40}, {1, 2, 3}},
    {1, {100, 40}, {100, 40, 3}},
    {2, {100, 40}, {100, 2, 40}},
    {3, {100, 40}, {40, 100, 3}},
    {4, {100, 40}, {1, 100, 40}},
    {4, {10, 20}, {1, 10, 20}},
    {5, {100, 40}, {40, 2, 100}},
    {6, {100, 40}, {1, 40, 100}},
    {7, {100, 40}, {100, 2, -40}},
    {7, {-5, -6}, {-5, 2, 6}},
    {8, {100, 40}, {0, 0, 0}},  // outside 0..7: no coordinate is set
    {-1, {100, 40}, {0, 0, 0}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.at.x << "," << c.at.y);
    create(editData(c.mode), c.at);
    EXPECT_EQ(state().position.x, c.expected.x);
    EXPECT_EQ(state().position.y, c.expected.y);
    EXPECT_EQ(state().position.z, c.expected.z);
    host.destroy(object);
  }
  // Mode 7 with a 2D Y of 0 gives +0, not -0.
  create(editData(7), {3, 0});
  EXPECT_FALSE(std::signbit(state().position.z));
}

// Every frame: the 2D axes follow the host position, kept axes keep what an action gave
// them, and the update without callback goes out in every mode but 0.
TEST_F(Primitive, TranspositionEveryFrame) {
  const struct {
    int16_t mode;
    bool attached;
    ombrix::Vec3 expected;  // after "Set X/Z Coordinate" to 50 and 60, then a frame at 2D (7, -3)
    bool sends;
    // clang-format off
  } cases[] = {
    {0, true, {50, 2, 60}, false},
    {1, true, {7, -3, 60}, true},
    {2, false, {7, 2, -3}, false},
    {5, true, {-3, 2, 7}, true},
    {7, true, {7, 2, 3}, true},
    {8, true, {50, 2, 60}, true},  // writes no axis, sends all the same
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode);
    create(editData(c.mode), {100, 40});
    if (c.attached) attach();
    act("Set X Coordinate to %0", {50.0});
    act("Set Z Coordinate to %0", {60.0});
    state().position.y = 2;
    rec().host.x = 7;
    rec().host.y = -3;
    engine.clearRecords();
    rec().frameWord = 0;
    host.frame();
    EXPECT_EQ(state().position.x, c.expected.x);
    EXPECT_EQ(state().position.y, c.expected.y);
    EXPECT_EQ(state().position.z, c.expected.z);
    EXPECT_EQ(rec().frameWord, c.mode == 0 ? 0 : 1);
    ASSERT_EQ(engine.count(EngineCommand::UpdatePrimitive), c.sends ? 1u : 0u);
    if (c.sends) {
      const auto* sent = engine.last(EngineCommand::UpdatePrimitive);
      EXPECT_EQ(sent->message.ref84, ref(engine.runData()));
      EXPECT_EQ(sent->message.ref88, 0);  // no UpdateCallback in the per-frame send
      EXPECT_EQ(sent->message.ref92, ref(object));
    }
    host.frame();
    EXPECT_EQ(engine.count(EngineCommand::UpdatePrimitive), c.sends ? 2u : 0u);  // every frame
    // The next frame leaves the same position: kept axes keep what the action gave them.
    EXPECT_EQ(state().position.x, c.expected.x);
    EXPECT_EQ(state().position.z, c.expected.z);
    EXPECT_EQ(plugin.handleRunObject(object), 2);
    host.destroy(object);
  }
}

// The shape setters store as given; attached, they mark the shape changed and update.
TEST_F(Primitive, ShapeSettersBeforeAndAfterAttachment) {
  using S = ShapeParameters;
  const struct {
    const char* text;
    Param value;
    std::function<bool(const S&)> holds;
    // clang-format off
  } cases[] = {
    {"Set Cube Size: %0", 2.5, [](const S& s) { return s.cubeSize == 2.5f; }},
    {"Set Sphere Radius: %0", -1.5, [](const S& s) { return s.sphereRadius == -1.5f; }},
    {"Set Sphere Polygon Count: %0", 12, [](const S& s) { return s.spherePolygonCount == 12; }},
    {"Set Cylinder Tesselation: %0", 8, [](const S& s) { return s.cylinderTesselation == 8; }},
    {"Set Cone Tesselation: %0", -4, [](const S& s) { return s.coneTesselation == -4; }},
    {"Set Cylinder Height: %0", 3.25, [](const S& s) { return s.cylinderHeight == 3.25f; }},
    {"Set Total Height: %0", 9.5, [](const S& s) { return s.totalHeight == 9.5f; }},
    {"Set Cylinder Diameter: %0", 0.5, [](const S& s) { return s.cylinderDiameter == 0.5f; }},
    {"Set Base Diameter: %0", 1.75, [](const S& s) { return s.coneDiameter == 1.75f; }},
    {"Set Plane Tile Size X: %0", 4.5, [](const S& s) { return s.tileSizeX == 4.5f; }},
    {"Set Plane Tile Size Y: %0", 5.5, [](const S& s) { return s.tileSizeY == 5.5f; }},
    {"Set Plane Tile Count X: %0", 16, [](const S& s) { return s.tileCountX == 16; }},
    {"Set Plane Tile Count Y: %0", 0, [](const S& s) { return s.tileCountY == 0; }},
    {"Set Plane Texture Repeat Count X: %0", 2.5, [](const S& s) { return s.textureRepeatX == 2.5f; }},
    {"Set Plane Texture Repeat Count Y: %0", 3.5, [](const S& s) { return s.textureRepeatY == 3.5f; }},
    {"Set Plane Hill Count X: %0", 2.5, [](const S& s) { return s.hillCountX == 2.5f; }},
    {"Set Plane Hill Count Y: %0", 1.5, [](const S& s) { return s.hillCountY == 1.5f; }},
    {"Set Plane Hill Height: %0", 0.125, [](const S& s) { return s.hillHeight == 0.125f; }},
    {"Set Cone Height: %0", 6.5, [](const S& s) { return s.totalHeight == 6.5f; }},
    {"Set Tube Tesselation: %0", 24, [](const S& s) { return s.cylinderTesselation == 24; }},
    {"Set Tube Height: %0", 7.5, [](const S& s) { return s.cylinderHeight == 7.5f; }},
    {"Set Tube Diameter: %0", 8.5, [](const S& s) { return s.coneDiameter == 8.5f; }},
    {"Set Tube Thickness: %0", 0.25, [](const S& s) { return s.cylinderDiameter == 0.25f; }},
  };
  // clang-format on
  create();
  auto runAll = [&](const char* phase, bool sends) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(phase) + ": " + c.text);
      std::memset(&rec().shape, 0xA5, sizeof(ShapeParameters));
      rec().shapeChanged = 0x5A;
      engine.clearRecords();
      act(c.text, {c.value});
      EXPECT_TRUE(c.holds(rec().shape));
      EXPECT_EQ(rec().shapeChanged, sends ? 1 : 0x5A);
      EXPECT_EQ(engine.count(EngineCommand::UpdatePrimitive), sends ? 1u : 0u);
      EXPECT_EQ(engine.commands().size(), sends ? 1u : 0u);
    }
  };
  runAll("not attached", false);
  attach();
  runAll("attached", true);
  // The same value again rebuilds again.
  act("Set Cube Size: %0", {2.5});
  rec().shapeChanged = 0;
  engine.clearRecords();
  act("Set Cube Size: %0", {2.5});
  EXPECT_EQ(rec().shapeChanged, 1);
  EXPECT_EQ(engine.count(EngineCommand::UpdatePrimitive), 1u);
  engine.destroy();
  runAll("engine destroyed", false);
}

// "Set Primitive Type: %0" clamps to Cube..Tube and does nothing for the current type.
TEST_F(Primitive, PrimitiveTypeClampsAndSkipsTheCurrentType) {
  const struct {
    int16_t start;
    int32_t value;
    int16_t stored;
    bool sends;
    // clang-format off
  } cases[] = {
    {0, 7, 4, true}, {0, -3, 0, false}, {4, -3, 0, true}, {1, 1, 1, false},
    {0, 3, 3, true}, {6, 6, 4, true},   {5, 5, 4, true},  {2, 4, 4, true},
  };
  // clang-format on
  create();
  attach();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " <- " << c.value);
    rec().primitiveType = c.start;
    rec().shapeChanged = 0;
    engine.clearRecords();
    act("Set Primitive Type: %0", {c.value});
    EXPECT_EQ(rec().primitiveType, c.stored);
    EXPECT_EQ(rec().shapeChanged, c.sends ? 1 : 0);
    EXPECT_EQ(engine.count(EngineCommand::UpdatePrimitive), c.sends ? 1u : 0u);
  }
  rec().engine = nullptr;
  rec().primitiveType = 0;
  rec().shapeChanged = 0;
  act("Set Primitive Type: %0", {2});
  EXPECT_EQ(rec().primitiveType, 2);
  EXPECT_EQ(rec().shapeChanged, 0);
}

// The shape expressions give their fields; some registered as integers give marked floats.
TEST_F(Primitive, ShapeExpressionsGiveTheirFields) {
  create();
  rec().shape.cylinderDiameter = 1.5f;
  rec().shape.coneDiameter = 2.5f;
  rec().shape.cylinderHeight = 3.5f;
  rec().shape.hillCountX = 2.5f;
  rec().shape.tileCountX = -7;
  rec().primitiveType = -1;
  const struct {
    int number;
    bool isFloat;
    float value;
    // clang-format off
  } cases[] = {
    {19, true, 1.5f},  // "CylDiameter(": the cylinder's
    {54, true, 2.5f},  // "CylDiameter(": the cone's
    {17, true, 3.5f},  // "CylHeight("
    {56, true, 3.5f},  // "TubeHeight("
    {27, true, 2.5f},  // "PlaneHillCountX(", registered as an integer
    {23, false, -7},   // "PlaneTileCountX("
    {11, false, -1},   // "PrimType(", sign-extended
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(primitive::registry.expressions()[c.number].text);
    const host::Call call = host.expression(object, c.number);
    EXPECT_EQ(call.isFloat(), c.isFloat);
    EXPECT_EQ(c.isFloat ? call.asFloat() : float(call.asInt()), c.value);
  }
}

TEST_F(Primitive, RotateXToTargetAsksTheEngineThenUpdates) {
  create();
  HostHeader* target = host.createBlank();
  act("Rotate X to Target Object %0", {host.fixedValue(target)});
  EXPECT_TRUE(engine.commands().empty());
  attach();
  act("Rotate X to Target Object %0", {host.fixedValue(target)});
  act("Rotate X to Target Object %0", {0});
  const auto sent = engine.commands(EngineCommand::RotateXToTarget);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].message.ref92, ref(target));
  EXPECT_EQ(sent[0].message.ref88, rec().nodeHandle);
  EXPECT_NE(sent[0].replyAddress, nullptr);
  EXPECT_EQ(sent[1].message.ref92, 0);
  ASSERT_EQ(engine.commands().size(), 4u);
  EXPECT_EQ(engine.commands()[1].code, int32_t(EngineCommand::UpdatePrimitive));
}

// The editor's display entry keeps the object's editor position as floats.
TEST_F(Primitive, EditorDisplayKeepsTheEditorPosition) {
  auto display = reinterpret_cast<EditorDisplayEntry*>(plugin.symbol("EditorDisplay"));
  ASSERT_NE(display, nullptr);
  PrimitiveEditData ed = editData();
  ed.editorX = ed.editorY = -1;
  const int32_t rect[4] = {11, 120, -35, 99};
  display(0, 0, rect, &ed, 0);
  EXPECT_EQ(ed.editorX, 120.0f);
  EXPECT_EQ(ed.editorY, -35.0f);
  EXPECT_EQ(ed.node.position.x, 1.0f);  // nothing else
}

TEST(PrimitiveProperties, RowsNameTheirEditDataFields) {
  // Every row but the groups names a field inside the EditData; a label names one field.
  for (const PropertyRow& row : primitive::kProperties) {
    SCOPED_TRACE(row.label);
    if (row.kind == PropertyKind::Group) continue;
    EXPECT_LE(row.offset + row.size, sizeof(PrimitiveEditData));
    for (const PropertyRow& other : primitive::kProperties) {
      if (other.id == row.id) {
        EXPECT_EQ(other.offset, row.offset);
      }
    }
  }
}

// The shared node cases take these from the traits; here they are pinned to how the
// primitive must behave: its update command, the conditions its collision report raises,
// whether its collision conditions update first and whether switching collisions off
// drops the chain.
using PrimitiveNode = primitive::PrimitiveNode;
static_assert(PrimitiveNode::kUpdateCommand == EngineCommand::UpdatePrimitive);
static_assert(PrimitiveNode::kCollidedCondition == 10 && PrimitiveNode::kCollidedWithCondition == 12);
static_assert(PrimitiveNode::kCollisionConditionsUpdateFirst && PrimitiveNode::kCollisionsOffDropsChain);
static_assert(!PrimitiveNode::kAutoAddFirstEngineOnly);

}  // namespace
}  // namespace ombrix::testing
