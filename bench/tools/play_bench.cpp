// A long play of many nodes through the built plug-ins: the time per frame, and the
// process's peak resident memory after it, which stays flat however many frames play
// (the engines keep only what the trace has not read yet).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tools/player/parser.h"
#include "tools/player/runner.h"
#include "tools/player/text.h"
#include "tools/player/trace.h"

namespace {
using namespace ombrix::player;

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

// Takes the play and keeps nothing, as a quiet play to a terminal does, or writes the
// readable trace to nowhere; counts the conditions raised.
class CountRaised final : public TraceSink {
 public:
  explicit CountRaised(bool traced) : trace_(traced ? textTrace(nowhere_) : nullptr) {}
  void begin(const Scene& scene, int frames) override {
    if (trace_) trace_->begin(scene, frames);
  }
  void phase(const Phase& phase) override {
    for (const Step& s : phase.steps) count(s);
    if (trace_) trace_->phase(phase);
  }
  void final(const std::vector<FinalObject>& objects) override {
    if (trace_) trace_->final(objects);
  }
  void end(int calls, int passed, const std::vector<Diagnostic>& failures) override {
    if (trace_) trace_->end(calls, passed, failures);
  }
  long raised = 0;

 private:
  void count(const Step& s) {
    for (const Item& i : s.items)
      if (i.raised) {
        ++raised;
        for (const Step& inner : i.raised->steps) count(inner);
      }
  }
  std::ostream nowhere_{nullptr};
  std::unique_ptr<TraceSink> trace_;
};

// Plays the scene once an iteration, through the built plug-ins; `fieldChanges` as the
// player's option, `writeTrace` for the readable trace. The conditions the play raised.
long playEach(benchmark::State& state, const std::string& text, bool fieldChanges = true, bool writeTrace = false) {
  const Result<Scene> parsed = parseScene(text, "bench.scene", knownTypes());
  if (!parsed) {
    state.SkipWithError(formatDiagnostic("bench.scene", parsed.error().errors[0]).c_str());
    return 0;
  }
  PlayOptions options;
  options.pluginsDir = OMBRIX_BENCH_PLUGINS;
  options.fieldChanges = fieldChanges;
  long raised = 0;
  for (auto _ : state) {
    CountRaised sink(writeTrace);
    const Result<bool> played = playScene(*parsed, options, sink);
    if (!played) state.SkipWithError("the play failed");
    raised = sink.raised;
  }
  return raised;
}

void LongPlayOfTwoHundredNodes(benchmark::State& state) {
  const int frames = int(state.range(0));
  playEach(state, sceneOf(frames));
  state.counters["peak RSS (MB)"] = peakMegabytes();
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(LongPlayOfTwoHundredNodes)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// N cubes that join one engine at the first frame, one frame played: the start of a
// large play. Each node's own walk of the object list for an engine stays (it is the
// plug-ins'); the host's, the engine's and the trace's lookups are indexed.
void StartOfCubesJoiningOneEngine(benchmark::State& state) {
  const int cubes = int(state.range(0));
  std::string text = "max objects " + std::to_string(cubes + 1) + "\nframes 1\nengine scene\n";
  for (int i = 0; i < cubes; ++i) text += "primitive p" + std::to_string(i) + "\n    Auto Add to Engine = on\n";
  playEach(state, text);
}
BENCHMARK(StartOfCubesJoiningOneEngine)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// N still cubes (far from the spheres) and 100 spheres with collisions, in groups of four that touch (or, with
// the second argument 0, stand apart), 20 frames, each sphere moved every frame. The
// engine calls back every sphere that touches another, and each contact raises the
// sphere's two collision conditions (about 5,700 contacts in all). The third argument:
// 0 a quiet play, which looks for no step's changes; 1 the full trace, which compares
// what every step and every raised condition changed and writes the readable trace.
// The contacts' extra time is the difference of the touching and the apart play at the
// same number of cubes: it must not grow with the cubes.
void ContactsAmongStillCubes(benchmark::State& state) {
  const int cubes = int(state.range(0));
  const bool touching = state.range(1) != 0;
  const bool traced = state.range(2) != 0;
  std::string text = "max objects " + std::to_string(cubes + 110) + "\nframes 20\nengine scene\n";
  for (int i = 0; i < cubes; ++i)
    text += "primitive c" + std::to_string(i) +
            "\n    Size = 1\n    Auto Add to Engine = on\n    Position X = " + std::to_string(-1000 - i * 10) + "\n";
  for (int i = 0; i < 100; ++i)
    text +=
        "primitive s" + std::to_string(i) +
        "\n    Primitive Type = Sphere\n    Radius = 0.5\n    Use Collisions = on\n    Radius X = 1\n    Radius Y = 1\n"
        "    Radius Z = 1\n    Auto Add to Engine = on\n    Position X = " +
        formatNumber(i / 4 * 100 + (i % 4) * (touching ? 0.5 : 10)) + "\n";
  text += "every frame:\n";
  for (int i = 0; i < 100; ++i) text += "    s" + std::to_string(i) + ": Set Y Coordinate to frame\n";
  const long raised = playEach(state, text, traced, traced);
  state.counters["raised conditions"] = double(raised);
}
BENCHMARK(ContactsAmongStillCubes)
    ->ArgNames({"cubes", "touching", "traced"})
    ->ArgsProduct({{250, 4000}, {1, 0}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Condition lines in the host's own form, without 'name:' ("Z position of p5 >= 3"):
// the reader finds the object by the name the text holds, so reading grows with the
// lines, not with lines times objects. Scale 1 is 2,500 objects and 500 lines.
std::string namedConditions(int scale) {
  const int objects = 2500 * scale, lines = 500 * scale;
  std::string text = "max objects " + std::to_string(objects + 1) + "\nengine scene\n";
  for (int i = 0; i < objects; ++i) text += "primitive p" + std::to_string(i) + "\n";
  text += "on frame 1:\n";
  for (int i = 0; i < lines; ++i) text += "    Z position of p" + std::to_string(i * 5 % objects) + " >= 3\n";
  return text;
}

void ReadConditionLinesThatNameTheirObject(benchmark::State& state) {
  const std::string text = namedConditions(int(state.range(0)));
  for (auto _ : state) {
    const Result<Scene> parsed = parseScene(text, "named.scene", knownTypes());
    if (!parsed) state.SkipWithError(formatDiagnostic("named.scene", parsed.error().errors[0]).c_str());
    else benchmark::DoNotOptimize(parsed->events.size());
  }
}
BENCHMARK(ReadConditionLinesThatNameTheirObject)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
