// The node core's cases, written once and run over every node plug-in: a test binary
// includes this header once and instantiates the suite with its plug-in descriptors
// (tests/node/node_fixture.h):
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Camera, NodeCore, ::testing::Types<CameraPlugin>, PluginNames);
//
// The rows are found by their texts, so each plug-in runs them with its own numbers and
// its own RunData layout.
#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "node/collisions.h"
#include "tests/node/node_fixture.h"

namespace ombrix::testing {
namespace {

using engine::Collision;
using engine::RecordingEngine;
using host::Param;
using node::NodeState;

template <class P>
class NodeCore : public NodeFixture<P> {};
TYPED_TEST_SUITE_P(NodeCore);

// Test names carry the plug-in's name.
struct PluginNames {
  template <class P>
  static std::string GetName(int) {
    return P::kName;
  }
};

constexpr float kPoison = -12345.5f;

float& component(ombrix::Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// A setter row, the state it starts from (poisoned) and what it must leave.
struct SetterCase {
  const char* text;
  std::vector<Param> params;
  std::function<void(NodeState&)> poison;
  std::function<bool(const NodeState&)> holds;
};

std::vector<SetterCase> setterCases() {
  auto vec = [](Vec3 NodeState::*f) { return [f](NodeState& s) { s.*f = {kPoison, kPoison, kPoison}; }; };
  auto byte = [](uint8_t NodeState::*f, uint8_t v) { return [f, v](NodeState& s) { s.*f = v; }; };
  auto culling = [](int16_t v) { return [v](NodeState& s) { s.culling = v; }; };
  // clang-format off
  return {
    {"Set X Coordinate to %0", {5.5}, vec(&NodeState::position), [](auto& s) { return s.position.x == 5.5f && s.position.y == kPoison; }},
    {"Set Y Coordinate to %0", {-1.25}, vec(&NodeState::position), [](auto& s) { return s.position.y == -1.25f && s.position.z == kPoison; }},
    {"Set Z Coordinate to %0", {2.5}, vec(&NodeState::position), [](auto& s) { return s.position.z == 2.5f && s.position.x == kPoison; }},
    {"Set X Angle to %0", {90.5}, vec(&NodeState::rotation), [](auto& s) { return s.rotation.x == 90.5f && s.rotation.y == kPoison; }},
    {"Set Y Angle to %0", {-45.0}, vec(&NodeState::rotation), [](auto& s) { return s.rotation.y == -45.0f; }},
    {"Set Z Angle to %0", {370.0}, vec(&NodeState::rotation), [](auto& s) { return s.rotation.z == 370.0f; }},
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
    {"Set Automatic Culling mode to %0", {2}, culling(7), [](auto& s) { return s.culling == 2; }},
    {"Draw Debug Data: Off", {}, byte(&NodeState::debug, 1), [](auto& s) { return s.debug == 0; }},
    {"Draw Debug Data: On", {}, byte(&NodeState::debug, 0), [](auto& s) { return s.debug == 1; }},
    {"Draw Debug Data: %0", {-9}, byte(&NodeState::debug, 0), [](auto& s) { return s.debug == 1; }},
    {"Use Collisions: On", {}, byte(&NodeState::useCollisions, 0), [](auto& s) { return s.useCollisions == 1; }},
    {"Use Collisions: Off", {}, byte(&NodeState::useCollisions, 1), [](auto& s) { return s.useCollisions == 0; }},
    {"Use Collisions: %0", {3}, byte(&NodeState::useCollisions, 0), [](auto& s) { return s.useCollisions == 1; }},
  };
  // clang-format on
}

// Every setter stores first; the engine hears of it only while attached, and not once
// the engine object is gone.
TYPED_TEST_P(NodeCore, SettersStoreThenUpdateOnlyWhileAttached) {
  this->create();
  auto runAll = [&](const char* phase, size_t updatesEach) {
    for (const SetterCase& c : setterCases()) {
      SCOPED_TRACE(std::string(phase) + ": " + c.text);
      c.poison(this->state());
      this->engine.clearRecords();
      EXPECT_TRUE(this->act(c.text, c.params).ok());
      EXPECT_TRUE(c.holds(this->state()));
      EXPECT_EQ(this->updates(), updatesEach);
      EXPECT_EQ(this->engine.commands().size(), updatesEach);
      if (const auto* update = this->engine.last(TypeParam::Traits::kUpdateCommand)) {
        EXPECT_EQ(update->message.ref84, ref(this->engine.runData()));
        EXPECT_NE(update->message.ref88, 0);  // the UpdateCallback
        EXPECT_EQ(update->message.ref92, ref(this->object));
        EXPECT_EQ(update->replyAddress, nullptr);
      }
    }
  };
  runAll("never attached", 0);
  this->attach();
  runAll("attached", 1);
  this->engine.destroy();
  runAll("engine destroyed", 0);
  EXPECT_NE(this->rec().engine, nullptr);  // the address stays recorded
}

// Getters refresh the node's copy from the engine while attached, and answer from the
// copy when the engine is gone.
TYPED_TEST_P(NodeCore, TransformGettersRefreshFromEngineElseStored) {
  const struct {
    const char* text;
    EngineCommand query;
    int axis;
    Vec3 NodeState::*field;
    // clang-format off
  } cases[] = {
    {"XPosition(", EngineCommand::GetPosition, 0, &NodeState::position},
    {"YPosition(", EngineCommand::GetPosition, 1, &NodeState::position},
    {"ZPosition(", EngineCommand::GetPosition, 2, &NodeState::position},
    {"XRotation(", EngineCommand::GetRotation, 0, &NodeState::rotation},
    {"YRotation(", EngineCommand::GetRotation, 1, &NodeState::rotation},
    {"ZRotation(", EngineCommand::GetRotation, 2, &NodeState::rotation},
    {"XScale(", EngineCommand::GetScale, 0, &NodeState::scale},
    {"YScale(", EngineCommand::GetScale, 1, &NodeState::scale},
    {"ZScale(", EngineCommand::GetScale, 2, &NodeState::scale},
  };
  // clang-format on
  this->create();
  this->attach();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    this->state().*c.field = {kPoison, kPoison, kPoison};
    this->engine.clearRecords();
    this->engine.answer(c.query, vector(2.5f));
    const host::Call call = this->expr(c.text);
    EXPECT_EQ(call.asFloat(), 2.5f);
    EXPECT_EQ(component(this->state().*c.field, c.axis), 2.5f);  // the engine's value is kept
    ASSERT_EQ(this->engine.count(c.query), 1u);
    const auto* sent = this->engine.last(c.query);
    EXPECT_EQ(sent->message.argument56, c.axis);
    EXPECT_EQ(sent->message.ref88, this->rec().nodeHandle);
    EXPECT_NE(sent->message.ref88, 0);
  }
  this->engine.destroy();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("engine destroyed: ") + c.text);
    component(this->state().*c.field, c.axis) = -7.75f;
    EXPECT_EQ(this->expr(c.text).asFloat(), -7.75f);
  }
}

