/*
 * Answers client area queries from a map of window sizes. The control functions fill and shrink
 * that map, and GetClientRect only looks windows up in it.
 */
#include "platform/user32/user32.h"

#include <algorithm>
#include <map>

#include "platform/user32/user32_control.h"

namespace {

struct ClientSize {
  int32_t width;
  int32_t height;
};

std::map<int32_t, ClientSize>& windows() {
  static std::map<int32_t, ClientSize> registered;
  return registered;
}

}  // namespace

extern "C" {

int32_t OMBRIX_STDCALL GetClientRect(int32_t window, int32_t* rect) {
  auto it = windows().find(window);
  if (it == windows().end() || rect == nullptr) return 0;
  rect[0] = 0;
  rect[1] = 0;
  // With left and top at 0, right and bottom equal the width and height.
  rect[2] = it->second.width;
  rect[3] = it->second.height;
  return 1;
}

void ombrix_user32_set_client_size(int32_t window, int32_t width, int32_t height) {
  if (window == 0) return;
  // Inserting a new window may allocate, and no exception may cross the C boundary.
  try {
    windows()[window] = ClientSize{std::max(width, 0), std::max(height, 0)};
  } catch (...) {
    // Out of memory: the window stays unknown.
  }
}

void ombrix_user32_remove_window(int32_t window) { windows().erase(window); }

}  // extern "C"
