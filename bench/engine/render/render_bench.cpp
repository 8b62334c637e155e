// A frame drawn at 640 x 480, split into the engine's own work and the draw:
//   engine  the nodes' updates, the engine's frame processing (composition, collisions,
//           picks) and the renderer's first layer (meshes and draw states);
//   draw    the draw calls and reading the picture back.
// Two scenes: the showcase's nodes (a cube, a sphere, a waving sea of 16 x 16 tiles, a
// cone under the cube, a sky dome, one camera), and 1,000 primitives of the seven
// shapes. The counters give both parts per frame and the engine's share of the frame;
// the meshes are built once (mesh_builds stays at the node count).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/engine/render/bench_nodes.h"
#include "camera/layout.h"
#include "engine/recording_engine.h"
#include "engine/render/renderer.h"
#include "host/host.h"
#include "primitive/layout.h"
#include "sky/layout.h"
#include "water/layout.h"

namespace {
using namespace ombrix;

constexpr int kWidth = 640, kHeight = 480;

using bench::placedAt;

primitive::PrimitiveEditData shape(primitive::PrimitiveType type, float x, float y, float z) {
  primitive::PrimitiveEditData ed{};
  ed.primitiveType = int16_t(type);
  ed.shape.cubeSize = 1.5f;
  ed.shape.sphereRadius = 1;
  ed.shape.spherePolygonCount = 16;
  ed.shape.cylinderTesselation = 12;
  ed.shape.coneTesselation = 12;
  ed.shape.cylinderHeight = 1.5f;
  ed.shape.totalHeight = 2.5f;
  ed.shape.cylinderDiameter = 0.6f;
  ed.shape.coneDiameter = 1.2f;
  ed.shape.tileSizeX = ed.shape.tileSizeY = 0.5f;
  ed.shape.tileCountX = ed.shape.tileCountY = 4;
  ed.shape.textureRepeatX = ed.shape.textureRepeatY = 1;
  ed.node = placedAt(x, y, z);
  ed.autoAdd = 1;
  return ed;
}

struct Scene {
  host::Host host{host::Host::Options{.capacity = 1100}};
  engine::RecordingEngine* engine = nullptr;
  std::unique_ptr<engine::RecordingEngine> owned;
  std::unique_ptr<render::SceneRenderer> renderer;
  std::vector<void*> moving;

  Scene() {
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    host.setClientSize(kWidth, kHeight);
    owned = std::make_unique<engine::RecordingEngine>(host);
    engine = owned.get();
    renderer = std::make_unique<render::SceneRenderer>(kWidth, kHeight, render::hostImages(host));
    engine->setDrawer(renderer.get());
  }
  void camera(float distance) {
    host.create(host.load(CAMERA_PLUGIN), bench::cameraAt(distance / 3, -distance, kWidth, kHeight));
  }
};

// Plays frames and reports the two parts. The first frames build the meshes and the
// shaders: they are played before timing.
void measure(benchmark::State& state, Scene& s, int moveAction) {
  for (int i = 0; i < 3; ++i) s.host.frame();
  const size_t builds = s.renderer->meshes().builds();
  double engineSeconds = 0, drawSeconds = 0;
  float x = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    x += 0.01f;
    for (void* node : s.moving) s.host.action(node, moveAction, {x});
    s.host.frame();
    s.engine->clearRecords();
    const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    drawSeconds += s.renderer->lastCost().drawSeconds;
    engineSeconds += frame - s.renderer->lastCost().drawSeconds;
  }
  const double frames = double(state.iterations());
  state.counters["engine_ms"] = 1000 * engineSeconds / frames;
  state.counters["draw_ms"] = 1000 * drawSeconds / frames;
  state.counters["engine_share_%"] = 100 * engineSeconds / (engineSeconds + drawSeconds);
  state.counters["mesh_builds"] = double(s.renderer->meshes().builds() - builds);
  state.counters["triangles"] = double(s.renderer->trianglesDrawn());
}

// The primitive's action 4, "Set Y Coordinate to %0" (action numbers are stored in games
// and never change).
constexpr int kSetY = 4;

void ShowcaseFrame(benchmark::State& state) {
  Scene s;
  host::Plugin& primitives = s.host.load(PRIMITIVE_PLUGIN);
  s.moving.push_back(s.host.create(primitives, shape(primitive::PrimitiveType::Cube, 0, 0, 0)));
  s.host.create(primitives, shape(primitive::PrimitiveType::Sphere, 4, 1, 5));
  s.host.create(primitives, shape(primitive::PrimitiveType::Cone, 0, 2.5f, 0));
  water::WaterEditData sea{};
  sea.water = {4, 4, 16, 16, 1, 1, 0.5f, 2, 8};
  sea.node = placedAt(0, -3, 0);
  sea.autoAdd = 1;
  s.host.create(s.host.load(WATER_PLUGIN), sea);
  std::vector<uint8_t> pixels(32 * 16 * 4, 200);
  sky::SkyEditData sky{};
  sky.type = uint16_t(sky::SkyType::Dome);
  sky.dome = s.host.addImage(32, 16, pixels.data());
  sky.horizontalResolution = 16;
  sky.verticalResolution = 8;
  sky.textureHeight = 0.9f;
  sky.spherePart = 1;
  sky.radius = 1000;
  sky.visible = 1;
  sky.autoAdd = 1;
  sky.scale = {1, 1, 1};
  s.host.create(s.host.load(SKY_PLUGIN), sky);
  s.camera(16);
  measure(state, s, kSetY);
}
BENCHMARK(ShowcaseFrame)->Unit(benchmark::kMillisecond);

void ThousandNodes(benchmark::State& state) {
  Scene s;
  host::Plugin& primitives = s.host.load(PRIMITIVE_PLUGIN);
  for (int i = 0; i < 1000; ++i) {
    void* node = s.host.create(primitives, shape(primitive::PrimitiveType(i % 7), float(i % 40) * 3 - 60,
                                                 float(i / 40) * 3 - 36, float(i % 5) * 4));
    if (i % 10 == 0) s.moving.push_back(node);  // a tenth of the nodes move every frame
  }
  s.camera(90);
  measure(state, s, kSetY);
}
BENCHMARK(ThousandNodes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
