// The engine's answers worked out from its scene, asked through the plug-ins' own
// actions, conditions and expressions in the host simulator: parents composed, nodes
// meeting, picks, matrices, statistics and the shader-constants callback.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "camera/layout.h"
#include "camera/routines.h"
#include "engine/geometry/scene_geometry.h"
#include "engine/recording_engine.h"
#include "host/host.h"
#include "materials/layout.h"
#include "materials/tables.h"
#include "primitive/layout.h"
#include "primitive/tables.h"
#include "tests/camera/support.h"
#include "tests/node/support.h"

namespace {

using namespace ombrix;
using camera::CameraRunData;
using engine::NodeKind;
using engine::RecordingEngine;
using engine::SceneState;
using host::Param;
using primitive::PrimitiveRunData;
using primitive::PrimitiveType;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// How a node of a table case stands: a shape, where, its size and turn, and which sides
// its material draws.
struct Placed {
  PrimitiveType type;
  glm::vec3 at;
  float size = 2;
  glm::vec3 rotation{0};
  enum Sides { Front, Both, Back } sides = Front;  // Front: the default material, which culls back faces
  bool hidden = false;
};

class EngineScene : public ::testing::Test {
 protected:
  EngineScene() {
    host.setErrorHandler([](const std::string& e) { ADD_FAILURE() << "host: " << e; });
    host.setClientSize(640, 480);
    host.setDisplaySize(640, 480);
  }

  // A visible primitive of that shape at that position, in the engine.
  PrimitiveRunData& primitive(PrimitiveType type, glm::vec3 at = glm::vec3(0), float size = 2) {
    primitive::PrimitiveEditData ed{};
    ed.primitiveType = int16_t(type);
    ed.shape.cubeSize = size;
    ed.shape.sphereRadius = size / 2;
    ed.shape.spherePolygonCount = 8;
    ed.shape.cylinderTesselation = 8;
    ed.shape.coneTesselation = 8;
    ed.shape.cylinderHeight = 2;
    ed.shape.totalHeight = 3;
    ed.shape.cylinderDiameter = 0.5f;
    ed.shape.coneDiameter = 1;
    ed.node.position = {at.x, at.y, at.z};
    ed.node.scale = {1, 1, 1};
    ed.node.visible = 1;
    ed.node.collisionRadius = {1, 1, 1};
    auto& p = *reinterpret_cast<PrimitiveRunData*>(host.create(primitivePlugin, ed));
    act(p, "Add to Ombrix Engine (%0)", {Param::object(engine.runData())});
    return p;
  }

  // A node of a table case; `sides` holds the materials "both sides" and "back only".
  PrimitiveRunData& place(const Placed& n, const materials::MaterialsRunData* sides = nullptr) {
    PrimitiveRunData& p = primitive(n.type, n.at, n.size);
    act(p, "Set Sphere Polygon Count: %0", {64});
    act(p, "Set Rotation to %0, %1, %2", {n.rotation.x, n.rotation.y, n.rotation.z});
    if (n.sides != Placed::Front && sides != nullptr)
      act(p, "Load Material %0 into index %1",
          {expr(sides, "GetMaterial(", {n.sides == Placed::Both ? 0 : 1}).asInt(), 0});
    if (n.hidden) act(p, "Hide");
    return p;
  }

  // A camera of the whole 640 x 480 window at that position looking at the origin, in
  // the engine's camera stack.
  CameraRunData& camera(glm::vec3 at = {0, 0, -10}) {
    camera::CameraEditData ed = camera_test::defaultEditData();
    ed.width = 640;
    ed.height = 480;
    ed.node.position = {at.x, at.y, at.z};
    auto& c = *reinterpret_cast<CameraRunData*>(host.create(cameraPlugin, ed));
    camAct(c, "Add to Ombrix Engine (%0) stack", {Param::object(engine.runData())});
    return c;
  }

  // A material cache holding one material, "glow", that uses a shader.
  materials::MaterialsRunData& cache() {
    materials::MaterialsEditData ed{};
    ed.count = 1;
    std::strcpy(ed.records[0].name, "glow");
    ed.records[0].usesShader = 1;
    ed.records[0].diffuseColour = materials::kWhite;
    return *reinterpret_cast<materials::MaterialsRunData*>(host.create(materialsPlugin, ed));
  }

  // A material cache holding these materials, in order.
  materials::MaterialsRunData& cacheOf(const std::vector<materials::MaterialRecord>& records) {
    std::vector<uint8_t> edit(
        offsetof(materials::MaterialsEditData, records) + records.size() * sizeof(materials::MaterialRecord), 0);
    const int32_t count = int32_t(records.size());
    std::memcpy(edit.data() + offsetof(materials::MaterialsEditData, count), &count, sizeof count);
    std::memcpy(edit.data() + offsetof(materials::MaterialsEditData, records), records.data(),
                records.size() * sizeof(materials::MaterialRecord));
    return *reinterpret_cast<materials::MaterialsRunData*>(host.createWithEditData(materialsPlugin, edit));
  }

