// Creating and destroying a material cache.
#include <cstring>
#include <memory>

#include "framework/plugin.h"
#include "images/images.h"
#include "materials/routines.h"

namespace ombrix::materials {
namespace {

// A stored text field without its zero would let the engine read past it; the last
// byte of every text field is the zero whatever the editor stored.
void terminateTexts(MaterialRecord& m) {
  m.name[kNameSize - 1] = '\0';
  m.vertexShaderFile[kPathSize - 1] = '\0';
  m.vertexShaderEntryPoint[kEntryPointSize - 1] = '\0';
  m.pixelShaderFile[kPathSize - 1] = '\0';
  m.pixelShaderEntryPoint[kEntryPointSize - 1] = '\0';
}

}  // namespace

void create(void* runData, void* editData, CreateInfo& info) {
  Cache& c = *static_cast<Cache*>(runData);
  auto& edit = *static_cast<MaterialsEditData*>(editData);
  // What the cache owns is allocated first and the cursor last, so that a failure
  // leaves the record untouched and frees what was taken.
  auto loaded = std::make_unique<images::LoadedImages>();
  auto materials = std::make_unique<MaterialList>();
  for (int32_t i = 0; i < edit.count; ++i) {
    MaterialRecord& m = materials->append();
    std::memcpy(&m, storedRecord(edit, i), sizeof m);
    // Text addresses stored in the EditData mean nothing at run time.
    m.vertexShaderText = nullptr;
    m.pixelShaderText = nullptr;
    m.index = i;
    m.owner = &c;
    terminateTexts(m);
  }
  beginInstance(c, info);
  c.loadedImages = loaded.release();
  c.materials = materials.release();
  c.shaderCallback = &shaderConstantsCallback;
  // The images the stored ids name are the game's image bank's; the cache never frees them.
  c.textureEngine = nullptr;
}

void handle(void*) {}

void destroy(void* runData) {
  Cache& c = *static_cast<Cache*>(runData);
  if (!instanceCreated(c)) return;
  void* engine = c.textureEngine != nullptr && IsEngineAlive(c.textureEngine, c.host) ? c.textureEngine : nullptr;
  // Each id is in the list once: the bank hands out only ids it does not hold, and an
  // id leaves the list, every position of it, when it is freed; a shared image is not
  // freed while a slot names it. So nothing is freed twice.
  images::freeEveryLoadedImage(images::servicesOf(c.host), *c.loadedImages, engine);
  delete c.loadedImages;
  c.loadedImages = nullptr;
  for (int32_t i = 0; i < c.materials->count(); ++i) {
    MaterialRecord& m = *c.materials->at(i);
    releaseText(m.vertexShaderText);
    releaseText(m.pixelShaderText);
  }
  delete c.materials;
  c.materials = nullptr;
  endInstance(c);
}

}  // namespace ombrix::materials
