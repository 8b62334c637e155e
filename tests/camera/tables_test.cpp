// The camera's whole tables against the golden listing, every row called once, and the
// object constants. The node core's cases run over the camera in node_core_test.cpp.
#include "support.h"
#include "tests/node/support.h"
#include "tests/support/ace_listing.h"

namespace camera_test {
namespace {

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

// The camera's "AutoCull(" is registered as a decimal but hands back the integer
// unmarked.
TEST_F(Tables, AutoCullIsAnUnmarkedInteger) {
  CameraRunData& c = create();
  c.node.culling = 3;
  const host::Call cull = host.expression(&c, ombrix::testing::expressionNumber(camera::registry(), "AutoCull("));
  EXPECT_EQ(cull.asInt(), 3);
  EXPECT_FALSE(cull.isFloat());
}

}  // namespace
}  // namespace camera_test
