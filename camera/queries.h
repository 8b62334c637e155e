// The camera's read side: mouse picking, the view and projection matrices, and the
// engine's frame statistics. The engine writes picks and statistics into the record
// when it takes an update, so those expressions update first.
#pragma once

#include <cstdint>

#include "camera/camera.h"
#include "framework/params.h"

namespace ombrix::camera {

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

}  // namespace ombrix::camera
