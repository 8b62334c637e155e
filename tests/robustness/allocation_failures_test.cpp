// Heap exhaustion: every action that allocates, run with its first allocation failing,
// then its second, and so on until it goes through. Each failed run must leave the
// object exactly as it was, send nothing, make or free no image and raise nothing; the
// sanitizer build's leak checker sees anything a failed run kept.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "materials/layout.h"
#include "sky/layout.h"
#include "tests/images/image_files.h"
#include "tests/robustness/failing_allocator.h"
#include "tests/robustness/frame.h"

namespace ombrix::robustness {
namespace {

using host::Param;

// What of an object is ours: its RunData past the host's header (the host rewrites the
// header's flags at every expression), and what `owned` appends of the lists it owns.
using Owned = std::function<void(std::vector<uint8_t>& out, const void* object)>;

void append(std::vector<uint8_t>& out, const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), p, p + size);
}
void appendText(std::vector<uint8_t>& out, const char* text) {
  if (text == nullptr) out.push_back(0xFF);
  else append(out, text, std::strlen(text) + 1);
}

void appendCache(std::vector<uint8_t>& out, const void* object) {
  const auto& c = *static_cast<const materials::MaterialsRunData*>(object);
  for (int32_t i = 0; i < c.materials->count(); ++i) {
    const materials::MaterialRecord& m = *c.materials->at(i);
    append(out, &m, sizeof m);
    appendText(out, m.vertexShaderText);
    appendText(out, m.pixelShaderText);
  }
  append(out, c.loadedImages->data(), c.loadedImages->size() * sizeof(uint16_t));
}

void appendSky(std::vector<uint8_t>& out, const void* object) {
  const auto& s = *static_cast<const sky::SkyRunData*>(object);
  append(out, s.loadedImages->data(), s.loadedImages->size() * sizeof(uint16_t));
}

class AllocationFailures : public Frame, public ::testing::Test {
 protected:
  std::vector<uint8_t> snapshot(const void* object, const Owned& owned) {
    std::vector<uint8_t> out;
    const auto* bytes = static_cast<const uint8_t*>(object);
    append(out, bytes + sizeof(HostHeader), size_t(host.runDataSize(object)) - sizeof(HostHeader));
    if (owned) owned(out, object);
    return out;
  }

  // Runs `call` with the plug-ins' allocation 0, 1, 2, ... failing until it goes
  // through, checking every failed run; the number of allocations it made.
  long allocationsOf(const void* object, const std::function<host::Call()>& call, const Owned& owned = {}) {
    for (long n = 0;; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
      const std::vector<uint8_t> before = snapshot(object, owned);
      const int32_t images = host.imageCount();
      engine.clearRecords();
      host.clearEvents();
      failPluginAllocation(n);
      const host::Call result = call();
      const int failures = failedPluginAllocations();
      failPluginAllocation(-1);
      EXPECT_TRUE(result.ok());
      if (failures == 0) return n;
      EXPECT_EQ(snapshot(object, owned), before);
      EXPECT_TRUE(engine.commands().empty());
      EXPECT_EQ(host.imageCount(), images);
      EXPECT_TRUE(host.events().empty());
      if (n == 100 || ::testing::Test::HasFailure()) return -1;
    }
  }

  struct Case {
    const char* name;
    const void* object;
    std::function<host::Call()> call;
    Owned owned;
    bool allocates;  // false: the action allocates nothing of its own
  };
  void runAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const long allocations = allocationsOf(c.object, c.call, c.owned);
      if (c.allocates) EXPECT_GT(allocations, 0);
      else EXPECT_EQ(allocations, 0);
    }
  }

  engine::RecordingEngine engine{host};
  std::string imageFile = testimages::writePng("allocations.png", testimages::pattern(2, 2, false, 9));
};

