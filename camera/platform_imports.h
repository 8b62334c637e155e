// The two services the camera imports from outside the host run-time, bound by the
// loader as ordinary undefined symbols (cdecl, 32-bit arguments).
#pragma once

#include <cstdint>

extern "C" {

// Host services ordinal 47: fills left, top, right, bottom with the initial display size.
void HSVC2_47(int32_t application, int32_t* rect);

// Window services: fills left, top, right, bottom of the window's client area;
// non-zero on success.
int32_t GetClientRect(int32_t window, int32_t* rect);

}  // extern "C"
