// Material slots: the primitive's list, the water's single slot.
#include "tests/node/fixture.h"

namespace ombrix::testing {
namespace {

using host::Param;

// The handle of a record whose address lies above 2 GiB.
const int32_t kHighHandle = int32_t(0xF3A01230u);

class MaterialList : public NodeFixture<PrimitivePlugin> {
 protected:
  // Copies the list out so that one comparison checks both its length and every handle. The record
  // must exist, so create() has to run before this. The loop stays below size(), so each slot it
  // dereferences is inside the list.
  std::vector<int32_t> slots() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < rec().materialSlots->size(); ++i) out.push_back(*rec().materialSlots->at(i));
    return out;
  }
};

// The steps share one list and build on each other, so their order matters. Loading handle 5 at
// index 3 of an empty list grows it to four slots, with the skipped ones filled with 0. The
// message carries the index in argument56 and the handle in ref92.
TEST_F(MaterialList, LoadGrowsTheListAndSendsTheSlot) {
  create();
  attach();
  act("Load Material %0 into index %1", {5, 3});
  EXPECT_EQ(slots(), (std::vector<int32_t>{0, 0, 0, 5}));
  ASSERT_EQ(engine.count(EngineCommand::SetNodeMaterial), 1u);
  const auto* sent = engine.last(EngineCommand::SetNodeMaterial);
  EXPECT_EQ(sent->message.argument56, 3);
  EXPECT_EQ(sent->message.ref84, ref(engine.runData()));
  EXPECT_EQ(sent->message.ref88, rec().nodeHandle);
  EXPECT_EQ(sent->message.ref92, 5);
  EXPECT_EQ(sent->replyAddress, nullptr);

  // Index 4 is one past the end and -1 lies before the start. Both read as 0, the same answer an
  // empty slot gives.
  const struct {
    const char* text;
    std::vector<Param> params;
    int32_t expected;
    // clang-format off
  } reads[] = {
    {"ALoadedMaterial(", {3}, 5},
    {"ALoadedMaterial(", {4}, 0},
    {"ALoadedMaterial(", {-1}, 0},
  };
  // clang-format on
  for (const auto& r : reads) EXPECT_EQ(expr(r.text, r.params).asInt(), r.expected);
  // The two conditions differ on an empty slot: index 1 holds 0, so it has no material, yet it
  // matches a comparison with handle 0. Outside the list even handle 0 does not match, so reading
  // a bad index as 0 and then comparing would fail here.
  const struct {
    const char* text;
    std::vector<Param> params;
    bool expected;
    // clang-format off
  } conditions[] = {
    {"%o : Has loaded a material at %0", {3}, true},
    {"%o : Has loaded a material at %0", {1}, false},
    {"%o : Has loaded a material at %0", {-1}, false},
    {"%o : Has loaded a material at %0", {4}, false},
    {"%o : Has loaded material: %0 at %1", {0, 1}, true},  // an empty slot inside the list
    {"%o : Has loaded material: %0 at %1", {5, 3}, true},
    {"%o : Has loaded material: %0 at %1", {5, 2}, false},
    {"%o : Has loaded material: %0 at %1", {0, 4}, false},
    {"%o : Has loaded material: %0 at %1", {0, -1}, false},
  };
  // clang-format on
  for (const auto& c : conditions) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cond(c.text, c.params).isTrue, c.expected);
  }

  // Handle 0 clears a slot and is sent as 0.
  act("Load Material %0 into index %1", {0, 3});
  // Clearing the last slot does not shrink the list: it keeps its four entries.
  EXPECT_EQ(slots(), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(engine.last(EngineCommand::SetNodeMaterial)->message.ref92, 0);

  // A record above 2 GiB has a handle that reads as negative: it is a material all the same.
  act("Load Material %0 into index %1", {kHighHandle, 1});
  // A check such as "handle > 0" would refuse this load. Index 1 already exists, so the length
  // stays at four.
  EXPECT_EQ(slots(), (std::vector<int32_t>{0, kHighHandle, 0, 0}));
  EXPECT_EQ(engine.last(EngineCommand::SetNodeMaterial)->message.ref92, kHighHandle);
  EXPECT_TRUE(cond("%o : Has loaded material: %0 at %1", {kHighHandle, 1}).isTrue);
}

