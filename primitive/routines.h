// The primitive's own routines: the shape setters and getters, the primitive type, the
// mapping of the host's 2D position onto the node's 3D position, and its life cycle.
#pragma once

#include <cstdint>
#include <type_traits>

#include "framework/host_abi.h"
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
// they hold. False for a mode outside 0..7, which writes nothing. One 2D pixel is one 3D
// unit; mode 7 takes 0 minus Y, so a Y of 0 gives +0. Inline and one case per mode: the
// frame handler runs it on every frame.
inline bool transpose(int16_t mode, Vec3& position, int32_t x2d, int32_t y2d) {
  const float x = static_cast<float>(x2d);
  const float y = static_cast<float>(y2d);
  Vec3& p = position;
  using enum TransposeMode;
  // clang-format off
  switch (static_cast<TransposeMode>(mode)) {
    //                    3D X      3D Y      3D Z
    case None:                                                return true;
    case XtoX_YtoY:       p.x = x;  p.y = y;                  return true;
    case XtoX_YtoZ:       p.x = x;            p.z = y;        return true;
    case XtoY_YtoX:       p.x = y;  p.y = x;                  return true;
    case XtoY_YtoZ:                 p.y = x;  p.z = y;        return true;
    case XtoZ_YtoX:       p.x = y;            p.z = x;        return true;
    case XtoZ_YtoY:                 p.y = y;  p.z = x;        return true;
    case XtoX_YtoMinusZ:  p.x = x;            p.z = 0.0f - y; return true;
  }
  // clang-format on
  return false;
}

// ---- Life cycle (lifecycle.cpp) -----------------------------------------------------

// The 2D size every primitive has in the host's frame.
inline constexpr int32_t kSize2D = 32;

void create(void* runData, void* editData, CreateInfo& info);
void handle(void* runData);
void destroy(void* runData);

// EditorDisplay's one effect: the object's position in the frame editor (the integers at
// offsets 4 and 8 of the object rectangle), kept as floats in the EditData.
void keepEditorPosition(const int32_t* objectRect, void* editData);

}  // namespace ombrix::primitive