// The comparison conditions hand the host the refreshed value truncated toward zero.
TYPED_TEST_P(NodeCore, PositionComparisonTruncatesTowardZero) {
  const struct {
    float stored;
    int32_t expected;
  } cases[] = {
      {-2.7f, -2}, {2.7f, 2}, {-0.5f, 0}, {1e20f, INT32_MIN}, {std::numeric_limits<float>::quiet_NaN(), INT32_MIN}};
  this->create();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    this->state().position.z = c.stored;
    EXPECT_EQ(
        this->host
            .compare(this->object, this->conditionNo("Z position of %o %0"), host::Comparison::Equal, Param(c.expected))
            .result,
        c.expected);
  }
}

// "Set Parent Node to %0", "%o : Has Parent Node" and "ParentNode(" with and without an
// engine, and with the engine's yes or no.
TYPED_TEST_P(NodeCore, ParentRules) {
  this->create();
  HostHeader* parent = this->host.createBlank();
  const int32_t parentFv = this->host.fixedValue(parent);
  const int32_t unknownFv = 0x7FFF0042;
  const struct {
    const char* name;
    bool attached;
    int32_t f;
    uint8_t answer;
    int32_t expectedParent;
    int32_t expected92;
    // clang-format off
  } cases[] = {
    {"attached, yes", true, parentFv, 1, parentFv, ref(parent)},
    {"attached, no", true, parentFv, 0, 0, ref(parent)},
    {"attached, 0 for none, yes", true, 0, 1, 0, 0},
    {"attached, no such object, yes", true, unknownFv, 1, unknownFv, 0},
    {"not attached", false, parentFv, 1, 0, -1},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    this->rec().engine = c.attached ? this->engine.runData() : nullptr;
    this->state().parent = 0x5A5A;
    this->engine.clearRecords();
    this->engine.answer(EngineCommand::SetParentNode, yesNo(c.answer));
    this->act("Set Parent Node to %0", {c.f});
    EXPECT_EQ(this->state().parent, c.expectedParent);
    ASSERT_EQ(this->engine.count(EngineCommand::SetParentNode), c.attached ? 1u : 0u);
    if (c.attached) {
      EXPECT_EQ(this->engine.last(EngineCommand::SetParentNode)->message.ref92, c.expected92);
    }
  }

  const struct {
    const char* name;
    bool attached;
    int32_t recorded;
    uint8_t answer;
    bool expected;
    int32_t parentAfter;
    // clang-format off
  } hasCases[] = {
    {"attached, yes, parent lives", true, parentFv, 1, true, parentFv},
    {"attached, no", true, parentFv, 0, false, 0},
    {"attached, yes, no such object", true, unknownFv, 1, false, 0},
    {"not attached, parent lives", false, parentFv, 0, true, parentFv},
    {"not attached, none", false, 0, 1, false, 0},
  };
  // clang-format on
  for (const auto& c : hasCases) {
    SCOPED_TRACE(std::string("Has Parent Node: ") + c.name);
    this->rec().engine = c.attached ? this->engine.runData() : nullptr;
    this->state().parent = c.recorded;
    this->engine.answer(EngineCommand::HasParentNode, yesNo(c.answer));
    EXPECT_EQ(this->cond("%o : Has Parent Node").isTrue, c.expected);
    EXPECT_EQ(this->state().parent, c.parentAfter);
  }

  // "ParentNode(": attached, the engine's no forgets; not attached, always forgets.
  this->rec().engine = this->engine.runData();
  this->state().parent = parentFv;
  this->engine.answer(EngineCommand::HasParentNode, yesNo(1));
  EXPECT_EQ(this->expr("ParentNode(").asInt(), parentFv);
  this->engine.answer(EngineCommand::HasParentNode, yesNo(0));
  EXPECT_EQ(this->expr("ParentNode(").asInt(), 0);
  this->rec().engine = nullptr;
  this->state().parent = parentFv;
  EXPECT_EQ(this->expr("ParentNode(").asInt(), 0);
  EXPECT_EQ(this->state().parent, 0);

  // The parent object destroyed: the condition is false and the record cleared.
  this->state().parent = parentFv;
  this->host.destroy(parent);
  EXPECT_FALSE(this->cond("%o : Has Parent Node").isTrue);
  EXPECT_EQ(this->state().parent, 0);
}

