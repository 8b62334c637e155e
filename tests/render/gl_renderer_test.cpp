// Pictures drawn by the software rasteriser from small hand-made frames: what lands
// on which pixel for the render states and the camera rectangles.
#include "engine/render/gl_renderer.h"

#include <gtest/gtest.h>

#include <functional>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "engine/render/mesh_cache.h"

namespace ombrix::render {
namespace {

constexpr int kWidth = 64, kHeight = 48;

struct Rgb {
  int r, g, b;
};

class GlRendererTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { renderer_ = new GlRenderer(kWidth, kHeight); }
  static void TearDownTestSuite() {
    delete renderer_;
    renderer_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(renderer_->ok()) << renderer_->error(); }

  // A camera 6 units in front of the origin, looking at it, into that rectangle.
  static CameraView camera(int x, int y, int width, int height) {
    CameraView v;
    v.x = x, v.y = y, v.width = width, v.height = height;
    v.eye = {0, 0, -6};
    v.view = glm::lookAtLH(v.eye, glm::vec3(0), glm::vec3(0, 1, 0));
    v.projection = glm::perspectiveLH_ZO(1.0f, float(width) / float(height), 1.0f, 100.0f);
    v.farPlane = 100;
    return v;
  }
  // A frame with one camera over the whole picture.
  FramePlan frame(int x = 0, int y = 0, int width = kWidth, int height = kHeight) {
    FramePlan plan;
    plan.width = kWidth, plan.height = kHeight;
    plan.background = {0, 0, 0, 1};
    plan.views.push_back(camera(x, y, width, height));
    return plan;
  }
  // An unlit cube of `size` at `z`, coloured `colour` (0x00BBGGRR).
  DrawItem cube(float size, float z, uint32_t colour, const std::function<void(DrawState&)>& change = {}) {
    primitive::ShapeParameters shape{};
    shape.cubeSize = size;
    const CachedMesh& m = cache_.mesh(&keys_[next_++], 0, uint64_t(size * 100), [&] {
      Notes notes;
      return primitiveMesh(0, shape, {}, notes);
    });
    DrawItem item;
    item.mesh = &m.mesh;
    item.part = m.mesh.part(0);
    item.meshId = m.id;
    item.model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, z));
    item.state.lighting = false;
    item.state.vertexColour = VertexColour::None;
    item.state.diffuse = hostColour(colour);
    if (change) change(item.state);
    return item;
  }
  Picture draw(const FramePlan& plan) {
    Notes notes;
    Picture p = renderer_->draw(plan, {}, notes);
    EXPECT_EQ(p.width, kWidth);
    return p;
  }
  static Rgb at(const Picture& p, int x, int y) {
    const uint8_t* px = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    return {px[0], px[1], px[2]};
  }

  static GlRenderer* renderer_;
  MeshCache cache_;
  int keys_[8] = {};
  int next_ = 0;
};
GlRenderer* GlRendererTest::renderer_ = nullptr;

// clang-format off
#define EXPECT_RGB(actual, R, G, B)      \
  do {                                   \
    Rgb c_ = (actual);                   \
    EXPECT_NEAR(c_.r, R, 2);             \
    EXPECT_NEAR(c_.g, G, 2);             \
    EXPECT_NEAR(c_.b, B, 2);             \
  } while (0)
// clang-format on

