// The camera's own settings, the last-set marker, the target queries, and the object
// rectangle kept in proportion to the host window.
#include <cmath>
#include <functional>
#include <numbers>

#include "support.h"

namespace camera_test {
namespace {

using Projection = CameraTest;

constexpr float kSentinel = -9999.5f;

TEST_F(Projection, CreateCopiesTheEditDataAndAsksTheDisplaySize) {
  host.setDisplaySize(800, 600);
  RecordingEngine& e = addEngine();
  CameraEditData ed = defaultEditData();
  ed.width = -3;  // sign-extended
  ed.height = 0x7FFF;
  ed.node.position = {1, 2, 3};
  ed.node.rotation = {4, 5, 6};
  ed.node.collisionRadius = {7, 8, 9};
  ed.node.useCollisions = 1;
  ed.node.culling = 2;
  ed.target = {10, 11, 12};
  ed.upVector = {0, 0, 1};
  ed.fieldOfView = 0.75f;
  ed.aspectRatio = 1.5f;
  ed.nearPlane = 0.25f;
  ed.farPlane = 500.0f;
  ed.bindTargetAndRotation = 1;
  ed.autoAdd = 1;
  CameraRunData& c = create(ed, {.x = -40, .y = 70});

  EXPECT_EQ(c.host.width, -3);
  EXPECT_EQ(c.baseWidth, -3);
  EXPECT_EQ(c.host.height, 0x7FFF);
  EXPECT_EQ(c.baseHeight, 0x7FFF);
  EXPECT_EQ(c.host.x, -40);
  EXPECT_EQ(c.creationX, -40);
  EXPECT_EQ(c.host.y, 70);
  EXPECT_EQ(c.creationY, 70);
  EXPECT_EQ(c.displayWidth, 800);
  EXPECT_EQ(c.displayHeight, 600);
  EXPECT_EQ(c.node.position.z, 3.0f);
  EXPECT_EQ(c.node.rotation.x, 4.0f);
  EXPECT_EQ(c.node.collisionRadius.y, 8.0f);
  EXPECT_EQ(c.node.useCollisions, 1);
  EXPECT_EQ(c.node.culling, 2);
  EXPECT_EQ(c.target.y, 11.0f);
  EXPECT_EQ(c.upVector.z, 1.0f);
  EXPECT_EQ(c.fieldOfView, 0.75f);  // radians, unchanged
  EXPECT_EQ(c.aspectRatio, 1.5f);
  EXPECT_EQ(c.nearPlane, 0.25f);
  EXPECT_EQ(c.farPlane, 500.0f);
  EXPECT_EQ(c.bindTargetAndRotation, 1);
  EXPECT_EQ(c.node.autoAdd, 1);
  EXPECT_NE(c.cursor, nullptr);
  EXPECT_EQ(c.engine, nullptr);
  EXPECT_TRUE(e.commands().empty());  // nothing is sent at creation
}

// Degrees in, radians stored with the ten-decimal pi, degrees back out. 62.03 degrees
// and 0.9959 radians are values where the full-precision pi rounds to another float.
TEST_F(Projection, FieldOfViewRoundTrip) {
  constexpr double kTenDecimalPi = 3.1415926535;
  const float cases[] = {72.0f, 45.0f, 90.5f, 0.0f, 180.0f, -30.0f, 0.001f, 359.99f, 62.03f};
  CameraRunData& c = create();
  for (float degrees : cases) {
    SCOPED_TRACE(degrees);
    c.fieldOfView = kSentinel;
    host.action(&c, act::SetFieldOfView, {degrees});
    EXPECT_EQ(c.fieldOfView, static_cast<float>(static_cast<double>(degrees) * kTenDecimalPi / 180.0));
    const host::Call fov = host.expression(&c, expr::Fov);
    EXPECT_TRUE(fov.isFloat());
    EXPECT_FLOAT_EQ(fov.asFloat(), degrees);
  }
  EXPECT_NE(c.fieldOfView, static_cast<float>(62.03f * std::numbers::pi / 180.0));

  c.fieldOfView = 0.9959f;
  const float degrees = static_cast<float>(0.9959f * 180.0 / kTenDecimalPi);
  EXPECT_NE(degrees, static_cast<float>(0.9959f * 180.0 / std::numbers::pi));
  EXPECT_EQ(host.expression(&c, expr::Fov).asFloat(), degrees);

  host.action(&c, act::SetFieldOfView, {72});
  EXPECT_NEAR(c.fieldOfView, 1.2566371f, 1e-7f);
}

// Every setter of the camera's own settings stores, then updates a live engine once;
// with the engine gone it only stores and keeps the engine pointer.
TEST_F(Projection, SettersStoreThenUpdateWhileTheEngineLives) {
  using Read = std::function<float(const CameraRunData&)>;
  struct Case {
    const char* name;
    int action;
    std::vector<Param> params;
    Read read;
    float expected;
  };
  const Case cases[] = {
      {"X target", act::SetXTarget, {1.5}, [](const CameraRunData& c) { return c.target.x; }, 1.5f},
      {"Y target", act::SetYTarget, {-2.5}, [](const CameraRunData& c) { return c.target.y; }, -2.5f},
      {"Z target", act::SetZTarget, {3.25}, [](const CameraRunData& c) { return c.target.z; }, 3.25f},
      // The three numbers in parameter order: any other order reads as another sum.
      // clang-format off
      {"target vector", act::SetTarget, {7.0, 8.0, 9.5},
       [](const CameraRunData& c) { return c.target.x * 100 + c.target.y * 10 + c.target.z; }, 789.5f},
      // clang-format on
      {"up X", act::SetUpX, {0.5}, [](const CameraRunData& c) { return c.upVector.x; }, 0.5f},
      {"up Y", act::SetUpY, {-1.0}, [](const CameraRunData& c) { return c.upVector.y; }, -1.0f},
      {"up Z", act::SetUpZ, {2.0}, [](const CameraRunData& c) { return c.upVector.z; }, 2.0f},
      {"aspect", act::SetAspectRatio, {1.7777}, [](const CameraRunData& c) { return c.aspectRatio; }, 1.7777f},
      {"near", act::SetNearPlane, {0.1}, [](const CameraRunData& c) { return c.nearPlane; }, 0.1f},
      {"far", act::SetFarPlane, {12345.5}, [](const CameraRunData& c) { return c.farPlane; }, 12345.5f},
      {"bind off", act::BindOff, {}, [](const CameraRunData& c) { return float(c.bindTargetAndRotation); }, 0.0f},
      {"bind on", act::BindOn, {}, [](const CameraRunData& c) { return float(c.bindTargetAndRotation); }, 1.0f},
      {"bind 7", act::SetBind, {7}, [](const CameraRunData& c) { return float(c.bindTargetAndRotation); }, 1.0f},
      {"bind 0", act::SetBind, {0}, [](const CameraRunData& c) { return float(c.bindTargetAndRotation); }, 0.0f},
      {"pick once", act::PickOnce, {}, [](const CameraRunData& c) { return float(c.pickOnce); }, 1.0f},
      {"constant pick on", act::ConstantPickOn, {}, [](const CameraRunData& c) { return float(c.constantPick); }, 1.0f},
      // clang-format off
      {"constant pick off", act::ConstantPickOff, {}, [](const CameraRunData& c) { return float(c.constantPick); }, 0.0f},
      // clang-format on
  };
  for (const Case& k : cases) {
    for (bool alive : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (alive ? ", engine alive" : ", engine gone"));
      RecordingEngine& e = addEngine();
      CameraRunData& c = attachedCamera(e);
      // Poison what the setter writes.
      c.target = c.upVector = {kSentinel, kSentinel, kSentinel};
      c.aspectRatio = c.nearPlane = c.farPlane = kSentinel;
      c.bindTargetAndRotation = k.expected == 0.0f ? 9 : 0;
      c.pickOnce = c.constantPick = k.expected == 0.0f ? 9 : 0;
      if (!alive) e.destroy();
      host.action(&c, k.action, k.params);
      if (alive && k.action == act::PickOnce) {
        // The engine picked at the update and took the request.
        EXPECT_EQ(e.scene().find(&c)->picks, 1);
        EXPECT_EQ(c.pickOnce, 0);
      } else {
        EXPECT_EQ(k.read(c), k.expected);
      }
      if (alive) {
        ASSERT_EQ(e.commands().size(), 1u);
        EXPECT_EQ(e.commands()[0].code, code(EngineCommand::UpdateCamera));
        EXPECT_EQ(e.commands()[0].message.ref92, ref(&c));
      } else {
        EXPECT_TRUE(e.commands().empty());
        EXPECT_NE(c.engine, nullptr);
      }
      host.destroy(&c);
    }
  }
}

// The marker: 1 when a target setter ran while the engine lived, 2 after a single-axis
// angle setter while it lived; written before the update, never otherwise.
TEST_F(Projection, LastSetMarker) {
  struct Step {
    int action;
    std::vector<Param> params;
  };
  struct Case {
    const char* name;
    bool attached;
    std::vector<Step> steps;
    int16_t expected;
  };
  const Step xTarget{act::SetXTarget, {4.0}};
  const Case cases[] = {
      {"target, not attached", false, {xTarget}, 0},
      {"angle, not attached", false, {{act::SetXAngle, {30.0}}}, 0},
      {"X target", true, {xTarget}, 1},
      {"Y target", true, {{act::SetYTarget, {1.0}}}, 1},
      {"Z target", true, {{act::SetZTarget, {1.0}}}, 1},
      {"target vector", true, {{act::SetTarget, {1.0, 2.0, 3.0}}}, 1},
      {"X angle", true, {xTarget, {act::SetXAngle, {30.0}}}, 2},
      {"Y angle", true, {xTarget, {act::SetYAngle, {30.0}}}, 2},
      {"Z angle", true, {xTarget, {act::SetZAngle, {30.0}}}, 2},
      {"rotation vector leaves it", true, {xTarget, {act::SetRotation, {1.0, 2.0, 3.0}}}, 1},
      {"target after angle", true, {{act::SetXAngle, {30.0}}, xTarget}, 1},
      {"up vector leaves it", true, {{act::SetXAngle, {30.0}}, {act::SetUpX, {1.0}}}, 2},
      {"field of view leaves it", true, {{act::SetXAngle, {30.0}}, {act::SetFieldOfView, {50.0}}}, 2},
      {"position leaves it", true, {xTarget, {act::SetXCoordinate, {5.0}}}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RecordingEngine& e = addEngine();
    CameraRunData& c = k.attached ? attachedCamera(e) : create();
    std::vector<int16_t> markerAtUpdate;
    e.onCommand(EngineCommand::UpdateCamera,
                [&](const EngineMessage&, EngineReply*) { markerAtUpdate.push_back(c.lastSet); });
    for (const Step& s : k.steps) host.action(&c, s.action, s.params);
    EXPECT_EQ(c.lastSet, k.expected);
    if (k.attached) {
      ASSERT_EQ(markerAtUpdate.size(), k.steps.size());
      EXPECT_EQ(markerAtUpdate.back(), k.expected);  // already written when the engine reads it
    }
    host.destroy(&c);
  }
}

// Each target query asks the engine again (with the camera's RunData, not its handle)
// and refreshes its own axis only.
TEST_F(Projection, TargetQueriesRefreshOneAxisFromTheEngine) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  c.target = {1, 2, 3};
  e.answer(EngineCommand::GetCameraTarget, {.x = 10.5f, .y = 20.5f, .z = 30.5f});

  EXPECT_EQ(host.expression(&c, expr::YTarget).asFloat(), 20.5f);
  EXPECT_EQ(c.target.x, 1.0f);
  EXPECT_EQ(c.target.y, 20.5f);
  EXPECT_EQ(c.target.z, 3.0f);
  EXPECT_EQ(host.expression(&c, expr::ZTarget).asFloat(), 30.5f);
  EXPECT_EQ(host.expression(&c, expr::XTarget).asFloat(), 10.5f);
  ASSERT_EQ(e.count(EngineCommand::GetCameraTarget), 3u);
  const engine::CommandRecord* r = e.last(EngineCommand::GetCameraTarget);
  EXPECT_EQ(r->message.ref84, ref(e.runData()));
  EXPECT_EQ(r->message.ref88, ref(&c));
  EXPECT_NE(r->replyAddress, nullptr);

  e.destroy();
  c.target.x = 4.25f;
  EXPECT_EQ(host.expression(&c, expr::XTarget).asFloat(), 4.25f);
}

// The up vector and the projection settings answer from the record, as decimals,
// without asking even a live engine. Each field holds its own value, so a getter that
// reads a neighbour shows.
TEST_F(Projection, StoredSettingsAnswerWithoutAskingTheEngine) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  c.upVector = {0.25f, -0.5f, 0.75f};
  c.aspectRatio = 1.75f;
  c.nearPlane = 0.125f;
  c.farPlane = 4096.5f;
  struct Case {
    const char* name;
    int expression;
    float expected;
  };
  // clang-format off
  const Case cases[] = {{"XUpVector(", expr::XUpVector, 0.25f},       {"YUpVector(", expr::YUpVector, -0.5f},
                        {"ZUpVector(", expr::ZUpVector, 0.75f},       {"AspectRatio(", expr::AspectRatio, 1.75f},
                        // clang-format on
                        {"NearClipping(", expr::NearClipping, 0.125f},
                        {"FarClipping(", expr::FarClipping, 4096.5f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(host.expression(&c, k.expression).asFloat(), k.expected);
  }
  EXPECT_TRUE(e.commands().empty());
}

TEST_F(Projection, BindCondition) {
  CameraRunData& c = create();
  for (uint8_t value : {0, 1, 5}) {
    c.bindTargetAndRotation = value;
    EXPECT_EQ(host.condition(&c, cnd::BindsTargetAndRotation).isTrue, value != 0);
  }
}

// Width and height become the base that scaling starts from; they send no update.
TEST_F(Projection, ObjectSizeSetsTheHeaderAndTheBase) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  host.action(&c, act::SetObjectWidth, {300});
  host.action(&c, act::SetObjectHeight, {-20});
  EXPECT_EQ(c.host.width, 300);
  EXPECT_EQ(c.baseWidth, 300);
  EXPECT_EQ(c.host.height, -20);
  EXPECT_EQ(c.baseHeight, -20);
  EXPECT_EQ(host.expression(&c, expr::ObjWidth).asInt(), 300);
  EXPECT_EQ(host.expression(&c, expr::ObjHeight).asInt(), -20);
  EXPECT_TRUE(e.commands().empty());
}

