// The hot paths of the plug-ins, run as the host runs them: the libraries are loaded
// by the host simulator, their objects live in its object list, and every routine is
// called through its library's routine table or export. Each path is measured beside
//   - its floor, written here: the least the contract asks of that path (fetch the
//     parameters through the host, store, walk the object list once, call the engine
//     once with a zeroed message), and
//   - the bare walk of the same object list, which every send must be preceded by.
// The engine stands last in the list, so the walks go through all of it.
//
//   build/bench/paths/bench_paths                 Google Benchmark times, then the ratios
//   cd build && valgrind --tool=callgrind bench/paths/bench_paths --instructions
//                                                 instructions per call, then the ratios
//
// In the second form each case runs a fixed number of times between a reset and a
// dump of callgrind's counters, and the dump (callgrind.out.<pid>.<n>, in the current
// folder, removed once read) gives the count. Instruction counts are repeatable; the
// times are not, on a shared machine. Every case also counts the allocations its calls
// make, which must be none.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "camera/layout.h"
#include "framework/engine_link.h"
#include "framework/exports.h"
#include "framework/host_abi.h"
#include "host/host.h"
#include "materials/layout.h"
#include "platform/user32/user32.h"
#include "primitive/layout.h"

// ---- Allocations --------------------------------------------------------------------
// The benchmark exports its operator new, so the plug-ins' allocations come here too.
namespace {
int64_t gAllocations = 0;
}  // namespace

