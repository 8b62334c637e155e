// A long play of many nodes through the built plug-ins: the time per frame, and the
// process's peak resident memory after it, which stays flat however many frames play
// (the engines keep only what the trace has not read yet).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "tools/player/parser.h"
#include "tools/player/runner.h"
#include "tools/player/trace.h"

namespace {
using namespace ombrix::player;

// Takes the play and keeps nothing, as a quiet play to a terminal does.
class Discard final : public TraceSink {
 public:
  void begin(const Scene&, int) override {}
  void phase(const Phase&) override {}
  void final(const std::vector<FinalObject>&) override {}
  void end(int, int, const std::vector<Diagnostic>&) override {}
};

// One engine and 199 primitives that follow their 2D position, so that every node
// sends an update every frame; one call and one move a frame.
std::string sceneOf(int frames) {
  std::string text = "frames " + std::to_string(frames) + "\nengine scene\n";
  for (int i = 0; i < 199; ++i)
    text += "primitive p" + std::to_string(i) + " at " + std::to_string(i) +
            ", 0\n    Auto Add to Engine = on\n    Transpose 2D = Transpose 2dx -> 3dx, 2dy -> 3dy\n";
  return text + "every frame:\n    p0: Set X Coordinate to frame\n    move p1 by 1, 0\n";
}

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

void LongPlayOfTwoHundredNodes(benchmark::State& state) {
  const int frames = int(state.range(0));
  const Result<Scene> parsed = parseScene(sceneOf(frames), "long.scene", knownTypes());
  if (!parsed) {
    state.SkipWithError(formatDiagnostic("long.scene", parsed.error().errors[0]).c_str());
    return;
  }
  PlayOptions options;
  options.pluginsDir = OMBRIX_BENCH_PLUGINS;
  for (auto _ : state) {
    Discard sink;
    const Result<bool> held = playScene(*parsed, options, sink);
    if (!held || !*held) state.SkipWithError("the play failed");
  }
  state.counters["peak RSS (MB)"] = peakMegabytes();
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(LongPlayOfTwoHundredNodes)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
