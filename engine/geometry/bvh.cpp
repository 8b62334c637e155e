#include "engine/geometry/bvh.h"

#include <algorithm>

namespace ombrix::geometry {

namespace {
constexpr uint32_t kLeafItems = 4;
}

// Top-down: each node's items are split at the median of their centres along the axis
// where the centres spread most. The depth stays near log2(items / 4), far within the
// traversal stacks of 64 (2^60 items would be needed to exceed them).
void Bvh::build(const std::vector<Box>& items) {
  nodes_.clear();
  order_.clear();
  for (uint32_t i = 0; i < items.size(); ++i)
    if (!items[i].empty() && items[i].finite()) order_.push_back(i);
  if (order_.empty()) return;
  nodes_.reserve(2 * order_.size() / kLeafItems + 1);
  struct Pending {
    uint32_t node, first, count;
  };
  std::vector<Pending> work;
  nodes_.push_back({});
  work.push_back({0, 0, uint32_t(order_.size())});
  while (!work.empty()) {
    const Pending p = work.back();
    work.pop_back();
    Box box;
    Box centres;
    for (uint32_t i = p.first; i < p.first + p.count; ++i) {
      box.add(items[order_[i]]);
      centres.add(items[order_[i]].centre());
    }
    nodes_[p.node].box = box;
    const glm::vec3 spread = centres.size();
    if (p.count <= kLeafItems || (spread.x <= 0 && spread.y <= 0 && spread.z <= 0)) {
      nodes_[p.node].first = p.first;
      nodes_[p.node].count = p.count;
      continue;
    }
    const int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
    const uint32_t half = p.count / 2;
    auto begin = order_.begin() + p.first;
    std::nth_element(begin, begin + half, begin + p.count, [&](uint32_t a, uint32_t b) {
      const float ca = items[a].low[axis] + items[a].high[axis];
      const float cb = items[b].low[axis] + items[b].high[axis];
      return ca < cb || (ca == cb && a < b);
    });
    const uint32_t children = uint32_t(nodes_.size());
    nodes_.push_back({});
    nodes_.push_back({});
    nodes_[p.node].first = children;
    nodes_[p.node].count = 0;
    work.push_back({children, p.first, half});
    work.push_back({children + 1, p.first + half, p.count - half});
  }
}

}  // namespace ombrix::geometry
