// The host's side of the platform the plug-ins import: its image bank in the image
// services, its window's client size, the display size.
#include <cstdint>
#include <stdexcept>

#include "host/host_impl.h"
#include "platform/hsvc2/hsvc2_control.h"

namespace ombrix::host {

void Host::Impl::installPlatform() {
  ownBank = ombrix_hsvc2_bank_create();
  if (ownBank == 0) throw std::runtime_error("the image services gave the host no image bank");
  services.imageBank = ownBank;
  services.imageFilterManager = ombrix_hsvc2_filter_manager();
  window = std::make_unique<HostWindow>();
  header->window = window->handle();
}

void Host::Impl::releasePlatform() {
  // The plug-ins freed their own images when their objects were destroyed; the
  // editor's images go with the bank.
  ombrix_hsvc2_bank_destroy(ownBank);
  ownBank = 0;
  window.reset();
}

void Host::setClientSize(int32_t width, int32_t height) {
  const int32_t window = impl_->header->window;
  if (!impl_->window->setClientSize(window, width, height))
    impl_->error("setClientSize: window " + std::to_string(window) + " is not the host's own window");
}

void Host::setDisplaySize(int32_t width, int32_t height) { ombrix_hsvc2_set_display_size(width, height); }

uint16_t Host::addImage(int32_t width, int32_t height, const uint8_t* rgba) {
  // Only a size the bank can hold is read (an image side is at most 32767).
  constexpr int32_t kMaxSide = 32767;
  bool hasAlpha = false;
  const bool fits = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
  const uint64_t bytes = fits ? uint64_t(width) * uint64_t(height) * 4 : 0;
  if (rgba != nullptr && bytes <= SIZE_MAX)
    for (size_t i = 3; i < bytes && !hasAlpha; i += 4) hasAlpha = rgba[i] != 255;
  return ombrix_hsvc2_bank_add_image(impl_->services.imageBank, width, height, rgba, hasAlpha ? 1 : 0);
}

bool Host::imageSize(uint16_t id, int32_t& width, int32_t& height) const {
  return ombrix_hsvc2_bank_image_size(impl_->services.imageBank, id, &width, &height) != 0;
}

const uint8_t* Host::imagePixels(uint16_t id) const {
  return ombrix_hsvc2_bank_image_pixels(impl_->services.imageBank, id);
}

int32_t Host::imageCount() const { return ombrix_hsvc2_bank_image_count(impl_->services.imageBank); }

}  // namespace ombrix::host
