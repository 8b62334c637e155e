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

// How each row asks for its parameters, which the listing does not show: a number
// fetched as the wrong kind reaches the routine as another value (a float's bit
// pattern, or a truncated integer). Rows not named here fetch nothing (the sweep).
TEST_F(Tables, RowsFetchTheirParametersAsTheirKinds) {
  enum class Row { Condition, Action, Expression };
  constexpr int32_t kObject = int32_t(ParamKind::Raw), kInt = int32_t(ParamKind::Integer),
                    kFloat = int32_t(ParamKind::Float);
  struct Case {
    const char* name;
    Row row;
    std::vector<int> numbers;
    std::vector<int32_t> kinds;
  };
  const Case cases[] = {
      {"stack actions", Row::Action, {0, 3}, {kObject}},
      {"stack actions with an index", Row::Action, {1, 2}, {kObject, kInt}},
      {"integers and switches", Row::Action, {4, 16, 21, 24, 37, 40, 47, 48}, {kInt}},
      // clang-format off
      {"decimals", Row::Action, {5, 6, 7, 8, 9, 10, 11, 12, 13, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34,
                                 41, 42, 43, 44, 45, 46}, {kFloat}},
      // clang-format on
      {"three decimals", Row::Action, {49, 50, 51, 52}, {kFloat, kFloat, kFloat}},
      {"fixed values", Row::Condition, {0, 11}, {kInt}},
      {"fixed values", Row::Expression, {0, 28, 29, 30, 47, 48, 49, 50, 51, 52}, {kInt}},
  };
  HostHeader* plain = host.createBlank(sizeof(EngineObject));
  CameraRunData& c = create();
  for (const Case& k : cases) {
    for (int number : k.numbers) {
      SCOPED_TRACE(std::string(k.name) + ", row " + std::to_string(number));
      std::vector<Param> params;
      for (int32_t kind : k.kinds) {
        if (kind == kObject) params.push_back(Param::object(plain));
        else if (kind == kInt) params.push_back(Param(3));
        else params.push_back(Param(1.5));
      }
      const host::Call call = k.row == Row::Action      ? host.action(&c, number, params)
                              : k.row == Row::Condition ? host.condition(&c, number, params)
                                                        : host.expression(&c, number, params);
      EXPECT_TRUE(call.ok());
      std::vector<int32_t> kinds;
      std::vector<host::FetchRoutine> routines;
      for (const host::Fetch& f : call.fetches) {
        if (f.depth != 0) continue;
        kinds.push_back(f.kind);
        routines.push_back(f.routine);
      }
      EXPECT_EQ(kinds, k.kinds);
      if (k.row == Row::Expression) {
        ASSERT_FALSE(routines.empty());
        EXPECT_EQ(routines[0], host::FetchRoutine::FirstExpression);
      } else {
        for (host::FetchRoutine r : routines) EXPECT_EQ(r, host::FetchRoutine::Action);
      }
    }
  }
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
