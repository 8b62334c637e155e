// Two paths a game runs every frame: reading the Custom constant text (count, one
// array, the values) and "GetMaterial(", which must take constant time whatever the
// size of the list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "materials/constants.h"
#include "materials/layout.h"
#include "materials/routines.h"
#include "materials/tables.h"

namespace {
using namespace ombrix;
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

// The expression routine as the host calls it, with a host that serves the index.
int32_t OMBRIX_STDCALL serveIndex(void*, int32_t, int32_t word) { return word; }

void GetMaterial(benchmark::State& state) {
  auto header = std::make_unique<RunHeader>();
  header->fetchFirstExpressionParam = serveIndex;
  header->fetchNextExpressionParam = serveIndex;
  auto cache = std::make_unique<MaterialsRunData>();
  cache->host.runHeader = header.get();
  ParamCursor cursor{cache.get(), &FetchFirstParam<MaterialsRunData>};
  cache->cursor = &cursor;
  MaterialList list;
  for (int64_t i = 0; i < state.range(0); ++i) setDefaults(list.append(), int32_t(i), cache.get());
  cache->materials = &list;
  const ExpressionRoutine getMaterial = registry.buildTables().expressions[0];
  const int32_t last = int32_t(state.range(0) - 1);
  for (auto _ : state) benchmark::DoNotOptimize(getMaterial(cache.get(), last));
}
BENCHMARK(GetMaterial)->Arg(1)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
