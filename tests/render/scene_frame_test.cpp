// The renderer's first layer on the engine's own scene: which draws a frame plans
// for each camera of the stack, that the engine hears of every draw exactly once, and
// the notes for what cannot be drawn. No drawing context is needed.
#include "engine/render/scene_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace ombrix::render {
namespace {

using engine::SceneState;

class SceneFrameTest : public ::testing::Test {
 protected:
  template <class Record>
  Record& record() {
    auto memory = std::make_unique<uint8_t[]>(sizeof(Record));
    Record* r = new (memory.get()) Record{};
    records_.push_back(std::move(memory));
    return *r;
  }
  static void visibleAt(node::NodeState& n, float x, float y, float z) {
    n.position = {x, y, z};
    n.scale = {1, 1, 1};
    n.visible = 1;
  }
  // A node joins the scene as its update command would bring it.
  template <class Record>
  SceneState::Node& join(Record& r, EngineCommand code) {
    SceneState::Node& n = scene_.admit(&r, 0, ++fixed_, code, nullptr);
    scene_.read(n, int32_t(sizeof(Record)));
    return n;
  }
  primitive::PrimitiveRunData& primitive(primitive::PrimitiveType type, float x) {
    auto& p = record<primitive::PrimitiveRunData>();
    p.primitiveType = int16_t(type);
    p.shape.cubeSize = 1;
    p.shape.sphereRadius = 1;
    p.shape.spherePolygonCount = 8;
    p.shape.cylinderTesselation = p.shape.coneTesselation = 6;
    p.shape.cylinderHeight = 1;
    p.shape.totalHeight = 2;
    p.shape.cylinderDiameter = p.shape.coneDiameter = 1;
    visibleAt(p.node, x, 0, 0);
    join(p, EngineCommand::UpdatePrimitive);
    return p;
  }
  camera::CameraRunData& camera(int32_t x, int32_t y, int32_t width, int32_t height) {
    auto& c = record<camera::CameraRunData>();
    visibleAt(c.node, 0, 0, -10);
    c.host.x = x, c.host.y = y, c.host.width = width, c.host.height = height;
    c.upVector = {0, 1, 0};
    c.fieldOfView = 1;
    c.nearPlane = 1;
    c.farPlane = 100;
    join(c, EngineCommand::UpdateCamera);
    scene_.insertInStack(&c, -1);
    return c;
  }
  SceneFrame plan() {
    scene_.compose();
    return planFrame(scene_, cache_, 64, 48);
  }
  // Every draw of every camera's list is one hook, told once.
  static void expectEveryDrawTold(const SceneFrame& f) {
    std::vector<int> told(f.hooks.size(), 0);
    for (const CameraView& v : f.plan.views)
      for (const auto* items : {&v.sky, &v.items})
        for (const DrawItem& d : *items)
          if (d.hook >= 0) ++told[size_t(d.hook)];
    for (size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i], 1) << "draw " << i;
  }

  SceneState scene_;
  MeshCache cache_;
  std::vector<std::unique_ptr<uint8_t[]>> records_;
  int32_t fixed_ = 0;
};

TEST_F(SceneFrameTest, EachCameraOfTheStackPlansItsDraws) {
  primitive(primitive::PrimitiveType::Cube, -2);
  primitive(primitive::PrimitiveType::Arrow, 2);  // two draws: shaft and head
  camera(0, 0, 32, 48);
  camera(32, 0, 32, 48);
  const SceneFrame f = plan();
  ASSERT_EQ(f.plan.views.size(), 2u);
  EXPECT_EQ(f.plan.views[1].x, 32);
  EXPECT_EQ(f.hooks.size(), 6u);
  for (const CameraView& v : f.plan.views) {
    ASSERT_EQ(v.items.size(), 3u);
    EXPECT_EQ(v.items[0].part.count, 36u);        // the cube's 12 triangles
    EXPECT_EQ(v.items[1].mesh, v.items[2].mesh);  // the arrow's two parts share its mesh
    EXPECT_EQ(v.items[1].part.first + v.items[1].part.count, v.items[2].part.first);
  }
  expectEveryDrawTold(f);
  EXPECT_TRUE(f.plan.notes.empty()) << f.plan.notes.front();
}