TEST_F(GlRendererTest, RenderStatesDecideWhatShows) {
  // A small red cube in front of a large blue one, 2 units behind; a pixel of the red
  // cube's face, off its diagonals, shows what the state lets through.
  struct Case {
    const char* name;
    std::function<void(DrawState&)> front;  // the red cube's state
    std::function<void(DrawState&)> back;   // the blue cube's state
    Rgb centre;
  } cases[] = {
      {"the nearer one shows", {}, {}, {255, 0, 0}},
      // clang-format off
      {"red mask off: only its depth and its blue (none) are written", [](DrawState& s) { s.colourMask[0] = false; }, {}, {0, 0, 0}},
      {"z write off: the far one, drawn later, covers it", [](DrawState& s) { s.depthWrite = false; }, {}, {0, 0, 255}},
      {"z buffer off for the far one: it covers", {}, [](DrawState& s) { s.depth = DepthTest::Off; }, {0, 0, 255}},
      {"greater: only what lies behind passes", {}, [](DrawState& s) { s.depth = DepthTest::Greater; }, {0, 0, 255}},
      {"front faces culled: the red cube's inside", [](DrawState& s) { s.cullBack = false, s.cullFront = true; }, {}, {255, 0, 0}},
      {"both faces culled: gone", [](DrawState& s) { s.cullFront = true; }, {}, {0, 0, 255}},
      {"wireframe: the face's middle is open", [](DrawState& s) { s.wireframe = true; }, {}, {0, 0, 255}},
      {"point cloud: only the corners", [](DrawState& s) { s.pointCloud = true, s.thickness = 3; }, {}, {0, 0, 255}},
      {"vertex colours (white) stand in for the diffuse colour", [](DrawState& s) { s.vertexColour = VertexColour::Diffuse; }, {},
       {255, 255, 255}},
      {"added light", [](DrawState& s) { s.blend = Blend::Add; }, {}, {255, 0, 255}},
      {"emissive adds to a lit face", [](DrawState& s) { s.lighting = true, s.diffuse = {0, 0, 0, 1}, s.ambient = {0, 0, 0, 1}, s.emissive = {0, 1, 0, 1}; },
       {}, {0, 255, 0}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_ = 0;
    FramePlan plan = frame();
    plan.views[0].items.push_back(cube(1.6f, 0, 0x000000FF, c.front));
    plan.views[0].items.push_back(cube(4, 3, 0x00FF0000, c.back));
    EXPECT_RGB(at(draw(plan), kWidth / 2 + 3, kHeight / 2), c.centre.r, c.centre.g, c.centre.b);
  }
}

TEST_F(GlRendererTest, EachCameraDrawsIntoItsRectangle) {
  // Two cameras, left half and right half, over one cube: the cube shows in each half,
  // centred in it; a camera rectangle partly outside the picture is cut, not moved.
  FramePlan plan = frame(0, 0, kWidth / 2, kHeight);
  plan.views.push_back(camera(kWidth / 2, 0, kWidth, kHeight));
  plan.views[0].items.push_back(cube(1, 0, 0x0000FF00));
  plan.views[1].items = plan.views[0].items;
  const Picture p = draw(plan);
  EXPECT_RGB(at(p, kWidth / 4, kHeight / 2), 0, 255, 0);
  EXPECT_RGB(at(p, kWidth / 2 - 1, kHeight / 2), 0, 0, 0);  // between the two
  EXPECT_RGB(at(p, kWidth - 1, kHeight / 2), 0, 255, 0);    // the second one's centre is the picture's edge
  EXPECT_RGB(at(p, kWidth / 4, 1), 0, 0, 0);
}

TEST_F(GlRendererTest, XGrowsToTheRightAndYUpwards) {
  // The camera looks along +Z: a cube moved along +X shows right of the centre, one
  // moved along +Y above it.
  struct Case {
    float x, y;
    int px, py;
  } cases[] = {{1.5f, 0, kWidth / 2 + 11, kHeight / 2}, {0, 1.2f, kWidth / 2, kHeight / 2 - 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.px);
    next_ = 0;
    FramePlan plan = frame();
    DrawItem item = cube(0.6f, 0, 0x00FFFFFF);
    item.model = glm::translate(glm::mat4(1.0f), glm::vec3(c.x, c.y, 0));
    plan.views[0].items.push_back(item);
    const Picture p = draw(plan);
    EXPECT_RGB(at(p, c.px, c.py), 255, 255, 255);
    EXPECT_RGB(at(p, kWidth - c.px, kHeight - c.py), 0, 0, 0);
  }
}

TEST_F(GlRendererTest, ARenderTargetShowsTheFirstCamerasView) {
  // A large red cube seen by the camera, and before it a small white cube whose
  // texture is a render target: the target holds the camera's view of the red cube
  // (without the cube that shows it), so its face turns red; with no target it would
  // stay white.
  FramePlan plan = frame();
  plan.views[0].items.push_back(cube(4, 4, 0x000000FF));
  plan.views[0].items.push_back(cube(0.8f, -2, 0x00FFFFFF, [](DrawState& s) {
    s.slots[0].renderTarget = true;
    s.slots[0].renderTargetSize = 64;
  }));
  EXPECT_RGB(at(draw(plan), kWidth / 2, kHeight / 2), 255, 0, 0);
  plan.views[0].items.pop_back();
  plan.views[0].items.push_back(cube(0.8f, -2, 0x00FFFFFF));
  EXPECT_RGB(at(draw(plan), kWidth / 2, kHeight / 2), 255, 255, 255);
}

TEST_F(GlRendererTest, AMissingImageDrawsWhiteAndIsNoted) {
  FramePlan plan = frame();
  plan.views[0].items.push_back(cube(1, 0, 0x00FFFFFF, [](DrawState& s) { s.slots[0].image = 42; }));
  Notes notes;
  const uint8_t red[4] = {255, 0, 0, 255};
  Picture p = renderer_->draw(
      plan, [](uint16_t) { return ImagePixels{}; }, notes);
  EXPECT_RGB(at(p, kWidth / 2, kHeight / 2), 255, 255, 255);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "image 42 not in the image bank: drawn white");
  notes.clear();
  p = renderer_->draw(
      plan,
      [&](uint16_t id) {
        return id == 42 ? ImagePixels{1, 1, red} : ImagePixels{};
      },
      notes);
  EXPECT_RGB(at(p, kWidth / 2, kHeight / 2), 255, 0, 0);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(renderer_->trianglesDrawn(), 12u);
}

