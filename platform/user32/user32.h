// The window services the camera imports.
#pragma once

#include <cstdint>

#include "framework/conventions.h"

extern "C" {

// The system's own routine, called the system's way. Fills left, top, right, bottom
// of the window's client area; non-zero on success, 0 (rect untouched) for an unknown
// window or a null rect.
int32_t OMBRIX_STDCALL GetClientRect(int32_t window, int32_t* rect);

}  // extern "C"
