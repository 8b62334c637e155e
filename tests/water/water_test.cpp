// The water's own behaviour: its tables, creation, and the grid and wave setters.
#include <bit>
#include <cstring>
#include <functional>

#include "tests/node/fixture.h"

namespace ombrix::testing {
namespace {

using host::Param;
using water::WaterSettings;

// Writes a float's bits without moving them through the x87 registers, where a
// signalling NaN would come out quiet.
void setBits(float& f, uint32_t bits) { std::memcpy(&f, &bits, sizeof bits); }

class Water : public NodeFixture<WaterPlugin> {};

TEST_F(Water, RegisteredTablesMatchTheListing) {
  expectRegistryMatchesListing(water::registry, OMBRIX_TEST_DIR "/aces.txt");
  const RunInfos& infos = plugin.runInfos();
  EXPECT_EQ(infos.identifier, 0x49525741u);
  EXPECT_EQ(infos.editDataSize, 128);
  EXPECT_EQ(infos.objectFlags, 0x901u);
  EXPECT_EQ(infos.conditionCount, 13);
  EXPECT_EQ(infos.actionCount, 45);
  EXPECT_EQ(infos.expressionCount, 43);
  EXPECT_EQ(plugin.runDataSize(nullptr), 580);
}

TEST_F(Water, CreationCopiesTheWaterWordsBitForBit) {
  water::WaterEditData ed = plainEditData<WaterPlugin>();
  ed.water.tileSizeX = std::bit_cast<float>(0x7FC0BEEFu);
  ed.water.tileCountY = -3;
  ed.water.waveSpacing = -0.0f;
  ed.water.waveLength = 1e30f;
  setBits(ed.water.waveHeight, 0x7F800001u);  // signalling NaNs
  setBits(ed.node.scale.z, 0xFF800123u);
  setBits(ed.node.collisionTranslation.y, 0x7FA00000u);
  ed.node.position = {1, 2, 3};
  ed.autoAdd = 1;
  create(ed, {5, 6});
  EXPECT_EQ(std::memcmp(&rec().water, &ed.water, sizeof(WaterSettings)), 0);
  EXPECT_EQ(std::bit_cast<uint32_t>(state().scale.z), 0xFF800123u);
  EXPECT_EQ(std::bit_cast<uint32_t>(state().collisionTranslation.y), 0x7FA00000u);
  EXPECT_EQ(rec().loadedMaterial, 0);
  EXPECT_EQ(rec().meshValid, 0);
  EXPECT_EQ(state().position.z, 3.0f);
  EXPECT_EQ(state().autoAdd, 1);
  EXPECT_EQ(rec().host.x, 5);
  EXPECT_EQ(rec().host.y, 6);
  EXPECT_EQ(rec().cursor->object, object);
  EXPECT_EQ(plugin.handleRunObject(object), 1);
}

// Grid setters mark the grid for rebuilding while attached; wave setters only update.
TEST_F(Water, GridAndWaveSettersBeforeAndAfterAttachment) {
  using W = WaterSettings;
  const struct {
    const char* text;
    Param value;
    bool grid;
    std::function<bool(const W&)> holds;
    // clang-format off
  } cases[] = {
    {"Set Tile Size X: %0", 2.5, true, [](const W& w) { return w.tileSizeX == 2.5f; }},
    {"Set Tile Size Y: %0", -1.5, true, [](const W& w) { return w.tileSizeY == -1.5f; }},
    {"Set Tile Count X: %0", 64, true, [](const W& w) { return w.tileCountX == 64; }},
    {"Set Tile Count Y: %0", 0, true, [](const W& w) { return w.tileCountY == 0; }},
    {"Set Texture Repeat Count X: %0", 3.5, true, [](const W& w) { return w.textureRepeatX == 3.5f; }},
    {"Set Texture Repeat Count Y: %0", 4.5, true, [](const W& w) { return w.textureRepeatY == 4.5f; }},
    {"Set Wave Height: %0", 0.75, false, [](const W& w) { return w.waveHeight == 0.75f; }},
    {"Set Wave Spacing: %0", 0.5, false, [](const W& w) { return w.waveSpacing == 0.5f; }},
    {"Set Wave Length: %0", 12.0, false, [](const W& w) { return w.waveLength == 12.0f; }},
  };
  // clang-format on
  create();
  auto runAll = [&](const char* phase, bool attached) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(phase) + ": " + c.text);
      std::memset(&rec().water, 0xA5, sizeof(WaterSettings));
      rec().meshValid = 5;
      engine.clearRecords();
      act(c.text, {c.value});
      EXPECT_TRUE(c.holds(rec().water));
      EXPECT_EQ(rec().meshValid, attached && c.grid ? 0 : 5);
      EXPECT_EQ(engine.count(EngineCommand::UpdateWater), attached ? 1u : 0u);
      EXPECT_EQ(engine.commands().size(), attached ? 1u : 0u);
    }
  };
  runAll("not attached", false);
  attach();
  runAll("attached", true);
  // The same tile size again still marks the grid and updates.
  act("Set Tile Size X: %0", {2.5});
  rec().meshValid = 5;
  engine.clearRecords();
  act("Set Tile Size X: %0", {2.5});
  EXPECT_EQ(rec().meshValid, 0);
  EXPECT_EQ(updates(), 1u);
  engine.destroy();
  runAll("engine destroyed", false);
}

// "AutoCull(" is registered as a float and gives an unmarked integer; the wave and
// repeat expressions are registered as integers and give marked floats.
TEST_F(Water, ExpressionsGiveTheirFieldsAsTheyAre) {
  create();
  state().culling = -2;
  rec().water.waveSpacing = 0.5f;
  rec().water.tileCountX = 9;
  rec().water.textureRepeatY = 1.25f;
  const struct {
    const char* text;
    bool isFloat;
    float value;
    // clang-format off
  } cases[] = {
    {"AutoCull(", false, -2},
    {"WaveSpacing(", true, 0.5f},
    {"TextureRepeatCountY(", true, 1.25f},
    {"TileCountX(", false, 9},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const host::Call call = expr(c.text);
    EXPECT_EQ(call.isFloat(), c.isFloat);
    EXPECT_EQ(c.isFloat ? call.asFloat() : float(call.asInt()), c.value);
  }
}

TEST(WaterProperties, RowsNameTheirEditDataFields) {
  for (const PropertyRow& row : water::kProperties) {
    SCOPED_TRACE(row.label);
    if (row.kind != PropertyKind::Group) {
      EXPECT_LE(row.offset + row.size, sizeof(water::WaterEditData));
    }
  }
  EXPECT_EQ(std::size(water::kProperties), 32u);
}

// The shared node cases take these from the traits; here they are pinned to how the
// water must behave: its update command, the conditions its collision report raises,
// whether its collision conditions update first and whether switching collisions off
// drops the chain.
using WaterNode = water::WaterNode;
static_assert(WaterNode::kUpdateCommand == EngineCommand::UpdateWater);
static_assert(WaterNode::kCollidedCondition == 11 && WaterNode::kCollidedWithCondition == 12);
static_assert(!WaterNode::kCollisionConditionsUpdateFirst && !WaterNode::kCollisionsOffDropsChain);
static_assert(!WaterNode::kAutoAddFirstEngineOnly);

}  // namespace
}  // namespace ombrix::testing
