#include <cstring>

#include "images/foreign_memory.h"
#include "images/images.h"
#include "platform/hsvc2/hsvc2.h"

namespace ombrix::images {
namespace {

// The two routines of a Surface object, or nulls.
struct SurfaceRoutines {
  SurfaceImageSurface imageSurface = nullptr;
  SurfaceImageCount imageCount = nullptr;
};

bool wordAt(const HostHeader& object, size_t offset, uint32_t& word) {
  return readForeignMemory(reinterpret_cast<const uint8_t*>(&object) + offset, &word, sizeof word);
}

// One of our five object types: the RunData holds, where its type keeps it, the address
// of a cursor whose object field is that very RunData.
bool holdsOwnCursorAt(const HostHeader& object, size_t offset) {
  uint32_t cursorAddress = 0;
  if (!wordAt(object, offset, cursorAddress) || cursorAddress == 0) return false;
  ParamCursor cursor{};
  if (!readForeignMemory(fromRef<void>(int32_t(cursorAddress)), &cursor, sizeof cursor)) return false;
  return cursor.object == &object;
}

// Whether the object named as a Surface object can be taken for one, and its routines.
//
// The host's header names no object type, so no test can prove that an object is a
// Surface object. What this one proves, in this order, reading the object only through
// the foreign-memory seam (which never faults):
//   1. it is no engine (EngineTag at offset 180);
//   2. it is none of our five object types (the cursor that only they hold, at 360 for
//      the cache, the water and the sky, which are too small to reach the routine words,
//      then at 636 for the camera and the primitive), so their words at 0x2B8 and 0x2BC
//      (a primitive's collision radii, past a cache's or a sky's end) are never read;
//   3. both routine words are addresses in the code of a module loaded in the process,
//      not inside a routine that the module names as starting elsewhere;
//   4. neither lies in one of our own modules (the five plug-ins): a Surface object's
//      routines belong to the host's Surface object type. An object too small to
//      reach 0x2BC whose type we cannot recognise is looked at past its end, where the
//      heap holds what the host and the plug-ins keep there, among it the routine
//      tables of our plug-ins and the host's copies of them: consecutive code
//      addresses of a plug-in that would otherwise pass step 3 and be called with a
//      RunData that is not theirs.
// What it cannot prove: that an object of another type of the host, or of another
// plug-in, that keeps code addresses of a module not ours at 0x2B8 and 0x2BC (in the
// object or past its end) is no Surface object; its routines would then be called.
SurfaceRoutines surfaceRoutinesOf(const HostHeader* object) {
  if (object == nullptr) return {};
  uint32_t tag = 0;
  if (!wordAt(*object, offsetof(EngineObject, tag), tag) || tag == kEngineTag) return {};
  if (holdsOwnCursorAt(*object, kCursorOffsetOfCacheWaterSky)) return {};
  if (holdsOwnCursorAt(*object, kCursorOffsetOfCameraPrimitive)) return {};
  uint32_t words[2] = {};
  static_assert(offsetof(SurfaceObject, imageCount) == offsetof(SurfaceObject, imageSurface) + 4);
  if (!readForeignMemory(reinterpret_cast<const uint8_t*>(object) + offsetof(SurfaceObject, imageSurface), words,
                         sizeof words)) {
    return {};
  }
  SurfaceRoutines routines;
  std::memcpy(&routines.imageSurface, &words[0], sizeof words[0]);
  std::memcpy(&routines.imageCount, &words[1], sizeof words[1]);
  if (!isCodeInLoadedModule(reinterpret_cast<const void*>(routines.imageSurface)) ||
      !isCodeInLoadedModule(reinterpret_cast<const void*>(routines.imageCount))) {
    return {};
  }
  if (isInOwnModule(reinterpret_cast<const void*>(routines.imageSurface)) ||
      isInOwnModule(reinterpret_cast<const void*>(routines.imageCount))) {
    return {};
  }
  return routines;
}

}  // namespace

uint16_t createImageFromSurfaceObject(const HostServices& services, HostHeader* surfaceObject, int32_t image) {
  if (image < 0) return 0;
  const SurfaceRoutines routines = surfaceRoutinesOf(surfaceObject);
  if (routines.imageSurface == nullptr) return 0;
  if (image >= routines.imageCount(surfaceObject)) return 0;
  void* surface = routines.imageSurface(surfaceObject, image);
  if (surface == nullptr || HSVC2_610(surface) != 1) return 0;
  return registerImage(services, surface, 0, 0);
}

}  // namespace ombrix::images
