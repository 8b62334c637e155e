// The meshes of the scene's nodes, kept between frames: a primitive's mesh is rebuilt
// only when the node marks its shape changed or a shape setting differs from the one
// it was built from; the water's grid only when its tiles change (its waves move the
// same vertices every frame); the sky's meshes when its dome settings change.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/render/meshes.h"
#include "primitive/layout.h"

namespace ombrix::render {

struct CachedMesh {
  Mesh mesh;
  uint64_t id = 0;  // unique in the process: a draw layer may outlive a cache
  uint64_t revision = 0;
};

class MeshCache {
 public:
  // `node` names the node (its RunData); the notes of a rebuild go to `notes`.
  const CachedMesh& primitive(const void* node, int16_t type, const primitive::ShapeParameters& shape,
                              bool shapeChanged, Notes& notes);
  const CachedMesh& water(const void* node, const WaterGrid& grid, bool gridChanged, const Waves& waves,
                          double seconds, Notes& notes);
  const CachedMesh& dome(const void* sky, const Dome& dome, Notes& notes);
  const CachedMesh& skyFace(SkyFace face);
  const CachedMesh& lines(const void* owner, int which, Mesh mesh);

  // Forgets the meshes of nodes that were not asked for since the last call.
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
    std::vector<uint8_t> builtFrom;  // the settings the mesh was built from
    bool used = true;
  };
  template <class Settings>
  Entry& entry(Key key, const Settings& settings, bool force, bool& rebuilt);
  CachedMesh& store(Entry& e, Mesh mesh);

  std::map<Key, Entry> entries_;
  size_t builds_ = 0;
};

}  // namespace ombrix::render