TEST_F(SceneFrameTest, WhatCannotBeDrawnIsNotedAndStillTold) {
  auto& flat = primitive(primitive::PrimitiveType::Sphere, 0);
  flat.shape.sphereRadius = 0;
  join(flat, EngineCommand::UpdatePrimitive);
  auto& far = primitive(primitive::PrimitiveType::Cube, 0);
  far.node.position.x = std::numeric_limits<float>::quiet_NaN();  // the engine places it at 0
  join(far, EngineCommand::UpdatePrimitive);
  camera(500, 500, 32, 32);
  int notACamera = 0;
  scene_.insertInStack(&notACamera, -1);
  const SceneFrame f = plan();
  ASSERT_EQ(f.plan.views.size(), 1u);
  EXPECT_EQ(f.plan.views[0].items[0].part.count, 0u);
  EXPECT_TRUE(std::isfinite(f.plan.views[0].items[1].model[3][0]));
  expectEveryDrawTold(f);
  const std::vector<std::string> expected = {": its rectangle 500, 500 32 x 32 lies outside the picture",
                                             ": sphere radius 0: nothing to draw",
                                             "camera stack entry 1 is no camera of this engine's scene: not drawn"};
  ASSERT_EQ(f.plan.notes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NE(f.plan.notes[i].find(expected[i]), std::string::npos) << f.plan.notes[i];

  SceneState empty;
  EXPECT_EQ(planFrame(empty, cache_, 8, 8).plan.notes, Notes{"no camera in the stack: only the background is drawn"});
}

// A hidden camera keeps its place in the stack but plans no view and no draw: the
// engine hears of none and counts no triangles for it.
TEST_F(SceneFrameTest, AHiddenCameraPlansNothing) {
  primitive(primitive::PrimitiveType::Cube, 0);
  auto& hidden = camera(0, 0, 64, 48);
  hidden.node.visible = 0;
  join(hidden, EngineCommand::UpdateCamera);
  SceneFrame f = plan();
  EXPECT_TRUE(f.plan.views.empty());
  EXPECT_TRUE(f.hooks.empty());
  EXPECT_EQ(f.plan.notes, (Notes{"node 2 is not visible: it draws nothing",
                                 "every camera of the stack is hidden: only the background is drawn"}));
  camera(0, 0, 32, 24);  // an inset that shows
  f = plan();
  ASSERT_EQ(f.plan.views.size(), 1u);
  EXPECT_EQ(f.plan.views[0].width, 32);
  EXPECT_EQ(f.hooks.size(), 1u);
}

TEST_F(SceneFrameTest, DebugDataAddsBoundsAxesAndTheEllipsoid) {
  auto& p = primitive(primitive::PrimitiveType::Cube, 0);
  p.node.debug = 1;
  p.node.collisionRadius = {1, 2, 1};
  join(p, EngineCommand::UpdatePrimitive);
  camera(0, 0, 64, 48);
  const SceneFrame f = plan();
  const std::vector<DrawItem>& items = f.plan.views[0].items;
  ASSERT_EQ(items.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(items[i].mesh->topology, Topology::Lines);
    EXPECT_EQ(items[i].hook, -1);  // the engine draws no such item of its own
  }
  EXPECT_FLOAT_EQ(items[1].mesh->vertices[7].position[1], 0.5f);  // the cube's bounds
}

TEST_F(SceneFrameTest, TheSkyComesFirstWithAFacePerImage) {
  primitive(primitive::PrimitiveType::Cube, 0);
  auto& sky = record<sky::SkyRunData>();
  sky.type = uint16_t(sky::SkyType::Box);
  sky.top = 3;
  sky.front = 4;
  sky.visible = 1;
  join(sky, EngineCommand::UpdateSky);
  camera(0, 0, 64, 48);
  const SceneFrame f = plan();
  const CameraView& v = f.plan.views[0];
  ASSERT_EQ(v.sky.size(), 2u);
  EXPECT_EQ(v.sky[0].state.slots[0].image, 3);
  EXPECT_EQ(v.sky[1].state.slots[0].image, 4);
  EXPECT_EQ(v.sky[0].state.depth, DepthTest::Off);
  EXPECT_FALSE(std::isnan(v.sky[0].model[0][0]));
  EXPECT_EQ(v.sky[0].model[0][0], 1.0f);  // a sky of no scale is drawn at scale 1
  expectEveryDrawTold(f);
}

TEST_F(SceneFrameTest, MeshesAreBuiltOnceUntilTheShapeChanges) {
  auto& p = primitive(primitive::PrimitiveType::Sphere, 0);
  camera(0, 0, 64, 48);
  auto meshId = [&] { return plan().plan.views.at(0).items.at(0).meshId; };
  const uint64_t built = meshId();
  p.node.position.x = 3;  // a move is no shape change
  join(p, EngineCommand::UpdatePrimitive);
  EXPECT_EQ(meshId(), built);
  p.shapeChanged = 1;  // the node marks its shape changed
  join(p, EngineCommand::UpdatePrimitive);
  EXPECT_NE(meshId(), built);
}

}  // namespace
}  // namespace ombrix::render