  host::Call camAct(const CameraRunData& c, std::string_view text, std::vector<Param> params = {}) {
    return host.action(&c, ombrix::testing::actionNumber(camera::registry(), text), std::move(params));
  }

  host::Call act(const PrimitiveRunData& p, std::string_view text, std::vector<Param> params = {}) {
    return host.action(&p, ombrix::testing::actionNumber(primitive::registry, text), std::move(params));
  }
  host::Call cond(const PrimitiveRunData& p, std::string_view text, std::vector<Param> params = {}) {
    return host.condition(&p, ombrix::testing::conditionNumber(primitive::registry, text), std::move(params));
  }
  host::Call expr(const void* object, std::string_view text, std::vector<Param> params = {}) {
    const AceRegistry& r = host.kindOf(object) == &cameraPlugin      ? camera::registry()
                           : host.kindOf(object) == &materialsPlugin ? materials::registry
                                                                     : primitive::registry;
    return host.expression(object, ombrix::testing::expressionNumber(r, text), std::move(params));
  }
  glm::vec3 absolute(const PrimitiveRunData& p, const char* what) {
    const std::string w(what);
    return {expr(&p, "AbsoluteX" + w + "(").asFloat(), expr(&p, "AbsoluteY" + w + "(").asFloat(),
            expr(&p, "AbsoluteZ" + w + "(").asFloat()};
  }
  int32_t fv(const void* object) const { return host.fixedValue(object); }
  // Whether the object's condition was raised since the last clearEvents().
  bool raised(const void* object, int32_t condition) const {
    for (const host::RaisedEvent& e : host.events())
      if (e.object == object && e.condition == condition) return true;
    return false;
  }

  host::Host host;
  host::Plugin& primitivePlugin = host.load(PRIMITIVE_PLUGIN);
  host::Plugin& cameraPlugin = host.load(CAMERA_PLUGIN);
  host::Plugin& materialsPlugin = host.load(MATERIALS_PLUGIN);
  RecordingEngine engine{host};
};

void expectNear(glm::vec3 got, glm::vec3 want, float within = 1e-4f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], within) << "component " << i;
}

// A child's world transform follows its parent's position, rotation and scale, also
// after the parent moves; the relative answers stay the child's own.
TEST_F(EngineScene, ChildComposesWithItsParent) {
  const struct {
    const char* name;
    glm::vec3 parentPosition, parentRotation, parentScale, childPosition;
    glm::vec3 position, rotation, scale;
  } cases[] = {
      {"moved", {5, 0, 0}, {0, 0, 0}, {1, 1, 1}, {3, 0, 0}, {8, 0, 0}, {0, 0, 0}, {1, 1, 1}},
      {"turned about Y", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 0}, {0, 0, -1}, {0, 90, 0}, {1, 1, 1}},
      {"turned about Z", {1, 2, 3}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {1, 3, 3}, {0, 0, 90}, {1, 1, 1}},
      {"scaled", {0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}, {0, 0, 0}, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrimitiveRunData& parent = primitive(PrimitiveType::Cube);
    PrimitiveRunData& child = primitive(PrimitiveType::Cube, c.childPosition);
    act(child, "Set Parent Node to %0", {fv(&parent)});
    ASSERT_EQ(expr(&child, "ParentNode(").asInt(), fv(&parent));
    act(parent, "Set Position to %0, %1, %2", {c.parentPosition.x, c.parentPosition.y, c.parentPosition.z});
    act(parent, "Set Rotation to %0, %1, %2", {c.parentRotation.x, c.parentRotation.y, c.parentRotation.z});
    act(parent, "Set Scale to %0, %1, %2", {c.parentScale.x, c.parentScale.y, c.parentScale.z});
    expectNear(absolute(child, "Position"), c.position);
    expectNear(absolute(child, "Rotation"), c.rotation);
    expectNear(absolute(child, "Scale"), c.scale);
    EXPECT_FLOAT_EQ(expr(&child, "XPosition(").asFloat(), c.childPosition.x);
  }
}

// Parent links: a loop is refused (and a chain always ends), visibility runs through
// the chain, and a parent that leaves the scene leaves its children without one.
TEST_F(EngineScene, ParentChainsStayTreesAndCarryVisibility) {
  PrimitiveRunData& a = primitive(PrimitiveType::Cube);
  PrimitiveRunData& b = primitive(PrimitiveType::Cube);
  PrimitiveRunData& c = primitive(PrimitiveType::Cube);
  act(b, "Set Parent Node to %0", {fv(&a)});
  act(c, "Set Parent Node to %0", {fv(&b)});
  act(a, "Set Parent Node to %0", {fv(&c)});  // would close a -> c -> b -> a
  EXPECT_EQ(expr(&a, "ParentNode(").asInt(), 0);
  act(a, "Set Parent Node to %0", {fv(&a)});
  EXPECT_EQ(expr(&a, "ParentNode(").asInt(), 0);
  EXPECT_EQ(expr(&c, "ParentNode(").asInt(), fv(&b));

  EXPECT_TRUE(cond(c, "%o : Is truly visible").isTrue);
  act(a, "Hide");
  EXPECT_FALSE(cond(c, "%o : Is truly visible").isTrue);
  EXPECT_TRUE(cond(c, "%o : Is visible").isTrue);
  act(a, "Show");

  act(b, "Remove from Ombrix Engine (%0)", {Param::object(engine.runData())});
  EXPECT_FALSE(cond(c, "%o : Has Parent Node").isTrue);
  EXPECT_EQ(engine.scene().find(&c)->parent, nullptr);
}

