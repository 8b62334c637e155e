// The primitive's registered conditions, actions and expressions.
#pragma once

#include "framework/ace.h"

namespace ombrix::primitive {
extern AceRegistry registry;
}
