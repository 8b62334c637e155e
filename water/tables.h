// The water's registered conditions, actions and expressions.
#pragma once

#include "framework/ace.h"

namespace ombrix::water {
extern AceRegistry registry;
}
