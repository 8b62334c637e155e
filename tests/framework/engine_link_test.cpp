// The liveness test before every send walks the host's list as it stands: free slots
// skipped, ObjectCount live entries looked at. No remembered slot can answer alike while
// the host changes its list, which is why the walk stays; these cases pin its answers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/engine_link.h"

namespace {
using namespace ombrix;

TEST(EngineLink, AnEngineIsAliveOnlyWhereTheWalkFindsIt) {
  HostHeader a{}, b{}, other{};
  // The engine's RunData carries the tag; the same address without it holds an object
  // of another type that the host put where a destroyed engine was.
  EngineObject engineObject{};
  engineObject.tag = kEngineTag;
  HostHeader& engine = *reinterpret_cast<HostHeader*>(&engineObject);
  // A slot list and the count the host keeps beside it; n is a free slot.
  HostHeader* const n = nullptr;
  struct Case {
    const char* what;
    std::vector<HostHeader*> slots;
    int32_t count;
    bool alive;
    bool tagged = true;
  };
  // clang-format off
  const Case cases[] = {
    {"last of the live objects",                          {&a, &b, &engine},            3, true},
    {"behind free slots",                                 {n, &a, n, n, &engine},       2, true},
    {"not in the list",                                   {&a, &b, &other},             3, false},
    {"its slot freed, a new object in it",                {&a, &other, &b},             3, false},
    {"count already lowered, slot not yet freed",         {&a, &b, &engine},            2, false},
    {"slot already freed, count not yet lowered",         {&a, n, &b, &other, &engine}, 3, false},
    {"an empty list",                                     {n, n},                       0, false},
    {"in the list, but its tag is gone",                  {&a, &b, &engine},            3, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ObjectSlot> list;
    for (HostHeader* object : c.slots) list.push_back(ObjectSlot{object, 0});
    auto header = std::make_unique<RunHeader>();
    header->objectList = list.data();
    header->objectCount = c.count;
    HostHeader self{};
    self.runHeader = header.get();
    engineObject.tag = c.tagged ? kEngineTag : 0;
    EXPECT_EQ(IsEngineAlive(&engine, self), c.alive);
  }
}

}  // namespace
