// The chain of collision records that the engine builds from the node's head record.
#pragma once

#include <cstdint>

#include "node/layout.h"

namespace ombrix::node {

// The most records of one chain any walk follows, and the most collisions one report
// raises events for. The chain and the count are the engine's: a faulty engine may link
// a record back into its own chain or answer a count of two thousand million, and a
// walk that trusted it would hang the game or keep it raising events for hours. A node
// touches a handful of others in a frame; past this many the chain is taken to end.
inline constexpr int32_t kMaxCollisionRecords = 4096;

// The FixedValue of the node a record collided with; 0 when it names none.
inline int32_t fixedValueOf(const CollisionRecord& record) {
  return record.otherNode != nullptr ? record.otherNode->fixedValue : 0;
}

// Unlinks the chain behind the head: every record from the head's next on gets null
// next and other-node references, then the head does. Nothing is freed (the records
// behind the head are the engine's), and the location and intersection numbers stay as
// they were. The records are unlinked front to back, each as it is passed, which leaves
// them exactly as unlinking from the last one would, allocates nothing, and ends a chain
// that loops: the record it comes back to already has no next reference.
// The records behind the head are the engine's and die with it: without a live engine
// (engineLive false) only the head's references are cleared.
void dropChain(CollisionRecord& head, bool engineLive = true);

// The walks below follow at most kMaxCollisionRecords records, head included.

// The first record, head first, for which match(record) holds; null when none.
template <class Match>
const CollisionRecord* findCollisionIf(const CollisionRecord& head, Match&& match) {
  const CollisionRecord* r = &head;
  for (int32_t walked = 0; r != nullptr && walked < kMaxCollisionRecords; ++walked, r = r->next) {
    if (match(*r)) return r;
  }
  return nullptr;
}

// True when some record, head first, names another node.
bool anyCollision(const CollisionRecord& head);

// The first record, head first, whose FixedValue is f; null when none.
const CollisionRecord* findCollision(const CollisionRecord& head, int32_t fixedValue);

// The record reached from the head by following `steps` next references; null when a
// reference is null on the way.
const CollisionRecord* collisionAt(const CollisionRecord& head, int32_t steps);

}  // namespace ombrix::node
