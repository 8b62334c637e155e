/*
 * Clears and searches a node's collision chain, each walk bounded so that a looping chain still
 * ends.
 */
#include "node/collisions.h"

namespace ombrix::node {

void dropChain(CollisionRecord& head, bool engineLive) {
  CollisionRecord* r = engineLive ? head.next : nullptr;
  // Starts at 1 because the head counts, so at most 4095 records behind it are unlinked.
  for (int32_t walked = 1; r != nullptr && walked < kMaxCollisionRecords; ++walked) {
    CollisionRecord* next = r->next;
    r->next = nullptr;
    r->otherNode = nullptr;
    r = next;
  }
  head.otherNode = nullptr;
  head.next = nullptr;
}

bool anyCollision(const CollisionRecord& head) {
  return findCollisionIf(head, [](const CollisionRecord& r) { return r.otherNode != nullptr; }) != nullptr;
}

const CollisionRecord* findCollision(const CollisionRecord& head, int32_t fixedValue) {
  // The null test keeps a search for 0 from matching an empty record.
  return findCollisionIf(
      head, [&](const CollisionRecord& r) { return r.otherNode != nullptr && r.otherNode->fixedValue == fixedValue; });
}

const CollisionRecord* collisionAt(const CollisionRecord& head, int32_t steps) {
  // Step 4095 reaches the last permitted record; zero or negative steps give the head.
  if (steps >= kMaxCollisionRecords) return nullptr;
  const CollisionRecord* r = &head;
  for (int32_t i = 0; i < steps && r != nullptr; ++i) r = r->next;
  return r;
}

}  // namespace ombrix::node
