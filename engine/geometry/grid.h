// The broad phase between nodes: a uniform grid of cubic cells over the scene, each cell
// listing the nodes whose world boxes reach into it.
//
// Why a grid: the engine's nodes are mostly alike in size and many of them move every
// frame. Moving a node in a grid costs the few cells it leaves and enters, whatever the
// scene holds, where a tree would be rebalanced; a query reads the cells its box covers.
// The cell's side follows the scene: twice the median size of the nodes' boxes, chosen
// again whenever the number of nodes has doubled or halved since. A node that would
// cover more than kWideCells cells (a water plane under boats) is kept in a short list
// that every query reads instead, so that it costs one entry, not thousands.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/geometry/box.h"

namespace ombrix::geometry {

class Grid {
 public:
  static constexpr double kWideCells = 64;

  // Places item `id` (small numbers: they index a table) with its world box, or moves it
  // there; an empty or non-finite box takes it out.
  void place(uint32_t id, const Box& box);
  void remove(uint32_t id);
  size_t size() const { return placed_; }
  float cellSize() const { return cell_; }

  // visit(id) once for every item whose box overlaps `query`.
  template <class Visit>
  void overlapping(const Box& query, Visit&& visit) const {
    if (placed_ == 0 || query.empty() || !query.finite()) return;
    const uint32_t now = nextStamp();
    auto once = [&](uint32_t id) {
      if (stamps_[id] == now) return;
      stamps_[id] = now;
      if (entries_[id].box.overlaps(query)) visit(id);
    };
    for (uint32_t id : wide_) once(id);
    Cells c = cellsOf(query);
    if (c.count() > kQueryCells) {
      for (uint32_t id = 0; id < entries_.size(); ++id)
        if (entries_[id].placed) once(id);
      return;
    }
    for (int32_t x = c.low[0]; x <= c.high[0]; ++x)
      for (int32_t y = c.low[1]; y <= c.high[1]; ++y)
        for (int32_t z = c.low[2]; z <= c.high[2]; ++z)
          if (auto it = cells_.find(key(x, y, z)); it != cells_.end())
            for (uint32_t id : it->second) once(id);
  }

  // visit(id, far) once for every item whose box the ray origin + t direction may enter
  // within [0, far], cell by cell from the origin outwards; visit may lower far to a hit
  // it found, and the walk stops past it.
  template <class Visit>
  void ray(glm::vec3 origin, glm::vec3 direction, float& far, Visit&& visit) const {
    if (placed_ == 0) return;
    const uint32_t now = nextStamp();
    auto once = [&](uint32_t id) {
      if (stamps_[id] == now) return;
      stamps_[id] = now;
      float enter = 0;
      if (entries_[id].box.ray(origin, direction, far, enter)) visit(id, far);
    };
    for (uint32_t id : wide_) once(id);
    walk(
        origin, direction, far,
        [&](uint64_t cellKey) {
          if (auto it = cells_.find(cellKey); it != cells_.end())
            for (uint32_t id : it->second) once(id);
        },
        [&] {
          for (uint32_t id = 0; id < entries_.size(); ++id)
            if (entries_[id].placed) once(id);
        });
  }

 private:
  static constexpr double kQueryCells = 4096;
  static constexpr int32_t kLimit = 1 << 20;  // cell indices are kept within +-kLimit

  struct Cells {
    int32_t low[3];
    int32_t high[3];
    // In a double: three spans of 2^21 cells would overflow 64 bits.
    double count() const {
      return double(high[0] - low[0] + 1) * double(high[1] - low[1] + 1) * double(high[2] - low[2] + 1);
    }
  };
  struct Entry {
    Box box;
    Cells cells{};
    bool placed = false;
    bool wide = false;
  };

  static uint64_t key(int32_t x, int32_t y, int32_t z) {
    auto bits = [](int32_t v) { return uint64_t(uint32_t(v + kLimit)) & 0x1FFFFF; };
    return bits(x) | bits(y) << 21 | bits(z) << 42;
  }
  int32_t cellOf(float v) const;
  Cells cellsOf(const Box& box) const;
  void link(uint32_t id);
  void unlink(uint32_t id);
  void resize();
  uint32_t nextStamp() const;
  // Calls cell(key) for the cells the ray crosses within [0, far] (far may shrink between
  // calls), or all() once when the walk would be longer than reading every item.
  template <class Cell, class All>
  void walk(glm::vec3 origin, glm::vec3 direction, float& far, Cell&& cell, All&& all) const;

  // clang-format off
  float cell_ = 1;
  size_t sizedAt_ = 0;   // the number of items when the cell size was chosen
  size_t placed_ = 0;
  Box bounds_;           // around every box placed since the cells were last laid out
  std::vector<Entry> entries_;
  std::vector<uint32_t> wide_;
  // clang-format on
  // A cell's key mixed down to the hash's width: the standard hash of a 64-bit key on a
  // 32-bit target keeps its low half only, which would put every cell of a column into
  // one bucket.
  struct CellHash {
    size_t operator()(uint64_t key) const {
      key ^= key >> 33;
      key *= 0xff51afd7ed558ccdULL;
      key ^= key >> 33;
      key *= 0xc4ceb9fe1a85ec53ULL;
      key ^= key >> 33;
      return size_t(key);
    }
  };
  std::unordered_map<uint64_t, std::vector<uint32_t>, CellHash> cells_;
  mutable std::vector<uint32_t> stamps_;
  mutable uint32_t stamp_ = 0;
};

template <class Cell, class All>
void Grid::walk(glm::vec3 origin, glm::vec3 direction, float& far, Cell&& cell, All&& all) const {
  float t = 0;
  if (bounds_.empty() || !bounds_.ray(origin, direction, far, t)) return;
  const Cells range = cellsOf(bounds_);
  const glm::vec3 start = origin + direction * t;
  int32_t at[3];
  int32_t step[3];
  float next[3];
  float delta[3];
  int64_t length = 0;
  for (int a = 0; a < 3; ++a) {
    at[a] = std::clamp(cellOf(start[a]), range.low[a], range.high[a]);
    step[a] = direction[a] > 0 ? 1 : direction[a] < 0 ? -1 : 0;
    delta[a] = step[a] != 0 ? cell_ / std::fabs(direction[a]) : std::numeric_limits<float>::infinity();
    next[a] = step[a] != 0 ? ((float(at[a]) + (step[a] > 0 ? 1.0f : 0.0f)) * cell_ - origin[a]) / direction[a]
                           : std::numeric_limits<float>::infinity();
    length += int64_t(range.high[a]) - int64_t(range.low[a]) + 1;
  }
  if (length > kQueryCells) {
    all();
    return;
  }
  while (true) {
    cell(key(at[0], at[1], at[2]));
    const int a = next[0] <= next[1] && next[0] <= next[2] ? 0 : next[1] <= next[2] ? 1 : 2;
    if (!(next[a] <= far)) return;
    at[a] += step[a];
    if (at[a] < range.low[a] || at[a] > range.high[a]) return;
    next[a] += delta[a];
  }
}

}  // namespace ombrix::geometry
