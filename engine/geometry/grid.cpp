/*
 * Keeps an index from cells to the items reaching into them, current as boxes move. place() and
 * remove() edit it through link() and unlink(); unlink() walks the range link() saved in the
 * entry, so that range must stay unchanged between the two. When the count has doubled or halved,
 * place() has resize() pick a new cell side and link the placed items afresh.
 */
#include "engine/geometry/grid.h"

#include <algorithm>
#include <cmath>

namespace ombrix::geometry {

int32_t Grid::cellOf(float v) const {
  const float c = std::floor(v / cell_);
  // Written negated so that NaN gives -kLimit; both limits come before the cast, which is
  // undefined for a float outside int32_t.
  if (!(c > -float(kLimit))) return -kLimit;
  if (!(c < float(kLimit))) return kLimit;
  return int32_t(c);
}

Grid::Cells Grid::cellsOf(const Box& box) const {
  Cells c;
  for (int a = 0; a < 3; ++a) {
    c.low[a] = cellOf(box.low[a]);
    c.high[a] = cellOf(box.high[a]);
  }
  return c;
}

// An item in several cells carries the query's stamp after its first visit, so no table needs
// clearing between queries.
uint32_t Grid::nextStamp() const {
  if (stamps_.size() < entries_.size()) stamps_.resize(entries_.size(), 0);
  if (++stamp_ == 0) {  // wrapped: every old stamp could look current
    std::fill(stamps_.begin(), stamps_.end(), 0);
    stamp_ = 1;
  }
  return stamp_;
}

void Grid::link(uint32_t id) {
  Entry& e = entries_[id];
  e.cells = cellsOf(e.box);
  e.wide = e.cells.count() > kWideCells;
  if (e.wide) {
    wide_.push_back(id);
    return;
  }
  bounds_.add(e.box);
  for (int32_t x = e.cells.low[0]; x <= e.cells.high[0]; ++x)
    for (int32_t y = e.cells.low[1]; y <= e.cells.high[1]; ++y)
      for (int32_t z = e.cells.low[2]; z <= e.cells.high[2]; ++z) cells_[key(x, y, z)].push_back(id);
}

void Grid::unlink(uint32_t id) {
  Entry& e = entries_[id];
  if (e.wide) {
    std::erase(wide_, id);
    return;
  }
  for (int32_t x = e.cells.low[0]; x <= e.cells.high[0]; ++x)
    for (int32_t y = e.cells.low[1]; y <= e.cells.high[1]; ++y)
      for (int32_t z = e.cells.low[2]; z <= e.cells.high[2]; ++z) {
        auto it = cells_.find(key(x, y, z));
        if (it == cells_.end()) continue;
        std::erase(it->second, id);
        if (it->second.empty()) cells_.erase(it);
      }
}

void Grid::place(uint32_t id, const Box& box) {
  if (box.empty() || !box.finite()) {
    remove(id);
    return;
  }
  if (entries_.size() <= id) entries_.resize(size_t(id) + 1);
  Entry& e = entries_[id];
  if (e.placed) {
    // Still within the same cells: only the box changes.
    const Cells c = cellsOf(box);
    const bool same = std::equal(c.low, c.low + 3, e.cells.low) && std::equal(c.high, c.high + 3, e.cells.high);
    e.box = box;
    if (same) {
      if (!e.wide) bounds_.add(box);
      return;
    }
    // e.cells still holds the old range here, though e.box is already new.
    unlink(id);
  } else {
    e.placed = true;
    e.box = box;
    ++placed_;
  }
  link(id);
  // sizedAt_ starts at 0, so the first layout comes at 16 items and the next at 32.
  if (placed_ >= 16 && (placed_ >= 2 * sizedAt_ || 2 * placed_ <= sizedAt_)) resize();
}

void Grid::remove(uint32_t id) {
  if (id >= entries_.size() || !entries_[id].placed) return;
  unlink(id);
  entries_[id].placed = false;
  --placed_;
}

// The cell's side becomes twice the median of the items' largest extents, and every item
// is laid out again.
void Grid::resize() {
  std::vector<float> extents;
  for (const Entry& e : entries_)
    if (e.placed) {
      const glm::vec3 s = e.box.size();
      extents.push_back(std::max({s.x, s.y, s.z}));
    }
  sizedAt_ = placed_;
  if (extents.empty()) return;
  std::nth_element(extents.begin(), extents.begin() + ptrdiff_t(extents.size() / 2), extents.end());
  const float median = extents[extents.size() / 2];
  // Extents 1, 2 and 8 give the median 2 and the side 4. The lower limit keeps cellOf() from
  // dividing by 0 when the boxes are points.
  const float side = std::clamp(2 * median, 1e-3f, 1e6f);
  cells_.clear();
  wide_.clear();
  // remove() leaves bounds_ as it was; it shrinks here.
  bounds_ = {};
  cell_ = side;
  for (uint32_t id = 0; id < entries_.size(); ++id)
    if (entries_[id].placed) link(id);
}

}  // namespace ombrix::geometry
