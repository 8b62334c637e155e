// The material cache's numbered conditions, actions and expressions.
#pragma once

#include "framework/ace.h"

namespace ombrix::materials {

inline constexpr int kConditionCount = 19;
inline constexpr int kActionCount = 236;
inline constexpr int kExpressionCount = 52;

// Filled at static initialisation from the tables, in number order.
extern AceRegistry registry;

}  // namespace ombrix::materials
