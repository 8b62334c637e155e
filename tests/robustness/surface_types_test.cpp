// A Surface-object load given the fixed value of an object of any other type loads
// nothing and calls nothing of that object: not a primitive's collision radii taken for
// routine addresses, not the words past a small object's end (there, whatever the heap
// holds: a plug-in's routine table).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/robustness/frame.h"

namespace ombrix::robustness {
namespace {

using host::Param;

class SurfaceTypes : public Frame, public ::testing::Test {
 protected:
  SurfaceTypes() {
    cache = host.create(materialsLib);
    EXPECT_TRUE(host.action(cache, kCacheAddMaterial, {"stone"}).ok());
    sky = host.create(skyLib);
    host.frame();
  }

  // Both loaders, each with image 0 of the named object; the number of images each made.
  int loadsFrom(const void* named) {
    const int32_t fixedValue = host.fixedValue(named);
    const int32_t before = host.imageCount();
    EXPECT_TRUE(host.action(sky, kSkyLoadTopFromSurface, {fixedValue, 0}).ok());
    EXPECT_TRUE(host.action(cache, kCacheLoadFirstFromSurface, {0, fixedValue, 0, 0}).ok());
    return host.imageCount() - before;
  }

  // An object no larger than the host's header, followed in its heap block by what a
  // plug-in's RunData keeps: the address of a cursor (at both offsets our types use),
  // and where a Surface object keeps its routines, two routines of `plugin`'s expression
  // table (`first` at 0x2B8, `second` at 0x2BC). Called, such a routine writes its result
  // flags into the object's header.
  HostHeader* smallBefore(const host::Plugin& plugin, int first, int second) {
    const host::RoutineTables tables = plugin.routines();
    EXPECT_GT(tables.expressionCount, std::max(first, second));
    std::vector<uint8_t> after(sizeof(SurfaceObject) - sizeof(HostHeader));
    HostHeader* object = host.createBlankFollowedBy(int32_t(sizeof(HostHeader)), after);
    auto* bytes = reinterpret_cast<uint8_t*>(object);
    constexpr size_t kCursorAt = 648;  // a cursor naming no object, past both cursor words
    static_assert(kCursorAt > kCursorOffsetOfCameraPrimitive + 4 &&
                  kCursorAt + sizeof(ParamCursor) <= offsetof(SurfaceObject, imageSurface));
    const void* cursor = bytes + kCursorAt;
    std::memcpy(bytes + kCursorOffsetOfCacheWaterSky, &cursor, sizeof cursor);
    std::memcpy(bytes + kCursorOffsetOfCameraPrimitive, &cursor, sizeof cursor);
    std::memcpy(bytes + offsetof(SurfaceObject, imageSurface), &tables.expressions[first], 4);
    std::memcpy(bytes + offsetof(SurfaceObject, imageCount), &tables.expressions[second], 4);
    return object;
  }

  HostHeader* cache = nullptr;
  HostHeader* sky = nullptr;
};

TEST_F(SurfaceTypes, OnlyASurfaceObjectGivesImages) {
  engine::RecordingEngine engine(host);
  HostHeader* primitive = host.create(primitiveLib);
  // Radii whose bit patterns stand where a Surface object keeps its two routines.
  for (int axis = 0; axis < 3; ++axis) {
    ASSERT_TRUE(host.action(primitive, kPrimitiveSetCollisionXRadius + axis, {2147483648.0f}).ok());
  }
  HostHeader* camera = host.create(cameraLib);
  HostHeader* water = host.create(waterLib);
  HostHeader* otherSky = host.create(skyLib);
  HostHeader* otherCache = host.create(materialsLib);
  HostHeader* small = host.createBlank(int32_t(sizeof(HostHeader)));
  HostHeader* plain = host.createBlank();
  // The camera's XTarget and YTarget: float results, which set the header's flag.
  HostHeader* beforeCameraRoutines = smallBefore(cameraLib, 12, 13);
  HostHeader* beforeSkyRoutines = smallBefore(skyLib, 0, 1);
  HostHeader* beforeCacheRoutines = smallBefore(materialsLib, 0, 1);
  // A host object as large as a Surface object that keeps data addresses where a
  // Surface object keeps its routines.
  HostHeader* dataAddresses = host.createBlank(int32_t(sizeof(SurfaceObject)));
  auto& fake = *reinterpret_cast<SurfaceObject*>(dataAddresses);
  const void* heap = cache;
  std::memcpy(&fake.imageSurface, &heap, sizeof heap);
  std::memcpy(&fake.imageCount, &heap, sizeof heap);
  HostHeader* surface = host.createSurface({first.storage, second.storage});
  host.frame();

  const struct {
    const char* name;
    const void* object;
    int images;
  } cases[] = {
      {"primitive with collision radii", primitive, 0},
      {"camera", camera, 0},
      {"water", water, 0},
      {"sky (the loading one)", sky, 0},
      {"another sky", otherSky, 0},
      {"material cache (the loading one)", cache, 0},
      {"another material cache", otherCache, 0},
      {"engine", engine.runData(), 0},
      {"object no larger than the host's header", small, 0},
      {"plain host object", plain, 0},
      {"small object before the camera's routines", beforeCameraRoutines, 0},
      {"small object before the sky's routines (the loading one)", beforeSkyRoutines, 0},
      {"small object before the cache's routines (the loading one)", beforeCacheRoutines, 0},
      {"object holding data addresses", dataAddresses, 0},
      {"Surface object", surface, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loadsFrom(c.object), c.images);
  }
  // Nothing found past their ends was called.
  for (const HostHeader* object : {beforeCameraRoutines, beforeSkyRoutines, beforeCacheRoutines}) {
    EXPECT_EQ(object->flags, 0) << host.fixedValue(object);
  }
}

}  // namespace
}  // namespace ombrix::robustness
