// The recording engine: records, scripted replies, collision chains, callbacks that
// re-enter it, and a destroyed engine.
#include <cstring>

#include "engine/recording_engine.h"
#include "tests/host/probe_test.h"

namespace probe {
namespace {

using ombrix::EngineCommand;
using ombrix::EngineMessage;
using ombrix::EngineReply;
using ombrix::ref;
using ombrix::engine::Collision;
using ombrix::engine::CommandRecord;
using ombrix::engine::RecordingEngine;
using ombrix::engine::SceneState;
using ombrix::host::Call;
using ombrix::host::Param;
using ::testing::ElementsAre;

// Compares raw bytes, so reserved bytes and fields that no test names count as well.
bool allZero(const EngineMessage& block) {
  static const EngineMessage zero{};
  return std::memcmp(&block, &zero, sizeof block) == 0;
}

// The codes in log order; records dropped by clearRecords no longer appear, so the result covers
// just what came after the last clearing.
std::vector<int32_t> codes(const RecordingEngine& engine) {
  std::vector<int32_t> all;
  for (const CommandRecord& r : engine.commands()) all.push_back(r.code);
  return all;
}

// Adds an engine on the base fixture's host. As a member of the derived class the engine is
// destroyed before the host; the reverse order has a test of its own at the end.
class EngineTest : public ProbeTest {
 protected:
  RecordingEngine engine{host};
  // Tells the scene where a node with the probe's identifier keeps its handle, so that the engine
  // can write one there when an update arrives. It has to stand before the first attach.
  void SetUp() override { engine.scene().locateHandles(kIdentifier, SceneState::handleField(&RunData::nodeHandle)); }
  // The probe answers this action with UpdatePrimitive, so each attach leaves one record with code
  // 11 in the log.
  void attach(RunData* node) { host.action(node, n(Action::AttachToEngine), {Param::object(engine.runData())}); }
};

TEST_F(EngineTest, EngineObjectAndCommandNames) {
  ASSERT_TRUE(engine.alive());
  EXPECT_EQ(engine.runData()->tag, ombrix::kEngineTag);
  EXPECT_NE(engine.runData()->command, nullptr);
  EXPECT_TRUE(host.isLive(engine.runData()));
  EXPECT_EQ(engine.fixedValue(), host.fixedValue(engine.runData()));
  // The last two codes have no name: the lookup must give an empty string for them.
  struct Case {
    int32_t code;
    std::string_view name;
    // clang-format off
  } cases[] = {{1, "ReleaseImage"},    {11, "UpdatePrimitive"}, {33, "CheckCollisions"},
               {68, "GetCameraStackIndices"}, {86, "RotateXToTarget"}, {2, ""}, {0, ""}};
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ombrix::engine::commandName(c.code), c.name);
  }
}

TEST_F(EngineTest, UpdateCommandsAreRecordedAndHandlesWritten) {
  RunData* a = make();
  RunData* b = make();
  // Both nodes start from the same non-zero value, so a handle that was not written shows up as
  // 0x0BADF00D and cannot pass for a real one.
  a->nodeHandle = b->nodeHandle = 0x0BADF00D;
  attach(a);
  attach(b);
  const int32_t handleOfA = a->nodeHandle;
  // A second update of a known node: the log grows to three records, while the scene stays at two
  // nodes and counts two updates for this one.
  attach(a);

  ASSERT_EQ(engine.count(EngineCommand::UpdatePrimitive), 3u);
  const CommandRecord& first = engine.commands()[0];
  EXPECT_EQ(first.name(), "UpdatePrimitive");
  EXPECT_EQ(first.engine, engine.runData());
  // An update carries the engine's object at 84, the node's callback at 88 and the node's run data
  // at 92. Queries use the same fields differently: GetPosition below has the node's handle at 88.
  EXPECT_EQ(first.message.ref84, ref(engine.runData()));
  EXPECT_NE(first.message.ref88, 0);  // the node's UpdateCallback
  EXPECT_EQ(first.message.ref92, ref(a));
  EXPECT_EQ(first.replyAddress, nullptr);
  EXPECT_EQ(first.depth, 0);
  EXPECT_FALSE(first.afterDestroy);

  EXPECT_NE(handleOfA, 0);
  EXPECT_NE(handleOfA, 0x0BADF00D);
  EXPECT_NE(b->nodeHandle, 0x0BADF00D);
  EXPECT_NE(b->nodeHandle, handleOfA);
  EXPECT_EQ(a->nodeHandle, handleOfA);  // the same node keeps its handle
  ASSERT_EQ(engine.scene().size(), 2u);
  EXPECT_EQ(engine.scene().find(a)->updates, 2);
  EXPECT_EQ(engine.scene().findByHandle(b->nodeHandle)->runData, b);
}