// "%o : Is truly visible" and the absolute transform ask the engine only for a node with
// a parent that is attached.
TYPED_TEST_P(NodeCore, TrulyVisibleAndAbsoluteAskOnlyWithParent) {
  this->create();
  this->attach();
  this->state().visible = 1;
  this->state().position = {1, 2, 3};
  this->engine.answer(EngineCommand::IsTrulyVisible, yesNo(0));
  this->engine.answer(EngineCommand::GetAbsolutePosition, vector(10, 20, 30));
  this->engine.answer(EngineCommand::GetAbsoluteScale, vector(4, 5, 6));

  EXPECT_TRUE(this->cond("%o : Is truly visible").isTrue);
  EXPECT_EQ(this->expr("AbsoluteXPosition(").asFloat(), 1.0f);
  EXPECT_EQ(this->engine.commands().size(), 0u);

  this->state().parent = 0x10001;
  EXPECT_FALSE(this->cond("%o : Is truly visible").isTrue);
  EXPECT_EQ(this->expr("AbsoluteYPosition(").asFloat(), 20.0f);
  EXPECT_EQ(this->expr("AbsoluteZScale(").asFloat(), 6.0f);
  EXPECT_EQ(this->state().position.y, 2.0f);  // not stored
  EXPECT_EQ(this->engine.count(EngineCommand::IsTrulyVisible), 1u);
  EXPECT_EQ(this->engine.count(EngineCommand::GetAbsolutePosition), 1u);
  EXPECT_EQ(this->engine.count(EngineCommand::GetAbsoluteScale), 1u);

  this->engine.destroy();
  EXPECT_TRUE(this->cond("%o : Is truly visible").isTrue);
  EXPECT_EQ(this->expr("AbsoluteYRotation(").asFloat(), this->state().rotation.y);
}

