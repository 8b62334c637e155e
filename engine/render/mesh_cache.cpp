/*
 * Keeps built meshes by owner and number. mesh() and moving() both go through entry(), which
 * builds only when the entry is new or the revision differs, and sweep() drops what was not
 * requested since the sweep before.
 */
#include "engine/render/mesh_cache.h"

namespace ombrix::render {

MeshCache::Entry& MeshCache::entry(const void* owner, int which, uint64_t revision,
                                   const std::function<Mesh()>& build) {
  auto [it, added] = entries_.try_emplace(Key{owner, which});
  Entry& e = it->second;
  e.used = true;
  if (added || e.builtAt != revision) {
    e.cached.mesh = build();
    // A new id makes the renderer allocate new buffers, as the rebuilt mesh may differ in size.
    e.cached.id = geometry::newMeshId();
    e.cached.revision = 0;
    e.builtAt = revision;
    ++builds_;
  }
  return e;
}

const CachedMesh& MeshCache::mesh(const void* owner, int which, uint64_t revision, const std::function<Mesh()>& build) {
  return entry(owner, which, revision, build).cached;
}

CachedMesh& MeshCache::moving(const void* owner, int which, uint64_t revision, const std::function<Mesh()>& build) {
  CachedMesh& cached = entry(owner, which, revision, build).cached;
  ++cached.revision;
  return cached;
}

void MeshCache::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->second.used) {
      it = entries_.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
}

}  // namespace ombrix::render
