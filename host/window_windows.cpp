// The host's window on Windows: a real window, never shown, whose client size the
// system's GetClientRect reports. It has no frame, so its client area is the whole
// window and sizing it sizes the client area exactly.
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "host/window.h"

namespace ombrix::host {
namespace {

constexpr char kClassName[] = "OmbrixHostWindow";

ATOM windowClass() {
  static const ATOM atom = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = kClassName;
    return RegisterClassA(&c);
  }();
  return atom;
}

}  // namespace

struct HostWindow::State {
  HWND window = nullptr;
};

HostWindow::HostWindow() : state_(std::make_unique<State>()) {
  if (windowClass() == 0) throw std::runtime_error("the host cannot register its window class");
  state_->window = CreateWindowExA(0, kClassName, "ombrix host", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
  // Without a desktop (wine without a display and without its null graphics driver)
  // there is no window to create: the message says how to give wine one.
  if (state_->window == nullptr)
    throw std::runtime_error(
        "the host cannot create its window: there is no display to make it on (the window is never shown, but "
        "Windows makes windows only on a desktop). Under wine without a display, give the wine prefix the null "
        "graphics driver once, as the tests do: wine reg add 'HKCU\\Software\\Wine\\Drivers' /v Graphics /d null /f");
}

HostWindow::~HostWindow() { DestroyWindow(state_->window); }

int32_t HostWindow::handle() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(state_->window)); }

bool HostWindow::setClientSize(int32_t window, int32_t width, int32_t height) {
  if (window != handle()) return false;
  return SetWindowPos(state_->window, nullptr, 0, 0, std::max(width, 0), std::max(height, 0),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

}  // namespace ombrix::host