// With several engine objects, auto-add sends the update to each of them and keeps the
// last, or, for a node whose traits say so (the camera), joins the first one only.
TYPED_TEST_P(NodeCore, AutoAddOnTheFirstFrameOnly) {
  constexpr bool firstOnly = TypeParam::Traits::kAutoAddFirstEngineOnly;
  constexpr auto update = TypeParam::Traits::kUpdateCommand;
  RecordingEngine second(this->host);
  second.scene().locateHandles(TypeParam::kIdentifier, engine::SceneState::handleField(&TypeParam::Record::nodeHandle));
  auto ed = plainEditData<TypeParam>();
  ed.autoAdd = 1;
  this->create(ed);
  EXPECT_EQ(this->state().autoAdd, 1);
  this->host.frame();
  EXPECT_EQ(this->state().autoAdd, 0);
  EXPECT_EQ(this->engine.count(update), 1u);
  EXPECT_EQ(second.count(update), firstOnly ? 0u : 1u);
  EXPECT_EQ(this->rec().engine, firstOnly ? this->engine.runData() : second.runData());
  this->host.frame(2);
  EXPECT_EQ(this->engine.count(update), 1u);  // once only
  EXPECT_EQ(second.count(update), firstOnly ? 0u : 1u);
}

TYPED_TEST_P(NodeCore, AutoAddWithoutEngineStaysUnattached) {
  this->engine.destroy();
  auto ed = plainEditData<TypeParam>();
  ed.autoAdd = 1;
  this->create(ed);
  this->host.frame();
  EXPECT_EQ(this->state().autoAdd, 0);
  EXPECT_EQ(this->rec().engine, nullptr);
}

TYPED_TEST_P(NodeCore, DestroyLeavesOnlyALiveEngine) {
  this->create();
  this->attach();
  const int32_t handle = this->rec().nodeHandle;
  this->host.destroy(this->object);
  ASSERT_EQ(this->engine.count(EngineCommand::RemoveNode), 1u);
  EXPECT_EQ(this->engine.last(EngineCommand::RemoveNode)->message.ref88, handle);

  this->create();
  this->attach();
  this->engine.destroy();
  this->host.destroy(this->object);  // nothing sent (the engine reports a late command as an error)
}

