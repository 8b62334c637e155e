// Control of the window services stand-in, for the host simulator, tests and tools.
#pragma once

#include <cstdint>

extern "C" {

// Registers the window, or changes its client size. Window 0 is never a window and
// is ignored; a negative side is taken as 0 (a minimised window has no client area).
void ombrix_user32_set_client_size(int32_t window, int32_t width, int32_t height);
// The window is gone: GetClientRect fails for it from now on.
void ombrix_user32_remove_window(int32_t window);

}  // extern "C"
