// Joining and leaving engines' camera stacks, and asking an engine about them.
#pragma once

#include <cstdint>

#include "camera/camera.h"
#include "framework/params.h"

namespace ombrix::camera {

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
