// The chain of collision records that the engine builds from the node's head record.
#pragma once

#include <cstdint>

#include "node/layout.h"

namespace ombrix::node {

// The FixedValue of the node a record collided with; 0 when it names none.
inline int32_t fixedValueOf(const CollisionRecord& record) {
  return record.otherNode != nullptr ? record.otherNode->fixedValue : 0;
}

// Unlinks the chain behind the head: every record from the head's next on gets null
// next and other-node references, the last record first, then the head does. Nothing
// is freed (the records behind the head are the engine's), and the location and
// intersection numbers stay as they were.
void dropChain(CollisionRecord& head);

// True when some record, head first, names another node.
bool anyCollision(const CollisionRecord& head);

// The first record, head first, whose FixedValue is f; null when none.
const CollisionRecord* findCollision(const CollisionRecord& head, int32_t fixedValue);

// The record reached from the head by following `steps` next references; null when a
// reference is null on the way.
const CollisionRecord* collisionAt(const CollisionRecord& head, int32_t steps);

}  // namespace ombrix::node
