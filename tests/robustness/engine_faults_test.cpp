// The engine as the plug-ins must not trust it to stay: an engine's RunData address
// that the host hands to an object of another type once the engine is gone.
#include "tests/robustness/frame.h"

namespace ombrix::robustness {
namespace {

using host::Param;

// The host reuses a destroyed engine's memory for a new object; here the engine's own
// record stands for it, with its tag gone. Every plug-in that recorded the engine then
// sends it nothing: the object there is no engine, and calling its word at 644 would
// end the game.
TEST(EngineFaults, AnEngineAddressTakenByAnotherObjectIsNoEngine) {
  Frame frame;
  host::Host& host = frame.host;
  engine::RecordingEngine engine(host);
  const struct {
    const char* name;
    host::Plugin& lib;
    int action;  // one that stores a setting and tells a live engine
    std::vector<Param> params;
  } cases[] = {
      {"primitive: Set X Coordinate", frame.primitiveLib, 3, {1.5}},
      {"water: Set X Coordinate", frame.waterLib, 3, {1.5}},
      {"camera: Set X Coordinate", frame.cameraLib, 5, {1.5}},
      {"sky: Set Skydome Horizontal Resolution", frame.skyLib, 29, {24}},
  };
  std::vector<HostHeader*> nodes;
  for (const auto& c : cases) {
    nodes.push_back(host.create(c.lib));
    ASSERT_TRUE(host.action(nodes.back(), 0, {Param::object(engine.runData())}).ok());
  }
  engine.runData()->tag = 0;  // another object lives there now
  engine.clearRecords();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_TRUE(host.action(nodes[i], cases[i].action, cases[i].params).ok());
  }
  for (HostHeader* node : nodes) host.destroy(node);
  EXPECT_TRUE(engine.commands().empty());
  engine.runData()->tag = kEngineTag;
}

}  // namespace
}  // namespace ombrix::robustness
