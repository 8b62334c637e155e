#include "platform/hsvc2/hsvc2.h"
#include "images/images.h"

namespace ombrix::images {

uint16_t registerImage(const HostServices& services, void* source, int32_t hotX, int32_t hotY) {
  int32_t mode = services.modeWord & kModeWordMask;
  if (HSVC2_587(source) != 0) mode += kModeAlpha;
  // What the three description values mean is the host library's; each only feeds the next.
  int32_t description = HSVC2_571(source, mode);
  description = HSVC2_520(source, description, static_cast<int16_t>(hotX), static_cast<int16_t>(hotY));
  description = HSVC2_585(source, description, 0);
  const auto id = static_cast<uint16_t>(HSVC2_162(services.imageBank, description));
  if (id == 0) return 0;
  {
    // The new image's own pixels, opened as a surface, receive the source's. An image
    // whose pixels cannot be opened is still handed back: it exists in the bank.
    HostSurface opened;
    if (HSVC2_169(services.imageBank, id, opened.get(), 0) != 0) {
      HSVC2_342(source, opened.get());
      HSVC2_170(opened.get());
    }
  }
  return id;
}

}  // namespace ombrix::images
