// The camera under the host simulator, with recording engines to talk to.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/layout.h"
#include "camera/routines.h"
#include "engine/recording_engine.h"
#include "framework/engine_link.h"
#include "host/host.h"
#include "platform/hsvc2/hsvc2_control.h"

namespace camera_test {

using namespace ombrix;
using camera::CameraEditData;
using camera::CameraRunData;
using engine::RecordingEngine;
using host::Host;
using host::Param;

// Action, condition and expression numbers the tests name.
namespace act {
enum : int {
  // clang-format off
  AddToStack = 0, InsertInStack = 1, RemoveFromStackAt = 2, RemoveAllFromStack = 3,
  SetParentNode = 4, SetXCoordinate = 5, SetXAngle = 8, SetYAngle = 9, SetZAngle = 10,
  SetVisibility = 16, SetCulling = 21,
  SetXTarget = 25, SetYTarget = 26, SetZTarget = 27, SetUpX = 28, SetUpY = 29, SetUpZ = 30,
  SetFieldOfView = 31, SetAspectRatio = 32, SetNearPlane = 33, SetFarPlane = 34,
  BindOff = 35, BindOn = 36, SetBind = 37,
  UseCollisionsOn = 38, UseCollisionsOff = 39, SetCollisionXRadius = 41,
  SetObjectWidth = 47, SetObjectHeight = 48,
  SetPosition = 49, SetRotation = 50, SetScale = 51, SetTarget = 52,
  ConstantPickOff = 53, ConstantPickOn = 54, PickOnce = 55,
  // clang-format on
};
}
namespace cnd {
// clang-format off
enum : int { AddedToStack = 0, XPosition = 2, BindsTargetAndRotation = 7, UsesCollisions = 8,
             HasCollided = 9, HasCollidedWith = 11 };
// clang-format on
}  // namespace cnd
namespace expr {
enum : int {
  // clang-format off
  StackIndices = 0, ParentNode = 1, XTarget = 12, YTarget = 13, ZTarget = 14, XUpVector = 15,
  YUpVector = 16, ZUpVector = 17, Fov = 18, AspectRatio = 19, NearClipping = 20, FarClipping = 21,
  AbsoluteXPosition = 31, ViewMatrix = 40, ProjectionMatrix = 41, ViewMatrixText = 42,
  ProjectionMatrixText = 43, ObjWidth = 44, ObjHeight = 45, XCollisionTargetLocation = 50,
  YCollisionTargetLocation = 51, ZCollisionTargetLocation = 52, MousePickFV = 53, MousePickX = 54,
  MousePickName = 57, GetFps = 58, GetTri = 59,
  // clang-format on
};
}

// EditData of a plain camera: the editor's defaults for a new object.
inline CameraEditData defaultEditData() {
  CameraEditData ed{};
  ed.width = 32;
  ed.height = 24;
  ed.node.scale = {1, 1, 1};
  ed.node.visible = 1;
  ed.upVector = {0, 1, 0};
  ed.fieldOfView = 1.2566371f;
  ed.aspectRatio = 4.0f / 3.0f;
  ed.nearPlane = 1.0f;
  ed.farPlane = 2000.0f;
  return ed;
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.setErrorHandler([](const std::string& e) { ADD_FAILURE() << "host: " << e; });
    lib = &host.load(CAMERA_PLUGIN);
    host.setDisplaySize(640, 480);
    host.setClientSize(640, 480);
  }
  void TearDown() override { engines.clear(); }

  CameraRunData& create(const CameraEditData& ed = defaultEditData(), host::Placement at = {}) {
    return *reinterpret_cast<CameraRunData*>(host.create(*lib, ed, at));
  }
  // An engine object in the host's list, after every object created so far. It writes
  // the camera's NodeHandle on each update, as a real engine does.
  RecordingEngine& addEngine() {
    engines.push_back(std::make_unique<RecordingEngine>(host));
    engines.back()->scene().locateHandles(camera::kIdentifier,
                                          engine::SceneState::handleField(&CameraRunData::nodeHandle));
    return *engines.back();
  }
  // A camera that joined that engine's stack, with the engine's records cleared.
  CameraRunData& attachedCamera(RecordingEngine& e, const CameraEditData& ed = defaultEditData()) {
    CameraRunData& c = create(ed);
    host.action(&c, act::AddToStack, {Param::object(e.runData())});
    e.clearRecords();
    return c;
  }
  // The codes the engine received, in order.
  static std::vector<int32_t> codes(const RecordingEngine& e) {
    std::vector<int32_t> out;
    for (const engine::CommandRecord& r : e.commands()) out.push_back(r.code);
    return out;
  }

  Host host;
  host::Plugin* lib = nullptr;
  std::vector<std::unique_ptr<RecordingEngine>> engines;
};

inline int32_t code(EngineCommand c) { return static_cast<int32_t>(c); }

}  // namespace camera_test