TEST_F(GlRendererTest, ALightMapShowsBothTexturesInEveryPicture) {
  // Slot 1 orange, slot 2 cyan-grey: their product is (128, 128, 0); slot 2 drawn twice
  // would be (64, 255, 255). A texture is uploaded in the picture that first needs it:
  // both new at once, then a second image arriving while the first is already there.
  const uint8_t first[4] = {255, 128, 0, 255}, second[4] = {128, 255, 255, 255}, third[4] = {255, 255, 128, 255};
  const ImageSource images = [&](uint16_t id) {
    if (id == 201) return ImagePixels{1, 1, first};
    if (id == 202) return ImagePixels{1, 1, second};
    if (id == 203) return ImagePixels{1, 1, third};
    return ImagePixels{};
  };
  struct Case {
    const char* name;
    uint16_t slot1, slot2;
    Rgb centre;
  } cases[] = {
      {"both images new", 201, 202, {128, 128, 0}},
      {"the same again", 201, 202, {128, 128, 0}},
      {"only the first: the second layer is white", 201, 0, {255, 128, 0}},
      {"a second image loaded later", 201, 203, {255, 128, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_ = 0;
    FramePlan plan = frame();
    plan.views[0].items.push_back(cube(1, 0, 0x00FFFFFF, [&](DrawState& s) {
      s.combine = Combine::LightMap;
      s.slots[0].image = c.slot1;
      s.slots[1].image = c.slot2;
    }));
    Notes notes;
    const Picture p = renderer_->draw(plan, images, notes);
    EXPECT_RGB(at(p, kWidth / 2, kHeight / 2), c.centre.r, c.centre.g, c.centre.b);
    EXPECT_TRUE(notes.empty());
  }
}

}  // namespace
}  // namespace ombrix::render
