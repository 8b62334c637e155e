// Creation, the engine link, the setters and the queries of the sky.
#include <cmath>
#include <functional>
#include <limits>

#include "tests/sky/sky_fixture.h"

namespace ombrix::skytest {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A value no row stores, so a component that still holds it was not written.
constexpr float kPoison = -777.0f;

// NaN compares unequal to itself, so a plain comparison would fail the rows that expect NaN to be
// kept.
bool sameFloat(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST_F(SkyTest, CreationCopiesTheEditDataAndClampsTheDomeFractions) {
  RecordingEngine& e = addEngine();
  struct Case {
    const char* name;
    float textureHeight, spherePart;
    // What the record must hold after creation. In the first row a texture height of 1.5 becomes
    // 1.0 and a sphere part of -0.2 becomes 0.0.
    float storedHeight, storedSphere;
    int32_t horizontal, vertical;
  };
  // clang-format off
  const Case cases[] = {
    {"above and below the range", 1.5f, -0.2f, 1.0f, 0.0f, 16, 8},
    {"NaN passes, in range kept", kNaN, 0.5f, kNaN, 0.5f, 16, 8},
    {"bounds, negative resolutions kept", 0.0f, 1.0f, 0.0f, 1.0f, -3, -4},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkyEditData ed = defaultEditData();
    ed.type = 1;
    ed.textureHeight = c.textureHeight;
    ed.spherePart = c.spherePart;
    ed.horizontalResolution = c.horizontal;
    ed.verticalResolution = c.vertical;
    // Creation keeps 7 as it is, while the visibility action turns it into 1. Negative resolutions
    // differ in the same way: creation keeps -3, but the setter would store 0.
    ed.visible = 7;
    ed.autoAdd = 1;
    // The ids differ from face to face, so two faces exchanged while copying would be noticed.
    // They are plain numbers, not images added to the bank.
    for (int f = 0; f < sky::kFaceCount; ++f) ed.*sky::kFaces[f].editField = uint16_t(0x100 + f);
    e.clearRecords();
    SkyRunData& s = createSky(ed, {.x = 31, .y = -12});
    EXPECT_EQ(s.host.x, 31);
    EXPECT_EQ(s.host.y, -12);
    ASSERT_NE(s.cursor, nullptr);
    EXPECT_EQ(s.cursor->object, &s);
    EXPECT_EQ(s.type, 1);
    for (int f = 0; f < sky::kFaceCount; ++f) EXPECT_EQ(s.*sky::kFaces[f].runField, 0x100 + f) << f;
    EXPECT_EQ(s.horizontalResolution, c.horizontal);
    EXPECT_EQ(s.verticalResolution, c.vertical);
    EXPECT_TRUE(sameFloat(s.textureHeight, c.storedHeight)) << s.textureHeight;
    EXPECT_TRUE(sameFloat(s.spherePart, c.storedSphere)) << s.spherePart;
    EXPECT_EQ(s.radius, 250.0f);
    EXPECT_EQ(s.visible, 7);
    ASSERT_NE(s.loadedImages, nullptr);
    EXPECT_TRUE(s.loadedImages->empty());
    EXPECT_EQ(s.engine, nullptr);
    // The handle stays 0 until an engine has taken the sky in.
    EXPECT_EQ(s.nodeHandle, 0);
    // Creation just notes the wish to join. Although an engine exists and autoAdd is set, nothing
    // may be sent before the host runs a frame.
    EXPECT_EQ(s.autoAddPending, 1);
    EXPECT_EQ(s.rotation.x, 1.0f);
    EXPECT_EQ(s.rotation.z, 3.0f);
    EXPECT_EQ(s.scale.y, 5.0f);
    EXPECT_TRUE(e.commands().empty());
    host.destroy(&s);
  }
}

// Every setter stores first, then sends one UpdateSky (engine at 84, the sky at 88) to
// a live engine, which already reads the new value; a detached sky only stores.
TEST_F(SkyTest, SettersStoreThenUpdateALiveEngine) {
  using Check = std::function<bool(const SkyRunData&)>;
  auto rotationIs = [](float x, float y, float z) {
    // Captures by value, because the returned check outlives the parameters it compares with.
    return Check([=](const SkyRunData& s) { return s.rotation.x == x && s.rotation.y == y && s.rotation.z == z; });
  };
  auto scaleIs = [](float x, float y, float z) {
    return Check([=](const SkyRunData& s) { return s.scale.x == x && s.scale.y == y && s.scale.z == z; });
  };
  auto heightIs = [](float v) { return Check([=](const SkyRunData& s) { return sameFloat(s.textureHeight, v); }); };
  auto sphereIs = [](float v) { return Check([=](const SkyRunData& s) { return sameFloat(s.spherePart, v); }); };
  // Passed for the components a setter must leave alone: the X angle row expects 2.5 on x and the
  // poison still on y and z.
  const float P = kPoison;
  struct Case {
    const char* name;
    int action;
    std::vector<Param> params;
    Check stored;
  };
  // clang-format off
  const Case cases[] = {
    {"Show", 2, {}, [](const SkyRunData& s) { return s.visible == 1; }},
    {"Hide", 3, {}, [](const SkyRunData& s) { return s.visible == 0; }},
    {"visibility 7", 4, {7}, [](const SkyRunData& s) { return s.visible == 1; }},
    {"visibility 0", 4, {0}, [](const SkyRunData& s) { return s.visible == 0; }},
    {"Skybox", 23, {}, [](const SkyRunData& s) { return s.type == 0; }},
    {"Skydome", 24, {}, [](const SkyRunData& s) { return s.type == 1; }},
    {"type 7", 25, {7}, [](const SkyRunData& s) { return s.type == 1; }},
    {"type -1", 25, {-1}, [](const SkyRunData& s) { return s.type == 1; }},
    {"type 0", 25, {0}, [](const SkyRunData& s) { return s.type == 0; }},
    {"horizontal -5", 29, {-5}, [](const SkyRunData& s) { return s.horizontalResolution == 0; }},
    {"horizontal 64", 29, {64}, [](const SkyRunData& s) { return s.horizontalResolution == 64; }},
    {"vertical -1", 30, {-1}, [](const SkyRunData& s) { return s.verticalResolution == 0; }},
    {"vertical 100000", 30, {100000}, [](const SkyRunData& s) { return s.verticalResolution == 100000; }},
    {"texture height 1.5", 31, {1.5}, heightIs(1.0f)},
    {"texture height -0.2", 31, {-0.2}, heightIs(0.0f)},
    {"texture height 0.25", 31, {0.25}, heightIs(0.25f)},
    {"texture height NaN", 31, {kNaN}, heightIs(kNaN)},
    {"sphere 1.5", 32, {1.5}, sphereIs(1.0f)},
    {"sphere -0.2", 32, {-0.2}, sphereIs(0.0f)},
    {"sphere 1.0", 32, {1.0}, sphereIs(1.0f)},
    {"sphere NaN", 32, {kNaN}, sphereIs(kNaN)},
    {"X angle", 33, {2.5}, rotationIs(2.5f, P, P)},
    {"Y angle", 34, {-3.25}, rotationIs(P, -3.25f, P)},
    {"Z angle", 35, {7.5}, rotationIs(P, P, 7.5f)},
    {"rotation", 36, {1.5, 2.5, 3.5}, rotationIs(1.5f, 2.5f, 3.5f)},
    {"X scale", 37, {0.5}, scaleIs(0.5f, P, P)},
    {"Y scale", 38, {1.25}, scaleIs(P, 1.25f, P)},
    {"Z scale", 39, {2.75}, scaleIs(P, P, 2.75f)},
    {"scale", 40, {4.5, 5.5, 6.5}, scaleIs(4.5f, 5.5f, 6.5f)},
  };
  // clang-format on
  SkyRunData& attached = createSky();
  SkyRunData& detached = createSky();
  RecordingEngine& e = addEngine();
  attach(attached, e);
  SkyRunData seen{};
  // Copies the sky's record at the moment the command arrives. A setter that sent UpdateSky before
  // storing would leave the old value in the copy, even though the record is right by the time the
  // action returns.
  e.onCommand(EngineCommand::UpdateSky, [&](const EngineMessage& m, EngineReply*) {
    std::memcpy(&seen, fromRef<SkyRunData>(m.ref88), sizeof seen);
  });
  for (SkyRunData* s : {&attached, &detached}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (s == &attached ? ", attached" : ", detached"));
      // Each field starts from a value that no row expects. Otherwise a setter that did nothing
      // could pass on what an earlier row had left, as type 7 would after Skydome, both of which
      // expect 1.
      s->visible = 0xAA;
      s->type = 0xBBBB;
      s->horizontalResolution = s->verticalResolution = 0x5A5A5A5A;
      s->textureHeight = s->spherePart = kPoison;
      s->rotation = s->scale = Vec3{kPoison, kPoison, kPoison};
      // Cleared so that the copy can't still hold the record from the previous row.
      std::memset(&seen, 0, sizeof seen);
      e.clearRecords();
      act(*s, c.action, c.params);
      EXPECT_TRUE(c.stored(*s));
      if (s == &attached) {
        // Exactly one command is required, and the test stops here otherwise, since the next lines
        // read the first entry.
        ASSERT_EQ(names(e), std::vector<std::string>{"UpdateSky"});
        EXPECT_EQ(e.commands()[0].message.ref84, ref(e.runData()));
        EXPECT_EQ(e.commands()[0].message.ref88, ref(s));
        EXPECT_EQ(e.commands()[0].replyAddress, nullptr);
        EXPECT_TRUE(c.stored(seen)) << "UpdateSky came before the value was stored";
      } else {
        EXPECT_TRUE(e.commands().empty());
      }
    }
  }
}

