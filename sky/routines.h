// The sky's routines: its life cycle, its engine link, its settings and its face loads.
#pragma once

#include <cstdint>

#include "framework/ace.h"
#include "framework/engine_link.h"
#include "framework/host_abi.h"
#include "framework/params.h"
#include "sky/layout.h"

namespace ombrix::sky {

using Sky = SkyRunData;

// ---- Life cycle (lifecycle.cpp) --------------------------------------------------
void create(void* runData, void* editData, CreateInfo& info);
// clang-format off
void handle(void* runData);   // the first-frame auto-add
// clang-format on
void destroy(void* runData);
int32_t enumElts(void* editData, EnumRoutine enumerate, EnumRoutine undo, int32_t pass1, int32_t pass2);

// ---- Engine link and visibility ---------------------------------------------------
// A live engine: recorded and still among the host's live objects.
bool engineLive(const Sky& s);
// UpdateSky: the engine adds the sky or re-reads its record (there is no callback).
void sendUpdateSky(Sky& s, void* engine);
// RemoveNode: the engine lets the sky go, and the sky forgets its handle.
void sendRemoveNode(Sky& s, void* engine);
bool isAddedToEngine(Sky& s, ActionParams& in);
bool isVisible(Sky& s);
bool isSkybox(Sky& s);
void addToEngine(Sky& s, ActionParams& in);
void removeFromEngine(Sky& s, ActionParams& in);
void show(Sky& s);
void hide(Sky& s);
void setVisibility(Sky& s, ActionParams& in);

// ---- Sky type and dome ------------------------------------------------------------
void setSkybox(Sky& s);
void setSkydome(Sky& s);
void setSkyType(Sky& s, ActionParams& in);
void setHorizontalResolution(Sky& s, ActionParams& in);
void setVerticalResolution(Sky& s, ActionParams& in);
void setTextureHeight(Sky& s, ActionParams& in);
void setSpherePart(Sky& s, ActionParams& in);
int32_t horizontalResolution(Sky& s);
int32_t verticalResolution(Sky& s);
float textureHeight(Sky& s);
float spherePart(Sky& s);

// A dome fraction as stored: below 0 gives 0, above 1 gives 1, anything else (a NaN
// included) is kept as it is.
float clampFraction(float value);

// ---- Faces ------------------------------------------------------------------------
void loadFaceFromFile(Sky& s, ActionParams& in, const Face& face);
void loadFaceFromSurfaceObject(Sky& s, ActionParams& in, const Face& face);
template <int F>
void loadFromFile(Sky& s, ActionParams& in) {
  loadFaceFromFile(s, in, kFaces[F]);
}
template <int F>
void loadFromSurfaceObject(Sky& s, ActionParams& in) {
  loadFaceFromSurfaceObject(s, in, kFaces[F]);
}

// ---- Rotation and scale -----------------------------------------------------------
// One routine each for the rotation and the scale, told apart by the field and by the
// engine command that refreshes it.
void setComponent(Sky& s, Vec3 Sky::*field, int axis, float value);
void setVector(Sky& s, Vec3 Sky::*field, ActionParams& in);
float queryComponent(Sky& s, Vec3 Sky::*field, EngineCommand query, int axis);

template <Vec3 Sky::*Field, int Axis>
void setAxis(Sky& s, ActionParams& in) {
  setComponent(s, Field, Axis, in.decimal());
}
template <Vec3 Sky::*Field>
void setAll(Sky& s, ActionParams& in) {
  setVector(s, Field, in);
}
template <Vec3 Sky::*Field, EngineCommand Query, int Axis>
float queried(Sky& s) {
  return queryComponent(s, Field, Query, Axis);
}

inline constexpr Vec3 Sky::*kRotation = &Sky::rotation;
inline constexpr Vec3 Sky::*kScale = &Sky::scale;

}  // namespace ombrix::sky