// The collision report inside a shaping action: three collisions raise the pair of
// conditions three times before the action returns, and "FVLastCollision(" names each
// partner in turn; the chain is walked to its third record.
TYPED_TEST_P(NodeCore, ReportRaisesThePairOncePerCollision) {
  auto ed = plainEditData<TypeParam>();
  ed.node.useCollisions = 1;
  ed.node.collisionRadius = {1, 2, 3};
  ed.node.collisionTranslation = {0.5f, 0.25f, -1};
  this->create(ed);
  this->attach();
  const int32_t first = 0x00030011, second = 0x00040012, third = 0x00050013;
  this->engine.setCollisions(
      {collisionWith(first, {}, {1, 1, 1}), collisionWith(second, {7, 8, 9}), collisionWith(third, {}, {-4, 5, 6})});
  this->engine.answer(EngineCommand::GetAbsolutePosition, vector(10, 20, 30));
  ombrix::Vec3 radiiSent{};
  this->engine.onCommand(EngineCommand::CheckCollisions, [&](const EngineMessage& m, EngineReply*) {
    const auto* radii = fromRef<EngineMessage>(m.ref96);
    radiiSent = {radii->x, radii->y, radii->z};
  });

  // The report raises the two conditions under their numbers in the plug-in's table.
  const int collided = this->conditionNo("%o : Has collided with a node");
  const int collidedWith = this->conditionNo("%o : Has collided with node: %0");
  std::vector<int32_t> raised, partners;
  std::vector<bool> withSecond;
  this->host.onEvent(this->object, collided, [&] {
    raised.push_back(collided);
    partners.push_back(this->expr("FVLastCollision(").asInt());
  });
  this->host.onEvent(this->object, collidedWith, [&] {
    raised.push_back(collidedWith);
    withSecond.push_back(this->cond("%o : Has collided with node: %0", {second}).isTrue);
  });

  this->act("Set Collision Y Radius to %0", {5.0});
  EXPECT_EQ(raised, (std::vector<int32_t>{collided, collidedWith, collided, collidedWith, collided, collidedWith}));
  EXPECT_EQ(partners, (std::vector<int32_t>{first, second, third}));
  EXPECT_EQ(withSecond, (std::vector<bool>{true, true, true}));  // the whole chain, not the one reported
  EXPECT_EQ(this->state().head.collisionIndex, 2);

  ASSERT_EQ(this->engine.count(EngineCommand::CheckCollisions), 1u);
  const auto* check = this->engine.last(EngineCommand::CheckCollisions);
  EXPECT_EQ(check->message.x, 10.5f);
  EXPECT_EQ(check->message.y, 20.25f);
  EXPECT_EQ(check->message.z, 29.0f);
  EXPECT_EQ(check->message.ref88, this->rec().nodeHandle);
  EXPECT_EQ(check->message.ref92, 0);
  EXPECT_EQ(check->replyOnEntry.ref84, ref(&this->state().head));
  EXPECT_EQ(radiiSent.x, 1.0f);
  EXPECT_EQ(radiiSent.y, 5.0f);
  EXPECT_EQ(radiiSent.z, 3.0f);

  // The chain answers afterwards.
  EXPECT_EQ(this->expr("FVLastCollision(").asInt(), third);
  EXPECT_EQ(this->expr("XCollisionIntersection(", {first}).asFloat(), 1.0f);
  EXPECT_EQ(this->expr("XCollisionIntersection(", {third}).asFloat(), -4.0f);  // only the third record
  EXPECT_EQ(this->expr("ZCollisionLocation(", {second}).asFloat(), 9.0f);
  EXPECT_EQ(this->expr("ZCollisionLocation(", {0x777}).asFloat(), 0.0f);

  // The same value again does nothing at all.
  this->engine.clearRecords();
  raised.clear();
  this->act("Set Collision Y Radius to %0", {5.0});
  EXPECT_TRUE(raised.empty());
  EXPECT_TRUE(this->engine.commands().empty());

  // Translations shape the ellipsoid too; with collisions off they only store.
  this->act("Use Collisions: Off");
  this->engine.clearRecords();
  this->act("Set Collision Z Translation to %0", {4.0});
  EXPECT_EQ(this->state().collisionTranslation.z, 4.0f);
  EXPECT_EQ(this->engine.count(EngineCommand::CheckCollisions), 0u);
}