// Frame by frame from the same base values: creation X 100, base width 200, initial
// display 640 x 480.
TEST_F(Projection, WindowScalingFromTheStoredBase) {
  struct Frame {
    const char* name;
    int32_t clientWidth, clientHeight;
    int32_t x, y, width, height;
  };
  const Frame frames[] = {
      {"twice the display", 1280, 960, 200, 100, 400, 200},
      {"no client area", 0, 960, 200, 100, 400, 200},
      {"no client height", 1280, 0, 200, 100, 400, 200},
      {"back to the display size: left alone", 640, 480, 200, 100, 400, 200},
      {"half the display", 320, 240, 50, 25, 100, 50},
      {"odd size, truncated", 641, 479, 100, 49, 200, 99},
      {"width only equals the display", 640, 960, 100, 100, 200, 200},
      // Single precision would give 44, 22, 89 and 44 here.
      {"whole results need double precision", 288, 216, 45, 22, 90, 45},
      // Double precision, and no more: kept in the x87's extended registers the
      // quotients would give width 374 in the first row, width 735 and height 374 in
      // the second.
      {"double quotient is whole", 1200, 900, 187, 93, 375, 187},
      {"double quotient falls short of whole", 2352, 1800, 367, 187, 734, 375},
  };
  host.setWindowStretch(true);
  CameraEditData ed = defaultEditData();
  ed.width = 200;
  ed.height = 100;
  CameraRunData& c = create(ed, {.x = 100, .y = 50});
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    host.setClientSize(f.clientWidth, f.clientHeight);
    host.frame();
    EXPECT_EQ(c.host.x, f.x);
    EXPECT_EQ(c.host.y, f.y);
    EXPECT_EQ(c.host.width, f.width);
    EXPECT_EQ(c.host.height, f.height);
  }
  // A moved header is overwritten while scaling applies.
  c.host.x = 7;
  host.setClientSize(1280, 960);
  host.frame();
  EXPECT_EQ(c.host.x, 200);
}

