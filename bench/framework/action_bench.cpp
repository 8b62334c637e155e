// The hot path of a setter action: fetch one float, store it, check that the engine is
// still among the host's live objects, send the update. The engine sits at the end of
// an object list of N objects, so IsEngineAlive walks all of it; the baseline walks the
// same list and nothing else. The framework should add no allocation and no work
// beyond the walk and the call: the two times should be close at 10,000 objects.
#include <benchmark/benchmark.h>

#include <bit>
#include <memory>
#include <vector>

#include "framework/ace.h"
#include "framework/engine_link.h"

namespace {
using namespace ombrix;

struct Node {
  HostHeader host;
  uint8_t hostArea[360 - sizeof(HostHeader)];
  ParamCursor* cursor;
  float x;
  void* engine;
};

int32_t commandsSeen = 0;
int32_t OMBRIX_CDECL engineEntry(void*, int32_t, void*, void*) { return ++commandsSeen; }
int32_t OMBRIX_STDCALL fetchFloat(void*, int32_t, int32_t) { return std::bit_cast<int32_t>(2.5f); }

void setX(Node& n, ActionParams& in) {
  n.x = in.decimal();
  if (n.engine != nullptr && IsEngineAlive(n.engine, n.host))
    SendUpdate(n.engine, EngineCommand::UpdatePrimitive, nullptr, &n);
}
constexpr ActionRoutine kSetX = action<setX>;

struct Frame {
  explicit Frame(int objects) : list(objects + 1), plain(objects) {
    header = std::make_unique<RunHeader>();
    header->fetchActionParam = fetchFloat;
    header->objectList = list.data();
    header->objectCount = objects;
    for (int i = 0; i + 1 < objects; ++i) list[i].object = &plain[i].host;
    list[objects - 1].object = reinterpret_cast<HostHeader*>(&engine);
    engine.tag = kEngineTag;
    engine.command = engineEntry;
    node.host.runHeader = header.get();
    node.engine = &engine;
  }
  std::unique_ptr<RunHeader> header;
  std::vector<ObjectSlot> list;
  std::vector<Node> plain;
  EngineObject engine{};
  Node node{};
};

void BM_SetterAction(benchmark::State& state) {
  Frame frame(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    kSetX(&frame.node, 0, 0);
    benchmark::DoNotOptimize(frame.node.x);
  }
  state.SetLabel("fetch + store + IsEngineAlive + SendUpdate");
}

void BM_ListWalkOnly(benchmark::State& state) {
  Frame frame(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    bool alive = IsEngineAlive(&frame.engine, frame.node.host);
    benchmark::DoNotOptimize(alive);
  }
  state.SetLabel("baseline: the walk alone");
}

BENCHMARK(BM_SetterAction)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ListWalkOnly)->Arg(10)->Arg(1000)->Arg(10000);
}  // namespace

BENCHMARK_MAIN();
