#include "engine/render/mesh_cache.h"

#include <atomic>
#include <cstring>

namespace ombrix::render {
namespace {

enum Which : int { kShape = 0, kWater = 1, kDome = 2, kFace = 3, kLines = 16 };

template <class Settings>
std::vector<uint8_t> bytesOf(const Settings& settings) {
  std::vector<uint8_t> bytes(sizeof settings);
  std::memcpy(bytes.data(), &settings, sizeof settings);
  return bytes;
}

}  // namespace

template <class Settings>
MeshCache::Entry& MeshCache::entry(Key key, const Settings& settings, bool force, bool& rebuilt) {
  std::vector<uint8_t> now = bytesOf(settings);
  auto [it, added] = entries_.try_emplace(key);
  Entry& e = it->second;
  e.used = true;
  // Compared byte for byte, so a NaN setting that stays NaN is no change.
  rebuilt = added || force || e.builtFrom != now;
  if (rebuilt) e.builtFrom = std::move(now);
  return e;
}

CachedMesh& MeshCache::store(Entry& e, Mesh mesh) {
  e.cached.mesh = std::move(mesh);
  static std::atomic<uint64_t> nextId{1};
  e.cached.id = nextId++;
  e.cached.revision = 0;
  ++builds_;
  return e.cached;
}

const CachedMesh& MeshCache::primitive(const void* node, int16_t type, const primitive::ShapeParameters& shape,
                                       bool shapeChanged, Notes& notes) {
  struct Settings {
    int16_t type;
    primitive::ShapeParameters shape;
  } settings;
  std::memset(&settings, 0, sizeof settings);
  settings.type = type;
  settings.shape = shape;
  bool rebuild = false;
  Entry& e = entry({node, kShape}, settings, shapeChanged, rebuild);
  if (rebuild) store(e, primitiveMesh(type, shape, notes));
  return e.cached;
}

const CachedMesh& MeshCache::water(const void* node, const WaterGrid& grid, bool gridChanged, const Waves& waves,
                                   double seconds, Notes& notes) {
  bool rebuild = false;
  Entry& e = entry({node, kWater}, grid, gridChanged, rebuild);
  if (rebuild) store(e, waterGrid(grid, notes));
  animateWater(e.cached.mesh, waves, seconds);
  ++e.cached.revision;
  return e.cached;
}

const CachedMesh& MeshCache::dome(const void* sky, const Dome& dome, Notes& notes) {
  bool rebuild = false;
  Entry& e = entry({sky, kDome}, dome, false, rebuild);
  if (rebuild) store(e, skyDome(dome, notes));
  return e.cached;
}

const CachedMesh& MeshCache::skyFace(SkyFace face) {
  bool rebuild = false;
  Entry& e = entry({nullptr, kFace + int(face)}, int(face), false, rebuild);
  if (rebuild) store(e, skyBoxFace(face));
  return e.cached;
}

const CachedMesh& MeshCache::lines(const void* owner, int which, Mesh mesh) {
  auto [it, added] = entries_.try_emplace(Key{owner, kLines + which});
  Entry& e = it->second;
  e.used = true;
  // Debug lines follow the node's bounds and radii: a new build only when they moved.
  std::vector<uint8_t> now(mesh.vertices.size() * sizeof(Vertex));
  if (!now.empty()) std::memcpy(now.data(), mesh.vertices.data(), now.size());
  if (added || e.builtFrom != now) {
    e.builtFrom = std::move(now);
    store(e, std::move(mesh));
  }
  return e.cached;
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
