// The engine's geometry without a scene: a ray and an ellipsoid against one triangle, the
// camera's frustum, and the two spatial structures that keep the tests few.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/geometry/bvh.h"
#include "engine/geometry/grid.h"
#include "engine/geometry/intersect.h"

namespace ombrix::geometry {
namespace {

void expectNear(glm::vec3 got, glm::vec3 want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "component " << i;
}

// The triangle in the plane z = 0 whose front faces -Z (toward a camera looking along +Z).
const glm::vec3 kA{0, 0, 0}, kB{0, 1, 0}, kC{1, 0, 0};

TEST(Geometry, RaysMeetTheSidesTheyAreToldTo) {
  const struct {
    const char* name;
    glm::vec3 origin, direction;
    Faces faces;
    float t;  // < 0: no hit
  } cases[] = {
      {"front, from ahead", {0.25f, 0.25f, -2}, {0, 0, 1}, Faces::Front, 2},
      {"front only: the back is passed through", {0.25f, 0.25f, 2}, {0, 0, -1}, Faces::Front, -1},
      {"back only", {0.25f, 0.25f, 2}, {0, 0, -2}, Faces::Back, 1},
      {"no side counts", {0.25f, 0.25f, -2}, {0, 0, 1}, Faces::None, -1},
      {"beside the triangle", {0.75f, 0.75f, -2}, {0, 0, 1}, Faces::Both, -1},
      {"behind the origin", {0.25f, 0.25f, 2}, {0, 0, 1}, Faces::Both, -1},
      {"along its plane", {-1, 0.25f, 0}, {1, 0, 0}, Faces::Both, -1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const auto t = rayTriangle(k.origin, k.direction, kA, kB, kC, k.faces);
    ASSERT_EQ(t.has_value(), k.t >= 0);
    if (t) {
      EXPECT_NEAR(*t, k.t, 1e-6f);
    }
  }
}

// In the ellipsoid's space the test is a unit sphere against the triangle: the nearest
// point decides, on the face, an edge or a corner.
TEST(Geometry, EllipsoidsTouchWhereTheirSurfaceReaches) {
  const struct {
    const char* name;
    glm::vec3 centre, radii;
    bool touches;
    glm::vec3 location;
    float depth;
  } cases[] = {
      {"sphere over the face", {0.25f, 0.25f, -0.5f}, {1, 1, 1}, true, {0.25f, 0.25f, 0}, 0.5f},
      {"sphere just short of the face", {0.25f, 0.25f, -1.01f}, {1, 1, 1}, false, {}, 0},
      {"flattened along Z: short", {0.25f, 0.25f, -0.5f}, {3, 3, 0.4f}, false, {}, 0},
      {"stretched along Z: reaches", {0.25f, 0.25f, -1.5f}, {0.1f, 0.1f, 2}, true, {0.25f, 0.25f, 0}, 0.5f},
      {"beyond the corner c", {2, -1, 0}, {1.5f, 1.5f, 1.5f}, true, {1, 0, 0}, 1.5f - 1.4142136f},
      {"beyond the edge a-b", {-0.5f, 0.5f, 0}, {0.6f, 1, 1}, true, {0, 0.5f, 0}, 0.1f},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const auto c = ellipsoidTriangle(k.centre, k.radii, kA, kB, kC);
    ASSERT_EQ(c.has_value(), k.touches);
    if (!c) continue;
    expectNear(c->location, k.location);
    EXPECT_NEAR(c->depth, k.depth, 1e-5f);
    // The intersection lies on the ellipsoid's surface, the target touches the triangle.
    const glm::vec3 onSurface = (c->intersection - k.centre) / k.radii;
    EXPECT_NEAR(glm::length(onSurface), 1, 1e-5f);
    EXPECT_NEAR(glm::length((c->location - c->target) / k.radii), 1, 1e-5f);
  }
}

// A camera at the origin looking along +Z, 90 degrees, square, near 1, far 10.
TEST(Geometry, TheFrustumHoldsWhatTheCameraSees) {
  const glm::mat4 projection(glm::vec4(1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 10 / 9.0f, 1),
                             glm::vec4(0, 0, -10 / 9.0f, 0));
  const Frustum f(projection);
  expectNear(f.box().low, {-10, -10, 1});
  expectNear(f.box().high, {10, 10, 10});
  const Box unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  auto placed = [](glm::vec3 p) {
    glm::mat4 m(1);
    m[3] = glm::vec4(p, 1);
    return m;
  };
  const struct {
    const char* name;
    glm::vec3 at;
    bool box, sphere;
  } cases[] = {
      {"ahead", {0, 0, 5}, true, true},
      {"behind the eye", {0, 0, -5}, false, false},
      {"beyond the far plane", {0, 0, 12}, false, false},
      {"across the near plane", {0, 0, 0.8f}, true, true},
      // Outside the left plane by 0.6 diagonally: the box's corner stays out, the
      // sphere around it (radius 0.87) reaches in.
      {"off the left edge", {-3.1f, 0, 2}, false, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(f.holdsOrientedBox(unit, placed(k.at)), k.box);
    EXPECT_EQ(f.holdsSphere(k.at, glm::length(unit.high)), k.sphere);
  }
}

// Both structures hand out the items near a query, not all of them: what they visit is
// counted, so a structure that degenerates to a full scan fails.
TEST(Geometry, TheStructuresVisitOnlyWhatLiesNear) {
  // A row of 1000 unit boxes along X, one every 2 units.
  std::vector<Box> boxes;
  for (int i = 0; i < 1000; ++i) boxes.push_back(Box::around({float(i) * 2, 0, 0}, glm::vec3(0.5f)));
  Bvh bvh;
  bvh.build(boxes);
  Grid grid;
  for (uint32_t i = 0; i < boxes.size(); ++i) grid.place(i, boxes[i]);
  const Box near = Box::around({100, 0, 0}, glm::vec3(1.6f));  // reaches the boxes at 98, 100 and 102
  std::vector<uint32_t> fromBvh, fromGrid;
  bvh.overlapping(near, [&](uint32_t i) { fromBvh.push_back(i); });
  grid.overlapping(near, [&](uint32_t i) { fromGrid.push_back(i); });
  std::sort(fromBvh.begin(), fromBvh.end());
  std::sort(fromGrid.begin(), fromGrid.end());
  // The grid reads its items' boxes; the tree hands out the items of the leaves it
  // reaches (four at the most a leaf).
  EXPECT_EQ(fromGrid, (std::vector<uint32_t>{49, 50, 51}));
  for (uint32_t i : fromGrid) EXPECT_NE(std::find(fromBvh.begin(), fromBvh.end(), i), fromBvh.end()) << i;
  EXPECT_LE(fromBvh.size(), 12u);

  // A ray along the row from its far end: the nearest box is met first and, once it is
  // taken as the hit, nothing beyond is visited.
  for (const bool useGrid : {false, true}) {
    SCOPED_TRACE(useGrid ? "grid" : "bvh");
    std::vector<uint32_t> visited;
    float far = 1;
    auto visit = [&](uint32_t i, float& limit) {
      visited.push_back(i);
      float enter = 0;
      if (boxes[i].ray({3000, 0, 0}, {-4000, 0, 0}, limit, enter)) limit = enter;
    };
    if (useGrid) grid.ray({3000, 0, 0}, {-4000, 0, 0}, far, visit);
    else bvh.ray({3000, 0, 0}, {-4000, 0, 0}, far, visit);
    ASSERT_FALSE(visited.empty());
    EXPECT_NEAR(far, (3000 - 1998.5f) / 4000, 1e-6f);
    EXPECT_LE(visited.size(), 8u);
  }

  // A box moved far away leaves the query; one taken out is never handed out again.
  grid.place(50, Box::around({-500, 0, 0}, glm::vec3(0.5f)));
  grid.remove(49);
  fromGrid.clear();
  grid.overlapping(near, [&](uint32_t i) { fromGrid.push_back(i); });
  EXPECT_EQ(fromGrid, (std::vector<uint32_t>{51}));
  // An item as large as the row is kept apart and still met.
  grid.place(2000, Box{{-10, -1, -1}, {2010, 1, 1}});
  fromGrid.clear();
  grid.overlapping(near, [&](uint32_t i) { fromGrid.push_back(i); });
  std::sort(fromGrid.begin(), fromGrid.end());
  EXPECT_EQ(fromGrid, (std::vector<uint32_t>{51, 2000}));
}

}  // namespace
}  // namespace ombrix::geometry
