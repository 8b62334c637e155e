// Meshes are built once and rebuilt only when their node says the shape changed or
// a setting they were built from differs.
#include "engine/render/mesh_cache.h"

#include <gtest/gtest.h>

namespace ombrix::render {
namespace {

TEST(MeshCache, RebuildsOnlyOnAShapeChange) {
  primitive::ShapeParameters shape{};
  shape.cubeSize = 1;
  shape.sphereRadius = 1;
  shape.spherePolygonCount = 8;
  MeshCache cache;
  Notes notes;
  int node = 0;
  const uint64_t first = cache.primitive(&node, 0, shape, false, notes).id;
  struct Step {
    const char* name;
    void (*change)(primitive::ShapeParameters&, int16_t&);
    bool shapeChanged;
    bool rebuilt;
  } steps[] = {
      {"nothing changed", [](primitive::ShapeParameters&, int16_t&) {}, false, false},
      {"the node marks its shape changed", [](primitive::ShapeParameters&, int16_t&) {}, true, true},
      {"a setting of the shape", [](primitive::ShapeParameters& s, int16_t&) { s.cubeSize = 2; }, false, true},
      {"another type", [](primitive::ShapeParameters&, int16_t& type) { type = 1; }, false, true},
      {"the same again", [](primitive::ShapeParameters&, int16_t&) {}, false, false},
  };
  int16_t type = 0;
  uint64_t last = first;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(shape, type);
    const size_t builds = cache.builds();
    const uint64_t id = cache.primitive(&node, type, shape, step.shapeChanged, notes).id;
    EXPECT_EQ(id != last, step.rebuilt);
    EXPECT_EQ(cache.builds() - builds, step.rebuilt ? 1u : 0u);
    last = id;
  }
}

TEST(MeshCache, WavesMoveTheSameGridAndTilesRebuildIt) {
  MeshCache cache;
  Notes notes;
  int water = 0;
  const WaterGrid grid{1, 1, 8, 8, 1, 1};
  const CachedMesh& a = cache.water(&water, grid, false, {1, 1, 4}, 0.0, notes);
  const uint64_t id = a.id, revision = a.revision;
  const CachedMesh& b = cache.water(&water, grid, false, {2, 1, 4}, 0.25, notes);
  EXPECT_EQ(b.id, id);
  EXPECT_GT(b.revision, revision);  // the draw layer uploads the moved vertices
  const CachedMesh& c = cache.water(&water, {1, 1, 9, 8, 1, 1}, false, {2, 1, 4}, 0.25, notes);
  const uint64_t moreTiles = c.id;
  EXPECT_NE(moreTiles, id);
  EXPECT_EQ(c.mesh.vertices.size(), 10u * 9u);
  // The node marks its grid invalid: built anew although the tiles are the same.
  EXPECT_NE(cache.water(&water, {1, 1, 9, 8, 1, 1}, true, {2, 1, 4}, 0.25, notes).id, moreTiles);
}

TEST(MeshCache, ForgetsNodesThatLeft) {
  MeshCache cache;
  Notes notes;
  primitive::ShapeParameters shape{};
  shape.cubeSize = 1;
  int a = 0, b = 0;
  cache.primitive(&a, 0, shape, false, notes);
  cache.primitive(&b, 0, shape, false, notes);
  cache.sweep();
  cache.primitive(&a, 0, shape, false, notes);
  cache.sweep();  // b was not drawn in this frame
  EXPECT_EQ(cache.size(), 1u);
  const size_t builds = cache.builds();
  cache.primitive(&b, 0, shape, false, notes);
  EXPECT_EQ(cache.builds(), builds + 1);
}

}  // namespace
}  // namespace ombrix::render
