// Texture slots: loading a slot's image from a file or from a Surface object's image,
// releasing the images the cache created, the slot sizes, and the stored images the
// host enumerates.
#include <vector>

#include "framework/plugin.h"
#include "platform/hsvc2/hsvc2.h"
#include "images/images.h"
#include "materials/routines.h"

namespace ombrix::materials {
namespace {

// The texture engine is the engine named by the most recent texture-loading action,
// whether or not that action loads anything; an unknown or untagged object names none.
void chooseTextureEngine(Cache& c, int32_t engineFixedValue) {
  c.textureEngine = engineFromFixedValue(engineFixedValue, c.host);
}

// True when a slot other than (m, slot) of a material in the list names the image.
bool namedElsewhere(Cache& c, const MaterialRecord& m, int slot, uint16_t id) {
  for (int32_t i = 0; i < c.materials->count(); ++i) {
    const MaterialRecord& other = *c.materials->at(i);
    for (int s = 0; s < kSlotCount; ++s) {
      if (other.textureImage[s] == id && !(&other == &m && s == slot)) return true;
    }
  }
  return false;
}

// The slot's material for a load, or null when the load stops before touching it: no
// such material, or a render-target slot (which never takes an image).
MaterialRecord* loadTarget(Cache& c, int32_t index, int slot) {
  MaterialRecord* m = materialAt(c, index);
  return m != nullptr && m->renderTarget[slot] == 0 ? m : nullptr;
}

void takeImage(Cache& c, MaterialRecord& m, int slot, uint16_t id) {
  if (id == 0) return;
  m.textureImage[slot] = id;
  c.loadedImages->push_back(id);
}

}  // namespace

// After Copy Material two slots may name one image. Such an image is not released while
// another slot of a listed material still names it: that slot keeps drawing with it,
// and this slot keeps naming it too until a load gives it a new one (nothing is freed
// twice, nothing that is named is freed). The image stays in loadedImages and is freed
// when the last slot naming it lets it go, or when the cache is destroyed. Removed
// materials do not count: their records are no longer the cache's materials.
void releaseSlotImage(Cache& c, MaterialRecord& m, int slot) {
  const uint16_t id = m.textureImage[slot];
  if (id == 0 || namedElsewhere(c, m, slot, id)) return;
  auto tellEngine = [&c](uint16_t freed) {
    if (c.textureEngine != nullptr && IsEngineAlive(c.textureEngine, c.host))
      images::sendReleaseImage(c.textureEngine, freed);
  };
  if (images::freeLoadedImage(images::servicesOf(c.host), *c.loadedImages, id, tellEngine)) m.textureImage[slot] = 0;
}

void loadSlotFromFile(Cache& c, ActionParams& in, int slot) {
  const int32_t index = in.integer();
  const char* fileName = in.text();
  const int32_t engineFixedValue = in.integer();
  images::reserveOneMore(*c.loadedImages);
  chooseTextureEngine(c, engineFixedValue);
  MaterialRecord* m = loadTarget(c, index, slot);
  if (m == nullptr) return;
  releaseSlotImage(c, *m, slot);
  // A failed load leaves the slot as the release left it; an editor image stays.
  takeImage(c, *m, slot, images::createImageFromFile(images::servicesOf(c.host), fileName));
}

void loadSlotFromSurface(Cache& c, ActionParams& in, int slot) {
  const int32_t index = in.integer();
  const int32_t surfaceFixedValue = in.integer();
  const int32_t image = in.integer();
  const int32_t engineFixedValue = in.integer();
  images::reserveOneMore(*c.loadedImages);
  chooseTextureEngine(c, engineFixedValue);
  MaterialRecord* m = loadTarget(c, index, slot);
  if (m == nullptr) return;
  releaseSlotImage(c, *m, slot);
  HostHeader* surfaceObject = FindByFixedValue(surfaceFixedValue, c.host);
  takeImage(c, *m, slot, images::createImageFromSurfaceObject(images::servicesOf(c.host), surfaceObject, image));
}

int32_t slotImageSize(Cache& c, ExpressionParams& in, int slot, bool height) {
  const MaterialRecord* m = materialAt(c, in.integer());
  if (m == nullptr || m->textureImage[slot] == 0) return 0;
  ImageInformation info{};
  HSVC2_153(images::servicesOf(c.host).imageBank, m->textureImage[slot], &info);
  return height ? info.height : info.width;
}

int32_t enumerateStoredImages(void* editData, EnumRoutine enumerate, EnumRoutine undo, int32_t pass1, int32_t pass2) {
  auto& edit = *static_cast<MaterialsEditData*>(editData);
  if (edit.count < 1) return 0;
  // The addresses inside the EditData, slot by slot of each stored material.
  auto handleAt = [&edit](int64_t n) {
    return &storedRecord(edit, int32_t(n / kSlotCount))->textureImage[n % kSlotCount];
  };
  return enumerateImagesAt(int64_t(edit.count) * kSlotCount, handleAt, enumerate, undo, pass1, pass2);
}

}  // namespace ombrix::materials
