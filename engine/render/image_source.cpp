// The host's image bank read as an image source.
#include "engine/render/image_source.h"

namespace ombrix::render {

ImageSource hostImages(const host::Host& host) {
  return [&host](uint16_t id) {
    ImagePixels pixels;
    int32_t width = 0, height = 0;
    if (!host.imageSize(id, width, height)) return pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba = host.imagePixels(id);
    return pixels;
  };
}

}  // namespace ombrix::render
