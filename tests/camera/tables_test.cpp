// The camera's whole tables against the golden listing, every row called once, the
// object constants, and the node core's cases run with the camera's layout and numbers.
#include <functional>

#include "support.h"
#include "tests/node/support.h"
#include "tests/support/ace_listing.h"

namespace camera_test {
namespace {

using node::NodeState;
using Tables = CameraTest;

TEST(CameraTables, RegistryMatchesTheGoldenListing) {
  ombrix::testing::expectRegistryMatchesListing(camera::registry(), CAMERA_TABLES);
}

TEST_F(Tables, TheHostSeesTheObjectConstants) {
  const RunInfos& info = lib->runInfos();
  EXPECT_EQ(info.identifier, 0x49524341u);
  EXPECT_EQ(info.editDataSize, 136);
  EXPECT_EQ(info.objectFlags, 0x910u);
  EXPECT_EQ(info.conditionCount, 12);
  EXPECT_EQ(info.actionCount, 56);
  EXPECT_EQ(info.expressionCount, 60);
  EXPECT_NE(lib->symbol("SetEditSize"), nullptr);
  CameraRunData& c = create();
  EXPECT_EQ(host.runDataSize(&c), 1036);
  host.frame(3);
  EXPECT_FALSE(host.handlerStopped(&c));  // HandleRunObject answers 0: called every frame
  EXPECT_EQ(host.handlerCalls(&c), 3);
}

// Every row once, attached to a live engine and with none; the host reports any misuse.
TEST_F(Tables, SweepCallsEveryRowOnce) {
  RecordingEngine& e = addEngine();
  CameraRunData& attached = attachedCamera(e);
  host.action(&attached, act::UseCollisionsOn);
  ombrix::testing::sweep(host, camera::registry(), &attached, e.runData());
  CameraRunData& alone = create();
  ombrix::testing::sweep(host, camera::registry(), &alone, nullptr);
}

// ---- The node core with the camera's numbers -------------------------------------------

int actionNo(std::string_view text) { return ombrix::testing::actionNumber(camera::registry(), text); }
int conditionNo(std::string_view text) { return ombrix::testing::conditionNumber(camera::registry(), text); }
int expressionNo(std::string_view text) { return ombrix::testing::expressionNumber(camera::registry(), text); }

constexpr float kPoison = -12345.5f;

// Every node setter stores; the engine hears of it only while it lives.
TEST_F(Tables, NodeSettersStoreThenUpdateWhileTheEngineLives) {
  struct Case {
    const char* text;
    std::vector<Param> params;
    std::function<void(NodeState&)> poison;
    std::function<bool(const NodeState&)> holds;
  };
  auto vec = [](Vec3 NodeState::*f) { return [f](NodeState& s) { s.*f = {kPoison, kPoison, kPoison}; }; };
  auto byte = [](uint8_t NodeState::*f, uint8_t v) { return [f, v](NodeState& s) { s.*f = v; }; };
  auto culling = [](int16_t v) { return [v](NodeState& s) { s.culling = v; }; };
  const Case cases[] = {
      {"Set X Coordinate to %0", {5.5}, vec(&NodeState::position), [](auto& s) { return s.position.x == 5.5f && s.position.y == kPoison; }},
      {"Set Y Coordinate to %0", {-1.25}, vec(&NodeState::position), [](auto& s) { return s.position.y == -1.25f && s.position.z == kPoison; }},
      {"Set Z Coordinate to %0", {2.5}, vec(&NodeState::position), [](auto& s) { return s.position.z == 2.5f && s.position.x == kPoison; }},
      {"Set X Angle to %0", {90.5}, vec(&NodeState::rotation), [](auto& s) { return s.rotation.x == 90.5f && s.rotation.y == kPoison; }},
      {"Set Y Angle to %0", {-45.0}, vec(&NodeState::rotation), [](auto& s) { return s.rotation.y == -45.0f && s.rotation.z == kPoison; }},
      {"Set Z Angle to %0", {370.0}, vec(&NodeState::rotation), [](auto& s) { return s.rotation.z == 370.0f && s.rotation.x == kPoison; }},
      {"Set X Scale to %0", {2.5}, vec(&NodeState::scale), [](auto& s) { return s.scale.x == 2.5f && s.scale.z == kPoison; }},
      {"Set Y Scale to %0", {0.0}, vec(&NodeState::scale), [](auto& s) { return s.scale.y == 0.0f; }},
      {"Set Z Scale to %0", {-3.0}, vec(&NodeState::scale), [](auto& s) { return s.scale.z == -3.0f; }},
      {"Set Position to %0, %1, %2", {1.5, 2.5, 3.5}, vec(&NodeState::position), [](auto& s) { return s.position.x == 1.5f && s.position.y == 2.5f && s.position.z == 3.5f; }},
      {"Set Rotation to %0, %1, %2", {4.5, 5.5, 6.5}, vec(&NodeState::rotation), [](auto& s) { return s.rotation.x == 4.5f && s.rotation.y == 5.5f && s.rotation.z == 6.5f; }},
      {"Set Scale to %0, %1, %2", {7.5, 8.5, 9.5}, vec(&NodeState::scale), [](auto& s) { return s.scale.x == 7.5f && s.scale.y == 8.5f && s.scale.z == 9.5f; }},
      {"Show", {}, byte(&NodeState::visible, 0), [](auto& s) { return s.visible == 1; }},
      {"Hide", {}, byte(&NodeState::visible, 1), [](auto& s) { return s.visible == 0; }},
      {"Set visibility to %0", {5}, byte(&NodeState::visible, 0), [](auto& s) { return s.visible == 1; }},
      {"Set visibility to %0", {0}, byte(&NodeState::visible, 1), [](auto& s) { return s.visible == 0; }},
      {"Set Automatic Culling mode to Box", {}, culling(7), [](auto& s) { return s.culling == 1; }},
      {"Set Automatic Culling mode to Frustum Box", {}, culling(7), [](auto& s) { return s.culling == 2; }},
      {"Set Automatic Culling mode to Frustum Sphere", {}, culling(7), [](auto& s) { return s.culling == 3; }},
      {"Set Automatic Culling mode to Off", {}, culling(7), [](auto& s) { return s.culling == 0; }},
      {"Set Automatic Culling mode to %0", {7}, culling(1), [](auto& s) { return s.culling == 3; }},
      {"Set Automatic Culling mode to %0", {-2}, culling(1), [](auto& s) { return s.culling == 0; }},
      {"Draw Debug Data: Off", {}, byte(&NodeState::debug, 1), [](auto& s) { return s.debug == 0; }},
      {"Draw Debug Data: On", {}, byte(&NodeState::debug, 0), [](auto& s) { return s.debug == 1; }},
      {"Draw Debug Data: %0", {-9}, byte(&NodeState::debug, 0), [](auto& s) { return s.debug == 1; }},
      {"Use Collisions: On", {}, byte(&NodeState::useCollisions, 0), [](auto& s) { return s.useCollisions == 1; }},
      {"Use Collisions: Off", {}, byte(&NodeState::useCollisions, 1), [](auto& s) { return s.useCollisions == 0; }},
      {"Use Collisions: %0", {3}, byte(&NodeState::useCollisions, 0), [](auto& s) { return s.useCollisions == 1; }},
  };
  for (const Case& k : cases) {
    for (bool alive : {true, false}) {
      SCOPED_TRACE(std::string(k.text) + (alive ? ", engine alive" : ", engine gone"));
      RecordingEngine& e = addEngine();
      CameraRunData& c = attachedCamera(e);
      k.poison(c.node);
      if (!alive) e.destroy();
      host.action(&c, actionNo(k.text), k.params);
      EXPECT_TRUE(k.holds(c.node));
      EXPECT_EQ(e.count(EngineCommand::UpdateCamera), alive ? 1u : 0u);
      EXPECT_EQ(e.commands().size(), alive ? 1u : 0u);
      host.destroy(&c);
    }
  }
}

TEST_F(Tables, NodeQueriesFallBackToTheStoredValues) {
  CameraRunData& c = create();
  c.node.position.x = -2.7f;
  EXPECT_TRUE(host.compare(&c, conditionNo("X position of %o %0"), host::Comparison::Equal, -2).isTrue);
  EXPECT_EQ(host.expression(&c, expressionNo("XPosition(")).asFloat(), -2.7f);
  EXPECT_EQ(host.expression(&c, expressionNo("AbsoluteXPosition(")).asFloat(), -2.7f);
  c.node.parent = 0x10003;
  EXPECT_EQ(host.expression(&c, expressionNo("ParentNode(")).asInt(), 0);
  EXPECT_EQ(c.node.parent, 0);  // not attached: forgotten
  c.node.visible = 0;
  EXPECT_FALSE(host.condition(&c, conditionNo("%o : Is truly visible")).isTrue);
  c.node.culling = 3;
  const host::Call cull = host.expression(&c, expressionNo("AutoCull("));
  EXPECT_EQ(cull.asInt(), 3);  // registered as a decimal, handed back as an integer
}

TEST_F(Tables, NodeQueriesAskALiveEngine) {
  RecordingEngine& e = addEngine();
  HostHeader* parent = host.createBlank();
  CameraRunData& c = attachedCamera(e);
  e.answer(EngineCommand::GetPosition, {.x = 8.75f});
  EXPECT_EQ(host.expression(&c, expressionNo("ZPosition(")).asFloat(), 8.75f);
  EXPECT_EQ(e.last(EngineCommand::GetPosition)->message.argument56, 2);
  EXPECT_EQ(e.last(EngineCommand::GetPosition)->message.ref88, c.nodeHandle);
  EXPECT_EQ(c.node.position.z, 8.75f);

  // No parent: the absolute transform is the stored one, nothing asked.
  EXPECT_EQ(host.expression(&c, expressionNo("AbsoluteXScale(")).asFloat(), c.node.scale.x);
  EXPECT_EQ(e.count(EngineCommand::GetAbsoluteScale), 0u);

  e.answer(EngineCommand::SetParentNode, {.answer = 1});
  host.action(&c, actionNo("Set Parent Node to %0"), {host.fixedValue(parent)});
  EXPECT_EQ(c.node.parent, host.fixedValue(parent));
  EXPECT_EQ(e.last(EngineCommand::SetParentNode)->message.ref92, ref(parent));
  e.answer(EngineCommand::HasParentNode, {.answer = 1});
  EXPECT_TRUE(host.condition(&c, conditionNo("%o : Has Parent Node")).isTrue);
  e.answer(EngineCommand::GetAbsoluteRotation, {.y = 33.5f});
  EXPECT_EQ(host.expression(&c, expressionNo("AbsoluteYRotation(")).asFloat(), 33.5f);
  e.answer(EngineCommand::IsTrulyVisible, {.answer = 0});
  EXPECT_FALSE(host.condition(&c, conditionNo("%o : Is truly visible")).isTrue);

  // The parent object goes: the record is cleared.
  host.destroy(parent);
  EXPECT_FALSE(host.condition(&c, conditionNo("%o : Has Parent Node")).isTrue);
  EXPECT_EQ(c.node.parent, 0);

  // Parent 0 while attached sends 0 at 92 and leaves no parent, whatever the answer.
  c.node.parent = 0x10001;
  host.action(&c, actionNo("Set Parent Node to %0"), {0});
  EXPECT_EQ(e.last(EngineCommand::SetParentNode)->message.ref92, 0);
  EXPECT_EQ(c.node.parent, 0);
}

// An unchanged radius does nothing; a changed one runs the report inside the action.
TEST_F(Tables, CollisionShapeReportsOnlyOnChange) {
  RecordingEngine& e = addEngine();
  HostHeader* other = host.createBlank();
  CameraRunData& c = attachedCamera(e);
  host.action(&c, act::UseCollisionsOn);
  c.node.collisionRadius.x = 2.0f;
  e.setCollisions(&c, {{.otherFixedValue = host.fixedValue(other)}});
  e.clearRecords();
  host.clearEvents();

  host.action(&c, act::SetCollisionXRadius, {2.0});
  EXPECT_TRUE(e.commands().empty());
  EXPECT_TRUE(host.events().empty());

  host.action(&c, act::SetCollisionXRadius, {3.0});
  EXPECT_EQ(c.node.collisionRadius.x, 3.0f);
  EXPECT_EQ(e.count(EngineCommand::CheckCollisions), 1u);
  ASSERT_EQ(host.events().size(), 2u);
  EXPECT_EQ(host.events()[0].condition, 9);
  EXPECT_EQ(host.events()[1].condition, 11);
  EXPECT_EQ(host.expression(&c, expressionNo("FVLastCollision(")).asInt(), host.fixedValue(other));
}

}  // namespace
}  // namespace camera_test