TEST_F(Projection, WindowScalingNeedsTheStretchBit) {
  CameraEditData ed = defaultEditData();
  ed.width = 200;
  CameraRunData& c = create(ed, {.x = 100, .y = 50});
  host.setClientSize(1280, 960);
  host.setWindowStretch(false);
  host.frame();
  EXPECT_EQ(c.host.x, 100);
  EXPECT_EQ(c.host.width, 200);
  host.setWindowStretch(true);
  host.frame();
  EXPECT_EQ(c.host.x, 200);
}

TEST_F(Projection, NewWidthIsScaledFromTheNextFrame) {
  host.setWindowStretch(true);
  host.setClientSize(1280, 960);
  CameraEditData ed = defaultEditData();
  ed.width = 200;
  CameraRunData& c = create(ed, {.x = 100, .y = 50});
  host.frame();
  ASSERT_EQ(c.host.width, 400);
  host.action(&c, act::SetObjectWidth, {300});
  EXPECT_EQ(c.host.width, 300);
  host.frame();
  EXPECT_EQ(c.host.width, 600);
}

// An initial display size of 0 gives nothing to scale from (the ratio would divide
// by zero); huge ratios saturate instead of overflowing.
TEST_F(Projection, WindowScalingWithDegenerateSizes) {
  host.setWindowStretch(true);
  host.setDisplaySize(0, 0);
  CameraRunData& zero = create(defaultEditData(), {.x = 100, .y = 50});
  host.setDisplaySize(1, 1);
  CameraEditData big = defaultEditData();
  big.width = 30000;
  CameraRunData& tiny = create(big, {.x = 2000000, .y = -2000000});
  host.action(&tiny, act::SetObjectWidth, {100000});
  // The largest side a real window may have.
  host.setClientSize(32767, 32767);
  host.frame();
  EXPECT_EQ(zero.host.x, 100);
  EXPECT_EQ(zero.host.width, 32);
  EXPECT_EQ(tiny.host.x, INT32_MAX);
  EXPECT_EQ(tiny.host.y, INT32_MIN);
  EXPECT_EQ(tiny.host.width, INT32_MAX);
  EXPECT_EQ(tiny.host.height, 24 * 32767);
}

}  // namespace
}  // namespace camera_test
