// The read side: matrix addresses and texts, mouse picks, statistics, and the
// collision report with the camera's condition numbers and target locations.
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "support.h"

namespace camera_test {
namespace {

using Queries = CameraTest;

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) parts.push_back(part);
  return parts;
}

class MatrixText : public CameraTest {
 protected:
  // The engine answers both matrix commands with the address of `matrix`.
  CameraRunData& cameraShowing() {
    RecordingEngine& e = addEngine();
    CameraRunData& c = attachedCamera(e);
    for (EngineCommand code : {EngineCommand::GetViewMatrix, EngineCommand::GetProjectionMatrix})
      e.answer(code, {.value56 = ref(matrix)});
    return c;
  }
  float matrix[16] = {};
};

TEST_F(MatrixText, IdentityHasSixteenNumbersAndFifteenCommas) {
  CameraRunData& c = cameraShowing();
  for (int i = 0; i < 16; ++i) matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  const std::string identity = "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0";
  EXPECT_EQ(host.expression(&c, expr::ViewMatrixText).asText(), identity);
  EXPECT_EQ(host.expression(&c, expr::ProjectionMatrixText).asText(), identity);
  RecordingEngine& e = *engines.back();
  ASSERT_EQ(e.count(EngineCommand::GetViewMatrix), 1u);
  ASSERT_EQ(e.count(EngineCommand::GetProjectionMatrix), 1u);
  // The matrix commands carry the handle at 84, where others carry the engine.
  const engine::CommandRecord* r = e.last(EngineCommand::GetViewMatrix);
  EXPECT_EQ(r->message.ref84, c.nodeHandle);
  EXPECT_EQ(r->message.ref88, 0);
  EXPECT_NE(r->replyAddress, nullptr);
}

// Each value in the first place, zeros behind it.
TEST_F(MatrixText, NumbersAreTrimmedToOneDecimalAtLeast) {
  CameraRunData& c = cameraShowing();
  struct Case {
    float value;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
      {1.0f, "1.0"},          {0.5f, "0.5"},           {-0.0f, "-0.0"},       {12.3456f, "12.3456"},
      {-2.5f, "-2.5"},        {100.0f, "100.0"},       {0.000001f, "0.000001"}, {0.0000004f, "0.0"},
      {10.0f, "10.0"},        {-1000.25f, "-1000.25"}, {0.0000006f, "0.000001"},
      {199999995904.0f, "199999995904.0"}, {-99999997952.0f, "-99999997952.0"},  // 19 characters still fit
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    matrix[0] = k.value;
    const std::vector<std::string> parts = split(host.expression(&c, expr::ViewMatrixText).asText());
    ASSERT_EQ(parts.size(), 16u);
    EXPECT_EQ(parts[0], k.text);
    EXPECT_EQ(parts[15], "0.0");
  }
}

// Numbers whose fixed text needs 20 characters or more, and non-finite ones, stay
// within their 19 characters and keep their value.
TEST_F(MatrixText, ExtremeNumbersStayInTheirField) {
  CameraRunData& c = cameraShowing();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    std::vector<std::string> texts;  // any of these (the platform's spelling of NaN)
  };
  const Case cases[] = {
      {1e13f, {"1.000000e+13"}},
      {-1e12f, {"-1.000000e+12"}},
      {-2e11f, {"-2.000000e+11"}},  // "-199999995904.000000" needs 20
      {1e19f, {"1.000000e+19"}},
      {std::numeric_limits<float>::max(), {"3.402823e+38"}},
      {-std::numeric_limits<float>::max(), {"-3.402823e+38"}},
      {inf, {"inf"}},
      {-inf, {"-inf"}},
      {std::numeric_limits<float>::quiet_NaN(), {"nan", "-nan"}},
      {-std::numeric_limits<float>::quiet_NaN(), {"nan", "-nan"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.texts[0]);
    for (int i = 0; i < 16; ++i) matrix[i] = k.value;
    const std::string text = host.expression(&c, expr::ProjectionMatrixText).asText();
    const std::vector<std::string> parts = split(text);
    ASSERT_EQ(parts.size(), 16u) << text;
    for (const std::string& p : parts) {
      EXPECT_LE(p.size(), 19u);
      EXPECT_NE(std::find(k.texts.begin(), k.texts.end(), p), k.texts.end()) << p;
    }
    // The printed value reads back as the number.
    if (std::isfinite(k.value)) {
      EXPECT_NEAR(std::stod(parts[0]) / k.value, 1.0, 1e-6);
    }
  }
}

