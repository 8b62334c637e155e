// The node core's cases over the primitive and the water (tests/node/node_cases.h), and
// what only those two carry: joining and leaving an engine named by an object.
#include "tests/node/fixture.h"
#include "tests/node/node_cases.h"

namespace ombrix::testing {
namespace {

using NodePlugins = ::testing::Types<PrimitivePlugin, WaterPlugin>;
INSTANTIATE_TYPED_TEST_SUITE_P(Nodes, NodeCore, NodePlugins, PluginNames);

template <class P>
class NodeAttach : public NodeFixture<P> {};
TYPED_TEST_SUITE(NodeAttach, NodePlugins, PluginNames);

TYPED_TEST(NodeAttach, AddAndRemoveByObject) {
  this->create();
  HostHeader* notAnEngine = this->host.createBlank(sizeof(EngineObject));
  this->act("Add to Ombrix Engine (%0)", {Param::object(notAnEngine)});
  this->act("Add to Ombrix Engine (%0)", {Param::object(nullptr)});
  EXPECT_EQ(this->rec().engine, nullptr);
  EXPECT_FALSE(this->cond("%o : Added to Ombrix Engine (%0)", {this->engine.fixedValue()}).isTrue);

  this->attach();
  const int32_t handle = this->rec().nodeHandle;
  ASSERT_NE(handle, 0);
  EXPECT_TRUE(this->cond("%o : Added to Ombrix Engine (%0)", {this->engine.fixedValue()}).isTrue);

  // Remove names another engine that never held the node: it gets RemoveNode with the
  // current handle, and the node forgets its engine.
  RecordingEngine other(this->host);
  EXPECT_FALSE(this->cond("%o : Added to Ombrix Engine (%0)", {other.fixedValue()}).isTrue);
  this->act("Remove from Ombrix Engine (%0)", {Param::object(notAnEngine)});
  EXPECT_EQ(this->rec().engine, this->engine.runData());
  this->act("Remove from Ombrix Engine (%0)", {Param::object(other.runData())});
  ASSERT_EQ(other.count(EngineCommand::RemoveNode), 1u);
  EXPECT_EQ(other.last(EngineCommand::RemoveNode)->message.ref84, ref(other.runData()));
  EXPECT_EQ(other.last(EngineCommand::RemoveNode)->message.ref88, handle);
  EXPECT_EQ(this->engine.count(EngineCommand::RemoveNode), 0u);
  EXPECT_EQ(this->rec().engine, nullptr);
  EXPECT_EQ(this->rec().nodeHandle, 0);
}

}  // namespace
}  // namespace ombrix::testing
