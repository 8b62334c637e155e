#include <cstring>

#include "platform/hsvc2/hsvc2.h"
#include "images/images.h"

namespace ombrix::images {

int32_t loadImageFile(const HostServices& services, void* target, const char* fileName, int32_t loadFlags) {
  if (fileName == nullptr || fileName[0] == '\0') return 0;
  // The host may resolve the name and rewrite it in the buffer, so it gets a copy.
  char name[kNameBufferSize];
  const size_t length = strnlen(fileName, kNameBufferSize);
  if (length == kNameBufferSize) return 0;
  std::memcpy(name, fileName, length + 1);

  uint32_t size = 0;
  const int32_t file = services.openFile(name, &size, 0);
  if (file == -1) return 0;
  // The opened file's data starts at its current position.
  const uint32_t start = HSVC2_423(file);
  alignas(8) unsigned char input[kInputFileStorageSize];
  HSVC2_245(input);
  if (HSVC2_363(input, file, start, size) != 0) {
    HSVC2_274(input);
    services.closeFile(file);
    return 0;
  }
  const int32_t decoded = HSVC2_137(services.imageFilterManager, input, target, 0, loadFlags);
  HSVC2_274(input);
  services.closeFile(file);
  return decoded != 0 ? 1 : 0;
}

uint16_t createImageFromFile(const HostServices& services, const char* fileName) {
  HostSurface surface;
  loadImageFile(services, surface.get(), fileName, 0);
  return registerImage(services, surface.get(), 0, 0);
}

}  // namespace ombrix::images