TEST_F(MatrixText, WithoutMatrixOrEngineTheTextIsEmpty) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  e.answer(EngineCommand::GetViewMatrix, {.value56 = 0});
  e.onCommand(EngineCommand::GetProjectionMatrix, [](const EngineMessage&, EngineReply*) {});
  EXPECT_EQ(host.expression(&c, expr::ViewMatrixText).asText(), "");
  EXPECT_EQ(host.expression(&c, expr::ProjectionMatrixText).asText(), "");  // the reply stays zero

  e.destroy();
  e.clearRecords();
  EXPECT_EQ(host.expression(&c, expr::ViewMatrixText).asText(), "");
  EXPECT_EQ(host.expression(&c, expr::ViewMatrix).asInt(), 0);
  EXPECT_EQ(host.expression(&c, expr::ProjectionMatrix).asInt(), 0);
}

TEST_F(Queries, MatrixAddressIsTheEnginesAnswer) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  e.answer(EngineCommand::GetViewMatrix, {.value56 = 0x1234560});
  e.answer(EngineCommand::GetProjectionMatrix, {.value56 = -8});
  EXPECT_EQ(host.expression(&c, expr::ViewMatrix).asInt(), 0x1234560);
  EXPECT_EQ(host.expression(&c, expr::ProjectionMatrix).asInt(), -8);
  EXPECT_EQ(e.last(EngineCommand::GetProjectionMatrix)->message.ref84, c.nodeHandle);
}

// The engine writes the pick results while it takes the update that each pick
// expression sends first.
TEST_F(Queries, PickResultsAreReadAfterTheUpdate) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  e.onCommand(EngineCommand::UpdateCamera, [&](const EngineMessage&, EngineReply*) {
    c.pickFixedValue = 0x10005;
    c.pickPoint = {1.5f, -2.5f, 3.5f};
    std::strcpy(c.pickName, "crate");
    c.framesPerSecond = 60;
    c.trianglesDrawn = 123456;
  });
  EXPECT_EQ(host.expression(&c, expr::MousePickFV).asInt(), 0x10005);
  EXPECT_EQ(host.expression(&c, expr::MousePickX).asFloat(), 1.5f);
  EXPECT_EQ(host.expression(&c, expr::MousePickX + 2).asFloat(), 3.5f);
  EXPECT_EQ(host.expression(&c, expr::MousePickName).asText(), "crate");
  EXPECT_EQ(host.expression(&c, expr::GetFps).asFloat(), 60.0f);
  EXPECT_EQ(host.expression(&c, expr::GetTri).asFloat(), 123456.0f);
  EXPECT_EQ(e.count(EngineCommand::UpdateCamera), 6u);
}

TEST_F(Queries, FreshCameraWithoutEngineGivesTheZeroFill) {
  CameraRunData& c = create();
  EXPECT_EQ(host.expression(&c, expr::MousePickName).asText(), "");
  EXPECT_EQ(host.expression(&c, expr::MousePickFV).asInt(), 0);
  EXPECT_EQ(host.expression(&c, expr::MousePickX).asFloat(), 0.0f);
  EXPECT_EQ(host.expression(&c, expr::GetFps).asFloat(), 0.0f);
  host.action(&c, act::PickOnce);
  EXPECT_EQ(c.pickOnce, 1);  // seen by the engine at the next update after joining
}