// The report of zero collisions raises nothing and leaves collisionIndex alone.
TYPED_TEST_P(NodeCore, ReportWithNoCollisionRaisesNothing) {
  auto ed = plainEditData<TypeParam>();
  ed.node.useCollisions = 1;
  this->create(ed);
  this->attach();
  this->state().head.collisionIndex = 3;
  this->engine.setCollisions({});
  this->act("Set Collision X Radius to %0", {2.0});
  EXPECT_EQ(this->engine.count(EngineCommand::CheckCollisions), 1u);
  EXPECT_TRUE(this->host.events().empty());
  EXPECT_EQ(this->state().head.collisionIndex, 3);
  EXPECT_FALSE(this->cond("%o : Has collided with a node").isTrue);
}

// A faulty engine: a chain that loops back into itself and a count of two thousand
// million. The report raises the pair for at most kMaxCollisionRecords collisions, and
// every walk over the chain (conditions, expressions, dropping it) ends.
TYPED_TEST_P(NodeCore, ALoopedChainAndAnAbsurdCountEnd) {
  auto ed = plainEditData<TypeParam>();
  ed.node.useCollisions = 1;
  this->create(ed);
  this->attach();
  node::EngineNodeRecord partner{};
  partner.fixedValue = 0x00020007;
  node::CollisionRecord second{};
  node::CollisionRecord third{};
  second.otherNode = &partner;
  second.next = &third;
  third.next = &second;  // back into the chain
  this->engine.onCommand(EngineCommand::CheckCollisions, [&](const EngineMessage&, EngineReply* reply) {
    fromRef<node::CollisionRecord>(reply->ref84)->next = &second;
    reply->argument56 = INT32_MAX;
  });
  this->act("Set Collision X Radius to %0", {2.0});
  EXPECT_EQ(this->host.events().size(), 2u * node::kMaxCollisionRecords);
  EXPECT_EQ(this->state().head.collisionIndex, node::kMaxCollisionRecords - 1);

  EXPECT_TRUE(this->cond("%o : Has collided with node: %0", {partner.fixedValue}).isTrue);
  EXPECT_FALSE(this->cond("%o : Has collided with node: %0", {0x777}).isTrue);
  EXPECT_EQ(this->expr("XCollisionIntersection(", {0x777}).asFloat(), 0.0f);
  EXPECT_EQ(this->expr("FVLastCollision(").asInt(), partner.fixedValue);  // 4095 steps round the loop
  // A report drops the chain it finds before asking again, loop and all.
  this->engine.onCommand(EngineCommand::CheckCollisions, nullptr);
  this->engine.setCollisions({});
  this->act("Set Collision X Radius to %0", {3.0});
  EXPECT_EQ(second.next, nullptr);
  EXPECT_EQ(third.next, nullptr);
  EXPECT_FALSE(this->cond("%o : Has collided with a node").isTrue);
}

// The records behind the head and the engine records they name die with the engine:
// once it is gone (or the node left it) the queries read nothing of the last report,
// and switching collisions off touches none of those records.
TYPED_TEST_P(NodeCore, AGoneEnginesChainIsNotRead) {
  auto ed = plainEditData<TypeParam>();
  ed.node.useCollisions = 1;
  this->create(ed);
  this->attach();
  const int32_t first = 0x00030011, second = 0x00040012;
  this->engine.setCollisions({collisionWith(first, {1, 2, 3}), collisionWith(second, {4, 5, 6})});
  this->act("Set Collision X Radius to %0", {2.0});
  ASSERT_TRUE(this->cond("%o : Has collided with node: %0", {second}).isTrue);
  this->engine.destroy();
  EXPECT_FALSE(this->cond("%o : Has collided with a node").isTrue);
  EXPECT_FALSE(this->cond("%o : Has collided with node: %0", {second}).isTrue);
  EXPECT_EQ(this->expr("XCollisionLocation(", {second}).asFloat(), 0.0f);
  EXPECT_EQ(this->expr("FVLastCollision(").asInt(), 0);
  this->act("Use Collisions: Off");  // the sanitizer build sees a write into the engine's freed records
  this->act("Use Collisions: On");
  EXPECT_FALSE(this->cond("%o : Has collided with a node").isTrue);
}

