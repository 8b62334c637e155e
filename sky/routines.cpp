/*
 * Carries out what the sky's conditions, actions and expressions ask for, with the run-time record
 * as the shared state. A setter writes the record first and then sends UpdateSky if the recorded
 * engine is live, because the message carries only the record's address. Rotation and scale
 * queries go the other way and write the engine's answer back into the record. Face loads also
 * keep the list of images the sky created in step with the face ids.
 */
#include "sky/routines.h"

#include <memory>

#include "framework/plugin.h"
#include "images/images.h"

namespace ombrix::sky {

// The null test comes first, so IsEngineAlive is not asked about a sky that has no engine.
bool engineLive(const Sky& s) { return s.engine != nullptr && IsEngineAlive(s.engine, s.host); }

void sendUpdateSky(Sky& s, void* engine) {
  EngineMessage message{};
  message.ref84 = ref(engine);
  message.ref88 = ref(&s);
  sendCommand(engine, EngineCommand::UpdateSky, message);
}

// RemoveNode names the sky by its handle, not by its record, so the handle may be cleared only
// after the message has been sent.
void sendRemoveNode(Sky& s, void* engine) {
  EngineMessage message{};
  message.ref84 = ref(engine);
  message.ref88 = s.nodeHandle;
  sendCommand(engine, EngineCommand::RemoveNode, message);
  s.nodeHandle = 0;
}

namespace {

// Every setter stores first and then tells a live engine.
void update(Sky& s) {
  if (engineLive(s)) sendUpdateSky(s, s.engine);
}

// Compares instead of casting: a plain cast to uint8_t would turn 256 into 0, while this gives 1.
uint8_t toggle(int32_t value) { return value != 0 ? 1 : 0; }

// Returns a reference into the vector, so callers can write through it. Axis 0 is x, 1 is y and
// any other value is z.
float& component(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Frees the face's image if the sky created it, telling a live engine; the face is then
// empty. An editor image stays in the face.
void releaseFace(Sky& s, uint16_t& faceId) {
  auto released = [&s](uint16_t id) {
    if (engineLive(s)) images::sendReleaseImage(s.engine, id);
  };
  // When nothing was freed the id stays, so a face with an editor image still shows it if the
  // following load fails.
  if (images::freeLoadedImage(images::servicesOf(s.host), *s.loadedImages, faceId, released)) faceId = 0;
}

void keepCreated(Sky& s, uint16_t& faceId, uint16_t created) {
  // An id of 0 means no image was created, so neither the face nor the list changes.
  if (created == 0) return;
  faceId = created;
  s.loadedImages->push_back(created);
}

}  // namespace

// ---- Engine link and visibility ---------------------------------------------------

bool isAddedToEngine(Sky& s, ActionParams& in) {
  void* engine = engineFromFixedValue(in.integer(), s.host);
  // Without the null test, an unknown fixed value would match a sky that has no engine, since both
  // pointers would be null.
  return engine != nullptr && engine == s.engine;
}

bool isVisible(Sky& s) { return s.visible != 0; }
bool isSkybox(Sky& s) { return s.type == static_cast<uint16_t>(SkyType::Box); }

void addToEngine(Sky& s, ActionParams& in) {
  void* engine = engineFromObject(in.object());
  if (engine == nullptr) return;
  s.engine = engine;
  sendUpdateSky(s, engine);
}

void removeFromEngine(Sky& s, ActionParams& in) {
  void* engine = engineFromObject(in.object());
  if (engine == nullptr) return;
  // The named engine is told, and the sky leaves whichever engine it had recorded.
  sendRemoveNode(s, engine);
  s.engine = nullptr;
}

void show(Sky& s) {
  s.visible = 1;
  update(s);
}
void hide(Sky& s) {
  s.visible = 0;
  update(s);
}
void setVisibility(Sky& s, ActionParams& in) {
  s.visible = toggle(in.integer());
  update(s);
}

// ---- Sky type and dome ------------------------------------------------------------

void setSkybox(Sky& s) {
  s.type = static_cast<uint16_t>(SkyType::Box);
  update(s);
}
void setSkydome(Sky& s) {
  s.type = static_cast<uint16_t>(SkyType::Dome);
  update(s);
}
void setSkyType(Sky& s, ActionParams& in) {
  s.type = static_cast<uint16_t>(in.integer() != 0 ? SkyType::Dome : SkyType::Box);
  update(s);
}

// No upper bound: what the engine does with large resolutions is its own business.
void setHorizontalResolution(Sky& s, ActionParams& in) {
  const int32_t value = in.integer();
  s.horizontalResolution = value < 0 ? 0 : value;
  update(s);
}
void setVerticalResolution(Sky& s, ActionParams& in) {
  const int32_t value = in.integer();
  s.verticalResolution = value < 0 ? 0 : value;
  update(s);
}

// A NaN fails both comparisons and so reaches the last return; 1.2 becomes 1 and -0.1 becomes 0.
float clampFraction(float value) {
  if (value < 0.0f) return 0.0f;
  if (value > 1.0f) return 1.0f;
  return value;
}

void setTextureHeight(Sky& s, ActionParams& in) {
  s.textureHeight = clampFraction(in.decimal());
  update(s);
}
void setSpherePart(Sky& s, ActionParams& in) {
  s.spherePart = clampFraction(in.decimal());
  update(s);
}

int32_t horizontalResolution(Sky& s) { return s.horizontalResolution; }
int32_t verticalResolution(Sky& s) { return s.verticalResolution; }
float textureHeight(Sky& s) { return s.textureHeight; }
float spherePart(Sky& s) { return s.spherePart; }

// ---- Faces ------------------------------------------------------------------------

void loadFaceFromFile(Sky& s, ActionParams& in, const Face& face) {
  const char* fileName = in.text();
  uint16_t& faceId = s.*face.runField;
  // Room in the list is made before the old image is released, so that running out of memory here
  // leaves the face as it was.
  images::reserveOneMore(*s.loadedImages);
  releaseFace(s, faceId);
  keepCreated(s, faceId, images::createImageFromFile(images::servicesOf(s.host), fileName));
  update(s);
}

void loadFaceFromSurfaceObject(Sky& s, ActionParams& in, const Face& face) {
  // The parameters are read in the order of the action's row: first the object's fixed value, then
  // the image number.
  const int32_t fixedValue = in.integer();
  const int32_t image = in.integer();
  uint16_t& faceId = s.*face.runField;
  images::reserveOneMore(*s.loadedImages);
  releaseFace(s, faceId);
  HostHeader* surfaceObject = FindByFixedValue(fixedValue, s.host);
  keepCreated(s, faceId, images::createImageFromSurfaceObject(images::servicesOf(s.host), surfaceObject, image));
  update(s);
}

// ---- Rotation and scale -----------------------------------------------------------

void setComponent(Sky& s, Vec3 Sky::*field, int axis, float value) {
  component(s.*field, axis) = value;
  update(s);
}

void setVector(Sky& s, Vec3 Sky::*field, ActionParams& in) {
  Vec3& v = s.*field;
  // Separate statements fix the reading order as x, y, z. The single update afterwards spares the
  // engine two half-changed vectors.
  v.x = in.decimal();
  v.y = in.decimal();
  v.z = in.decimal();
  update(s);
}

// The engine's value when it is live (kept as the stored one), else the stored one.
float queryComponent(Sky& s, Vec3 Sky::*field, EngineCommand query, int axis) {
  float& stored = component(s.*field, axis);
  if (engineLive(s)) {
    EngineMessage message{};
    // The axis travels in the message, and the answer for any axis comes back in reply.x.
    message.argument56 = axis;
    message.ref84 = ref(s.engine);
    message.ref88 = s.nodeHandle;
    EngineReply reply{};
    sendCommand(s.engine, query, message, &reply);
    stored = reply.x;
  }
  return stored;
}

}  // namespace ombrix::sky
