// The object types this build of the player knows: one entry per type, for each
// deliverable whose core library is part of the build.
#include <cstddef>

#include "tools/player/object_type.h"

#ifdef OMBRIX_PLAYER_PRIMITIVE
#include "primitive/layout.h"
#include "primitive/tables.h"
#endif
#ifdef OMBRIX_PLAYER_WATER
#include "water/layout.h"
#include "water/tables.h"
#endif

namespace ombrix::player {
namespace {

// The recording engine, made by the player; it has no settings and no ACEs.
const ObjectType kEngine{"engine", TypeOrigin::Engine, "", 0, {}, {}, nullptr, -1, -1};
// One of the host's own objects with nothing special: what "Add to Ombrix Engine (%0)"
// refuses when it is not given an engine.
const ObjectType kPlain{"object", TypeOrigin::Plain, "", 0, {}, {}, nullptr, -1, -1};

#ifdef OMBRIX_PLAYER_PRIMITIVE
const ObjectType kPrimitive{"primitive", TypeOrigin::Plugin, "ombrix_primitive.so", sizeof(primitive::PrimitiveEditData),
                            primitive::kProperties, primitive::kRunDataFields, &primitive::registry,
                            int32_t(offsetof(primitive::PrimitiveRunData, nodeHandle)),
                            int32_t(offsetof(primitive::PrimitiveRunData, node))};
#endif
#ifdef OMBRIX_PLAYER_WATER
const ObjectType kWater{"water", TypeOrigin::Plugin, "ombrix_water.so", sizeof(water::WaterEditData),
                        water::kProperties, water::kRunDataFields, &water::registry,
                        int32_t(offsetof(water::WaterRunData, nodeHandle)), int32_t(offsetof(water::WaterRunData, node))};
#endif

const ObjectType* const kTypes[] = {
  &kEngine,
#ifdef OMBRIX_PLAYER_PRIMITIVE
  &kPrimitive,
#endif
#ifdef OMBRIX_PLAYER_WATER
  &kWater,
#endif
  &kPlain,
};

}  // namespace

std::span<const ObjectType* const> knownTypes() { return kTypes; }

}  // namespace ombrix::player