// With collisions on but no live engine, the shaping actions only store: no report, no
// command (a report would ask an engine that is not there).
TYPED_TEST_P(NodeCore, ShapingWithoutALiveEngineOnlyStores) {
  const struct {
    const char* text;
    Vec3 NodeState::*field;
    int axis;
    // clang-format off
  } cases[] = {
    {"Set Collision X Radius to %0", &NodeState::collisionRadius, 0},
    {"Set Collision Z Radius to %0", &NodeState::collisionRadius, 2},
    {"Set Collision Y Translation to %0", &NodeState::collisionTranslation, 1},
  };
  // clang-format on
  auto ed = plainEditData<TypeParam>();
  ed.node.useCollisions = 1;
  this->create(ed);
  this->engine.setCollisions({collisionWith(0x10009)});
  auto runAll = [&](const char* phase) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(phase) + ": " + c.text);
      component(this->state().*c.field, c.axis) = kPoison;
      this->act(c.text, {6.5});
      EXPECT_EQ(component(this->state().*c.field, c.axis), 6.5f);
    }
    EXPECT_TRUE(this->engine.commands().empty());
    EXPECT_TRUE(this->host.events().empty());
  };
  runAll("never attached");
  this->attach();
  this->engine.destroy();
  runAll("engine destroyed");
}

// The engine's UpdateCallback runs the report on flag 0 with collisions on, only.
TYPED_TEST_P(NodeCore, UpdateCallbackRunsTheReportOnFlagZero) {
  this->create();
  this->attach();
  this->engine.setCollisions({collisionWith(0x10009)});
  this->engine.callUpdate(this->object, 0);  // collisions off
  this->state().useCollisions = 1;
  this->engine.callUpdate(this->object, 1);
  EXPECT_EQ(this->engine.count(EngineCommand::CheckCollisions), 0u);
  this->engine.callUpdate(this->object, 0);
  EXPECT_EQ(this->engine.count(EngineCommand::CheckCollisions), 1u);
  EXPECT_EQ(this->host.events().size(), 2u);
  // A node that has no live engine of its own any more (removed, or its engine gone)
  // ignores a callback that still reaches it: the report has no engine to ask.
  this->rec().engine = nullptr;
  this->engine.callUpdate(this->object, 0);
  EXPECT_EQ(this->engine.count(EngineCommand::CheckCollisions), 1u);
  EXPECT_EQ(this->host.events().size(), 2u);
}

