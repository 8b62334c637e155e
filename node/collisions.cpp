#include "node/collisions.h"

#include <vector>

namespace ombrix::node {

void dropChain(CollisionRecord& head) {
  std::vector<CollisionRecord*> chain;
  for (CollisionRecord* r = head.next; r != nullptr; r = r->next) chain.push_back(r);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->next = nullptr;
    (*it)->otherNode = nullptr;
  }
  head.otherNode = nullptr;
  head.next = nullptr;
}

bool anyCollision(const CollisionRecord& head) {
  for (const CollisionRecord* r = &head; r != nullptr; r = r->next) {
    if (r->otherNode != nullptr) return true;
  }
  return false;
}

const CollisionRecord* findCollision(const CollisionRecord& head, int32_t fixedValue) {
  for (const CollisionRecord* r = &head; r != nullptr; r = r->next) {
    if (r->otherNode != nullptr && r->otherNode->fixedValue == fixedValue) return r;
  }
  return nullptr;
}

const CollisionRecord* collisionAt(const CollisionRecord& head, int32_t steps) {
  const CollisionRecord* r = &head;
  for (int32_t i = 0; i < steps && r != nullptr; ++i) r = r->next;
  return r;
}

}  // namespace ombrix::node