// "Rotate X to Target Object %0" turns the node's X axis toward the target; the node's
// next update re-reads the angles the engine wrote, so they stay.
TEST_F(EngineScene, RotateXToTargetTurnsTheXAxis) {
  const struct {
    glm::vec3 target, rotation;
  } cases[] = {{{0, 5, 0}, {0, 0, 90}}, {{0, 0, 5}, {0, -90, 0}}, {{-4, 0, 0}, {0, 0, 180}}, {{3, 3, 0}, {0, 0, 45}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.target.x << ", " << k.target.y << ", " << k.target.z);
    PrimitiveRunData& node = primitive(PrimitiveType::Arrow);
    PrimitiveRunData& target = primitive(PrimitiveType::Cube, k.target);
    act(node, "Rotate X to Target Object %0", {fv(&target)});
    expectNear(
        {expr(&node, "XRotation(").asFloat(), expr(&node, "YRotation(").asFloat(), expr(&node, "ZRotation(").asFloat()},
        k.rotation);
  }
}

// A node whose ellipsoid reaches another node hears of it in the engine's frame: its
// collision events run in the frame the two meet, with the partner and the point.
TEST_F(EngineScene, CollisionEventsRunInTheFrameNodesMeet) {
  // clang-format off
  PrimitiveRunData& box = primitive(PrimitiveType::Cube);                    // -1..1
  // clang-format on
  PrimitiveRunData& mover = primitive(PrimitiveType::Cube, {-4, 0, 0}, 0.5f);
  act(mover, "Use Collisions: On");
  host.clearEvents();
  host.frame();
  EXPECT_FALSE(raised(&mover, primitive::PrimitiveNode::kCollidedCondition));

  act(mover, "Set X Coordinate to %0", {-2.5});  // the radius of 1 reaches -1.5: not yet
  host.frame();
  EXPECT_FALSE(raised(&mover, primitive::PrimitiveNode::kCollidedCondition));

  act(mover, "Set X Coordinate to %0", {-1.5});
  host.clearEvents();
  host.frame();
  EXPECT_TRUE(raised(&mover, primitive::PrimitiveNode::kCollidedCondition));
  EXPECT_TRUE(raised(&mover, primitive::PrimitiveNode::kCollidedWithCondition));
  EXPECT_FALSE(raised(&box, primitive::PrimitiveNode::kCollidedCondition));  // its collisions are off
  EXPECT_EQ(expr(&mover, "FVLastCollision(").asInt(), fv(&box));
  EXPECT_FLOAT_EQ(expr(&mover, "XCollisionLocation(", {fv(&box)}).asFloat(), -1.0f);
  EXPECT_FLOAT_EQ(expr(&mover, "XCollisionIntersection(", {fv(&box)}).asFloat(), -0.5f);

  // An ellipsoid without size meets nothing: the report inside the action finds none.
  host.clearEvents();
  act(mover, "Set Collision X Radius to %0", {kNaN});
  EXPECT_FALSE(raised(&mover, primitive::PrimitiveNode::kCollidedCondition));
  EXPECT_FALSE(cond(mover, "%o : Has collided with a node").isTrue);
}

