// Host images for the plug-ins that make their own (the material cache and the sky):
// the image loader (an image file decoded into a host surface), the image registrar
// (a surface turned into a new image of the application's image bank), the load from
// a Surface object's image, and the release of images a plug-in created.
//
// Every routine calls the host services (HSVC2) in one fixed order, which the host's
// image bank relies on; the callers keep their own lists of the images they created
// and only ever get back a new 16-bit id, or 0 when nothing was made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/engine_link.h"
#include "framework/host_abi.h"
#include "framework/layout.h"

namespace ombrix::images {

// The loader copies the name into a buffer of this size, which the host's open-file
// routine may rewrite in place. A longer name (more than 259 characters) is refused:
// cutting it would open another file.
inline constexpr size_t kNameBufferSize = 260;

// Storage the host services want for their objects.
inline constexpr size_t kSurfaceStorageSize = 16;
inline constexpr size_t kInputFileStorageSize = 64;

// Image mode bit of an image with an alpha channel; the low four bits of the host's
// mode word give the rest of the mode of new images.
inline constexpr int32_t kModeAlpha = 0x1000;
inline constexpr uint16_t kModeWordMask = 0x000F;

// A host surface in storage of its own: constructed empty (HSVC2_264) with the object
// and destroyed (HSVC2_286) with it.
class HostSurface {
 public:
  HostSurface();
  ~HostSurface();
  HostSurface(const HostSurface&) = delete;
  HostSurface& operator=(const HostSurface&) = delete;
  void* get() { return storage_; }

 private:
  alignas(8) unsigned char storage_[kSurfaceStorageSize];
};

// The host services record of the object's run header.
inline const HostServices& servicesOf(const HostHeader& self) { return *self.runHeader->services; }

// Image loader: decodes the named image file into the target surface through the
// host's open-file and close-file routines and an HSVC2 input file. 1 when decoded,
// 0 for a null, empty or too long name, a file the host cannot open, or an image the
// filters cannot decode.
int32_t loadImageFile(const HostServices& services, void* target, const char* fileName, int32_t loadFlags);

// Image registrar: a new image of the application's image bank holding a copy of the
// source surface, with that hot spot. The new id, or 0 when the bank made none. The
// source is only read.
uint16_t registerImage(const HostServices& services, void* source, int32_t hotX, int32_t hotY);

// A new image from an image file: a fresh surface, the loader (load flags 0), the
// registrar (hot spot 0, 0) and the surface destroyed. The registrar runs whatever the
// loader answered: a surface it left empty makes no image.
uint16_t createImageFromFile(const HostServices& services, const char* fileName);

// A new image from image number `image` of a Surface object (null: none; an object of
// another type loads nothing, see surface_object.cpp): only for an
// image number in 0..count-1 whose surface the object gives and HSVC2_610 finds
// usable, then the registrar (hot spot 0, 0). The object's surface is only read.
uint16_t createImageFromSurfaceObject(const HostServices& services, HostHeader* surfaceObject, int32_t image);

// Frees an image of the application's image bank (HSVC2_163).
void freeImage(const HostServices& services, uint16_t id);

// Tells the engine that the image is gone (engine command 1): the engine drops what it
// built from it.
void sendReleaseImage(void* engine, uint16_t id);

// The list of the images a plug-in created, oldest first. 0 never enters it.
using LoadedImages = std::vector<uint16_t>;

// Makes room for one more id, so that recording the image a load creates cannot fail:
// a load calls it before it releases or creates anything, and a load that finds no
// memory for it then changes nothing and sends nothing.
inline void reserveOneMore(LoadedImages& loaded) {
  if (loaded.size() == loaded.capacity()) loaded.reserve(loaded.empty() ? 8 : loaded.size() * 2);
}

// freeLoadedImage: frees the image `id` if the plug-in created it. Walks `loaded` from
// the front; at every position holding id it frees the image, erases the position (the
// walk goes on with the element that moved into it) and calls released(id), where the
// caller sends ReleaseImage to its engine if that engine is live. An id not in the list
// (an editor image, 0) is left alone. True when an image was freed.
// List: a sequence of uint16_t ids with begin(), end() and erase(iterator).
template <class List, class Released>
bool freeLoadedImage(const HostServices& services, List& loaded, uint16_t id, Released&& released) {
  bool freed = false;
  for (auto it = loaded.begin(); it != loaded.end();) {
    if (*it != id) {
      ++it;
      continue;
    }
    freeImage(services, id);
    it = loaded.erase(it);
    freed = true;
    released(id);
  }
  return freed;
}

// At destruction: frees every image of `loaded`, in list order, and right after each
// free tells `engine` (null: no live engine to tell) with ReleaseImage; the list is
// empty afterwards. The caller has checked that its engine is live.
void freeEveryLoadedImage(const HostServices& services, LoadedImages& loaded, void* engine);

}  // namespace ombrix::images
