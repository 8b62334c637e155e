/*
 * Setters here store into the camera's record first and, except for the object size, then pass the
 * change to an attached engine; getters read the record, but the target is fetched from a live
 * engine first.
 */
#include "camera/routines.h"

#include <cmath>

namespace ombrix::camera {

// The mark is written before the update goes out, so it is already in the record when the engine
// is told.
void targetSet(CameraRunData& c) {
  if (!Link::attached(c)) return;
  c.lastSet = static_cast<int16_t>(LastSet::Target);
  Link::sendUpdate(c);
}

void setTarget(CameraRunData& c, ActionParams& in) {
  // Separate statements fix the read order as x, y, z.
  const float x = in.decimal();
  const float y = in.decimal();
  const float z = in.decimal();
  c.target = Vec3{x, y, z};
  targetSet(c);
}

void setFieldOfView(CameraRunData& c, ActionParams& in) {
  // 90 degrees is stored as about 1.5708.
  c.fieldOfView = static_cast<float>(static_cast<double>(in.decimal()) * kPi / 180.0);
  Link::updateIfAttached(c);
}

float fieldOfViewDegrees(CameraRunData& c) {
  return static_cast<float>(static_cast<double>(c.fieldOfView) * 180.0 / kPi);
}

void setBindSwitch(CameraRunData& c, ActionParams& in) {
  c.bindTargetAndRotation = in.integer() != 0 ? 1 : 0;
  Link::updateIfAttached(c);
}

bool bindsTargetAndRotation(CameraRunData& c) { return c.bindTargetAndRotation != 0; }

// GetCameraTarget names the camera by its RunData, not by its handle. Each call asks
// again and refreshes its own axis only.
float refreshTarget(CameraRunData& c, int axis) {
  // A reference, so the engine's answer also overwrites the record.
  float& stored = node::component(c.target, axis);
  if (Link::attached(c)) {
    EngineMessage m{};
    m.ref84 = ref(c.engine);
    m.ref88 = ref(&c);
    EngineReply reply{};
    sendCommand(c.engine, EngineCommand::GetCameraTarget, m, &reply);
    stored = node::component(reply, axis);
  }
  return stored;
}

// While window scaling applies, the next frame recomputes the width from this base: 200 with an
// 800-wide display and 1600-wide client becomes 400.
void setObjectWidth(CameraRunData& c, ActionParams& in) { c.host.width = c.baseWidth = in.integer(); }

void setObjectHeight(CameraRunData& c, ActionParams& in) { c.host.height = c.baseHeight = in.integer(); }

// Returns the scaled width, which can differ from the one last set.
int32_t objectWidth(CameraRunData& c) { return c.host.width; }
int32_t objectHeight(CameraRunData& c) { return c.host.height; }

}  // namespace ombrix::camera
