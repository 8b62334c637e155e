// The primitive's own routines: the shape setters and getters, the primitive type, and
// the mapping of the host's 2D position onto the node's 3D position.
#pragma once

#include <cstdint>
#include <type_traits>

#include "framework/params.h"
#include "node/link.h"
#include "node/routines.h"
#include "primitive/layout.h"

namespace ombrix::primitive {

using PrimitiveLink = node::NodeLink<PrimitiveNode>;

// After a shape change while attached: the engine rebuilds the mesh because shapeChanged
// is 1 in the update it is sent. Not attached, the fields change alone (shapeChanged
// keeps its value) and the engine builds from them when the node is attached.
void shapeUpdate(PrimitiveRunData& rec);

// A shape parameter stored as given (no range check, no comparison with the old value:
// the same value again rebuilds again). Floats are fetched as floats, counts as integers.
template <auto ShapeParameters::*Field>
void setShape(PrimitiveRunData& rec, ActionParams& in) {
  rec.shape.*Field = node::fetchAs<std::remove_cvref_t<decltype(rec.shape.*Field)>>(in);
  shapeUpdate(rec);
}

// The field as it is: a float comes back marked as a float whatever the row registers.
template <auto ShapeParameters::*Field>
auto shapeValue(PrimitiveRunData& rec) {
  return rec.shape.*Field;
}

// "Set Primitive Type: %0": clamped to Cube..Tube; the current type does nothing at all.
void setPrimitiveType(PrimitiveRunData& rec, ActionParams& in);
int32_t primType(PrimitiveRunData& rec);

// Writes the axes that the mode takes from 2D into position; the kept axes keep what
// they hold. False for a mode outside 0..7, which writes nothing.
bool transpose(int16_t mode, Vec3& position, int32_t x2d, int32_t y2d);

}  // namespace ombrix::primitive
