// The engine's meshes: every shape closed over its own parameters, wound to face
// along its normals, bounded when its counts are not, and empty with a note when it
// cannot be drawn.
#include "engine/geometry/meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/node_kinds.h"

namespace ombrix::geometry {
namespace {

using engine::SceneState;
using primitive::PrimitiveType;
using primitive::ShapeParameters;

// A primitive node of the engine's scene with that shape.
SceneState::Node primitiveNode(PrimitiveType type, const ShapeParameters& shape) {
  SceneState::Node n;
  n.kind = engine::NodeKind::Primitive;
  n.shapeType = type;
  n.shape = shape;
  return n;
}

// The node's mesh, in the engine's counts; it has exactly the triangles the engine
// counts for the node, part by part, none for a shape of no size.
Mesh meshOf(PrimitiveType type, const ShapeParameters& shape, Notes& notes) {
  const SceneState::Node n = primitiveNode(type, shape);
  Mesh mesh = primitiveMesh(int16_t(type), shape, SceneState::meshCounts(n), notes);
  EXPECT_EQ(int64_t(mesh.triangles()), SceneState::triangleCount(n));
  if (type == PrimitiveType::Arrow) {
    const engine::NodeKindInfo& kind = engine::kindInfo(n);
    for (int32_t part = 0; part < 2; ++part)
      EXPECT_EQ(int64_t(mesh.part(part).count / 3), kind.triangles(n, SceneState::meshCounts(n), part))
          << "part " << part;
    EXPECT_EQ(mesh.part(0).count + mesh.part(1).count, mesh.indices.size());
  }
  return mesh;
}

ShapeParameters shape() {
  ShapeParameters s{};
  s.cubeSize = 2;
  s.sphereRadius = 1.5f;
  s.spherePolygonCount = 16;
  s.cylinderTesselation = 12;
  s.coneTesselation = 8;
  s.cylinderHeight = 3;
  s.totalHeight = 5;
  s.cylinderDiameter = 1;
  s.coneDiameter = 2;
  s.tileSizeX = 1;
  s.tileSizeY = 2;
  s.tileCountX = 4;
  s.tileCountY = 3;
  s.textureRepeatX = 1;
  s.textureRepeatY = 1;
  return s;
}

// Every index names a vertex, and every triangle's winding agrees with its normals
// (the draw layer culls by winding).
void expectWellFormed(const Mesh& mesh) {
  ASSERT_EQ(mesh.indices.size() % (mesh.topology == Topology::Triangles ? 3 : 2), 0u);
  for (uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size());
  if (mesh.topology != Topology::Triangles) return;
  size_t against = 0;
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    const float* a = mesh.vertices[mesh.indices[t]].position;
    const float* b = mesh.vertices[mesh.indices[t + 1]].position;
    const float* c = mesh.vertices[mesh.indices[t + 2]].position;
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    float along = 0;
    for (size_t corner = 0; corner < 3; ++corner)
      for (int k = 0; k < 3; ++k) along += n[k] * mesh.vertices[mesh.indices[t + corner]].normal[k];
    if (along < -1e-6f) ++against;
  }
  EXPECT_EQ(against, 0u) << "triangles wound against their normals";
}

TEST(Meshes, EveryShapeStandsOnItsParameters) {
  struct Case {
    PrimitiveType type;
    float min[3], max[3];
  } cases[] = {
      {PrimitiveType::Cube, {-1, -1, -1}, {1, 1, 1}},
      {PrimitiveType::Sphere, {-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}},
      // clang-format off
      {PrimitiveType::Arrow, {-1, 0, -1}, {1, 5, 1}},            // the head is wider than the shaft
      {PrimitiveType::Plane, {-2, 0, -3}, {2, 0, 3}},            // 4 x 1 by 3 x 2 tiles, no hills
      {PrimitiveType::Tube, {-1, 0, -1}, {1, 3, 1}},             // tube diameter 2, height 3
      // clang-format on
      {PrimitiveType::Cylinder, {-0.5f, 0, -0.5f}, {0.5f, 3, 0.5f}},
      {PrimitiveType::Cone, {-1, 0, -1}, {1, 5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Notes notes;
    Mesh mesh = meshOf(c.type, shape(), notes);
    EXPECT_TRUE(notes.empty()) << notes.front();
    ASSERT_FALSE(mesh.empty());
    expectWellFormed(mesh);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(mesh.bounds.min[k], c.min[k], 0.02f) << "axis " << k;
      EXPECT_NEAR(mesh.bounds.max[k], c.max[k], 0.02f) << "axis " << k;
    }
  }
}

TEST(Meshes, TheArrowsHeadIsAtItsTip) {
  Notes notes;
  Mesh arrow = meshOf(PrimitiveType::Arrow, shape(), notes);
  // Above the shaft only the head remains, narrowing to its tip.
  for (const Vertex& v : arrow.vertices) {
    const float r = std::hypot(v.position[0], v.position[2]);
    if (v.position[1] <= 3.0f) EXPECT_LE(r, 1.0f + 1e-4f);
    else EXPECT_LE(r, 1.0f * (5.0f - v.position[1]) / 2.0f + 1e-4f);
  }
}

TEST(Meshes, BadParametersDrawWhatCanBeDrawnAndSaySo) {
  struct Case {
    const char* name;
    PrimitiveType type;
    void (*change)(ShapeParameters&);
    bool empty;
    const char* note;  // null: drawn in full, in the engine's bounded counts
  } cases[] = {
      // clang-format off
      {"sphere of radius 0", PrimitiveType::Sphere, [](ShapeParameters& s) { s.sphereRadius = 0; }, true, "sphere radius 0"},
      {"negative cube", PrimitiveType::Cube, [](ShapeParameters& s) { s.cubeSize = -1; }, true, "cube size -1"},
      {"NaN cone", PrimitiveType::Cone, [](ShapeParameters& s) { s.coneDiameter = std::numeric_limits<float>::quiet_NaN(); }, true, "cone nan"},
      {"negative tesselation", PrimitiveType::Cylinder, [](ShapeParameters& s) { s.cylinderTesselation = -3; }, false, nullptr},
      {"huge polygon count", PrimitiveType::Sphere, [](ShapeParameters& s) { s.spherePolygonCount = 1 << 30; }, false, nullptr},
      {"huge plane", PrimitiveType::Plane, [](ShapeParameters& s) { s.tileCountX = 2000000000; s.tileCountY = -5; }, false, nullptr},
      {"arrow without a head", PrimitiveType::Arrow, [](ShapeParameters& s) { s.totalHeight = 1; }, false, "arrow head 2 x -2"},
      {"tube thicker than wide", PrimitiveType::Tube, [](ShapeParameters& s) { s.cylinderDiameter = 50; }, false, nullptr},
      // clang-format on
      {"unknown type", PrimitiveType(9), [](ShapeParameters&) {}, true, "primitive type 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeParameters s = shape();
    c.change(s);
    Notes notes;
    Mesh mesh = meshOf(c.type, s, notes);
    EXPECT_EQ(mesh.empty(), c.empty);
    if (c.note) {
      ASSERT_FALSE(notes.empty());
      EXPECT_EQ(notes.front().rfind(c.note, 0), 0u) << notes.front();
    } else {
      EXPECT_TRUE(notes.empty());
    }
    EXPECT_LE(mesh.vertices.size(), 1100000u);
    expectWellFormed(mesh);
  }
}

TEST(Meshes, WavesMoveTheWaterOverTime) {
  Notes notes;
  water::WaterSettings settings{1, 1, 16, 16, 2, 2, 0, 0, 0};
  Mesh water = waterGrid(settings, {16, 16, 0}, notes);
  ASSERT_EQ(water.vertices.size(), 17u * 17u);
  auto heights = [&](const Waves& w, double t) {
    Mesh m = water;
    animateWater(m, w, t);
    std::vector<float> y;
    for (const Vertex& v : m.vertices) {
      EXPECT_LE(std::fabs(v.position[1]), std::fabs(w.height) + 1e-4f);
      EXPECT_NEAR(std::hypot(v.normal[0], v.normal[1], v.normal[2]), 1.0f, 1e-4f);
      EXPECT_GT(v.normal[1], 0.0f);
      y.push_back(v.position[1]);
    }
    return y;
  };
  auto apart = [](const std::vector<float>& a, const std::vector<float>& b) {
    float most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::fabs(a[i] - b[i]));
    return most;
  };
  const Waves waves{0.5f, 2, 8};
  EXPECT_GT(apart(heights(waves, 0), heights(waves, 0.5)), 0.1f);   // the crests travel
  EXPECT_LT(apart(heights(waves, 0), heights(waves, 2.0)), 1e-5f);  // one spacing later, the same surface
  EXPECT_EQ(heights({0.5f, 0, 8}, 0), heights({0.5f, 0, 8}, 3));    // no spacing: standing waves
  for (float y : heights({0.5f, 2, 0}, 1)) EXPECT_EQ(y, 0.0f);      // no length: flat
}

TEST(Meshes, SkyBoxFacesSitWhereTheyBelong) {
  // The image's top-left corner (uv 0, 0) and its centre's direction, seen from inside.
  struct Case {
    SkyFace face;
    float centre[3];
    float topLeft[3];
    // clang-format off
  } cases[] = {
      {SkyFace::Front, {0, 0, 1}, {-1, 1, 1}},   {SkyFace::Back, {0, 0, -1}, {1, 1, -1}},
      {SkyFace::Left, {-1, 0, 0}, {-1, 1, -1}},  {SkyFace::Right, {1, 0, 0}, {1, 1, 1}},
      {SkyFace::Top, {0, 1, 0}, {-1, 1, -1}},    {SkyFace::Bottom, {0, -1, 0}, {-1, -1, 1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.face));
    Mesh mesh = skyBoxFace(c.face);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    expectWellFormed(mesh);
    float centre[3] = {0, 0, 0};
    for (const Vertex& v : mesh.vertices) {
      for (int k = 0; k < 3; ++k) centre[k] += v.position[k] / 4;
      for (int k = 0; k < 3; ++k) EXPECT_EQ(v.normal[k], -c.centre[k]);  // facing the inside
      if (v.uv[0] == 0 && v.uv[1] == 0) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(v.position[k], c.topLeft[k]) << "top-left corner, axis " << k;
      }
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(centre[k], c.centre[k], 1e-6f);
  }
}

TEST(Meshes, TheDomeCoversItsPartOfTheSphere) {
  Notes notes;
  Mesh half = skyDome({0.75f, 0.5f, 10}, {16, 8, 0}, notes);
  ASSERT_TRUE(notes.empty());
  expectWellFormed(half);
  EXPECT_EQ(half.triangles(), 2u * 16u * 8u);
  EXPECT_NEAR(half.bounds.max[1], 10, 1e-4f);
  EXPECT_NEAR(half.bounds.min[1], 0, 1e-4f);  // half a sphere: down to the horizon
  float deepest = 0;
  for (const Vertex& v : half.vertices) deepest = std::max(deepest, v.uv[1]);
  EXPECT_FLOAT_EQ(deepest, 0.75f);  // the image's top three quarters reach the rim

  Mesh none = skyDome({1, 0, 10}, {16, 8, 0}, notes);
  EXPECT_TRUE(none.empty());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "sky dome radius 10, sphere part 0: nothing to draw");
}

// The water and the sky count what they draw: none for no size, a box only its faces
// with an image ("GetTri(" counts the triangles of the meshes submitted).
TEST(Meshes, AWaterOrASkyCountsTheTrianglesItDraws) {
  struct Case {
    const char* name;
    float size;  // the water's tile size, the dome's radius
    bool dome;
    // clang-format off
  } cases[] = {{"water", 1, false},    {"water of tiles 0", 0, false}, {"dome", 100, true},
               {"dome of radius 0", 0, true}, {"dome of radius nan", std::numeric_limits<float>::quiet_NaN(), true}};
  // clang-format on
  // A sky box draws the faces that have an image.
  SceneState::Node box;
  box.kind = engine::NodeKind::Sky;
  EXPECT_EQ(SceneState::triangleCount(box), 0);
  box.skyFaces[0] = 3, box.skyFaces[4] = 4;
  EXPECT_EQ(SceneState::triangleCount(box), int64_t(2 * skyBoxFace(SkyFace::Top).triangles()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneState::Node n;
    Notes notes;
    Mesh mesh;
    if (c.dome) {
      n.kind = engine::NodeKind::Sky;
      n.skyType = sky::SkyType::Dome;
      n.domeHorizontalResolution = 16, n.domeVerticalResolution = 8;
      n.domeTextureHeight = 1, n.domeSpherePart = 1, n.domeRadius = c.size;
      mesh = skyDome({n.domeTextureHeight, n.domeSpherePart, n.domeRadius}, SceneState::meshCounts(n), notes);
    } else {
      n.kind = engine::NodeKind::Water;
      n.water = water::WaterSettings{c.size, c.size, 4, 3, 1, 1, 0, 0, 0};
      mesh = waterGrid(n.water, SceneState::meshCounts(n), notes);
    }
    EXPECT_EQ(mesh.empty(), !(c.size > 0));
    EXPECT_EQ(int64_t(mesh.triangles()), SceneState::triangleCount(n));
  }
}

TEST(Meshes, DebugLinesFollowTheBoundsAndRadii) {
  Notes notes;
  Mesh cube = meshOf(PrimitiveType::Cube, shape(), notes);
  Mesh lines = boundsAndAxes(cube.bounds);
  EXPECT_EQ(lines.topology, Topology::Lines);
  EXPECT_EQ(lines.indices.size(), (12u + 3u) * 2u);  // the box's edges and three axes
  expectWellFormed(lines);
  const float centre[3] = {1, 2, 3}, radius[3] = {1, 2, 0.5f};
  Mesh rings = ellipsoidRings(centre, radius);
  for (const Vertex& v : rings.vertices) {
    float sum = 0;
    for (int k = 0; k < 3; ++k) sum += std::pow((v.position[k] - centre[k]) / radius[k], 2.0f);
    EXPECT_NEAR(sum, 1.0f, 1e-4f);  // on the ellipsoid
  }
}

}  // namespace
}  // namespace ombrix::geometry
