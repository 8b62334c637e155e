/*
 * Changes the type of a primitive's shape: the record is written first, then an attached engine is
 * sent the update.
 */
#include "primitive/routines.h"

namespace ombrix::primitive {
namespace {

constexpr int16_t kLastSettableType = int16_t(PrimitiveType::Tube);

}  // namespace

void shapeUpdate(PrimitiveRunData& rec) {
  if (!PrimitiveLink::attached(rec)) return;
  rec.shapeChanged = 1;
  PrimitiveLink::sendUpdate(rec);
}

void setPrimitiveType(PrimitiveRunData& rec, ActionParams& in) {
  const int32_t v = in.integer();
  // Clamped before the narrowing: 65537 gives 4, where a bare cast would give 1.
  const auto type = static_cast<int16_t>(v < 0 ? 0 : v > kLastSettableType ? kLastSettableType : v);
  if (type == rec.primitiveType) return;
  rec.primitiveType = type;
  shapeUpdate(rec);
}

int32_t primType(PrimitiveRunData& rec) { return rec.primitiveType; }

}  // namespace ombrix::primitive
