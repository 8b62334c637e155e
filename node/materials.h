// The material slots of a node: which MaterialHandle the node loaded into which slot of
// its mesh. The node only stores, compares and forwards handles; it never looks inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ombrix::node {

// What a material cache answers for a material index it does not hold; a load with it
// changes nothing and sends nothing. Any other handle is a record's address (0: no
// material) and is taken as it is, negative ones too: in a 32-bit process an address may
// lie above 2 GiB, where the handle reads as negative, and a node that refused those
// would lose real materials. No record can start at the address -1 names.
inline constexpr int32_t kMissingMaterial = -1;

// A growable list of MaterialHandles indexed from 0 (the primitive's slots), created empty
// with the object and freed with it. It grows only by loading, appending empty (0)
// entries until the loaded index exists, and never shrinks.
class MaterialSlots {
 public:
  // The list never grows past this many slots (16 KiB of handles). A mesh has a handful
  // of materials; the limit keeps an index taken from a game expression (say 2000000000)
  // from asking for gigabytes, whose failure would end the game. A load at or beyond it
  // is refused like any other bad index: the list stays as it is and the engine is not
  // told.
  static constexpr int32_t kMaxSlots = 4096;

  // Whether a load may write slot i: 0 <= i < kMaxSlots. A negative index names no slot
  // (the conditions and the expression treat it as outside the list too), so a load
  // with one does nothing at all, exactly like a load beyond the limit.
  static bool loadable(int32_t index) { return index >= 0 && index < kMaxSlots; }

  // Sets slot i to h, appending empty slots up to i first. i must be loadable.
  void load(int32_t index, int32_t handle);

  // Slot i when 0 <= i < size(), else nullptr.
  const int32_t* at(int32_t index) const;

  int32_t size() const { return static_cast<int32_t>(slots_.size()); }

 private:
  std::vector<int32_t> slots_;
};

}  // namespace ombrix::node