// A pick casts its ray from the camera through the mouse pixel onto the triangles the
// camera draws: the nearest hit of a face the material draws wins, with its point.
TEST_F(EngineScene, PickHitsTheNearestTriangleDrawn) {
  std::vector<materials::MaterialRecord> records(2);
  std::strcpy(records[0].name, "both sides");
  std::strcpy(records[1].name, "back only");
  records[1].frontfaceCulling = 1;
  materials::MaterialsRunData& sides = cacheOf(records);
  CameraRunData& c = camera();                            // at 0, 0, -10, looking along +Z through the window's middle
  const Placed wall{PrimitiveType::Cube, {0, 0, 5}, 10};  // its near face at z = 0
  const struct {
    const char* name;
    std::vector<Placed> nodes;
    int32_t x, y;
    int picked;  // index into nodes; -1: nothing
    float z;     // of the pick point
  } cases[] = {
      // clang-format off
      {"a wall behind a ball beside the ray, inside the ball's box", {wall, {PrimitiveType::Sphere, {0.9f, 0.9f, -3}}}, 320, 240, 0, 0},
      {"the ball in the ray", {wall, {PrimitiveType::Sphere, {0, 0, -3}}}, 320, 240, 1, -4},
      {"a turned cube beside the ray, inside its box", {wall, {PrimitiveType::Cube, {1.2f, 1.2f, -3}, 2, {0, 0, 45}}}, 320, 240, 0, 0},
      {"a turned cube in the ray", {wall, {PrimitiveType::Cube, {0, 0, -3}, 2, {0, 0, 45}}}, 320, 240, 1, -4},
      {"inside a cube that culls back faces", {wall, {PrimitiveType::Cube, {0, 0, -10}, 4}}, 320, 240, 0, 0},
      {"inside a cube drawn on both sides", {wall, {PrimitiveType::Cube, {0, 0, -10}, 4, {}, Placed::Both}}, 320, 240, 1, -8},
      {"a cube drawn from behind only", {wall, {PrimitiveType::Cube, {0, 0, -3}, 2, {}, Placed::Back}}, 320, 240, 1, -2},
      {"a hidden cube", {wall, {PrimitiveType::Cube, {0, 0, -3}, 2, {}, Placed::Front, true}}, 320, 240, 0, 0},
      {"the corner of the window: nothing", {wall}, 2, 2, -1, 0},
      {"outside the window", {wall}, 700, 240, -1, 0},
      // clang-format on
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<PrimitiveRunData*> made;
    for (const Placed& n : k.nodes) made.push_back(&place(n, &sides));
    engine.setMousePosition(k.x, k.y);
    camAct(c, "Mouse Pick Once");
    EXPECT_EQ(c.pickOnce, 0);
    const PrimitiveRunData* want = k.picked >= 0 ? made[size_t(k.picked)] : nullptr;
    EXPECT_EQ(expr(&c, "MousePickFV(").asInt(), want ? fv(want) : 0);
    EXPECT_EQ(expr(&c, "MousePickName$(").asText(), want ? engine.scene().find(want)->name : "");
    EXPECT_NEAR(c.pickPoint.z, want ? k.z : 0, 1e-3f);
    for (PrimitiveRunData* p : made) host.destroy(p);
  }
}

// An ellipsoid meets the other nodes' triangles through their absolute transforms: a
// turned cube at its faces, a sphere where its surface is; one record per node touched,
// from its deepest contact, the deepest first.
TEST_F(EngineScene, CollisionsMeetTheTrianglesOfOtherNodes) {
  const struct {
    const char* name;
    std::vector<Placed> nodes;
    glm::vec3 centre, radii;
    std::vector<int> touched;  // indices into nodes, in the order reported
    glm::vec3 location;        // of the first record
  } cases[] = {
      // clang-format off
      {"a cube turned 45 degrees: its box is reached, its face is not",
       {{PrimitiveType::Cube, {0, 0, 0}, 2, {0, 45, 0}}}, {-2, 0, 1.2f}, {1, 1, 1}, {}, {}},
      {"a cube turned 45 degrees: at its face",
       {{PrimitiveType::Cube, {0, 0, 0}, 2, {0, 45, 0}}}, {-1.5f, 0, 1.2f}, {1, 1, 1}, {0}, {-0.857107f, 0, 0.557107f}},
      {"a sphere: the boxes meet, the surfaces do not", {{PrimitiveType::Sphere, {0, 0, 0}}}, {1.5f, 1.5f, 0}, {1, 1, 1}, {}, {}},
      {"a sphere: where the surfaces meet", {{PrimitiveType::Sphere, {0, 0, 0}}}, {1.3f, 1.3f, 0}, {1, 1, 1}, {0}, {0.7071f, 0.7071f, 0}},
      {"a flattened ellipsoid under a cube", {{PrimitiveType::Cube, {0, 3, 0}}}, {0, 1.5f, 0}, {3, 0.6f, 3}, {0}, {0, 2, 0}},
      {"two cubes, the deeper one first", {{PrimitiveType::Cube, {-2.1f, 0, 0}}, {PrimitiveType::Cube, {2, 0, 0}}},
       {0, 0, 0}, {1.2f, 1.2f, 1.2f}, {1, 0}, {1, 0, 0}},
      // clang-format on
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<PrimitiveRunData*> made;
    for (const Placed& n : k.nodes) made.push_back(&place(n));
    engine.scene().compose();
    const std::vector<engine::Collision> found =
        engine.collisionsOf(nullptr, {k.centre.x, k.centre.y, k.centre.z}, {k.radii.x, k.radii.y, k.radii.z});
    ASSERT_EQ(found.size(), k.touched.size());
    for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i].otherFixedValue, fv(made[size_t(k.touched[i])]));
    if (!found.empty()) {
      const auto l = found[0].location;
      expectNear({l.x, l.y, l.z}, k.location, 2e-3f);
    }
    for (PrimitiveRunData* p : made) host.destroy(p);
  }

  // A child through its parent's position and scale: the parent at z = 5 scaled by 2
  // puts the child's cube of 1 from z = 4 to 6.
  PrimitiveRunData& parent = primitive(PrimitiveType::Cube, {0, 0, 5}, 0.1f);
  act(parent, "Set Scale to %0, %1, %2", {2.0, 2.0, 2.0});
  PrimitiveRunData& child = primitive(PrimitiveType::Cube, {0, 0, 0}, 1);
  act(child, "Set Parent Node to %0", {fv(&parent)});
  engine.scene().compose();
  const std::vector<engine::Collision> found = engine.collisionsOf(nullptr, {0, 0, 3.5f}, {1, 1, 1});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].otherFixedValue, fv(&child));
  EXPECT_NEAR(found[0].location.z, 4.0f, 1e-4f);
}

