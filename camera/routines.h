// The camera's routines: the camera as a scene node and its life-cycle steps; then its
// own settings, its read side and its camera stacks.
#pragma once

#include <cstdint>

#include "camera/layout.h"
#include "camera/tables.h"
#include "framework/ace.h"
#include "framework/engine_link.h"
#include "framework/params.h"
#include "node/link.h"
#include "platform/user32/user32.h"

namespace ombrix::camera {

static_assert(node::NodeTraits<CameraNode> && node::HasAngleHook<CameraNode>);

using Link = node::NodeLink<CameraNode>;

// CreateRunObject, HandleRunObject and DestroyRunObject.
void create(void* runData, void* editData, CreateInfo& info);
void handle(void* runData);
void destroy(void* runData);

// ---- Settings, rectangle and window scaling (projection.cpp) ------------------------

// The camera's own settings (target, up vector, projection, binding), its object
// rectangle, and the window scaling of that rectangle.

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

// A scaled coordinate truncated toward zero. Values beyond the int32 range saturate
// instead of the undefined conversion (a tiny initial display against a huge window).
inline int32_t truncatedToInt(double value) {
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Every frame: keeps the rectangle in proportion to the host window while the host
// stretches the frame with it. Every frame scales from the stored creation position,
// base size and initial display size, never from the last result, so no rounding
// accumulates; any other change of the header X and Y is overwritten while scaling
// applies. Inline: the frame handler runs it on every frame.
inline void scaleToWindow(CameraRunData& c) {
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
  c.host.x = truncatedToInt(c.creationX / sx);
  c.host.y = truncatedToInt(c.creationY / sy);
  c.host.width = truncatedToInt(c.baseWidth / sx);
  c.host.height = truncatedToInt(c.baseHeight / sy);
}

// ---- Picks, matrices and statistics (queries.cpp) -----------------------------------

// The camera's read side: mouse picking, the view and projection matrices, and the
// engine's frame statistics. The engine writes picks and statistics into the record
// when it takes an update, so those expressions update first.

// Pick requests: stored, then the update. The engine clears pickOnce once it picked.
template <uint8_t CameraRunData::*Field, uint8_t Value>
void setPickFlag(CameraRunData& c) {
  c.*Field = Value;
  Link::updateIfAttached(c);
}

int32_t pickFixedValue(CameraRunData& c);
float pickCoordinate(CameraRunData& c, int axis);
template <int Axis>
float pickPointComponent(CameraRunData& c) {
  return pickCoordinate(c, Axis);
}
TextResult pickName(CameraRunData& c);

// Statistics as decimals.
template <int32_t CameraRunData::*Field>
float statistic(CameraRunData& c) {
  Link::updateIfAttached(c);
  return static_cast<float>(c.*Field);
}

// GetViewMatrix / GetProjectionMatrix: the address of the engine's sixteen floats,
// 0 without a live engine.
int32_t matrixAddress(CameraRunData& c, EngineCommand code);
template <EngineCommand Code>
int32_t matrixAddressOf(CameraRunData& c) {
  return matrixAddress(c, Code);
}

// The sixteen numbers as text, comma-separated; a text result.
int32_t matrixText(CameraRunData& c, EngineCommand code);
template <EngineCommand Code>
int32_t matrixTextOf(CameraRunData& c) {
  return matrixText(c, Code);
}

// ---- Camera stacks (stack.cpp) ------------------------------------------------------

// Joining and leaving engines' camera stacks, and asking an engine about them.

void addToStack(CameraRunData& c, ActionParams& in);
void insertInStack(CameraRunData& c, ActionParams& in);
void removeFromStackAt(CameraRunData& c, ActionParams& in);
void removeAllFromStack(CameraRunData& c, ActionParams& in);

bool addedToStack(CameraRunData& c, ActionParams& in);
// The engine's text of the camera's stack positions; a text result (the engine's
// buffer is released before returning, so the text is copied here).
int32_t stackIndices(CameraRunData& c, ExpressionParams& in);

// The first frame's auto-add: true when the camera joined an engine (the frame ends).
bool joinFirstEngine(CameraRunData& c);
// DestroyRunObject's part: a live engine is told that the camera leaves.
void leaveOnDestroy(CameraRunData& c);

}  // namespace ombrix::camera