TEST_F(EngineTest, ScriptedRepliesAnswerQueries) {
  RunData* a = make();
  attach(a);
  // PositionX passes its axis in argument56, so the reply is 0, 1.5 and 3 for axes 0, 1 and 2.
  // Axis 0 alone would prove little, since the probe also returns 0.0 when it has no live engine.
  engine.onCommand(EngineCommand::GetPosition, [](const EngineMessage& m, EngineReply* reply) {
    reply->x = static_cast<float>(m.argument56) * 1.5f;
  });
  for (int32_t axis : {0, 1, 2}) {
    SCOPED_TRACE(axis);
    const Call x = host.expression(a, n(Expression::PositionX), {axis});
    EXPECT_EQ(x.asFloat(), static_cast<float>(axis) * 1.5f);
    const CommandRecord* r = engine.last(EngineCommand::GetPosition);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->message.argument56, axis);
    EXPECT_EQ(r->message.ref88, a->nodeHandle);
    EXPECT_NE(r->replyAddress, nullptr);
    // A record keeps the reply block twice: as the sender handed it over, here all zero, and as it
    // stood once the handler had filled it.
    EXPECT_TRUE(allZero(r->replyOnEntry));
    EXPECT_EQ(r->reply.x, static_cast<float>(axis) * 1.5f);
  }

  struct Case {
    uint8_t answer;
  } cases[] = {{1}, {0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.answer));
    engine.answer(EngineCommand::IsTrulyVisible, {.answer = c.answer});
    // 77 is neither of the two answers, so a ping that left the value untouched fails in both
    // cases.
    a->value = 77;
    host.action(a, n(Action::PingEngine));
    EXPECT_EQ(a->value, c.answer);
  }
}

// A long run clears the log as it reads it, also from inside a command: the reply of
// the command under way never lands in a record that came after it.
TEST_F(EngineTest, ClearingTheLogKeepsTheCountAndEveryReplyInItsOwnRecord) {
  RunData* a = make();
  attach(a);
  engine.onCommand(EngineCommand::IsTrulyVisible, [&](const EngineMessage& m, EngineReply* reply) {
    engine.clearRecords();
    EngineMessage nested{};
    nested.ref84 = m.ref84;
    nested.ref88 = m.ref88;
    EngineReply nestedReply{};
    engine.runData()->command(engine.runData(), static_cast<int32_t>(EngineCommand::HasParentNode), &nested,
                              &nestedReply);
    reply->answer = 1;
  });
  host.action(a, n(Action::PingEngine));
  EXPECT_THAT(codes(engine), ElementsAre(static_cast<int32_t>(EngineCommand::HasParentNode)));
  EXPECT_EQ(engine.commands()[0].reply.answer, 0);
  EXPECT_EQ(engine.received(), 3u);
  engine.clearRecords();
  EXPECT_TRUE(engine.commands().empty());
  EXPECT_EQ(engine.received(), 3u);
}

