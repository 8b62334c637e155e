// The camera's own settings (target, up vector, projection, binding), its object
// rectangle, and the window scaling of that rectangle.
#pragma once

#include <cstdint>

#include "camera/camera.h"
#include "framework/params.h"

namespace ombrix::camera {

// The ten-decimal value of pi the field of view is converted with, on purpose not the
// full-precision one: stored game values and the engine's projection depend on it.
inline constexpr double kPi = 3.1415926535;

// Setters store first; the engine hears of the change only while it is live.
// A target setter marks the target as set last, and only when the engine is live.
void targetSet(CameraRunData& c);
template <int Axis>
void setTargetComponent(CameraRunData& c, ActionParams& in) {
  node::component(c.target, Axis) = in.decimal();
  targetSet(c);
}
void setTarget(CameraRunData& c, ActionParams& in);

template <int Axis>
void setUpVectorComponent(CameraRunData& c, ActionParams& in) {
  node::component(c.upVector, Axis) = in.decimal();
  Link::updateIfAttached(c);
}

// Aspect ratio, near and far planes: stored as given.
template <float CameraRunData::*Field>
void setDecimal(CameraRunData& c, ActionParams& in) {
  c.*Field = in.decimal();
  Link::updateIfAttached(c);
}

// Degrees in, radians stored; the only angle the camera converts.
void setFieldOfView(CameraRunData& c, ActionParams& in);
float fieldOfViewDegrees(CameraRunData& c);

template <uint8_t Value>
void setBind(CameraRunData& c) {
  c.bindTargetAndRotation = Value;
  Link::updateIfAttached(c);
}
void setBindSwitch(CameraRunData& c, ActionParams& in);
bool bindsTargetAndRotation(CameraRunData& c);

// The engine's current target for that axis when it is live (stored, then returned),
// else the stored one.
float refreshTarget(CameraRunData& c, int axis);
template <int Axis>
float targetComponent(CameraRunData& c) {
  return refreshTarget(c, Axis);
}

template <int Axis>
float upVectorComponent(CameraRunData& c) {
  return node::component(c.upVector, Axis);
}
template <float CameraRunData::*Field>
float decimalSetting(CameraRunData& c) {
  return c.*Field;
}

// The object rectangle: a new size becomes the base that window scaling starts from.
void setObjectWidth(CameraRunData& c, ActionParams& in);
void setObjectHeight(CameraRunData& c, ActionParams& in);
int32_t objectWidth(CameraRunData& c);
int32_t objectHeight(CameraRunData& c);

// Every frame: keeps the rectangle in proportion to the host window while the host
// stretches the frame with it.
void scaleToWindow(CameraRunData& c);

}  // namespace ombrix::camera
