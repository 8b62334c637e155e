// The meshes of the scene's nodes, kept between frames and rebuilt only when the
// node's shape revision moves (the engine moves it when the node marks its shape
// changed or a shape, grid or dome setting differs).
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "engine/geometry/meshes.h"

namespace ombrix::render {

using geometry::Mesh;

struct CachedMesh {
  Mesh mesh;
  uint64_t id = 0;  // unique in the process: a draw layer may outlive a cache
  uint64_t revision = 0;
};

class MeshCache {
 public:
  // The mesh `which` of `owner` (a node's RunData), built by `build` when it is new or
  // `revision` is not the one it was built at.
  const CachedMesh& mesh(const void* owner, int which, uint64_t revision, const std::function<Mesh()>& build);
  // The same, and the vertices move every time (the water's waves): the revision the
  // draw layer sees grows on each call.
  CachedMesh& moving(const void* owner, int which, uint64_t revision, const std::function<Mesh()>& build);

  // Forgets the meshes that were not asked for since the last call.
  void sweep();
  size_t builds() const { return builds_; }  // meshes generated so far
  size_t size() const { return entries_.size(); }

 private:
  struct Key {
    const void* owner;
    int which;
    auto operator<=>(const Key&) const = default;
  };
  struct Entry {
    CachedMesh cached;
    uint64_t builtAt = 0;
    bool used = true;
  };
  Entry& entry(const void* owner, int which, uint64_t revision, const std::function<Mesh()>& build);

  std::map<Key, Entry> entries_;
  size_t builds_ = 0;
};

}  // namespace ombrix::render