// Between nodes a broad phase hands the narrow phase the nodes near the ellipsoid or the
// ray, not all of them: a row of 200 cubes, a probe beside one of them.
TEST_F(EngineScene, TheNarrowPhaseSeesOnlyTheNeighbours) {
  for (int i = 0; i < 200; ++i) primitive(PrimitiveType::Cube, {float(i) * 3, 0, 0}, 1);
  PrimitiveRunData& probe = primitive(PrimitiveType::Cube, {300, 1.2f, 0}, 0.2f);  // over the cube at 300
  act(probe, "Use Collisions: On");
  CameraRunData& c = camera({150, 0, -10});
  camAct(c, "Set X Target to %0", {150.0});
  engine.setMousePosition(320, 240);
  camAct(c, "Constant Mouse Pick: On");
  const geometry::SceneGeometry::Work before = engine.scene().geometry().work();
  host.frame();
  // The frame tests the probe's ellipsoid once and its report once more: the cube under
  // it each time; the camera's pick meets the cube at 150 and nothing behind it.
  EXPECT_EQ(engine.scene().geometry().work().narrowNodes - before.narrowNodes, 3u);
  EXPECT_TRUE(raised(&probe, primitive::PrimitiveNode::kCollidedCondition));
  EXPECT_EQ(c.pickFixedValue, fv(engine.scene().nodes()[50]->runData));
}

