// A small object type for the scene reader's tests: a few settings of every kind and
// a few ACEs of every shape, modelled on the node rows.
#pragma once

#include <cstdint>

#include "framework/layout.h"
#include "tools/player/object_type.h"

namespace ombrix::player::testing {

struct WidgetEdit {
  uint8_t hostHeader[20];
  float size;          // 20
  int32_t count;       // 24
  uint8_t autoAdd;     // 28
  uint8_t padding29;
  int16_t mode;        // 30
  char title[16];      // 32
  Vec3 position;       // 48
};
OMBRIX_RECORD(WidgetEdit);
OMBRIX_SIZE(WidgetEdit, 60);

const ObjectType& widgetType();
const ObjectType& gadgetType();  // a second type, with no settings and one action
std::span<const ObjectType* const> testTypes();

}  // namespace ombrix::player::testing
