// Reading the Custom constant text (count, one array, the values), which a game may do
// every frame. "GetMaterial(" is measured with the other hot paths in bench/paths.
#include <benchmark/benchmark.h>

#include <string>

#include "materials/routines.h"

namespace {
using namespace ombrix::materials;

std::string customText(int values) {
  std::string text;
  for (int i = 0; i < values; ++i) text += (i > 0 ? "," : "") + std::to_string(i) + ".125";
  return text;
}

void CustomConstantParse(benchmark::State& state) {
  const std::string text = customText(int(state.range(0)));
  for (auto _ : state) {
    const CustomValues custom = readCustomValues(text.c_str());
    benchmark::DoNotOptimize(custom.values.get());
    benchmark::DoNotOptimize(custom.count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CustomConstantParse)->Arg(4)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
