/*
 * Ties a host surface's construction and destruction to a C++ object's lifetime, and frees bank
 * images singly or by list.
 */
#include "platform/hsvc2/hsvc2.h"
#include "images/images.h"

namespace ombrix::images {

HostSurface::HostSurface() { HSVC2_264(storage_); }
HostSurface::~HostSurface() { HSVC2_286(storage_); }

void freeImage(const HostServices& services, uint16_t id) { HSVC2_163(services.imageBank, id); }

void sendReleaseImage(void* engine, uint16_t id) {
  EngineMessage message{};
  message.imageHandle = id;
  message.ref84 = ref(engine);
  sendCommand(engine, EngineCommand::ReleaseImage, message);
}

void freeEveryLoadedImage(const HostServices& services, LoadedImages& loaded, void* engine) {
  for (uint16_t id : loaded) {
    freeImage(services, id);
    // Without an engine the image is still freed; only the message is skipped.
    if (engine != nullptr) sendReleaseImage(engine, id);
  }
  // A repeated call then finds no ids, so none is freed twice.
  loaded.clear();
}

}  // namespace ombrix::images
