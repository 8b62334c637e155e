// The window services the camera imports.
#pragma once

#include <cstdint>

extern "C" {

// Fills left, top, right, bottom of the window's client area; non-zero on success,
// 0 (rect untouched) for an unknown window or a null rect.
int32_t GetClientRect(int32_t window, int32_t* rect);

}  // extern "C"