// A name filling all 130 bytes without a zero ends at the field's end.
TEST_F(Queries, PickNameNeverReadsPastItsField) {
  CameraRunData& c = create();
  struct Case {
    const char* name;
    size_t letters;
  };
  const Case cases[] = {{"no terminator", 130}, {"terminated in the last byte", 129}, {"short", 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::memset(c.pickName, 0, sizeof c.pickName);
    std::memset(c.pickName, 'N', k.letters);
    c.framesPerSecond = 0x41414141;  // the bytes right behind the field read as "AAAA"
    EXPECT_EQ(host.expression(&c, expr::MousePickName).asText(), std::string(k.letters, 'N'));
  }
}

// The report raises 9 then 11 once per collision; both look at the whole chain.
TEST_F(Queries, CollisionReportRaisesNineAndEleven) {
  RecordingEngine& e = addEngine();
  HostHeader* a = host.createBlank();
  HostHeader* b = host.createBlank();
  CameraRunData& c = attachedCamera(e);
  host.action(&c, act::UseCollisionsOn);
  e.setCollisions(&c, {{.otherFixedValue = host.fixedValue(a), .target = {1, 2, 3}},
                       {.otherFixedValue = host.fixedValue(b), .target = {4, 5, 6}}});
  std::vector<bool> withB;
  host.onEventIfTrue(&c, cnd::HasCollidedWith, {host.fixedValue(b)}, [&] { withB.push_back(true); });
  host.clearEvents();

  e.callUpdate(&c);

  std::vector<int32_t> raised;
  for (const host::RaisedEvent& r : host.events()) {
    EXPECT_EQ(r.object, &c);
    raised.push_back(r.condition);
  }
  EXPECT_EQ(raised, (std::vector<int32_t>{9, 11, 9, 11}));
  EXPECT_EQ(withB.size(), 2u);
  EXPECT_TRUE(host.condition(&c, cnd::HasCollided).isTrue);
  EXPECT_TRUE(host.condition(&c, cnd::HasCollidedWith, {host.fixedValue(a)}).isTrue);
  EXPECT_FALSE(host.condition(&c, cnd::HasCollidedWith, {0x7777}).isTrue);

  // Target locations, per partner.
  EXPECT_EQ(host.expression(&c, expr::XCollisionTargetLocation, {host.fixedValue(a)}).asFloat(), 1.0f);
  EXPECT_EQ(host.expression(&c, expr::YCollisionTargetLocation, {host.fixedValue(b)}).asFloat(), 5.0f);
  EXPECT_EQ(host.expression(&c, expr::ZCollisionTargetLocation, {host.fixedValue(b)}).asFloat(), 6.0f);
  EXPECT_EQ(host.expression(&c, expr::XCollisionTargetLocation, {0x7777}).asFloat(), 0.0f);

  // Off drops the chain: the conditions and the target locations see nothing.
  host.action(&c, act::UseCollisionsOff);
  EXPECT_FALSE(host.condition(&c, cnd::HasCollided).isTrue);
  EXPECT_FALSE(host.condition(&c, cnd::HasCollidedWith, {host.fixedValue(a)}).isTrue);
  const host::Call target = host.expression(&c, expr::XCollisionTargetLocation, {host.fixedValue(a)});
  EXPECT_TRUE(target.isFloat());
  EXPECT_EQ(target.asFloat(), 0.0f);
  host.action(&c, act::UseCollisionsOn);
  EXPECT_FALSE(host.condition(&c, cnd::HasCollided).isTrue);
}

// The camera's collision conditions do not update first.
TEST_F(Queries, CollisionConditionsSendNothing) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  host.action(&c, act::UseCollisionsOn);
  e.clearRecords();
  host.condition(&c, cnd::HasCollided);
  host.condition(&c, cnd::HasCollidedWith, {5});
  host.condition(&c, cnd::UsesCollisions);
  EXPECT_TRUE(e.commands().empty());
}

}  // namespace
}  // namespace camera_test
