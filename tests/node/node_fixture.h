// A node plug-in loaded into the host simulator beside one recording engine, with one
// object of it, and its rows found by their texts. The typed node tests run the same
// cases over each node plug-in this way; the plug-ins' own tests use the same fixture.
//
// A plug-in is described by a type P with: Record, Edit and Traits (its RunData,
// EditData and node traits), kIdentifier, kLibrary (the path of the built library),
// kName (for test names), kAttachAction (the text of the action that joins the engine
// named by an object selector) and registry().
#pragma once

#include <cstring>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/recording_engine.h"
#include "host/host.h"
#include "tests/node/support.h"
#include "tests/support/ace_listing.h"

namespace ombrix::testing {

// Scripted engine answers and collisions.
inline engine::Answer yesNo(uint8_t answer) {
  engine::Answer a;
  a.answer = answer;
  return a;
}
inline engine::Answer vector(float x, float y = 0, float z = 0) {
  engine::Answer a;
  a.x = x;
  a.y = y;
  a.z = z;
  return a;
}
inline engine::Answer value56(int32_t v) {
  engine::Answer a;
  a.value56 = v;
  return a;
}
inline engine::Collision collisionWith(int32_t fixedValue, Vec3 location = {}, Vec3 intersection = {}) {
  engine::Collision c;
  c.otherFixedValue = fixedValue;
  c.location = location;
  c.intersection = intersection;
  return c;
}

// EditData of a plain visible node at the origin with unit scale and radii.
template <class P>
typename P::Edit plainEditData() {
  typename P::Edit ed{};
  ed.node.scale = {1, 1, 1};
  ed.node.visible = 1;
  ed.node.collisionRadius = {1, 1, 1};
  return ed;
}

template <class P>
class NodeFixture : public ::testing::Test {
 protected:
  using Record = typename P::Record;
  using Edit = typename P::Edit;

  NodeFixture() {
    host.setErrorHandler([](const std::string& e) { ADD_FAILURE() << "host: " << e; });
    engine.scene().locateHandles(P::kIdentifier, engine::SceneState::handleField(&Record::nodeHandle));
  }

  // The object, created from EditData (plain unless given).
  Record& create(const Edit& ed = plainEditData<P>(), host::Placement at = {}) {
    object = host.create(plugin, ed, at);
    return rec();
  }
  Record& rec() const { return *reinterpret_cast<Record*>(object); }
  node::NodeState& state() const { return rec().node; }

  // Attached through the plug-in's action that joins an engine named by an object
  // selector, with the engine's records cleared.
  void attach() {
    act(P::kAttachAction, {host::Param::object(engine.runData())});
    ASSERT_EQ(rec().engine, engine.runData());
    engine.clearRecords();
  }

  host::Call act(std::string_view text, std::vector<host::Param> params = {}) {
    return host.action(object, actionNumber(P::registry(), text), std::move(params));
  }
  host::Call cond(std::string_view text, std::vector<host::Param> params = {}) {
    return host.condition(object, conditionNumber(P::registry(), text), std::move(params));
  }
  host::Call expr(std::string_view text, std::vector<host::Param> params = {}) {
    return host.expression(object, expressionNumber(P::registry(), text), std::move(params));
  }
  int conditionNo(std::string_view text) const { return conditionNumber(P::registry(), text); }

  // Update commands the engine received, all of the plug-in's code.
  size_t updates() const { return engine.count(P::Traits::kUpdateCommand); }

  host::Host host;
  host::Plugin& plugin = host.load(P::kLibrary);
  engine::RecordingEngine engine{host};
  HostHeader* object = nullptr;
};

}  // namespace ombrix::testing
