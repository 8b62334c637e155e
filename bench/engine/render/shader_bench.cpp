// What the materials' shaders cost:
//   ShaderCompile  one material's vertex and pixel shader compiled (the platform's
//                  language to SPIR-V to GLSL), as the engine does once per source;
//   ShaderFrame    a frame of 500 cubes drawn at 640 x 480 with one material, its fixed
//                  colours (arg 0) or a pixel shader whose constant the game sends
//                  before every draw (arg 1): the engine's part (the callbacks and
//                  constants included) and the draw. The shader is compiled and linked
//                  once for all the cubes (compiles and links stay at 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/engine/render/bench_nodes.h"
#include "engine/recording_engine.h"
#include "engine/render/renderer.h"
#include "host/host.h"
#include "materials/layout.h"
#include "primitive/layout.h"

namespace {
using namespace ombrix;

constexpr const char* kWave = R"(float4x4 View, Projection;
float time;
struct Out { float4 position : POSITION; float4 colour : COLOR0; float2 uv : TEXCOORD0; };
Out main(float3 p : POSITION, float3 n : NORMAL, float2 uv : TEXCOORD0)
{
  Out o;
  p.y += 0.3 * sin(p.x * 2 + time) * cos(p.z * 2 + time);
  o.position = mul(mul(float4(p, 1), View), Projection);
  o.colour = float4(n * 0.5 + 0.5, 1);
  o.uv = uv;
  return o;
}
)";

constexpr const char* kTint = R"(float4 tint;
sampler2D picture;
float4 main(float4 colour : COLOR0, float2 uv : TEXCOORD0) : COLOR0
{
  return tex2D(picture, uv) * colour * tint;
}
)";

void ShaderCompile(benchmark::State& state) {
  for (auto _ : state) {
    shaders::ProgramLibrary library;
    const shaders::Program& p =
        library.program(shaders::StageRequest{{shaders::Stage::Vertex, kWave, "main", "wave.vsh"}, 3},
                        shaders::StageRequest{{shaders::Stage::Pixel, kTint, "main", "tint.psh"}, 7});
    if (!p.ok()) state.SkipWithError(p.problems.front().text().c_str());
    benchmark::DoNotOptimize(p.vertex->glsl.data());
  }
}
BENCHMARK(ShaderCompile)->Unit(benchmark::kMillisecond);

constexpr int kWidth = 640, kHeight = 480, kCubes = 500;
// Action and expression numbers, as games store them.
constexpr int kAddMaterial = 0, kUsesShaderOn = 197, kLoadShaderStrings = 199, kPixelFourFloats = 228;
constexpr int kGetMaterial = 0, kLoadMaterialAt = 42;

using bench::placedAt;

void ShaderFrame(benchmark::State& state) {
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  host::Host host{host::Host::Options{.capacity = kCubes + 10}};
  host.setClientSize(kWidth, kHeight);
  engine::RecordingEngine engine(host);
  render::SceneRenderer renderer(kWidth, kHeight, render::hostImages(host));
  engine.setDrawer(&renderer);

  std::vector<uint8_t> noMaterials(sizeof(materials::MaterialsEditData), 0);
  void* cache = host.createWithEditData(host.load(MATERIALS_PLUGIN), noMaterials);
  host.action(cache, kAddMaterial, {"cubes"});
  if (state.range(0) == 1) {
    host.action(cache, kUsesShaderOn, {0});
    host.action(cache, kLoadShaderStrings, {0, "", kTint});
    host.onEvent(cache, 0, [&] { host.action(cache, kPixelFourFloats, {"tint", 1.0f, 0.8f, 0.6f, 1.0f}); });
  }
  host::Plugin& primitives = host.load(PRIMITIVE_PLUGIN);
  std::vector<void*> cubes;
  for (int i = 0; i < kCubes; ++i) {
    primitive::PrimitiveEditData cube{};
    cube.primitiveType = int16_t(primitive::PrimitiveType::Cube);
    cube.shape.cubeSize = 1;
    cube.node = placedAt(float(i % 25) * 2 - 24, float(i / 25) * 2 - 19, 10);
    cube.autoAdd = 1;
    cubes.push_back(host.create(primitives, cube));
  }
  host.create(host.load(CAMERA_PLUGIN), bench::cameraAt(0, -30, kWidth, kHeight));
  host.frame();  // the nodes join the engine
  for (void* cube : cubes) host.action(cube, kLoadMaterialAt, {host::Param::expression(cache, kGetMaterial, {0}), 0});
  for (int i = 0; i < 3; ++i) host.frame();  // the shader is compiled and linked

  double engineSeconds = 0, drawSeconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    host.frame();
    engine.clearRecords();
    const double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    drawSeconds += renderer.lastCost().drawSeconds;
    engineSeconds += frame - renderer.lastCost().drawSeconds;
  }
  const double frames = double(state.iterations());
  state.counters["engine_ms"] = 1000 * engineSeconds / frames;
  state.counters["draw_ms"] = 1000 * drawSeconds / frames;
  state.counters["compiles"] = double(engine.materialShaders().library().compiles());
  state.counters["programs"] = double(engine.materialShaders().library().programs());
  for (const std::string& note : engine.takeNotes()) state.SkipWithError(note.c_str());
}
BENCHMARK(ShaderFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
