#include "primitive/routines.h"

namespace ombrix::primitive {
namespace {

// Where each 3D axis comes from, per mode.
enum class Source : uint8_t { Kept, X2D, Y2D, MinusY2D };
using enum Source;
// clang-format off
constexpr Source kTransposition[8][3] = {
  //  3D X   3D Y   3D Z
  {   Kept,  Kept,  Kept     },  // 0 No Transposition
  {   X2D,   Y2D,   Kept     },  // 1 2dx -> 3dx, 2dy -> 3dy
  {   X2D,   Kept,  Y2D      },  // 2 2dx -> 3dx, 2dy -> 3dz
  {   Y2D,   X2D,   Kept     },  // 3 2dx -> 3dy, 2dy -> 3dx
  {   Kept,  X2D,   Y2D      },  // 4 2dx -> 3dy, 2dy -> 3dz
  {   Y2D,   Kept,  X2D      },  // 5 2dx -> 3dz, 2dy -> 3dx
  {   Kept,  Y2D,   X2D      },  // 6 2dx -> 3dz, 2dy -> 3dy
  {   X2D,   Kept,  MinusY2D },  // 7 2dx -> 3dx, 2dy(i) -> 3dz
};
// clang-format on

constexpr int16_t kLastSettableType = int16_t(PrimitiveType::Tube);

}  // namespace

void shapeUpdate(PrimitiveRunData& rec) {
  if (!PrimitiveLink::attached(rec)) return;
  rec.shapeChanged = 1;
  PrimitiveLink::sendUpdate(rec);
}

void setPrimitiveType(PrimitiveRunData& rec, ActionParams& in) {
  const int32_t v = in.integer();
  const auto type = static_cast<int16_t>(v < 0 ? 0 : v > kLastSettableType ? kLastSettableType : v);
  if (type == rec.primitiveType) return;
  rec.primitiveType = type;
  shapeUpdate(rec);
}

int32_t primType(PrimitiveRunData& rec) { return rec.primitiveType; }

bool transpose(int16_t mode, Vec3& position, int32_t x2d, int32_t y2d) {
  if (mode < 0 || mode > 7) return false;
  // One 2D pixel is one 3D unit. Mode 7 takes 0 minus Y, so a Y of 0 gives +0.
  const float x = static_cast<float>(x2d);
  const float y = static_cast<float>(y2d);
  float* axes[3] = {&position.x, &position.y, &position.z};
  for (int axis = 0; axis < 3; ++axis) {
    switch (kTransposition[mode][axis]) {
      case Kept: break;
      case X2D: *axes[axis] = x; break;
      case Y2D: *axes[axis] = y; break;
      case MinusY2D: *axes[axis] = 0.0f - y; break;
    }
  }
  return true;
}

}  // namespace ombrix::primitive