TEST_F(SkyTest, ConditionsReadTheRecord) {
  SkyRunData& s = createSky();
  struct Case {
    int action;
    std::vector<Param> params;
    bool visible, skybox;
  };
  // clang-format off
  const Case cases[] = {
    {3, {}, false, true},
    {25, {7}, false, false},
    {2, {}, true, false},
    {23, {}, true, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The rows share one sky and build on each other. The second row sets the type and still
    // expects the sky hidden by the first; the third shows it and expects the type to have stayed
    // 1.
    SCOPED_TRACE(c.action);
    act(s, c.action, c.params);
    EXPECT_EQ(host.condition(&s, 1).isTrue, c.visible);
    EXPECT_EQ(host.condition(&s, 2).isTrue, c.skybox);
  }
}

TEST_F(SkyTest, DomeExpressionsReturnTheStoredValues) {
  SkyRunData& s = createSky();
  RecordingEngine& e = addEngine();
  attach(s, e);
  // Values that the setters change are used on purpose: the queries must return the stored 0 and
  // 1.0, not the -5 and 1.5 that were passed. The texture height is left at the 0.9 from creation.
  act(s, 29, {-5});
  act(s, 30, {64});
  act(s, 32, {1.5});
  // Drops the updates the setters sent, so that the last check speaks for the queries alone.
  e.clearRecords();
  EXPECT_EQ(host.expression(&s, 0).asInt(), 0);
  EXPECT_EQ(host.expression(&s, 1).asInt(), 64);
  EXPECT_FLOAT_EQ(host.expression(&s, 2).asFloat(), 0.9f);
  EXPECT_EQ(host.expression(&s, 3).asFloat(), 1.0f);
  EXPECT_TRUE(e.commands().empty());
}

// Rotation and scale queries ask a live engine (axis at 56, handle at 88), keep its
// answer as the stored component and return it; without a live engine they return the
// stored component.
TEST_F(SkyTest, TransformQueriesAskALiveEngineAndKeepItsAnswer) {
  const struct {
    int expression;
    EngineCommand command;
    Vec3 SkyRunData::*field;
    int axis;
    // clang-format off
  } cases[] = {
    {4, EngineCommand::GetRotation, &SkyRunData::rotation, 0}, {5, EngineCommand::GetRotation, &SkyRunData::rotation, 1},
    {6, EngineCommand::GetRotation, &SkyRunData::rotation, 2}, {7, EngineCommand::GetScale, &SkyRunData::scale, 0},
    {8, EngineCommand::GetScale, &SkyRunData::scale, 1},       {9, EngineCommand::GetScale, &SkyRunData::scale, 2},
  };
  // clang-format on
  auto at = [](Vec3& v, int axis) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  SkyRunData& s = createSky();
  SkyRunData& detached = createSky();
  RecordingEngine& e = addEngine();
  attach(s, e);
  // A handle of 0 could not be told from a field that was never filled in, so the check on the
  // handle in the query needs a real one.
  ASSERT_NE(s.nodeHandle, 0);
  for (EngineCommand code : {EngineCommand::GetRotation, EngineCommand::GetScale}) {
    e.onCommand(code, [code](const EngineMessage& m, EngineReply* r) {
      // The answer depends on both command and axis, so a query that asks for the wrong one gets a
      // different number. Expression 8, for instance, is the scale on axis 1 and must return 21.5.
      r->x = (code == EngineCommand::GetRotation ? 10.5f : 20.5f) + float(m.argument56);
    });
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    // Taken anew for each row, since earlier answers are already stored. Before expression 5 the
    // rotation is 10.5, 2, 3, and after it 10.5, 11.5, 3.
    const Vec3 before = s.*c.field;
    e.clearRecords();
    const float expected = (c.command == EngineCommand::GetRotation ? 10.5f : 20.5f) + float(c.axis);
    EXPECT_EQ(host.expression(&s, c.expression).asFloat(), expected);
    ASSERT_EQ(e.commands().size(), 1u);
    const engine::CommandRecord& r = e.commands()[0];
    EXPECT_EQ(r.code, int32_t(c.command));
    EXPECT_EQ(r.message.argument56, c.axis);
    EXPECT_EQ(r.message.ref84, ref(e.runData()));
    EXPECT_EQ(r.message.ref88, s.nodeHandle);
    EXPECT_NE(r.replyAddress, nullptr);
    Vec3 want = before;
    at(want, c.axis) = expected;
    EXPECT_EQ(std::memcmp(&(s.*c.field), &want, sizeof want), 0) << "the answer is kept on its axis only";

    // The detached sky still has its values from creation, so expression 8 gives 5.0 here and not
    // the engine's 21.5.
    const float stored = at(detached.*c.field, c.axis);
    EXPECT_EQ(host.expression(&detached, c.expression).asFloat(), stored);
  }
  // An engine gone: the stored values, nothing sent.
  e.destroy();
  e.clearRecords();
  // These are the engine's last answers, not the 1.0 and 6.0 from creation, which shows that a
  // query also updates the record.
  EXPECT_EQ(host.expression(&s, 4).asFloat(), 10.5f);
  EXPECT_EQ(host.expression(&s, 9).asFloat(), 22.5f);
  EXPECT_TRUE(e.commands().empty());
  EXPECT_EQ(RecordingEngine::strayCommands(), 0);
}

TEST_F(SkyTest, AutoAddJoinsEveryEngineAndKeepsTheLast) {
  RecordingEngine& a = addEngine();
  HostHeader* gap = host.createBlank();
  // An ordinary object between the two engines, which the search for engines has to pass over.
  HostHeader* plain = host.createBlank(700);
  RecordingEngine& b = addEngine();
  host.destroy(gap);  // a free slot in the list
  SkyEditData ed = defaultEditData();
  ed.autoAdd = 1;
  SkyRunData& s = createSky(ed);
  SkyRunData& manual = createSky();
  // Joining happens in the frame after creation, when both engines are present. The second sky,
  // without autoAdd, must stay unattached through the same frame.
  host.frame();
  for (RecordingEngine* e : {&a, &b}) {
    ASSERT_EQ(names(*e), std::vector<std::string>{"UpdateSky"});
    EXPECT_EQ(e->commands()[0].message.ref84, ref(e->runData()));
    EXPECT_EQ(e->commands()[0].message.ref88, ref(&s));
  }
  // Both engines were told of the sky, but the record has room for one, and the engine created
  // last stays in it. Later updates go to that engine alone.
  EXPECT_EQ(s.engine, b.runData());
  EXPECT_EQ(s.autoAddPending, 0);
  EXPECT_EQ(manual.engine, nullptr);
  EXPECT_TRUE(host.handlerStopped(&s));
  EXPECT_TRUE(host.condition(&s, 0, {b.fixedValue()}).isTrue);
  EXPECT_FALSE(host.condition(&s, 0, {a.fixedValue()}).isTrue);
  EXPECT_FALSE(host.condition(&s, 0, {host.fixedValue(plain)}).isTrue);

  a.clearRecords();
  b.clearRecords();
  // With the pending flag cleared, a second frame must not join again; the single UpdateSky
  // expected below comes from the Show action.
  host.frame();
  act(s, 2);
  EXPECT_TRUE(a.commands().empty());
  EXPECT_EQ(names(b), std::vector<std::string>{"UpdateSky"});
}

TEST_F(SkyTest, AddAndRemoveTakeOnlyEngineObjects) {
  RecordingEngine& a = addEngine();
  RecordingEngine& b = addEngine();
  HostHeader* plain = host.createBlank(700);
  SkyRunData& s = createSky();
  // Neither a missing object nor an ordinary one of 700 bytes may be recorded as the engine.
  for (HostHeader* notEngine : {static_cast<HostHeader*>(nullptr), plain}) {
    act(s, 0, {Param::object(notEngine)});
    EXPECT_EQ(s.engine, nullptr);
  }
  EXPECT_TRUE(a.commands().empty());

  act(s, 0, {Param::object(a.runData())});
  EXPECT_EQ(s.engine, a.runData());
  EXPECT_EQ(names(a), std::vector<std::string>{"UpdateSky"});
  EXPECT_TRUE(host.condition(&s, 0, {a.fixedValue()}).isTrue);
  // Kept because removal sets the field back to 0, while the RemoveNode command must still carry
  // the old handle.
  const int32_t handle = s.nodeHandle;
  ASSERT_NE(handle, 0);

  act(s, 1, {Param::object(plain)});  // not an engine: nothing
  EXPECT_EQ(s.engine, a.runData());
  EXPECT_EQ(s.nodeHandle, handle);

  // Remove naming B while A is recorded: B is told, and the sky leaves A all the same.
  a.clearRecords();
  // The command goes to the engine named in the action, with the handle the sky got while attached
  // to the other one. The link is then cleared whichever engine was named.
  act(s, 1, {Param::object(b.runData())});
  ASSERT_EQ(names(b), std::vector<std::string>{"RemoveNode"});
  EXPECT_EQ(b.commands()[0].message.ref84, ref(b.runData()));
  EXPECT_EQ(b.commands()[0].message.ref88, handle);
  EXPECT_TRUE(a.commands().empty());
  EXPECT_EQ(s.engine, nullptr);
  EXPECT_EQ(s.nodeHandle, 0);
  EXPECT_FALSE(host.condition(&s, 0, {a.fixedValue()}).isTrue);

  // Removal must leave nothing behind that would keep the sky from joining the same engine again.
  act(s, 0, {Param::object(a.runData())});  // attaches anew
  EXPECT_TRUE(host.condition(&s, 0, {a.fixedValue()}).isTrue);
}

TEST_F(SkyTest, ADeadEngineIsKeptButGetsNothing) {
  RecordingEngine& a = addEngine();
  SkyRunData& s = createSky();
  attach(s, a);
  // Both the fixed value and the recorded address are taken while the engine lives. Afterwards the
  // address is compared but never followed.
  const int32_t fixedValue = a.fixedValue();
  void* recorded = s.engine;
  a.destroy();
  a.clearRecords();
  act(s, 3);
  act(s, 33, {9.5});
  // The setters still store without a live engine, and the rotation query falls back to the stored
  // 9.5.
  EXPECT_EQ(s.visible, 0);
  EXPECT_EQ(host.expression(&s, 4).asFloat(), 9.5f);
  // The pointer is not cleared when the engine goes, so a non-null engine field does not mean a
  // live engine. The attached condition must be false all the same.
  EXPECT_EQ(s.engine, recorded);
  EXPECT_FALSE(host.condition(&s, 0, {fixedValue}).isTrue);
  EXPECT_TRUE(a.commands().empty());
  EXPECT_EQ(RecordingEngine::strayCommands(), 0);
}

}  // namespace
}  // namespace ombrix::skytest
