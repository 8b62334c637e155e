// The host services library as the deliverables import it: one function per ordinal,
// declared from the binding table with its convention. What a description value
// means is the library's own; a caller only passes it on.
#pragma once

#include <cstdint>

#include "framework/conventions.h"

extern "C" {
#define OMBRIX_HSVC2(ordinal, result, convention, parameters) result convention HSVC2_##ordinal parameters;
#include "platform/hsvc2/bindings.def"
#undef OMBRIX_HSVC2
}  // extern "C"