// The platform's conventions (docs/conventions.md), against matrices worked out by hand:
// sixteen floats in memory order, row vectors, left-handed, depth 0..1; a node's angles in
// degrees, applied X, then Y, then Z. Settings that give no projection still give finite
// matrices.
TEST_F(EngineScene, MatricesFollowThePlatformsConventions) {
  using Floats = std::array<float, 16>;
  auto floats = [](const float* at) {
    Floats f{};
    std::copy(at, at + 16, f.begin());
    return f;
  };
  auto expectFloats = [](const Floats& got, const Floats& want) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], 1e-5f) << "element " << i;
  };
  CameraRunData& c = camera();
  auto matrix = [&](const char* which) {
    const int32_t address = expr(&c, which).asInt();
    EXPECT_NE(address, 0);
    return address == 0 ? Floats{} : floats(fromRef<const float>(address));
  };
  // h = cot(fov / 2), w = h / aspect; depth: f / (f - n) and -n f / (f - n).
  const struct {
    const char* name;
    glm::vec3 eye, target, up;
    float fov, aspect, nearPlane, farPlane;
    Floats view, projection;
  } cameras[] = {
      // clang-format off
      {"along +Z, 90 degrees, 2:1", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}, 1.5707963f, 2, 1, 101,
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1},
       {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0}},
      {"along -X, 60 degrees, square", {3, 0, 0}, {0, 0, 0}, {0, 1, 0}, 1.0471976f, 1, 0.5f, 10,
       {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1},
       {1.7320508f, 0, 0, 0, 0, 1.7320508f, 0, 0, 0, 0, 10 / 9.5f, 1, 0, 0, -5 / 9.5f, 0}},
      {"down -Y, up +Z", {0, 5, 0}, {0, 0, 0}, {0, 0, 1}, 1.5707963f, 1, 1, 2,
       {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 5, 1},
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, -2, 0}},
      // clang-format on
  };
  for (const auto& k : cameras) {
    SCOPED_TRACE(k.name);
    c.node.position = {k.eye.x, k.eye.y, k.eye.z};
    c.target = {k.target.x, k.target.y, k.target.z};
    c.upVector = {k.up.x, k.up.y, k.up.z};
    c.fieldOfView = k.fov;
    c.aspectRatio = k.aspect;
    c.nearPlane = k.nearPlane;
    c.farPlane = k.farPlane;
    camAct(c, "Show");  // the engine reads the camera again
    const Floats view = matrix("ViewMatrix(");
    const Floats projection = matrix("ProjectionMatrix(");
    expectFloats(view, k.view);
    expectFloats(projection, k.projection);
    // A row vector through both: the near plane lands at depth 0, the far one at 1.
    auto depth = [&](float distance) {
      const glm::vec3 p = k.eye + glm::normalize(k.target - k.eye) * distance;
      float v[4] = {p.x, p.y, p.z, 1}, e[4] = {}, clip[4] = {};
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) e[col] += v[row] * view[size_t(row * 4 + col)];
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) clip[col] += e[row] * projection[size_t(row * 4 + col)];
      return clip[2] / clip[3];
    };
    EXPECT_NEAR(depth(k.nearPlane), 0.0f, 1e-5f);
    EXPECT_NEAR(depth(k.farPlane), 1.0f, 1e-5f);
  }

  // A node's world matrix: scale, then the turns about X, Y and Z, then the position.
  const struct {
    const char* name;
    glm::vec3 rotation;
    Floats world;  // of a node at 1, 2, 3 scaled by 2
  } turns[] = {
      {"X +90 turns +Y to +Z", {90, 0, 0}, {2, 0, 0, 0, 0, 0, 2, 0, 0, -2, 0, 0, 1, 2, 3, 1}},
      {"Y +90 turns +Z to +X", {0, 90, 0}, {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1}},
      {"Z +90 turns +X to +Y", {0, 0, 90}, {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}},
      {"X first, then Y: +Y ends on +X", {90, 90, 0}, {0, 0, -2, 0, 2, 0, 0, 0, 0, -2, 0, 0, 1, 2, 3, 1}},
  };
  PrimitiveRunData& p = primitive(PrimitiveType::Cube, {1, 2, 3});
  act(p, "Set Scale to %0, %1, %2", {2.0, 2.0, 2.0});
  for (const auto& k : turns) {
    SCOPED_TRACE(k.name);
    act(p, "Set Rotation to %0, %1, %2", {k.rotation.x, k.rotation.y, k.rotation.z});
    engine.scene().compose();
    expectFloats(floats(glm::value_ptr(engine.scene().find(&p)->world)), k.world);
  }
  act(p, "Hide");

  // The pick's ray starts on the near plane (depth 0): a node nearer than it is not drawn
  // and not picked.
  c.node.position = {0, 0, -10};
  c.target = {0, 0, 0};
  c.upVector = {0, 1, 0};
  c.nearPlane = 5;
  c.farPlane = 100;
  primitive(PrimitiveType::Cube, {0, 0, -6}, 1);  // 3.5 to 4.5 ahead of the eye
  engine.setMousePosition(320, 240);
  camAct(c, "Mouse Pick Once");
  EXPECT_EQ(expr(&c, "MousePickFV(").asInt(), 0);

  // Settings that give no projection or overflow one: no field of view, no planes, an
  // aspect ratio of NaN, the target on the eye, no up; then extremes that are numbers.
  const struct {
    const char* name;
    float fov, nearPlane, farPlane, aspect;
    glm::vec3 position, target, up;
  } cases[] = {
      {"none", 0, 0, kNaN, kNaN, {0, 2, -10}, {0, 2, -10}, {0, 0, 0}},
      {"extremes", 1e-30f, 1e-38f, 3e38f, 1e-40f, {3e38f, -3e38f, 1}, {-3e38f, 3e38f, 0}, {0, 1, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    c.fieldOfView = k.fov;
    c.nearPlane = k.nearPlane;
    c.farPlane = k.farPlane;
    c.aspectRatio = k.aspect;
    c.target = {k.target.x, k.target.y, k.target.z};
    c.upVector = {k.up.x, k.up.y, k.up.z};
    c.node.position = {k.position.x, k.position.y, k.position.z};
    camAct(c, "Show");  // the engine reads the camera again
    ASSERT_EQ(engine.scene().find(&c)->camera.fieldOfView, k.fov);
    for (const Floats& m : {matrix("ViewMatrix("), matrix("ProjectionMatrix(")})
      for (float f : m) EXPECT_TRUE(std::isfinite(f));
  }
}

// With target and rotation bound, the camera looks where it was last told: along its
// turned +Z axis after an angle, at the target after a target.
TEST_F(EngineScene, BoundCameraTargetFollowsWhatWasSetLast) {
  CameraRunData& c = camera({0, 0, 0});
  camAct(c, "Bind Target And Rotation: On");
  camAct(c, "Set Z Target to %0", {5.0});
  auto target = [&] {
    return glm::vec3(expr(&c, "XTarget(").asFloat(), expr(&c, "YTarget(").asFloat(), expr(&c, "ZTarget(").asFloat());
  };
  expectNear(target(), {0, 0, 5});
  camAct(c, "Set Y Angle to %0", {90.0});
  expectNear(target(), {5, 0, 0});
  camAct(c, "Set Z Target to %0", {7.0});
  expectNear(target(), {5, 0, 7});
}

// The frame's draws: the triangles of every visible mesh drawn for the stack's camera,
// the play's frame rate, and the shader-constants callback before each draw with a
// material that uses a shader, with the constants the cache sends back kept.
TEST_F(EngineScene, FrameDrawsCountTrianglesAndAskForShaderConstants) {
  materials::MaterialsRunData& materials = cache();
  CameraRunData& c = camera();
  PrimitiveRunData& cube = primitive(PrimitiveType::Cube);
  PrimitiveRunData& arrow = primitive(PrimitiveType::Arrow, {3, 0, 0});
  act(primitive(PrimitiveType::Sphere, {-3, 0, 0}), "Hide");
  const int32_t glow = expr(&materials, "GetMaterial(", {0}).asInt();
  act(cube, "Load Material %0 into index %1", {glow, 0});
  EXPECT_EQ(expr(&cube, "ReqMaterialCount(").asInt(), 1);
  EXPECT_EQ(expr(&arrow, "ReqMaterialCount(").asInt(), 2);  // the shaft and the head

  const int onConstants =
      ombrix::testing::conditionNumber(materials::registry, "%o : On Set Shader Constants for Material %0");
  int asked = 0;
  host.onEvent(&materials, onConstants, [&] {
    ++asked;
    EXPECT_EQ(expr(&materials, "OnShaderConstantNodeFV(").asInt(), fv(&cube));
    host.action(
        &materials,
        ombrix::testing::actionNumber(materials::registry, "Set Vertex Shader Constant (Two Floats) (%0: %1, %2)"),
        {"tint", 0.5, 2.0});
  });
  host.frame();
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(engine.shaderConstants().size(), 1u);
  EXPECT_EQ(engine.shaderConstants()[0].name, "tint");
  EXPECT_EQ(engine.shaderConstants()[0].values, (std::vector<float>{0.5f, 2.0f}));
  EXPECT_FALSE(engine.shaderConstants()[0].pixel);
  // A cube of 12; an arrow of an 8-sided shaft (32) and an 8-sided head (16); the
  // hidden sphere draws nothing.
  EXPECT_EQ(expr(&c, "GetTri(").asFloat(), 60.0f);
  EXPECT_EQ(expr(&c, "GetFPS(").asFloat(), 60.0f);

  // Once the material is gone from its cache the engine no longer reads it.
  host.action(&materials, ombrix::testing::actionNumber(materials::registry, "Remove Material %0"), {0});
  host.frame();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(engine.scene().find(&cube)->materials.at(0).record, nullptr);
}

// Each node's culling mode decides, for the camera, whether its mesh is submitted and so
// counted by "GetTri(": a cube behind the camera, and one beside the view but within the
// box around the frustum. A material's face culling happens while rasterising: a cube that
// culls both faces still counts.
TEST_F(EngineScene, CullingDecidesWhatIsCounted) {
  std::vector<materials::MaterialRecord> records(1);
  records[0].backfaceCulling = 1;
  records[0].frontfaceCulling = 1;
  materials::MaterialsRunData& neither = cacheOf(records);
  CameraRunData& c = camera();  // at 0, 0, -10 looking along +Z, far plane 2000
  const struct {
    const char* name;
    glm::vec3 at;
    int16_t mode;
    bool counted;
  } cases[] = {
      {"ahead, culling off", {0, 0, 0}, 0, true},
      {"ahead, box", {0, 0, 0}, 1, true},
      {"ahead, frustum box", {0, 0, 0}, 2, true},
      {"ahead, frustum sphere", {0, 0, 0}, 3, true},
      {"behind, culling off", {0, 0, -20}, 0, true},
      {"behind, box", {0, 0, -20}, 1, false},
      {"behind, frustum box", {0, 0, -20}, 2, false},
      {"behind, frustum sphere", {0, 0, -20}, 3, false},
      {"beside the view, box", {100, 0, 10}, 1, true},
      {"beside the view, frustum box", {100, 0, 10}, 2, false},
      {"beside the view, frustum sphere", {100, 0, 10}, 3, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PrimitiveRunData& p = primitive(PrimitiveType::Cube, k.at);
    act(p, "Set Automatic Culling mode to %0", {int32_t(k.mode)});
    act(p, "Load Material %0 into index %1", {expr(&neither, "GetMaterial(", {0}).asInt(), 0});
    host.frame();
    EXPECT_EQ(expr(&c, "GetTri(").asFloat(), k.counted ? 12.0f : 0.0f);
    host.destroy(&p);
  }
}

// A node destroyed inside a callback of an engine's frame is not called, read or written
// by that engine again: one destroyed by a collision event of another node (it is held by
// two engines and tells only the second), and one destroyed by the shader constants of a
// draw before its own.
TEST_F(EngineScene, ANodeDestroyedDuringTheFrameIsNotTouchedAgain) {
  RecordingEngine second(host);
  PrimitiveRunData& a = primitive(PrimitiveType::Cube);
  PrimitiveRunData& b = primitive(PrimitiveType::Cube, {1.5f, 0, 0});
  for (PrimitiveRunData* p : {&a, &b}) {
    act(*p, "Use Collisions: On");
    act(*p, "Add to Ombrix Engine (%0)", {Param::object(second.runData())});
  }
  host.onEvent(&a, primitive::PrimitiveNode::kCollidedCondition, [&] {
    if (host.isLive(&b)) host.destroy(&b);
  });
  host.frame();
  EXPECT_EQ(engine.scene().find(&b), nullptr);
  EXPECT_EQ(second.scene().find(&b), nullptr);

  materials::MaterialsRunData& materials = cache();
  camera();
  const int32_t glow = expr(&materials, "GetMaterial(", {0}).asInt();
  PrimitiveRunData& first = primitive(PrimitiveType::Cube, {0, 0, 20});
  PrimitiveRunData& later = primitive(PrimitiveType::Cube, {0, 0, 30});
  for (PrimitiveRunData* p : {&first, &later}) act(*p, "Load Material %0 into index %1", {glow, 0});
  const int onConstants =
      ombrix::testing::conditionNumber(materials::registry, "%o : On Set Shader Constants for Material %0");
  std::vector<int32_t> asked;
  host.onEvent(&materials, onConstants, [&] {
    asked.push_back(expr(&materials, "OnShaderConstantNodeFV(").asInt());
    if (host.isLive(&later)) host.destroy(&later);
  });
  const int32_t firstValue = fv(&first);
  host.frame();
  EXPECT_EQ(asked, (std::vector<int32_t>{firstValue}));
  EXPECT_EQ(engine.scene().find(&later), nullptr);
}

// A node added to a second engine tells only that one when it goes; the first engine's
// frame drops it rather than touch its freed RunData.
TEST_F(EngineScene, ANodeThatLeftTheHostLeavesTheScene) {
  RecordingEngine second(host);
  PrimitiveRunData& p = primitive(PrimitiveType::Cube);
  act(p, "Use Collisions: On");
  primitive(PrimitiveType::Cube);  // touching it, so the frame would call p back
  act(p, "Add to Ombrix Engine (%0)", {Param::object(second.runData())});
  host.destroy(&p);
  ASSERT_NE(engine.scene().find(&p), nullptr);
  host.frame();
  EXPECT_EQ(engine.scene().find(&p), nullptr);
  EXPECT_EQ(second.scene().find(&p), nullptr);
}

// ReleaseImage: the frame's drawer learns which host images went, once.
TEST_F(EngineScene, ReleasedImagesReachTheNextFrameOnce) {
  struct Drawer final : engine::FrameDrawer {
    std::vector<std::vector<uint16_t>> seen;
    void drawFrame(const SceneState& scene, engine::DrawHooks&) override { seen.push_back(scene.releasedImages()); }
  } drawer;
  engine.setDrawer(&drawer);
  EngineMessage m{};
  m.imageHandle = 7;
  m.ref84 = ref(engine.runData());
  engine.runData()->command(engine.runData(), int32_t(EngineCommand::ReleaseImage), &m, nullptr);
  host.frame();
  host.frame();
  EXPECT_EQ(drawer.seen, (std::vector<std::vector<uint16_t>>{{7}, {}}));
  engine.setDrawer(nullptr);
}

// Input an engine cannot take as it is: NaN settings, huge counts, negative sizes. The
// answers stay finite and the meshes bounded.
TEST_F(EngineScene, BadSettingsGiveFiniteAnswersAndBoundedMeshes) {
  PrimitiveRunData& parent = primitive(PrimitiveType::Cube, {kNaN, 1, 2});
  PrimitiveRunData& child = primitive(PrimitiveType::Sphere, {1, 0, 0});
  act(child, "Set Parent Node to %0", {fv(&parent)});
  act(parent, "Set Rotation to %0, %1, %2", {kNaN, kNaN, 0.0});
  for (const char* what : {"Position", "Rotation", "Scale"}) {
    SCOPED_TRACE(what);
    const glm::vec3 v = absolute(child, what);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(v[i])) << i;
  }
  expectNear(absolute(child, "Position"), {1, 1, 2});

  const struct {
    const char* name;
    PrimitiveType type;
    int32_t count;
    int64_t atMost;
  } cases[] = {
      {"sphere of 2e9 polygons", PrimitiveType::Sphere, 2000000000, 2 * 256 * 127},
      {"cylinder of -5 sides", PrimitiveType::Cylinder, -5, 4 * 3},
      {"cone of 2e9 sides", PrimitiveType::Cone, 2000000000, 2 * 1024},
      {"plane of 2e9 tiles", PrimitiveType::Plane, 2000000000, 2 * 1024 * 1024},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PrimitiveRunData& p = primitive(k.type);
    p.shape.spherePolygonCount = p.shape.cylinderTesselation = p.shape.coneTesselation = k.count;
    p.shape.tileCountX = p.shape.tileCountY = k.count;
    // Of some size: a shape of none counts no triangles.
    p.shape.sphereRadius = p.shape.tileSizeX = p.shape.tileSizeY = 1;
    act(p, "Show");
    const SceneState::Node& node = *engine.scene().find(&p);
    EXPECT_EQ(node.kind, NodeKind::Primitive);
    EXPECT_GT(SceneState::triangleCount(node), 0);
    EXPECT_LE(SceneState::triangleCount(node), k.atMost);
  }
}

}  // namespace
