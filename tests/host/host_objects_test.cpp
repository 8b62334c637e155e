// Loading, the object list, frames, events and the host's records.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/host/probe_test.h"

namespace probe {
namespace {

using ombrix::HostHeader;
using ombrix::ObjectSlot;
using ombrix::host::Host;
using ombrix::host::Param;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST_F(ProbeTest, LoadAttachesTheLibraryAndReadsItsRunInfos) {
  EXPECT_EQ(log().attached, 1);
  EXPECT_EQ(lib.dllMainResult(), 1);
  EXPECT_EQ(lib.runInfosResult(), 1);
  const ombrix::RunInfos& info = lib.runInfos();
  EXPECT_EQ(info.identifier, kIdentifier);
  EXPECT_EQ(info.conditionCount, kConditionCount);
  EXPECT_EQ(info.actionCount, kActionCount);
  EXPECT_EQ(info.expressionCount, kExpressionCount);
  EXPECT_EQ(info.editDataSize, sizeof(EditData));
  // The probe writes every field but byte 25, which keeps the host's poison.
  EXPECT_EQ(lib.runInfosBytes()[25], ombrix::host::Plugin::kRunInfosPoison);
  EXPECT_EQ(lib.runInfosBytes()[24], 100);
  // The tables were built at attach, before the host asked for them.
  const ombrix::host::RoutineTables tables = lib.routines();
  ASSERT_NE(tables.conditions, nullptr);
  EXPECT_NE(tables.conditions[0], nullptr);
  EXPECT_EQ(tables.conditions[kConditionCount], nullptr);
  EXPECT_NE(lib.symbol("GetInfos"), nullptr);
  EXPECT_EQ(lib.symbol("NoSuchExport"), nullptr);
}

TEST(HostLoading, UnloadDetachesThenCloses) {
  Host host;
  ombrix::host::Plugin& lib = host.load(OMBRIX_PROBE_PLUGIN);
  HostHeader* object = host.create(lib);
  // Holding a reference of our own keeps the library mapped, so its log stays readable.
  void* keep = dlopen(OMBRIX_PROBE_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(keep, nullptr);
  Log& log = *reinterpret_cast<LogExport>(dlsym(keep, "ProbeLog"))();
  const int detachedBefore = log.detached;

  host.unload(lib);  // refused: an object of it lives
  ASSERT_EQ(host.errors().size(), 1u);
  EXPECT_THAT(host.errors()[0], HasSubstr("still live"));
  EXPECT_EQ(log.detached, detachedBefore);
  host.clearErrors();

  host.destroy(object);
  host.unload(lib);
  EXPECT_EQ(log.detached, detachedBefore + 1);
  EXPECT_TRUE(host.errors().empty());
  dlclose(keep);
  EXPECT_THROW(host.load("/nonexistent/probe.so"), std::runtime_error);
}

TEST_F(ProbeTest, CreationFillsTheHeaderAndHandsOverEditDataAndCreateInfo) {
  HostHeader* first = host.createBlank(Host::kPlainRunDataSize, {.x = 5, .y = -6});  // slot 0, creation number 1
  EXPECT_EQ(first->x, 5);                                                            // the host places its own objects
  EXPECT_EQ(first->y, -6);
  RunData* p = make({.handleResult = 2, .value = -7, .reserved8 = {}}, {.x = 30, .y = -40});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->header.objectNumber, 1);
  EXPECT_EQ(p->header.creationNumber, 2);
  EXPECT_EQ(p->header.runHeader, &host.runHeader());
  // The start position reaches a plug-in's header only through its CreateRunObject,
  // which the probe's leaves alone.
  EXPECT_EQ(p->header.x, Host::kUnplaced);
  EXPECT_EQ(p->header.y, Host::kUnplaced);
  EXPECT_EQ(p->header.width, Host::kUnplaced);
  EXPECT_EQ(p->header.height, Host::kUnplaced);
  EXPECT_EQ(p->createX, 30);
  EXPECT_EQ(p->createY, -40);
  EXPECT_EQ(p->handleResult, 2);
  EXPECT_EQ(p->value, -7);
  EXPECT_EQ(p->gotInt, 0);  // zero-filled
  EXPECT_EQ(host.runDataSize(p), static_cast<int32_t>(sizeof(RunData)));
  EXPECT_EQ(host.fixedValue(p), 0x00020001);
  EXPECT_EQ(host.kindOf(p), &lib);

  // Creation numbers fill the high half of the FixedValue, also past 0x7FFF.
  host.setNextCreationNumber(0x8001);
  HostHeader* blank = host.createBlank(300);
  EXPECT_EQ(host.fixedValue(blank), static_cast<int32_t>(0x80010002));
  EXPECT_EQ(host.findByFixedValue(static_cast<int32_t>(0x80010002)), blank);
  EXPECT_EQ(host.findByFixedValue(0x00090009), nullptr);
  EXPECT_EQ(host.runDataSize(blank), 300);
}

TEST_F(ProbeTest, ObjectListFreesSlotsAndReusesThem) {
  ombrix::RunHeader& rh = host.runHeader();
  ObjectSlot* const list = rh.objectList;
  RunData* a = make();
  RunData* b = make();
  RunData* c = make();
  EXPECT_EQ(rh.objectCount, 3);
  EXPECT_EQ(list[1].object, &b->header);

  const int destroyedBefore = log().destroyed;
  host.destroy(b);
  EXPECT_EQ(log().destroyed, destroyedBefore + 1);
  EXPECT_EQ(log().lastFast, 0);
  EXPECT_EQ(list[1].object, nullptr);
  EXPECT_EQ(rh.objectCount, 2);
  EXPECT_FALSE(host.isLive(b));

  RunData* d = make();
  EXPECT_EQ(rh.objectList, list);  // the list never moves
  EXPECT_EQ(list[1].object, &d->header);
  EXPECT_EQ(d->header.objectNumber, 1);
  EXPECT_EQ(d->header.creationNumber, 4);
  EXPECT_EQ(rh.objectCount, 3);

  // A scan as the plug-ins do it: skip free slots, stop after ObjectCount live ones.
  host.destroy(a);
  std::vector<HostHeader*> seen;
  for (int32_t i = 0, live = 0; live < rh.objectCount; ++i)
    if (list[i].object != nullptr) seen.push_back(list[i].object), ++live;
  EXPECT_THAT(seen, ElementsAre(&d->header, &c->header));
  EXPECT_THAT(host.liveObjects(), ElementsAre(&d->header, &c->header));

  host.destroy(a);
  expectErrors({"is not live"});
}

TEST(HostObjects, FullListRefusesCreation) {
  Host host(Host::Options{.capacity = 2});
  EXPECT_NE(host.createBlank(), nullptr);
  EXPECT_NE(host.createBlank(), nullptr);
  EXPECT_EQ(host.createBlank(), nullptr);
  ASSERT_EQ(host.errors().size(), 1u);
  EXPECT_THAT(host.errors()[0], HasSubstr("full (the frame holds at most 2 objects)"));
  EXPECT_EQ(host.runHeader().objectCount, 2);
}

// A frame holds thousands of objects: every one is in the list a plug-in scans, and a
// slot freed in the middle is taken again.
TEST(HostObjects, TheListHoldsAFramesWorthOfObjects) {
  Host host;
  EXPECT_EQ(host.capacity(), Host::kDefaultCapacity);
  std::vector<HostHeader*> made;
  for (int i = 0; i < 3000; ++i) made.push_back(host.createBlank(sizeof(HostHeader)));
  ASSERT_TRUE(host.errors().empty()) << host.errors()[0];
  host.destroy(made[1500]);
  HostHeader* again = host.createBlank(sizeof(HostHeader));
  EXPECT_EQ(again->objectNumber, 1500);
  const auto& rh = host.runHeader();
  int32_t seen = 0;
  for (int32_t i = 0, live = 0; live < rh.objectCount; ++i)
    if (rh.objectList[i].object != nullptr) ++live, seen = i;
  EXPECT_EQ(rh.objectCount, 3000);
  EXPECT_EQ(seen, 2999);
  EXPECT_EQ(host.liveObjects().size(), 3000u);
}

TEST_F(ProbeTest, HandlerResultOneMeansNotCalledAgain) {
  struct Case {
    int32_t result;
    int calls;
  } cases[] = {{0, 3}, {1, 1}, {2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    RunData* p = make({.handleResult = c.result, .value = 0, .reserved8 = {}});
    host.frame(3);
    EXPECT_EQ(p->handleCalls, c.calls);
    EXPECT_EQ(host.handlerCalls(p), c.calls);
    EXPECT_EQ(host.handlerStopped(p), c.result == 1);
    host.destroy(p);
  }
  RunData* odd = make({.handleResult = 7, .value = 0, .reserved8 = {}});
  host.frame();
  EXPECT_EQ(odd->handleCalls, 1);
  expectErrors({"returned 7"});
}

TEST_F(ProbeTest, RaisedEventRunsHandlersWithTheFlagSet) {
  using ombrix::kRaisingEvent;
  RunData* p = make();
  p->header.flags = 0x0100;  // a bit of the host's that must survive
  std::vector<uint16_t> seen;
  auto noteFlags = [&] {
    p->flagsInEvent = 0xFFFD;  // poison without the bit
    host.condition(p, n(Condition::OnEvent));
    seen.push_back(p->flagsInEvent & kRaisingEvent);
  };
  // The event of condition 0 raises the one of condition 2 from inside its handler;
  // after the inner event the bit is still set for the outer one.
  host.onEvent(p, n(Condition::OnEvent), [&] {
    noteFlags();
    host.action(p, n(Action::RaiseEvent), {n(Condition::CollidedWith)});
    noteFlags();
  });
  host.onEvent(p, n(Condition::CollidedWith), noteFlags);

  host.action(p, n(Action::RaiseEvent), {n(Condition::OnEvent)});
  EXPECT_THAT(seen, ElementsAre(kRaisingEvent, kRaisingEvent, kRaisingEvent));
  EXPECT_EQ(p->header.flags, 0x0100);
  ASSERT_EQ(host.events().size(), 2u);
  EXPECT_EQ(host.events()[0].condition, n(Condition::OnEvent));
  EXPECT_EQ(host.events()[0].handlersRun, 1);
  EXPECT_EQ(host.events()[1].condition, n(Condition::CollidedWith));
  EXPECT_EQ(host.events()[1].object, p);
  EXPECT_EQ(host.events()[1].zero, 0);

  // An event without handlers is recorded all the same; one of another object runs
  // nothing of this one.
  RunData* q = make();
  host.action(q, n(Action::RaiseEvent), {n(Condition::OnEvent)});
  ASSERT_EQ(host.events().size(), 3u);
  EXPECT_EQ(host.events()[2].handlersRun, 0);
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ProbeTest, AnEventThatRaisesItselfEndsAtTheDepthBound) {
  using ombrix::host::Host;
  RunData* p = make();
  int handled = 0;
  // Each handler raises the same event again, as a collision event that makes its node
  // report its collisions again does.
  host.onEvent(p, n(Condition::OnEvent), [&] {
    ++handled;
    host.action(p, n(Action::RaiseEvent), {n(Condition::OnEvent)});
  });
  host.action(p, n(Action::RaiseEvent), {n(Condition::OnEvent)});
  EXPECT_EQ(handled, Host::kMaxEventDepth);
  ASSERT_EQ(host.events().size(), size_t(Host::kMaxEventDepth) + 1);
  EXPECT_TRUE(host.events().back().refused);
  EXPECT_EQ(host.events().back().handlersRun, 0);
  EXPECT_FALSE(host.events().front().refused);
  ASSERT_TRUE(host.tooDeepEvent().has_value());
  EXPECT_EQ(host.tooDeepEvent()->object, p);
  EXPECT_EQ(host.tooDeepEvent()->condition, n(Condition::OnEvent));
  EXPECT_EQ(p->header.flags & ombrix::kRaisingEvent, 0);
  expectErrors({"64 deep"});
  // The object is free again: nothing of the nested calls is left running.
  host.destroy(p);
  EXPECT_FALSE(host.isLive(p));
}

// The host tells a watcher whose routine it enters, before the routine runs, nested
// expressions too; which routines are under way while an event they raised runs; and
// how many objects it has destroyed.
TEST_F(ProbeTest, TheHostSaysWhoseRoutinesRunAndWhichAreUnderWay) {
  std::vector<const void*> entered;
  host.onRoutine([&](const void* object) { entered.push_back(object); });
  RunData* p = make();
  RunData* q = make();
  EXPECT_THAT(entered, ElementsAre(p, q));  // CreateRunObject

  entered.clear();
  host.action(p, n(Action::SetValue), {Param::expression(q, n(Expression::Sum), {2, 3})});
  EXPECT_THAT(entered, ElementsAre(p, q));
  EXPECT_EQ(p->value, 5);
  EXPECT_TRUE(host.runningObjects().empty());

  std::vector<const void*> underWay;
  host.onEvent(p, n(Condition::OnEvent), [&] {
    underWay.assign(host.runningObjects().begin(), host.runningObjects().end());
    host.action(q, n(Action::SetValue), {7});
  });
  entered.clear();
  host.action(p, n(Action::RaiseEvent), {n(Condition::OnEvent)});
  EXPECT_THAT(underWay, ElementsAre(p));
  EXPECT_THAT(entered, ElementsAre(p, q));

  entered.clear();
  host.frame();
  EXPECT_THAT(entered, ElementsAre(p, q));  // the handlers; the display step runs none of theirs

  const uint64_t before = host.destructions();
  entered.clear();
  host.destroy(q);
  EXPECT_THAT(entered, ElementsAre(q));
  EXPECT_EQ(host.destructions(), before + 1);
  host.onRoutine(nullptr);
  host.action(p, n(Action::SetValue), {1});
  EXPECT_EQ(entered.size(), 1u);
}

TEST_F(ProbeTest, SurfaceAndPlainObjects) {
  int first = 0;
  int third = 0;
  auto* surface = reinterpret_cast<ombrix::SurfaceObject*>(host.createSurface({&first, nullptr, &third}));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->imageCount(surface), 3);
  struct Case {
    int32_t image;
    void* surface;
  } cases[] = {{0, &first}, {1, nullptr}, {2, &third}, {3, nullptr}, {-1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    EXPECT_EQ(surface->imageSurface(surface, c.image), c.surface);
  }
  host.setSurfaceImages(surface, {});
  EXPECT_EQ(surface->imageCount(surface), 0);

  // A plain object offers nothing: no ACEs, no routines.
  HostHeader* plain = host.createBlank(700);
  host.action(plain, 0);
  expectErrors({"has 0 actions"});
  host.setSurfaceImages(plain, {});
  expectErrors({"not a Surface object"});
}

TEST(HostRecords, RunHeaderRecordsAndFileRoutines) {
  Host host;
  ombrix::RunHeader& rh = host.runHeader();
  EXPECT_EQ(rh.window, Host::kDefaultWindow);
  host.setWindow(0x77);
  EXPECT_EQ(rh.window, 0x77);
  EXPECT_NE(rh.application, 0);
  ASSERT_EQ(rh.settings, &host.settings());
  host.setWindowStretch(true);
  EXPECT_EQ(rh.settings->options & ombrix::kWindowStretch, ombrix::kWindowStretch);
  host.setWindowStretch(false);
  EXPECT_EQ(rh.settings->options, 0);
  ASSERT_EQ(rh.services, &host.services());

  char path[] = "/tmp/ombrix_host_test_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "abcde", 5), 5);
  close(fd);

  char name[260] = {};
  std::strcpy(name, path);
  uint32_t size = 0xDEADBEEF;
  const int32_t handle = rh.services->openFile(name, &size, 0);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(size, 5u);
  char bytes[5];
  EXPECT_EQ(read(handle, bytes, 5), 5);
  EXPECT_EQ(std::string(bytes, 5), "abcde");
  EXPECT_EQ(Host::openFileCount(), 1);
  rh.services->closeFile(handle);
  EXPECT_EQ(Host::openFileCount(), 0);
  unlink(path);

  struct Case {
    const char* label;
    std::string name;
  } cases[] = {
      {"missing file", "/nonexistent/file"}, {"a directory", "/tmp"}, {"no terminator", std::string(260, 'a')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    char buffer[260];
    std::memcpy(buffer, c.name.c_str(), std::min<size_t>(c.name.size() + 1, sizeof buffer));
    size = 0xDEADBEEF;
    EXPECT_EQ(rh.services->openFile(buffer, &size, 0), -1);
    EXPECT_EQ(size, 0xDEADBEEF);
  }
  // CloseFile closes only what OpenFile gave out.
  rh.services->closeFile(0);
  EXPECT_NE(fcntl(0, F_GETFD), -1);
  ASSERT_EQ(host.errors().size(), 1u);
  EXPECT_THAT(host.errors()[0], HasSubstr("not a handle"));
}

}  // namespace
}  // namespace probe
