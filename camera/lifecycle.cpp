#include "camera/routines.h"
#include "platform/hsvc2/hsvc2.h"
#include "framework/plugin.h"

namespace ombrix::camera {

// The record arrives zero-filled: engine, handle, parent, marker, pick fields and
// statistics start at zero from the host. Nothing is sent to any engine here.
void create(void* runData, void* editData, CreateInfo& info) {
  auto& c = *static_cast<CameraRunData*>(runData);
  const auto& ed = *static_cast<const CameraEditData*>(editData);
  beginInstance(c, info);  // the only allocation, first: a failure leaves the record untouched
  c.host.width = c.baseWidth = ed.width;
  c.host.height = c.baseHeight = ed.height;
  c.creationX = info.x;
  c.creationY = info.y;
  node::copySettings(c.node, ed.node);
  c.target = ed.target;
  c.upVector = ed.upVector;
  c.fieldOfView = ed.fieldOfView;
  c.aspectRatio = ed.aspectRatio;
  c.nearPlane = ed.nearPlane;
  c.farPlane = ed.farPlane;
  c.bindTargetAndRotation = ed.bindTargetAndRotation;
  c.node.head = node::CollisionRecord{};
  c.node.autoAdd = ed.autoAdd;
  int32_t display[4] = {0, 0, 0, 0};
  HSVC2_47(c.host.runHeader->application, display);
  c.displayWidth = display[2];
  c.displayHeight = display[3];
}

// The frame in which the camera joins its first engine ends there, without window
// scaling. Without an engine at the first frame there is no later retry. The pending
// byte is looked at here: every frame runs this, and only the first has an auto-add.
void handle(void* runData) {
  auto& c = *static_cast<CameraRunData*>(runData);
  if (!instanceCreated(c)) return;
  if (Link::autoAddPending(c) && joinFirstEngine(c)) return;
  scaleToWindow(c);
}

void destroy(void* runData) {
  auto& c = *static_cast<CameraRunData*>(runData);
  if (!instanceCreated(c)) return;
  leaveOnDestroy(c);
  endInstance(c);
}

}  // namespace ombrix::camera
