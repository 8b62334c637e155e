// Writing the play report of a long play: the page takes the play as it goes, so the
// time per frame and the bytes per frame stay the same however long the play is.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "tools/player/report.h"

namespace {
using namespace ombrix::player;

// Counts what it is given and keeps nothing.
class CountingBuffer final : public std::streambuf {
 public:
  size_t bytes = 0;

 protected:
  int_type overflow(int_type c) override {
    ++bytes;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    bytes += size_t(n);
    return n;
  }
};

// A frame like the showcase's: a call that changes a setting and sends one command,
// and an expect.
Phase frameOf(int frame) {
  Phase phase{"frame " + std::to_string(frame), frame, {}};
  Step call;
  call.at = {12, 5};
  call.object = "cube#1";
  call.number = 7;
  call.text = "cube: Set Y Angle to " + std::to_string(frame * 15);
  call.params = {"frame * 15 = " + std::to_string(frame * 15) + " as float"};
  call.changes = {{"rotation.y", std::to_string((frame - 1) * 15), std::to_string(frame * 15)}};
  Item sent;
  sent.command = std::make_unique<CommandLine>();
  sent.command->name = "UpdatePrimitive";
  sent.command->engine = "scene#0";
  sent.command->subject = "cube#1";
  sent.command->fields = {{"rotation.y", std::to_string(frame * 15)}};
  call.items.push_back(std::move(sent));
  phase.steps.push_back(std::move(call));
  Step expect;
  expect.kind = Step::Kind::Expect;
  expect.ace = AceKind::Expression;
  expect.at = {14, 5};
  expect.object = "cube#1";
  expect.text = "cube: YRotation() = " + std::to_string(frame * 15);
  expect.result = std::to_string(frame * 15) + " (float)";
  expect.expectation = true;
  phase.steps.push_back(std::move(expect));
  return phase;
}

void ReportOfALongPlay(benchmark::State& state) {
  const int frames = int(state.range(0));
  std::vector<Phase> phases;
  for (int f = 1; f <= frames; ++f) phases.push_back(frameOf(f));
  Scene scene;
  scene.file = "long.scene";
  ReportInputs inputs;
  inputs.sceneText = "primitive cube\nevery frame:\n    cube: Set Y Angle to frame * 15\n";
  size_t bytes = 0;
  for (auto _ : state) {
    CountingBuffer counter;
    std::ostream out(&counter);
    auto report = htmlReport(out, inputs);
    report->begin(scene, frames);
    for (const Phase& p : phases) report->phase(p);
    report->final({});
    report->end(frames * 2, frames, {});
    bytes = counter.bytes;
  }
  state.counters["bytes per frame"] = double(bytes) / frames;
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(ReportOfALongPlay)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
