// The sky's numbered conditions, actions and expressions. Game files store these
// numbers: a row never moves.
#pragma once

#include "framework/ace.h"

namespace ombrix::sky {

inline constexpr int kConditionCount = 3;
inline constexpr int kActionCount = 41;
inline constexpr int kExpressionCount = 10;

// The library's registry, built from the three tables at static initialisation.
extern AceRegistry registry;

}  // namespace ombrix::sky
