// A Surface-object load given the fixed value of an object of any other type loads
// nothing and calls nothing of that object: not a primitive's collision radii taken for
// routine addresses, not the words past a small object's end.
#include <cstring>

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
      {"object holding data addresses", dataAddresses, 0},
      {"Surface object", surface, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(loadsFrom(c.object), c.images);
  }
}

}  // namespace
}  // namespace ombrix::robustness
