#include "camera/projection.h"

#include <cmath>

#include "platform/hsvc2/hsvc2.h"
#include "platform/user32/user32.h"

namespace ombrix::camera {

void targetSet(CameraRunData& c) {
  if (!Link::attached(c)) return;
  c.lastSet = static_cast<int16_t>(LastSet::Target);
  Link::sendUpdate(c);
}

void setTarget(CameraRunData& c, ActionParams& in) {
  const float x = in.decimal();
  const float y = in.decimal();
  const float z = in.decimal();
  c.target = Vec3{x, y, z};
  targetSet(c);
}

void setFieldOfView(CameraRunData& c, ActionParams& in) {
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

void setObjectWidth(CameraRunData& c, ActionParams& in) {
  c.host.width = c.baseWidth = in.integer();
}

void setObjectHeight(CameraRunData& c, ActionParams& in) {
  c.host.height = c.baseHeight = in.integer();
}

int32_t objectWidth(CameraRunData& c) { return c.host.width; }
int32_t objectHeight(CameraRunData& c) { return c.host.height; }

namespace {
// A scaled coordinate truncated toward zero. Values beyond the int32 range saturate
// instead of the undefined conversion (a tiny initial display against a huge window).
int32_t truncated(double value) {
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}
}  // namespace

// Every frame scales from the stored creation position, base size and initial display
// size, never from the last result, so no rounding accumulates; any other change of
// the header X and Y is overwritten while scaling applies.
void scaleToWindow(CameraRunData& c) {
  const RunHeader& rh = *c.host.runHeader;
  int32_t client[4] = {0, 0, 0, 0};
  GetClientRect(rh.window, client);
  const int32_t w = client[2];
  const int32_t h = client[3];
  if ((rh.settings->options & kWindowStretch) == 0) return;
  if (w == 0 || h == 0) return;
  if (w == c.displayWidth && h == c.displayHeight) return;
  // An initial display size of 0 would divide by zero below: nothing to scale from.
  if (c.displayWidth == 0 || c.displayHeight == 0) return;
  const double sx = static_cast<double>(c.displayWidth) / w;
  const double sy = static_cast<double>(c.displayHeight) / h;
  c.host.x = truncated(c.creationX / sx);
  c.host.y = truncated(c.creationY / sy);
  c.host.width = truncated(c.baseWidth / sx);
  c.host.height = truncated(c.baseHeight / sy);
}

}  // namespace ombrix::camera
