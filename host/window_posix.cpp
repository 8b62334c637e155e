// The host's window on Linux: a number that the window services stand-in is told
// the client sizes of.
#include <set>

#include "host/host.h"
#include "host/window.h"
#include "platform/user32/user32_control.h"

namespace ombrix::host {

struct HostWindow::State {
  std::set<int32_t> sized;  // windows given a client size by this host
};

HostWindow::HostWindow() : state_(std::make_unique<State>()) {}

HostWindow::~HostWindow() {
  for (int32_t window : state_->sized) ombrix_user32_remove_window(window);
}

int32_t HostWindow::handle() const { return Host::kDefaultWindow; }

bool HostWindow::setClientSize(int32_t window, int32_t width, int32_t height) {
  ombrix_user32_set_client_size(window, width, height);
  state_->sized.insert(window);
  return true;
}

}  // namespace ombrix::host
