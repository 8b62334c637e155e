// A bounding volume hierarchy over the triangles of one mesh, so that a ray or an
// ellipsoid meets the few triangles near it, not all of a water plane's two million.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/geometry/box.h"

namespace ombrix::geometry {

class Bvh {
 public:
  // Builds the tree over one box per item (a triangle), items numbered in order. Boxes
  // that are empty or not finite are left out: nothing can meet them.
  void build(const std::vector<Box>& items);
  bool empty() const { return nodes_.empty(); }
  const Box& bounds() const { return nodes_.front().box; }

  // visit(item) for every item whose box overlaps `query`.
  template <class Visit>
  void overlapping(const Box& query, Visit&& visit) const {
    if (nodes_.empty()) return;
    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const Node& n = nodes_[stack[--top]];
      if (!n.box.overlaps(query)) continue;
      if (n.count > 0) {
        for (uint32_t i = n.first; i < n.first + n.count; ++i) visit(order_[i]);
      } else {
        stack[top++] = n.first;
        stack[top++] = n.first + 1;
      }
    }
  }

  // visit(item, far) for the items whose boxes the ray origin + t direction enters within
  // [0, far], nearer boxes first; visit may lower far to the t of a hit it found, and
  // what lies beyond is then passed over.
  template <class Visit>
  void ray(glm::vec3 origin, glm::vec3 direction, float& far, Visit&& visit) const {
    if (nodes_.empty()) return;
    uint32_t stack[64];
    int top = 0;
    float enter = 0;
    if (!nodes_[0].box.ray(origin, direction, far, enter)) return;
    stack[top++] = 0;
    while (top > 0) {
      const Node& n = nodes_[stack[--top]];
      if (!n.box.ray(origin, direction, far, enter)) continue;
      if (n.count > 0) {
        for (uint32_t i = n.first; i < n.first + n.count; ++i) visit(order_[i], far);
        continue;
      }
      float nearA = 0;
      float nearB = 0;
      const bool a = nodes_[n.first].box.ray(origin, direction, far, nearA);
      const bool b = nodes_[n.first + 1].box.ray(origin, direction, far, nearB);
      // The nearer child is taken first: it is pushed last.
      if (a && b) {
        const bool aFirst = nearA <= nearB;
        stack[top++] = aFirst ? n.first + 1 : n.first;
        stack[top++] = aFirst ? n.first : n.first + 1;
      } else if (a || b) {
        stack[top++] = a ? n.first : n.first + 1;
      }
    }
  }

 private:
  struct Node {
    Box box;
    uint32_t first = 0;  // a leaf: its first item in order_; else its first child (the second follows)
    uint32_t count = 0;  // items of a leaf; 0 for an inner node
  };
  std::vector<Node> nodes_;
  std::vector<uint32_t> order_;
};

}  // namespace ombrix::geometry