TEST_F(EngineTest, CollisionChainIsWrittenFromTheNodesHead) {
  RunData* a = make();
  RunData* b = make();
  RunData* c = make();
  attach(a);
  const int32_t fvB = host.fixedValue(b);
  const int32_t fvC = host.fixedValue(c);
  // clang-format off
  engine.setCollisions(a, {{.otherFixedValue = fvB, .location = {1, 2, 3}, .intersection = {4, 5, 6}, .target = {7, 8, 9}},
                           {.otherFixedValue = fvC},
                           {.otherFixedValue = std::nullopt}});
  // clang-format on
  // The head's collision index belongs to the node: the engine leaves it alone.
  a->head.collisionIndex = 0x77;
  int32_t indexWhileAnswering = 0;
  engine.onCommand(EngineCommand::CheckCollisions, [&](const EngineMessage&, EngineReply* reply) {
    // The reply's ref84 leads to the node's own head, so the handler reads the index during the
    // command, before the node's callback has gone on to raise its events.
    indexWhileAnswering = ombrix::fromRef<CollisionRecord>(reply->ref84)->collisionIndex;
  });
  std::vector<int32_t> partners;
  int partnerCTrue = 0;
  // The event asks for the record that the head's collisionIndex names at that moment. The
  // partners expected below, B, C and then 0 for the record without a node, show the index moving
  // along the chain from event to event.
  host.onEvent(a, n(Condition::CollidedWith), [&] {
    partners.push_back(host.expression(a, n(Expression::CollisionFixedValue), {a->head.collisionIndex}).asInt());
  });
  // The condition asks whether the fixed value occurs anywhere in the chain, not just in the
  // current record, hence true in all three events.
  host.onEventIfTrue(a, n(Condition::CollidedWith), {fvC}, [&] { ++partnerCTrue; });

  engine.callUpdate(a);

  EXPECT_EQ(a->callbackFlag, 0);
  // 11 is the attach; 35 and 33 are sent by the node's callback, in that order.
  EXPECT_THAT(codes(engine), ElementsAre(11, 35, 33));
  const CommandRecord* check = engine.last(EngineCommand::CheckCollisions);
  EXPECT_EQ(check->depth, 1);  // sent from inside the engine's own callback
  // The reply block works in both directions: the node passes in the address of its head at ref84,
  // and the engine returns the number of records in argument56.
  EXPECT_EQ(check->replyOnEntry.ref84, ref(&a->head));
  EXPECT_EQ(check->reply.argument56, 3);
  EXPECT_EQ(indexWhileAnswering, 0x77);
  EXPECT_EQ(a->collisionCount, 3);
  EXPECT_THAT(a->head.location, ElementsAre(1, 2, 3));
  EXPECT_THAT(a->head.intersection, ElementsAre(4, 5, 6));
  EXPECT_THAT(a->head.target, ElementsAre(7, 8, 9));
  ASSERT_NE(a->head.other, nullptr);
  EXPECT_EQ(a->head.other->fixedValue, fvB);
  ASSERT_NE(a->head.next, nullptr);
  EXPECT_EQ(a->head.next->other->fixedValue, fvC);
  ASSERT_NE(a->head.next->next, nullptr);
  EXPECT_EQ(a->head.next->next->other, nullptr);
  EXPECT_EQ(a->head.next->next->next, nullptr);
  EXPECT_THAT(partners, ElementsAre(fvB, fvC, 0));
  EXPECT_EQ(partnerCTrue, 3);  // the whole chain, in each of the three events

  // A node without a list of its own gets the engine's default; an empty list leaves
  // the head as the node prepared it.
  engine.setCollisions(a, {});
  // This overload sets the default list. The empty list given to a still wins over it, so a
  // reports 0 collisions, while d, which has no list, reports 1.
  engine.setCollisions({{.otherFixedValue = fvC}});
  engine.callUpdate(a);
  EXPECT_EQ(a->collisionCount, 0);
  EXPECT_EQ(a->head.other, nullptr);
  RunData* d = make();
  attach(d);
  engine.callUpdate(d);
  EXPECT_EQ(d->collisionCount, 1);
  EXPECT_EQ(d->head.other->fixedValue, fvC);
  EXPECT_EQ(d->head.next, nullptr);
}

TEST_F(EngineTest, CallbacksReenterTheEngine) {
  RunData* a = make();
  // The node's callback runs from inside its own update command.
  engine.onCommand(EngineCommand::UpdatePrimitive, [&](const EngineMessage& m, EngineReply*) {
    // The handler takes itself off before it re-enters the engine, so it acts on the first update
    // only. The engine must therefore cope with a handler that is replaced while it runs.
    engine.onCommand(EngineCommand::UpdatePrimitive, nullptr);
    engine.callUpdate(ombrix::fromRef<void>(m.ref92));
  });
  attach(a);
  ASSERT_THAT(codes(engine), ElementsAre(11, 35, 33));
  EXPECT_EQ(engine.commands()[0].depth, 0);
  // The update command under way adds one level and the callback started by callUpdate another, so
  // 0 + 1 + 1 = 2. In the collision test, where callUpdate comes from outside, the same commands
  // have depth 1.
  EXPECT_EQ(engine.commands()[1].depth, 2);
  EXPECT_EQ(engine.commands()[2].depth, 2);

  // The shader-constants callback raises the cache's event; an action run in it
  // sends a constant back with the engine and context of the block.
  a->gotFloat = 0.25f;
  float sent = 0;
  engine.onCommand(EngineCommand::SetVertexShaderConstant, [&](const EngineMessage& m, EngineReply*) {
    sent = *ombrix::fromRef<float>(m.ref92);  // the floats live only during the command
  });
  // Closes the circle: the engine calls the node's shader callback, that raises OnEvent, and the
  // action run here sends a command to the engine again.
  host.onEvent(a, n(Condition::OnEvent), [&] { host.action(a, n(Action::SendShaderConstant)); });
  // None of the arguments passed below is -1, so a field that the callback did not fill is
  // noticed.
  a->shaderMaterial = a->shaderNodeFixedValue = a->shaderContext = -1;
  EXPECT_EQ(engine.callShaderConstants(a, 3, 0x00020001, 0x5151), 0);
  EXPECT_EQ(a->shaderMaterial, 3);
  EXPECT_EQ(a->shaderNodeFixedValue, 0x00020001);
  EXPECT_EQ(a->shaderContext, 0x5151);
  EXPECT_EQ(a->shaderEngine, engine.runData());
  const CommandRecord* constant = engine.last(EngineCommand::SetVertexShaderConstant);
  ASSERT_NE(constant, nullptr);
  // Only the shader callback is under way here, hence one level.
  EXPECT_EQ(constant->depth, 1);
  // ref84 holds the context of the shader block in this command, where UpdatePrimitive has the
  // engine's object.
  EXPECT_EQ(constant->message.ref84, 0x5151);
  EXPECT_EQ(constant->message.argument56, 1);
  EXPECT_STREQ(ombrix::fromRef<const char>(constant->message.ref88), "tint");
  EXPECT_EQ(sent, 0.25f);
  EXPECT_EQ(host.events().back().condition, n(Condition::OnEvent));
}

