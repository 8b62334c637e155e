// What collisions cost the engine: a scene of N still cubes and N / 10 cubes that move
// every frame with their collision ellipsoids on (or off), touching nothing. With the
// broad phase, a frame with collisions on should cost at most 1.5 times the same frame
// with them off, at 1,000 as at 10,000 nodes.
//
//   build/bench/engine/bench_collisions --benchmark_filter=Collisions
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/recording_engine.h"
#include "host/host.h"
#include "primitive/layout.h"
#include "primitive/tables.h"
#include "tests/node/support.h"

namespace {
using namespace ombrix;

void CollidersMoving(benchmark::State& state) {
  const int still = int(state.range(0));
  const int moving = still / 10;
  const bool collisions = state.range(1) != 0;
  host::Host host(host::Host::Options{.capacity = still + moving + 8});
  host::Plugin& primitives = host.load(PRIMITIVE_PLUGIN);
  engine::RecordingEngine engine(host);

  const int add = ombrix::testing::actionNumber(primitive::registry, "Add to Ombrix Engine (%0)");
  const int setPosition = ombrix::testing::actionNumber(primitive::registry, "Set Position to %0, %1, %2");
  auto cube = [&](float size, glm::vec3 at, bool collides) {
    primitive::PrimitiveEditData ed{};
    ed.shape.cubeSize = size;
    ed.node.scale = {1, 1, 1};
    ed.node.visible = 1;
    ed.node.position = {at.x, at.y, at.z};
    ed.node.useCollisions = collides ? 1 : 0;
    ed.node.collisionRadius = {0.5f, 0.5f, 0.5f};
    void* node = host.create(primitives, ed);
    host.action(node, add, {host::Param::object(engine.runData())});
    return node;
  };
  // The still cubes fill a block 32 wide and 32 deep, three units apart; the movers
  // slide in lanes above it.
  for (int i = 0; i < still; ++i) cube(1, {float(i % 32) * 3, float(i / 1024) * 3, float((i / 32) % 32) * 3}, false);
  std::vector<void*> movers;
  for (int i = 0; i < moving; ++i) movers.push_back(cube(0.5f, {0, 200, float(i) * 3}, collisions));
  float x = 0;
  for (auto _ : state) {
    x += 0.25f;
    for (size_t i = 0; i < movers.size(); ++i) host.action(movers[i], setPosition, {x, 200.0, float(i) * 3});
    host.frame();
    engine.clearRecords();
  }
  state.counters["nodes"] = double(still + moving);
}
BENCHMARK(CollidersMoving)
    ->ArgNames({"still", "collisions"})
    ->ArgsProduct({{1000, 5000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
