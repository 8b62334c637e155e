// The camera's numbered conditions, actions and expressions.
#pragma once

#include "framework/ace.h"

namespace ombrix::camera {

// The camera's numbered rows, filled at static initialisation from the tables. The
// accessor is constexpr so that the library's constant definition can name it.
extern AceRegistry aceRegistry;
constexpr AceRegistry& registry() { return aceRegistry; }

}  // namespace ombrix::camera
