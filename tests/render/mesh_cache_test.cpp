// Meshes are built once and rebuilt only when their node's shape revision moves.
#include "engine/render/mesh_cache.h"

#include <gtest/gtest.h>

namespace ombrix::render {
namespace {

Mesh oneLine() {
  Mesh m;
  m.topology = geometry::Topology::Lines;
  m.vertices.resize(2);
  m.indices = {0, 1};
  return m;
}

TEST(MeshCache, RebuildsOnlyWhenTheRevisionMoves) {
  MeshCache cache;
  int node = 0, other = 0;
  int built = 0;
  auto build = [&] {
    ++built;
    return oneLine();
  };
  struct Step {
    const void* owner;
    int which;
    uint64_t revision;
    bool rebuilt;
  } steps[] = {
      // clang-format off
      {&node, 0, 1, true},    // new
      {&node, 0, 1, false},   // the same revision
      {&node, 0, 2, true},    // the shape changed
      {&node, 1, 2, true},    // another mesh of the node
      {&other, 0, 2, true},   // another node
      // clang-format on
      {&node, 0, 2, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.revision);
    const int before = built;
    cache.mesh(step.owner, step.which, step.revision, build);
    EXPECT_EQ(built - before, step.rebuilt ? 1 : 0);
  }
  EXPECT_EQ(cache.builds(), 4u);
}

TEST(MeshCache, MovingMeshesKeepTheirBuildAndShowNewVertices) {
  MeshCache cache;
  int water = 0;
  CachedMesh& a = cache.moving(&water, 0, 1, oneLine);
  const uint64_t id = a.id, revision = a.revision;
  CachedMesh& b = cache.moving(&water, 0, 1, oneLine);
  EXPECT_EQ(b.id, id);
  EXPECT_GT(b.revision, revision);  // the draw layer uploads the moved vertices
  EXPECT_NE(cache.moving(&water, 0, 2, oneLine).id, id);
}

TEST(MeshCache, ForgetsNodesThatLeft) {
  MeshCache cache;
  int a = 0, b = 0;
  cache.mesh(&a, 0, 1, oneLine);
  cache.mesh(&b, 0, 1, oneLine);
  cache.sweep();
  cache.mesh(&a, 0, 1, oneLine);
  cache.sweep();  // b was not drawn in this frame
  EXPECT_EQ(cache.size(), 1u);
  const size_t builds = cache.builds();
  cache.mesh(&b, 0, 1, oneLine);
  EXPECT_EQ(cache.builds(), builds + 1);
}

}  // namespace
}  // namespace ombrix::render
