#include "framework/engine_link.h"

#include <cstring>

namespace ombrix {

bool carriesEngineTag(const void* runData) {
  return runData != nullptr && static_cast<const EngineObject*>(runData)->tag == kEngineTag;
}

bool IsEngineAlive(const void* engine, const HostHeader& self) {
  bool alive = false;
  forEachLiveObject(self, [&](HostHeader& object) {
    alive = (&object == engine);
    return alive;
  });
  return alive;
}

void sendCommand(void* engine, EngineCommand code, EngineMessage& message, EngineReply* reply) {
  static_cast<EngineObject*>(engine)->command(engine, static_cast<int32_t>(code), &message, reply);
}

void SendUpdate(void* engine, EngineCommand code, UpdateCallback callback, void* runData) {
  EngineMessage message{};
  message.ref84 = ref(engine);
  message.ref88 = ref(reinterpret_cast<const void*>(callback));
  message.ref92 = ref(runData);
  sendCommand(engine, code, message);
}

void* engineFromObject(HostHeader* selected) {
  return carriesEngineTag(selected) ? selected : nullptr;
}

void* engineFromFixedValue(int32_t fixedValue, const HostHeader& self) {
  return engineFromObject(FindByFixedValue(fixedValue, self));
}

}  // namespace ombrix
