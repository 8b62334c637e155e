// The host's window as the platform gives it (window_posix.cpp, window_windows.cpp):
// the window whose client size the window services report to the camera.
#pragma once

#include <cstdint>
#include <memory>

namespace ombrix::host {

class HostWindow {
 public:
  HostWindow();
  ~HostWindow();  // the window is gone: the window services no longer know it
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // The handle the run header starts with.
  int32_t handle() const;
  // Gives the window a client area of width x height (a negative side is 0). False
  // when the platform cannot size that window (on Windows only the host's own).
  bool setClientSize(int32_t window, int32_t width, int32_t height);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace ombrix::host