void* operator new(size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {
using namespace ombrix;
using camera::CameraRunData;
using host::Host;
using host::Param;
using materials::MaterialRecord;
using materials::MaterialsRunData;
using primitive::PrimitiveRunData;

// ---- The host's side ------------------------------------------------------------------

// Parameters as the host serves them, at the least a host can do: a constant. Actions
// get the material index for kind 0 and 2.5 for kind 2; expressions get the index.
int32_t gServedIndex = 0;
int32_t OMBRIX_STDCALL serveActionParam(void*, int32_t kind, int32_t) {
  return kind == int32_t(ParamKind::Float) ? std::bit_cast<int32_t>(2.5f) : gServedIndex;
}
int32_t OMBRIX_STDCALL serveExpressionParam(void*, int32_t, int32_t) { return gServedIndex; }

void serveParameters(Host& host) {
  RunHeader& rh = host.runHeader();
  rh.fetchActionParam = serveActionParam;
  rh.fetchFirstExpressionParam = serveExpressionParam;
  rh.fetchNextExpressionParam = serveExpressionParam;
}

// An engine that takes every command and answers nothing (its reply stays zero).
int32_t OMBRIX_CDECL engineCommand(void*, int32_t, void*, void*) { return 0; }

class BenchEngine final : public host::ObjectKind {
 public:
  std::string name() const override { return "benchmark engine"; }
  int32_t runDataSize(const void*) override { return sizeof(EngineObject); }
  int32_t createRunObject(void* runData, void*, void*) override {
    auto& engine = *static_cast<EngineObject*>(runData);
    engine.tag = kEngineTag;
    engine.command = engineCommand;
    return 0;
  }
  int32_t handleRunObject(void*) override { return 1; }
  int32_t destroyRunObject(void*, int32_t) override { return 0; }
};

std::string pluginPath(const char* name) { return std::string(OMBRIX_BENCH_PLUGINS) + "/" + name + ".so"; }

template <class Export>
Export exported(const host::Plugin& lib, const char* name) {
  return reinterpret_cast<Export>(lib.symbol(name));
}

// ---- Floors --------------------------------------------------------------------------
// Written against the plug-ins' records, each doing only what the contract asks.

// The walk before a send: is the engine one of the live objects (free slots skipped,
// ObjectCount live entries looked at)? Written here rather than taken from the
// framework, so that a slower walk in the plug-ins shows as a ratio above 1.
bool walkFinds(const RunHeader& rh, const void* engine) {
  const ObjectSlot* slot = rh.objectList;
  for (int32_t left = rh.objectCount; left > 0; ++slot) {
    if (slot->object == nullptr) continue;
    if (slot->object == engine) return true;
    --left;
  }
  return false;
}

// Every routine and export leaves alone an object whose creation ran out of memory
// (it has no cursor).
template <class Rec>
bool created(const Rec& rec) {
  return rec.cursor != nullptr;
}

bool floorAttached(const HostHeader& self, void* engine) {
  return engine != nullptr && walkFinds(*self.runHeader, engine);
}

int32_t OMBRIX_CDECL floorCallback(int32_t, void*) { return 0; }

void floorSendUpdate(void* engine, EngineCommand code, UpdateCallback callback, void* runData) {
  EngineMessage m{};
  m.ref84 = ref(engine);
  m.ref88 = ref(reinterpret_cast<const void*>(callback));
  m.ref92 = ref(runData);
  static_cast<EngineObject*>(engine)->command(engine, int32_t(code), &m, nullptr);
}

float floorFetchFloat(HostHeader& self) {
  return std::bit_cast<float>(self.runHeader->fetchActionParam(&self, int32_t(ParamKind::Float), 0));
}
int32_t floorFetchInteger(HostHeader& self) {
  return self.runHeader->fetchActionParam(&self, int32_t(ParamKind::Integer), 0);
}

// The expression frame: the cursor's routine is saved, FetchFirstParam installed, the
// parameters fetched by calling the cursor's routine, and the saved routine put back.
// The call is a call: seeing the routine just stored, the compiler would otherwise fold
// it into the floor, which no routine reached through the cursor can be.
int32_t floorFetchNext(void* runData, int32_t word, int32_t kind) {
  auto& self = *static_cast<HostHeader*>(runData);
  return self.runHeader->fetchNextExpressionParam(runData, kind, int16_t(word));
}
template <class Rec>
[[gnu::noinline]] int32_t floorFetchFirst(void* runData, int32_t word, int32_t kind) {
  auto& rec = *static_cast<Rec*>(runData);
  rec.cursor->fetch = floorFetchNext;
  return rec.host.runHeader->fetchFirstExpressionParam(runData, kind, int16_t(word));
}

// "Set X Coordinate to %0": fetch, store, walk, update.
int32_t OMBRIX_STDCALL floorSetX(void* runData, int32_t, int32_t) {
  auto& rec = *static_cast<PrimitiveRunData*>(runData);
  if (!created(rec)) return 0;
  rec.node.position.x = floorFetchFloat(rec.host);
  if (floorAttached(rec.host, rec.engine))
    floorSendUpdate(rec.engine, EngineCommand::UpdatePrimitive, floorCallback, &rec);
  return 0;
}

// The refreshed X position: walk, GetPosition with its reply, store the answer.
float floorRefreshX(PrimitiveRunData& rec) {
  if (floorAttached(rec.host, rec.engine)) {
    EngineMessage m{};
    m.ref84 = ref(rec.engine);
    m.ref88 = rec.nodeHandle;
    m.argument56 = 0;
    EngineReply reply{};
    static_cast<EngineObject*>(rec.engine)->command(rec.engine, int32_t(EngineCommand::GetPosition), &m, &reply);
    rec.node.position.x = reply.x;
  }
  return rec.node.position.x;
}

// "XPosition(": the frame, the refresh, the float result.
int32_t OMBRIX_STDCALL floorXPosition(void* runData, int32_t) {
  auto& rec = *static_cast<PrimitiveRunData*>(runData);
  if (!created(rec)) return 0;
  ParamCursor& cursor = *rec.cursor;
  const FetchParamRoutine saved = cursor.fetch;
  cursor.fetch = floorFetchFirst<PrimitiveRunData>;
  const float x = floorRefreshX(rec);
  rec.host.flags |= kResultIsFloat;
  cursor.fetch = saved;
  return std::bit_cast<int32_t>(x);
}

// "X position of %o %0": the refresh, truncated toward zero (0x80000000 out of range).
int32_t OMBRIX_STDCALL floorCompareX(void* runData, int32_t, int32_t) {
  auto& rec = *static_cast<PrimitiveRunData*>(runData);
  if (!created(rec)) return 0;
  const float x = floorRefreshX(rec);
  if (!(x >= -2147483648.0f && x < 2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(x);
}

// The primitive's frame after the first one: the auto-add byte looked at, the mode's
// axes taken from 2D (any of the eight modes may come), the frame word, walk, update
// without callback.
int32_t OMBRIX_STDCALL floorPrimitiveFrame(void* runData) {
  auto& rec = *static_cast<PrimitiveRunData*>(runData);
  if (!created(rec) || rec.node.autoAdd != 0) return 2;  // never taken: created, the first frame past
  const float x = static_cast<float>(rec.host.x);
  const float y = static_cast<float>(rec.host.y);
  Vec3& p = rec.node.position;
  switch (rec.transposeMode) {
    case 0: return 2;
    // clang-format off
    case 1: p.x = x; p.y = y; break;
    case 2: p.x = x; p.z = y; break;
    case 3: p.x = y; p.y = x; break;
    case 4: p.y = x; p.z = y; break;
    case 5: p.x = y; p.z = x; break;
    case 6: p.y = y; p.z = x; break;
    case 7: p.x = x; p.z = 0.0f - y; break;
    // clang-format on
    default: break;
  }
  rec.frameWord = 1;
  if (floorAttached(rec.host, rec.engine)) floorSendUpdate(rec.engine, EngineCommand::UpdatePrimitive, nullptr, &rec);
  return 2;
}

int32_t floorTruncated(double value) {
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The camera's frame after the first one: the auto-add byte looked at, the window's
// client size asked, and the rectangle scaled from its creation values.
int32_t OMBRIX_STDCALL floorCameraFrame(void* runData) {
  auto& c = *static_cast<CameraRunData*>(runData);
  if (!created(c) || c.node.autoAdd != 0) return 0;  // never taken: created, the first frame past
  const RunHeader& rh = *c.host.runHeader;
  int32_t client[4] = {0, 0, 0, 0};
  GetClientRect(rh.window, client);
  const int32_t w = client[2];
  const int32_t h = client[3];
  if ((rh.settings->options & kWindowStretch) == 0 || w == 0 || h == 0) return 0;
  if ((w == c.displayWidth && h == c.displayHeight) || c.displayWidth == 0 || c.displayHeight == 0) return 0;
  const double sx = static_cast<double>(c.displayWidth) / w;
  const double sy = static_cast<double>(c.displayHeight) / h;
  c.host.x = floorTruncated(c.creationX / sx);
  c.host.y = floorTruncated(c.creationY / sy);
  c.host.width = floorTruncated(c.baseWidth / sx);
  c.host.height = floorTruncated(c.baseHeight / sy);
  return 0;
}

// "GetMaterial(": the frame, the index through the cursor, the record's address.
int32_t OMBRIX_STDCALL floorGetMaterial(void* runData, int32_t word) {
  auto& c = *static_cast<MaterialsRunData*>(runData);
  if (!created(c)) return 0;
  ParamCursor& cursor = *c.cursor;
  const FetchParamRoutine saved = cursor.fetch;
  cursor.fetch = floorFetchFirst<MaterialsRunData>;
  const int32_t index = cursor.fetch(cursor.object, word, int32_t(ParamKind::Integer));
  const MaterialRecord* m = c.materials->at(index);
  cursor.fetch = saved;
  return m != nullptr ? ref(m) : -1;
}

// "Set Material %0's Shininess to %1": both parameters, then the store.
int32_t OMBRIX_STDCALL floorSetShininess(void* runData, int32_t, int32_t) {
  auto& c = *static_cast<MaterialsRunData*>(runData);
  if (!created(c)) return 0;
  const int32_t index = floorFetchInteger(c.host);
  const float value = floorFetchFloat(c.host);
  if (MaterialRecord* m = c.materials->at(index)) m->shininess = value;
  return 0;
}

// ---- The scenes ------------------------------------------------------------------------

// A primitive (transposing 2D X and Y onto 3D X and Y) and a camera (window scaling on),
// both attached to an engine, in a list of `objects` live objects with the engine last.
struct NodeScene {
  static constexpr int kSetXCoordinate = 3;  // action "Set X Coordinate to %0"
  static constexpr int kXPosition = 1;       // expression "XPosition("
  static constexpr int kCompareX = 2;        // condition "X position of %o %0"

  explicit NodeScene(int objects) : host(Host::Options{.capacity = objects}) {
    host.setDisplaySize(640, 480);
    host.setClientSize(1280, 960);
    host.setWindowStretch(true);
    host::Plugin& prim = host.load(pluginPath("ombrix_primitive"));
    host::Plugin& cam = host.load(pluginPath("ombrix_camera"));

    primitive::PrimitiveEditData primEdit{};
    primEdit.transposeMode = int16_t(primitive::TransposeMode::XtoX_YtoY);
    primEdit.node.visible = 1;
    primitive = reinterpret_cast<PrimitiveRunData*>(host.create(prim, primEdit, {.x = 100, .y = 40}));
    camera::CameraEditData camEdit{};
    camEdit.width = 200;
    camEdit.height = 100;
    camera = reinterpret_cast<CameraRunData*>(host.create(cam, camEdit, {.x = 100, .y = 40}));
    for (int i = 3; i < objects; ++i) host.createBlank();
    engine = reinterpret_cast<EngineObject*>(host.create(engineKind));

    host.action(primitive, 0, {Param::object(engine)});  // "Add to Ombrix Engine (%0)"
    host.action(camera, 0, {Param::object(engine)});     // "Add to Ombrix Engine (%0) stack"
    serveParameters(host);
    header = &host.runHeader();

    const host::RoutineTables primRoutines = prim.routines();
    path = {primRoutines.actions[kSetXCoordinate], primRoutines.expressions[kXPosition],
            primRoutines.conditions[kCompareX], exported<HandleFn>(prim, "HandleRunObject"),
            exported<HandleFn>(cam, "HandleRunObject")};
  }

  // The paths and their floors, both called the way the host calls: through an address.
  using HandleFn = HandleRunObjectEntry*;
  struct Routines {
    ActionRoutine setX;
    ExpressionRoutine xPosition;
    ConditionRoutine compareX;
    HandleFn primitiveFrame;
    HandleFn cameraFrame;
  };
  BenchEngine engineKind;  // outlives the host's objects
  Host host;
  const RunHeader* header = nullptr;
  PrimitiveRunData* primitive = nullptr;
  CameraRunData* camera = nullptr;
  EngineObject* engine = nullptr;
  Routines path{};
  Routines floor{floorSetX, floorXPosition, floorCompareX, floorPrimitiveFrame, floorCameraFrame};
};

// A material cache holding `count` materials; the index served is the last one.
struct CacheScene {
  static constexpr int kAddNewMaterial = 0;  // action "Add New Material (%0)"
  static constexpr int kSetShininess = 127;  // action "Set Material %0's Shininess to %1"
  static constexpr int kGetMaterial = 0;     // expression "GetMaterial("

  explicit CacheScene(int count) : host(Host::Options{.capacity = 10}) {
    host::Plugin& lib = host.load(pluginPath("ombrix_materials"));
    cache = reinterpret_cast<MaterialsRunData*>(host.create(lib, materials::MaterialsEditData{}));
    for (int i = 1; i < 10; ++i) host.createBlank();
    for (int i = 0; i < count; ++i) host.action(cache, kAddNewMaterial, {"material"});
    serveParameters(host);
    last = count - 1;
    const host::RoutineTables routines = lib.routines();
    path = {routines.actions[kSetShininess], routines.expressions[kGetMaterial]};
  }

  struct Routines {
    ActionRoutine setShininess;
    ExpressionRoutine getMaterial;
  };

  Host host;
  MaterialsRunData* cache = nullptr;
  int32_t last = 0;
  Routines path{};
  Routines floor{floorSetShininess, floorGetMaterial};
};

// Built once per size and kept: Google Benchmark runs a case several times. Released
// by main, before the platform stand-ins' own statics go.
template <class Scene>
std::map<int, std::unique_ptr<Scene>>& builtScenes() {
  static std::map<int, std::unique_ptr<Scene>> built;
  return built;
}
template <class Scene>
Scene& scene(int size) {
  std::unique_ptr<Scene>& s = builtScenes<Scene>()[size];
  if (s == nullptr) s = std::make_unique<Scene>(size);
  return *s;
}
void releaseScenes() {
  builtScenes<NodeScene>().clear();
  builtScenes<CacheScene>().clear();
}

// ---- The cases -----------------------------------------------------------------------

// The scene of the case being measured, found before its loop (a map lookup in every
// call would be measured with it).
NodeScene* gNodes = nullptr;
CacheScene* gCache = nullptr;

void prepareNodes(int size) { gNodes = &scene<NodeScene>(size); }
void prepareCache(int size) {
  gCache = &scene<CacheScene>(size);
  gServedIndex = gCache->last;
}

void walkOnly() { benchmark::DoNotOptimize(walkFinds(*gNodes->header, gNodes->engine)); }
void setterPath() { gNodes->path.setX(gNodes->primitive, 0, 0); }
void setterFloor() { gNodes->floor.setX(gNodes->primitive, 0, 0); }
void expressionPath() { benchmark::DoNotOptimize(gNodes->path.xPosition(gNodes->primitive, 0)); }
void expressionFloor() { benchmark::DoNotOptimize(gNodes->floor.xPosition(gNodes->primitive, 0)); }
void conditionPath() { benchmark::DoNotOptimize(gNodes->path.compareX(gNodes->primitive, 0, 0)); }
void conditionFloor() { benchmark::DoNotOptimize(gNodes->floor.compareX(gNodes->primitive, 0, 0)); }
void primitiveFramePath() { benchmark::DoNotOptimize(gNodes->path.primitiveFrame(gNodes->primitive)); }
void primitiveFrameFloor() { benchmark::DoNotOptimize(gNodes->floor.primitiveFrame(gNodes->primitive)); }
void cameraFramePath() { benchmark::DoNotOptimize(gNodes->path.cameraFrame(gNodes->camera)); }
void cameraFrameFloor() { benchmark::DoNotOptimize(gNodes->floor.cameraFrame(gNodes->camera)); }
void getMaterialPath() { benchmark::DoNotOptimize(gCache->path.getMaterial(gCache->cache, 0)); }
void getMaterialFloor() { benchmark::DoNotOptimize(gCache->floor.getMaterial(gCache->cache, 0)); }
void setShininessPath() { gCache->path.setShininess(gCache->cache, 0, 0); }
void setShininessFloor() { gCache->floor.setShininess(gCache->cache, 0, 0); }
void nothing() {}

struct Family {
  const char* path;
  void (*prepare)(int size);
  void (*pathCall)();
  void (*floorCall)();
  bool walks;  // the path sends to the engine, so it walks the list
  std::vector<int> sizes;
};

const std::vector<Family>& families() {
  // clang-format off
  static const std::vector<Family> kFamilies = {
    //  path                              prepare       path                 floor                 walks  sizes
    {"node setter \"Set X Coordinate to %0\"", prepareNodes, setterPath,         setterFloor,         true,  {10, 1000, 10000}},
    {"node expression \"XPosition(\"",       prepareNodes, expressionPath,     expressionFloor,     true,  {10, 1000, 10000}},
    {"node condition \"X position of %o %0\"", prepareNodes, conditionPath,    conditionFloor,      true,  {10, 1000, 10000}},
    {"primitive frame, transposed",          prepareNodes, primitiveFramePath, primitiveFrameFloor, true,  {10, 1000, 10000}},
    {"camera frame, window scaled",          prepareNodes, cameraFramePath,    cameraFrameFloor,    false, {10, 10000}},
    {"\"GetMaterial(\"",                     prepareCache, getMaterialPath,    getMaterialFloor,    false, {1, 100000}},
    {"material setter, shininess",           prepareCache, setShininessPath,   setShininessFloor,   false, {1, 100000}},
  };
  // clang-format on
  return kFamilies;
}

// ---- Measuring -----------------------------------------------------------------------

struct Cost {
  // clang-format off
  double perCall = 0;       // nanoseconds or instructions
  double allocations = 0;   // per call
  // clang-format on
};
using Costs = std::map<std::string, Cost>;  // by case name

std::string caseName(const Family& f, const char* role, int size) {
  return std::string(f.path) + "/" + role + "/" + std::to_string(size);
}

template <class F>
void forEachCase(F&& f) {
  for (const Family& family : families()) {
    for (int size : family.sizes) {
      f(family, "path", size, family.pathCall);
      f(family, "floor", size, family.floorCall);
      if (family.walks) f(family, "walk", size, walkOnly);
    }
  }
}

// Google Benchmark's runs, kept by name for the ratios.
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  explicit KeepingReporter(Costs& costs) : costs_(costs) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto found = run.counters.find("allocations");
      costs_[run.benchmark_name()] =
          Cost{run.GetAdjustedCPUTime(), found != run.counters.end() ? double(found->second) : 0};
    }
  }

 private:
  Costs& costs_;
};

void registerTimedCases() {
  forEachCase([](const Family& family, const char* role, int size, void (*call)()) {
    benchmark::RegisterBenchmark(caseName(family, role, size).c_str(), [&family, size, call](benchmark::State& state) {
      family.prepare(size);
      const int64_t before = gAllocations;
      for (auto _ : state) call();
      state.counters["allocations"] =
          benchmark::Counter(double(gAllocations - before), benchmark::Counter::kAvgIterations);
    });
  });
}

// Under callgrind: instructions and allocations of kCalls calls, the instructions read
// from the dump the request wrote.
constexpr int kCalls = 256;
int gDumps = 0;

struct Count {
  double instructions;
  int64_t allocations;
};

Count countOf(void (*call)(), const std::string& label) {
  const int64_t before = gAllocations;
  CALLGRIND_ZERO_STATS;
  for (int i = 0; i < kCalls; ++i) call();
  CALLGRIND_DUMP_STATS_AT(label.c_str());
  const int64_t allocations = gAllocations - before;
  const std::string file = "callgrind.out." + std::to_string(getpid()) + "." + std::to_string(++gDumps);
  std::ifstream in(file);
  std::string line;
  double total = -1;
  while (std::getline(in, line))
    if (line.rfind("summary: ", 0) == 0) total = std::stod(line.substr(9));
  std::remove(file.c_str());
  if (total < 0) {
    std::fprintf(stderr, "bench_paths: no counts in %s (run with callgrind's default output file)\n", file.c_str());
    std::exit(2);
  }
  return Count{total, allocations};
}

Costs countInstructions() {
  Costs costs;
  forEachCase([&costs](const Family& family, const char* role, int size, void (*call)()) {
    family.prepare(size);
    const std::string name = caseName(family, role, size);
    call();  // the first call settles what a first call does (lazy binding)
    const Count calls = countOf(call, name);
    const Count loop = countOf(nothing, name + " (loop)");
    costs[name] = Cost{(calls.instructions - loop.instructions) / kCalls, double(calls.allocations) / kCalls};
  });
  return costs;
}

// ---- The ratios ----------------------------------------------------------------------

// Every path within 1.15 of its floor at the smallest size, and within 1.005 of the
// walk at the largest, with no allocation.
constexpr double kFloorBound = 1.15;
constexpr double kWalkBound = 1.005;

// The bounds are judged on instruction counts only: times on a shared machine vary
// by more than the margins.
bool printRatios(const Costs& costs, const char* unit, bool judge) {
  bool allWithin = true;
  std::printf("\n%-42s %7s %10s %10s %10s %8s %8s %7s  %s\n", "path", "size", unit, "floor", "walk", "/floor", "/walk",
              "allocs", "bounds");
  for (const Family& family : families()) {
    for (int size : family.sizes) {
      const Cost path = costs.at(caseName(family, "path", size));
      const Cost floor = costs.at(caseName(family, "floor", size));
      const double toFloor = path.perCall / floor.perCall;
      std::string verdict;
      bool within = path.allocations == 0;
      if (size == family.sizes.front()) {
        within = within && toFloor <= kFloorBound;
        verdict = "floor <= 1.15";
      }
      char walkCost[16] = "-";
      char toWalkText[16] = "-";
      if (family.walks) {
        const Cost walk = costs.at(caseName(family, "walk", size));
        const double toWalk = path.perCall / walk.perCall;
        std::snprintf(walkCost, sizeof walkCost, "%.1f", walk.perCall);
        std::snprintf(toWalkText, sizeof toWalkText, "%.4f", toWalk);
        if (size == family.sizes.back()) {
          within = within && toWalk <= kWalkBound;
          verdict = "walk <= 1.005";
        }
      }
      if (!verdict.empty()) verdict += within ? "  ok" : "  OVER";
      else if (!within) verdict = "allocates";
      if (!judge) verdict.clear();
      allWithin = allWithin && within;
      std::printf("%-42s %7d %10.1f %10.1f %10s %8.4f %8s %7.2f  %s\n", family.path, size, path.perCall, floor.perCall,
                  walkCost, toFloor, toWalkText, path.allocations, verdict.c_str());
    }
  }
  return allWithin;
}

}  // namespace

int main(int argc, char** argv) {
  const bool instructions =
      std::any_of(argv + 1, argv + argc, [](const char* a) { return std::string(a) == "--instructions"; });
  if (instructions) {
    if (!RUNNING_ON_VALGRIND) {
      std::fprintf(stderr, "usage: valgrind --tool=callgrind %s --instructions\n", argv[0]);
      return 2;
    }
    const bool within = printRatios(countInstructions(), "instr", true);
    releaseScenes();
    return within ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  registerTimedCases();
  Costs costs;
  KeepingReporter reporter(costs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  releaseScenes();
  // A filtered run has no ratios to print.
  bool complete = true;
  forEachCase([&](const Family& family, const char* role, int size, void (*)()) {
    complete = complete && costs.contains(caseName(family, role, size));
  });
  if (complete) {
    printRatios(costs, "ns", false);
    std::printf("Times vary from run to run; the bounds are judged on instruction counts (--instructions).\n");
  }
  return 0;
}
