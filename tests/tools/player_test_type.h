// A small object type for the scene reader's tests: a few settings of every kind and
// a few ACEs of every shape, modelled on the node rows.
#pragma once

#include <cstdint>

#include "framework/layout.h"
#include "tools/player/object_type.h"

namespace ombrix::player::testing {

struct WidgetEdit {
  uint8_t hostHeader[20];
  // clang-format off
  float size;          // 20
  int32_t count;       // 24
  uint8_t autoAdd;     // 28
  uint8_t padding29;
  int16_t mode;        // 30
  char title[16];      // 32
  Vec3 position;       // 48
  // clang-format on
};
OMBRIX_RECORD(WidgetEdit);
OMBRIX_SIZE(WidgetEdit, 60);

// A type whose EditData holds stored records, like the material cache's: a size in
// the frame editor, a count, then one item after the other.
struct ShelfItem {
  char name[16];     // 0
  int16_t kind;      // 16, a list stored from 1
  uint16_t picture;  // 18, an image id
  int16_t wrap[2];   // 20, front and back: two rows with the same label
};
OMBRIX_RECORD(ShelfItem);
OMBRIX_SIZE(ShelfItem, 24);

struct ShelfEdit {
  uint8_t hostHeader[20];
  // clang-format off
  int16_t width;      // 20
  int16_t height;     // 22
  int32_t count;      // 24
  ShelfItem items[1]; // 28
  // clang-format on
};
OMBRIX_RECORD(ShelfEdit);
OMBRIX_SIZE(ShelfEdit, 52);

const ObjectType& widgetType();
const ObjectType& gadgetType();  // a second type, with no settings and one action
const ObjectType& shelfType();
const ObjectType& boardType();  // a Surface object
std::span<const ObjectType* const> testTypes();

}  // namespace ombrix::player::testing
