// The sky's CreateRunObject, HandleRunObject, DestroyRunObject and EnumElts work.
#include <memory>

#include "framework/plugin.h"
#include "images/images.h"
#include "sky/routines.h"

namespace ombrix::sky {

void create(void* runData, void* editData, CreateInfo& info) {
  Sky& s = *static_cast<Sky*>(runData);
  const SkyEditData& e = *static_cast<const SkyEditData*>(editData);
  // The list first and the cursor last, so that a failure leaves the record untouched
  // and frees what was taken.
  auto loaded = std::make_unique<images::LoadedImages>();
  beginInstance(s, info);
  s.type = e.type;
  for (const Face& face : kFaces) s.*face.runField = e.*face.editField;
  // The resolutions are taken as stored, negative ones included.
  s.horizontalResolution = e.horizontalResolution;
  s.verticalResolution = e.verticalResolution;
  s.textureHeight = clampFraction(e.textureHeight);
  s.spherePart = clampFraction(e.spherePart);
  s.radius = e.radius;
  s.visible = e.visible;
  // Editor images never enter the list: they belong to the game's image bank.
  s.loadedImages = loaded.release();
  s.autoAddPending = e.autoAdd;
  s.rotation = e.rotation;
  s.scale = e.scale;
}

void handle(void* runData) {
  Sky& s = *static_cast<Sky*>(runData);
  if (!instanceCreated(s) || s.autoAddPending == 0) return;
  s.autoAddPending = 0;
  // The sky joins every engine of the frame; the last one found stays recorded and
  // receives the later updates.
  forEachEngine(s.host, [&s](void* engine) {
    s.engine = engine;
    sendUpdateSky(s, engine);
    return false;
  });
}

void destroy(void* runData) {
  Sky& s = *static_cast<Sky*>(runData);
  if (!instanceCreated(s)) return;
  const bool alive = engineLive(s);
  if (alive) sendRemoveNode(s, s.engine);
  images::freeEveryLoadedImage(images::servicesOf(s.host), *s.loadedImages, alive ? s.engine : nullptr);
  delete s.loadedImages;
  s.loadedImages = nullptr;
  endInstance(s);
}

int32_t enumElts(void* editData, EnumRoutine enumerate, EnumRoutine undo, int32_t pass1, int32_t pass2) {
  SkyEditData& e = *static_cast<SkyEditData*>(editData);
  // By address: the host may rewrite the ids in place.
  uint16_t* handles[kFaceCount];
  for (int i = 0; i < kFaceCount; ++i) handles[i] = &(e.*kFaces[i].editField);
  return enumerateImages(handles, kFaceCount, enumerate, undo, pass1, pass2);
}

}  // namespace ombrix::sky