TEST_F(AllocationFailures, MaterialCacheActionsChangeNothingWhenMemoryRunsOut) {
  HostHeader* cache = host.create(materialsLib);
  HostHeader* surface = host.createSurface({first.storage});
  const int32_t engineValue = engine.fixedValue();
  engine.callShaderConstants(cache, 0, 0, 77);  // constants now go to this engine
  auto act = [&](int number, std::vector<Param> params) {
    return [=, this] { return host.action(cache, number, params); };
  };
  runAll({
      {"Add New Material", cache, act(0, {"first"}), appendCache, true},
      {"Add New Material, again", cache, act(0, {"second"}), appendCache, true},
      {"Load shaders from strings", cache, act(199, {0, "vertex text", "pixel text"}), appendCache, true},
      {"Copy Material (two shader texts)", cache, act(1, {0, 1}), appendCache, true},
      {"Load the first texture from a file", cache, act(22, {0, imageFile, engineValue}), appendCache, true},
      {"Load it again (the first image is released)", cache, act(22, {1, imageFile, engineValue}), appendCache, false},
      {"Load the first texture from a Surface object", cache, act(232, {1, host.fixedValue(surface), 0, engineValue}),
       appendCache, false},
      {"Remove Material", cache, act(2, {0}), appendCache, true},
      {"Custom vertex constant", cache, act(224, {"v", "1,2,3"}), appendCache, true},
      {"Matrix vertex constant", cache, act(222, {"m", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"}), appendCache, false},
  });
  EXPECT_EQ(engine.count(EngineCommand::SetVertexShaderConstant), 1u);  // the matrix, the last one
}

TEST_F(AllocationFailures, SkyLoadsChangeNothingWhenMemoryRunsOut) {
  HostHeader* sky = host.create(skyLib);
  ASSERT_TRUE(host.action(sky, 0, {Param::object(engine.runData())}).ok());
  HostHeader* surface = host.createSurface({first.storage});
  auto act = [&](int number, std::vector<Param> params) {
    return [=, this] { return host.action(sky, number, params); };
  };
  runAll({
      {"Load Top Image from a file", sky, act(5, {imageFile}), appendSky, true},
      {"Load Top Image from a Surface object", sky, act(7, {host.fixedValue(surface), 0}), appendSky, false},
  });
}

TEST_F(AllocationFailures, NodeAndCameraRoutinesChangeNothingWhenMemoryRunsOut) {
  HostHeader* primitive = host.create(primitiveLib);
  ASSERT_TRUE(host.action(primitive, 0, {Param::object(engine.runData())}).ok());
  HostHeader* camera = host.create(cameraLib);
  ASSERT_TRUE(host.action(camera, 0, {Param::object(engine.runData())}).ok());
  engine.onCommand(EngineCommand::GetCameraStackIndices, [](const EngineMessage& m, EngineReply*) {
    auto* text = fromRef<char>(m.ref92);
    std::memcpy(text, "0,1", 4);
    std::memcpy(text + 16, "\3\0\0\0", 4);
  });
  // The primitive's slots, read through "ALoadedMaterial(".
  Owned slots = [&](std::vector<uint8_t>& out, const void*) {
    for (int32_t i = 0; i < 12; ++i) {
      const int32_t handle = host.expression(primitive, 31, {i}).asInt();
      append(out, &handle, sizeof handle);
    }
  };
  runAll({
      // clang-format off
      {"Load Material into index 9 (the list grows)", primitive, [&] { return host.action(primitive, 42, {5, 9}); },
       slots, true},
      {"CameraEngineStackIndicies$(", camera, [&] { return host.expression(camera, 0, {engine.fixedValue()}); }, {},
       // clang-format on
       false},
  });
}

// A creation that runs out of memory leaves an inert object: nothing of it is kept, its
// routines give their neutral results, and destroying it sends and frees nothing.
TEST_F(AllocationFailures, ACreationThatRunsOutOfMemoryLeavesAnInertObject) {
  materials::MaterialsEditData cacheData{};
  cacheData.count = 1;
  std::memcpy(cacheData.records[0].name, "stored", 7);
  const struct {
    const char* name;
    host::Plugin& lib;
    std::vector<uint8_t> editData;
    int expression;  // one without parameters: an inert object fetches none
  } cases[] = {
      {"material cache with a stored material", materialsLib,
       std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&cacheData), reinterpret_cast<uint8_t*>(&cacheData + 1)), 42},
      {"camera", cameraLib, {}, 1},
      {"primitive", primitiveLib, {}, 0},
      {"water", waterLib, {}, 0},
      {"sky", skyLib, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (long n = 0; n < 100; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
      failPluginAllocation(n);
      HostHeader* object = host.createWithEditData(c.lib, c.editData);
      const int failures = failedPluginAllocations();
      failPluginAllocation(-1);
      ASSERT_NE(object, nullptr);
      if (failures == 0) {
        host.destroy(object);
        break;
      }
      const auto* bytes = reinterpret_cast<const uint8_t*>(object);
      const std::vector<uint8_t> ours(bytes + sizeof(HostHeader), bytes + host.runDataSize(object));
      EXPECT_EQ(ours, std::vector<uint8_t>(ours.size(), 0));
      host.frame();
      EXPECT_EQ(host.action(object, 0, {Param::object(engine.runData())}).result, 0);
      EXPECT_EQ(host.expression(object, c.expression).result, 0);
      engine.clearRecords();
      host.destroy(object);
      EXPECT_TRUE(engine.commands().empty());
    }
  }
}

}  // namespace
}  // namespace ombrix::robustness
