/*
 * Stores handles in a vector that grows on writes, while reads are bounds-checked.
 */
#include "node/materials.h"

namespace ombrix::node {

void MaterialSlots::load(int32_t index, int32_t handle) {
  if (slots_.size() <= static_cast<size_t>(index)) slots_.resize(static_cast<size_t>(index) + 1, 0);
  slots_[static_cast<size_t>(index)] = handle;
}

const int32_t* MaterialSlots::at(int32_t index) const {
  if (index < 0 || index >= size()) return nullptr;
  // A later load that grows the vector invalidates this pointer.
  return &slots_[static_cast<size_t>(index)];
}

}  // namespace ombrix::node