// Loads that change nothing and send nothing: the handle of a missing material, a node
// that is not attached, a negative index, an index at or past the list's limit.
TEST_F(MaterialList, RefusedLoadsChangeNothing) {
  create();
  // Each row breaks one condition and keeps the others valid, so a refusal can have only that
  // cause.
  const struct {
    const char* name;
    bool attached;
    int32_t handle;
    int32_t index;
    // clang-format off
  } cases[] = {
    {"the cache's handle for a missing material", true, node::kMissingMaterial, 0},
    {"not attached", false, 5, 2},
    {"negative index", true, 5, -1},
    {"index at the limit", true, 5, node::MaterialSlots::kMaxSlots},
    {"huge index", true, 5, 2000000000},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the engine address directly lets one object serve attached and detached rows without
    // running the attach action.
    rec().engine = c.attached ? engine.runData() : nullptr;
    engine.clearRecords();
    act("Load Material %0 into index %1", {c.handle, c.index});
    // Stricter than looking for the handle: a refused load must not grow the list with empty slots
    // either.
    EXPECT_TRUE(slots().empty());
    EXPECT_EQ(engine.count(EngineCommand::SetNodeMaterial), 0u);
  }
  // The last index below the limit is taken.
  rec().engine = engine.runData();
  // kMaxSlots is a count, so the highest index is one less, and loading there grows the list to
  // exactly kMaxSlots entries.
  act("Load Material %0 into index %1", {7, node::MaterialSlots::kMaxSlots - 1});
  EXPECT_EQ(slots().size(), size_t(node::MaterialSlots::kMaxSlots));
  EXPECT_EQ(expr("ALoadedMaterial(", {node::MaterialSlots::kMaxSlots - 1}).asInt(), 7);
}

// The handles live in the node's record, so leaving the engine and joining again keeps them.
TEST_F(MaterialList, SlotsOutliveTheAttachment) {
  create();
  attach();
  act("Load Material %0 into index %1", {9, 0});
  act("Remove from Ombrix Engine (%0)", {Param::object(engine.runData())});
  attach();
  EXPECT_EQ(engine.count(EngineCommand::SetNodeMaterial), 0u);  // not sent again
  EXPECT_TRUE(cond("%o : Has loaded material: %0 at %1", {9, 0}).isTrue);
}

// Detached, the expression answers 0 without sending a command. Attached, it passes on the
// engine's 3, which needs a reply address, unlike the material load.
TEST_F(MaterialList, RequiredCountAsksTheEngineOnlyWhenAttached) {
  create();
  EXPECT_EQ(expr("ReqMaterialCount(").asInt(), 0);
  EXPECT_TRUE(engine.commands().empty());
  attach();
  engine.answer(EngineCommand::GetRequiredMaterialCount, value56(3));
  EXPECT_EQ(expr("ReqMaterialCount(").asInt(), 3);
  const auto* sent = engine.last(EngineCommand::GetRequiredMaterialCount);
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->message.ref88, rec().nodeHandle);
  EXPECT_NE(sent->replyAddress, nullptr);
}

class MaterialSlot : public NodeFixture<WaterPlugin> {};

TEST_F(MaterialSlot, LoadStoresAndSendsSlotZero) {
  create();
  // A value that no load here uses, so any unwanted write to the slot shows.
  rec().loadedMaterial = 0x1234;
  act("Load Material %0", {77});  // not attached: dropped
  EXPECT_EQ(rec().loadedMaterial, 0x1234);
  attach();
  // The node is attached by now, so only the handle itself can cause this refusal.
  act("Load Material %0", {node::kMissingMaterial});
  EXPECT_EQ(rec().loadedMaterial, 0x1234);
  EXPECT_EQ(engine.count(EngineCommand::SetNodeMaterial), 0u);
  // Unlike the missing-material handle, 0 is accepted: it empties the slot and is sent to the
  // engine.
  act("Load Material %0", {0});
  EXPECT_EQ(rec().loadedMaterial, 0);
  ASSERT_EQ(engine.count(EngineCommand::SetNodeMaterial), 1u);
  EXPECT_EQ(engine.last(EngineCommand::SetNodeMaterial)->message.argument56, 0);
  EXPECT_EQ(engine.last(EngineCommand::SetNodeMaterial)->message.ref92, 0);
  EXPECT_FALSE(cond("%o : Has loaded a material").isTrue);
  EXPECT_TRUE(cond("%o : Has loaded material: %0", {0}).isTrue);

  act("Load Material %0", {42});
  EXPECT_EQ(engine.last(EngineCommand::SetNodeMaterial)->message.ref92, 42);
  EXPECT_TRUE(cond("%o : Has loaded a material").isTrue);
  EXPECT_TRUE(cond("%o : Has loaded material: %0", {42}).isTrue);
  EXPECT_FALSE(cond("%o : Has loaded material: %0", {41}).isTrue);
  EXPECT_EQ(expr("LoadedMaterial(").asInt(), 42);

  // The negative handle must come through unchanged in the record, the message and the expression.
  act("Load Material %0", {kHighHandle});
  EXPECT_EQ(rec().loadedMaterial, kHighHandle);
  EXPECT_EQ(engine.last(EngineCommand::SetNodeMaterial)->message.ref92, kHighHandle);
  EXPECT_EQ(expr("LoadedMaterial(").asInt(), kHighHandle);
}

}  // namespace
}  // namespace ombrix::testing