// The engine tells a watcher the records it is about to write into (the handle at an
// update, the head of a collision report) and the objects it calls back, which stay
// "called back" while the callback runs the game's events.
TEST_F(EngineTest, TheEngineSaysWhichRecordsItWritesAndWhomItCallsBack) {
  RunData* a = make();
  RunData* b = make();
  std::vector<const void*> written;
  engine.onWrite([&](const void* runData) { written.push_back(runData); });
  attach(a);
  attach(b);
  EXPECT_THAT(written, ElementsAre(a, b));

  engine.setCollisions(a, {{.otherFixedValue = host.fixedValue(b)}});
  std::vector<const void*> calledBack;
  host.onEvent(a, n(Condition::CollidedWith), [&] { calledBack = engine.callingBack(); });
  written.clear();
  engine.callUpdate(a);
  EXPECT_THAT(written, ElementsAre(a, a));  // the callback, then the collision report's head
  EXPECT_THAT(calledBack, ElementsAre(a));
  EXPECT_TRUE(engine.callingBack().empty());

  written.clear();
  engine.callShaderConstants(b, 0, 0, 1);
  EXPECT_THAT(written, ElementsAre(b));
}

TEST_F(EngineTest, DestroyedEngineIsGone) {
  RunData* a = make();
  attach(a);
  // Both the object and its command entry are fetched now, because runData() returns null once the
  // engine is destroyed.
  ombrix::EngineObject* const old = engine.runData();
  const ombrix::CommandEntry kept = old->command;
  const int32_t before = host.runHeader().objectCount;
  engine.destroy();
  EXPECT_FALSE(engine.alive());
  EXPECT_EQ(engine.runData(), nullptr);
  EXPECT_FALSE(host.isLive(old));
  EXPECT_EQ(host.runHeader().objectCount, before - 1);

  // The probe finds its engine gone and sends nothing.
  const size_t recorded = engine.commands().size();
  host.action(a, n(Action::PingEngine));
  EXPECT_EQ(host.expression(a, n(Expression::PositionX), {0}).asFloat(), 0.0f);
  EXPECT_EQ(engine.commands().size(), recorded);

  // A sender that kept the entry's address reaches a dead engine: recorded, not answered.
  EngineMessage message{};
  EngineReply reply{};
  // The entry must stay callable after the destruction: it adds a record marked afterDestroy and
  // leaves the reply at zero.
  kept(old, static_cast<int32_t>(EngineCommand::IsTrulyVisible), &message, &reply);
  ASSERT_EQ(engine.commands().size(), recorded + 1);
  EXPECT_TRUE(engine.commands().back().afterDestroy);
  EXPECT_EQ(reply.answer, 0);
  engine.callUpdate(a);
  // One error from the late command and one from callUpdate, in that order. Checking them also
  // clears them, without which TearDown would fail the test.
  expectErrors({"sent to an engine object that was destroyed", "callUpdate asked of an engine object"});
}

// Does without the fixture, whose members fix the order of destruction; the two pointers let the
// host go first. The engine must then report itself dead, and its destructor must run without a
// host.
TEST(RecordingEngineLife, HostDestroyedFirst) {
  auto host = std::make_unique<ombrix::host::Host>();
  auto engine = std::make_unique<RecordingEngine>(*host);
  EXPECT_TRUE(engine->alive());
  host.reset();
  EXPECT_FALSE(engine->alive());
  engine.reset();
}

}  // namespace
}  // namespace probe