// "Use Collisions: Off" drops the chain in the primitive and the camera; the water keeps
// it, and after switching on again its conditions see the old chain.
TYPED_TEST_P(NodeCore, SwitchingOffDropsOrKeepsTheChain) {
  constexpr bool drops = TypeParam::Traits::kCollisionsOffDropsChain;
  const int32_t first = 0x00050001, second = 0x00060002;
  for (const char* off : {"Use Collisions: Off", "Use Collisions: %0"}) {
    SCOPED_TRACE(off);
    auto ed = plainEditData<TypeParam>();
    ed.node.useCollisions = 1;
    ed.node.collisionRadius = {1, 1, 1};
    this->create(ed);
    this->attach();
    this->engine.setCollisions({collisionWith(first, {}, {3, 4, 5}), collisionWith(second)});
    this->act("Set Collision X Radius to %0", {2.0});
    node::CollisionRecord* secondRecord = this->state().head.next;
    ASSERT_NE(secondRecord, nullptr);

    this->act(off, std::string_view(off).ends_with("%0") ? std::vector<Param>{0} : std::vector<Param>{});
    EXPECT_EQ(this->state().useCollisions, 0);
    // Off: every collision answer is empty, the settings still answer.
    EXPECT_FALSE(this->cond("%o : Has collided with a node").isTrue);
    EXPECT_FALSE(this->cond("%o : Has collided with node: %0", {first}).isTrue);
    EXPECT_EQ(this->expr("FVLastCollision(").asInt(), 0);
    EXPECT_EQ(this->expr("XCollisionIntersection(", {first}).asFloat(), 0.0f);
    EXPECT_EQ(this->expr("CollisionXRadius(").asFloat(), 2.0f);
    EXPECT_EQ(this->state().head.next == nullptr, drops);
    EXPECT_EQ(this->state().head.otherNode == nullptr, drops);
    EXPECT_EQ(secondRecord->otherNode == nullptr, drops);
    EXPECT_EQ(this->state().head.intersection.x, 3.0f);  // the numbers stay

    this->act("Use Collisions: On");
    EXPECT_EQ(this->cond("%o : Has collided with a node").isTrue, !drops);
    EXPECT_EQ(this->cond("%o : Has collided with node: %0", {second}).isTrue, !drops);
    EXPECT_EQ(this->expr("YCollisionIntersection(", {first}).asFloat(), drops ? 0.0f : 4.0f);
    this->host.destroy(this->object);
  }
}

// The primitive's collision conditions send an update first, also with collisions off;
// the water's and the camera's send nothing.
TYPED_TEST_P(NodeCore, CollisionConditionsUpdateFirstWhereTheNodeSaysSo) {
  constexpr size_t expected = TypeParam::Traits::kCollisionConditionsUpdateFirst ? 1 : 0;
  this->create();
  this->attach();
  EXPECT_FALSE(this->cond("%o : Has collided with a node").isTrue);
  EXPECT_EQ(this->updates(), expected);
  this->engine.clearRecords();
  EXPECT_FALSE(this->cond("%o : Has collided with node: %0", {0}).isTrue);
  EXPECT_EQ(this->updates(), expected);
  this->engine.clearRecords();
  this->rec().engine = nullptr;
  this->cond("%o : Has collided with a node");
  EXPECT_EQ(this->engine.commands().size(), 0u);
}

// The whole registered table, once each, attached to a live engine: nothing misbehaves.
TYPED_TEST_P(NodeCore, EveryRowRunsAttachedAndDetached) {
  this->create();
  sweep(this->host, TypeParam::registry(), this->object, nullptr);
  this->attach();
  // A selected object that is no engine keeps the node attached through the sweep.
  sweep(this->host, TypeParam::registry(), this->object, this->host.createBlank(sizeof(EngineObject)));
  EXPECT_EQ(this->rec().engine, this->engine.runData());
}

// clang-format off
REGISTER_TYPED_TEST_SUITE_P(NodeCore,
                            SettersStoreThenUpdateOnlyWhileAttached,
                            TransformGettersRefreshFromEngineElseStored,
                            PositionComparisonTruncatesTowardZero,
                            ParentRules,
                            TrulyVisibleAndAbsoluteAskOnlyWithParent,
                            AutoAddOnTheFirstFrameOnly,
                            AutoAddWithoutEngineStaysUnattached,
                            DestroyLeavesOnlyALiveEngine,
                            ReportRaisesThePairOncePerCollision,
                            ReportWithNoCollisionRaisesNothing,
                            ALoopedChainAndAnAbsurdCountEnd,
                            AGoneEnginesChainIsNotRead,
                            ShapingWithoutALiveEngineOnlyStores,
                            UpdateCallbackRunsTheReportOnFlagZero,
                            SwitchingOffDropsOrKeepsTheChain,
                            CollisionConditionsUpdateFirstWhereTheNodeSaysSo,
                            EveryRowRunsAttachedAndDetached);
// clang-format on

}  // namespace
}  // namespace ombrix::testing
