// The engine's own work in a frame of N primitives, without drawing: every node moves
// (its update command, the engine reads it), one node asks for its absolute position,
// then the engine's frame (composition, collisions, a constant pick, the draw lists and
// the statistics). The cost should grow linearly with N.
#include <benchmark/benchmark.h>

#include <vector>

#include "camera/layout.h"
#include "camera/routines.h"
#include "engine/recording_engine.h"
#include "host/host.h"
#include "primitive/layout.h"
#include "primitive/tables.h"
#include "tests/node/support.h"

namespace {
using namespace ombrix;

void EngineFrame(benchmark::State& state) {
  const int n = int(state.range(0));
  host::Host host(host::Host::Options{.capacity = n + 8});
  host.setClientSize(640, 480);
  host::Plugin& primitives = host.load(PRIMITIVE_PLUGIN);
  host::Plugin& cameras = host.load(CAMERA_PLUGIN);
  engine::RecordingEngine engine(host);
  engine.setMousePosition(320, 240);

  camera::CameraEditData cam{};
  cam.width = 640;
  cam.height = 480;
  cam.node.scale = {1, 1, 1};
  cam.node.visible = 1;
  cam.node.position = {0, 0, -50};
  cam.upVector = {0, 1, 0};
  cam.fieldOfView = 1.2566371f;
  cam.nearPlane = 1;
  cam.farPlane = 1000;
  void* camera = host.create(cameras, cam);
  host.action(camera, ombrix::testing::actionNumber(camera::registry(), "Add to Ombrix Engine (%0) stack"),
              {host::Param::object(engine.runData())});
  host.action(camera, ombrix::testing::actionNumber(camera::registry(), "Constant Mouse Pick: On"));

  const int add = ombrix::testing::actionNumber(primitive::registry, "Add to Ombrix Engine (%0)");
  const int setX = ombrix::testing::actionNumber(primitive::registry, "Set X Coordinate to %0");
  const int parent = ombrix::testing::actionNumber(primitive::registry, "Set Parent Node to %0");
  const int absoluteX = ombrix::testing::expressionNumber(primitive::registry, "AbsoluteXPosition(");
  std::vector<void*> nodes;
  for (int i = 0; i < n; ++i) {
    primitive::PrimitiveEditData ed{};
    ed.shape.cubeSize = 1;
    ed.node.scale = {1, 1, 1};
    ed.node.visible = 1;
    ed.node.position = {float(i % 32) * 2, float(i / 32) * 2, 0};
    nodes.push_back(host.create(primitives, ed));
    host.action(nodes.back(), add, {host::Param::object(engine.runData())});
    // Chains of four: every fourth node starts one.
    if (i % 4 != 0) host.action(nodes.back(), parent, {host.fixedValue(nodes[size_t(i - 1)])});
  }
  float x = 0;
  for (auto _ : state) {
    x += 0.01f;
    for (void* node : nodes) host.action(node, setX, {x});
    benchmark::DoNotOptimize(host.expression(nodes.back(), absoluteX).asFloat());
    host.frame();
    engine.clearRecords();
  }
  state.SetComplexityN(n);
}
BENCHMARK(EngineFrame)->RangeMultiplier(4)->Range(16, 1024)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
