// The host's images as the renderer and the glTF export read them.
#pragma once

#include <cstdint>
#include <functional>

#include "host/host.h"

namespace ombrix::render {

// The pixels of a host image: RGBA, top row first; null for an id the bank lacks.
struct ImagePixels {
  int width = 0, height = 0;
  const uint8_t* rgba = nullptr;
};
using ImageSource = std::function<ImagePixels(uint16_t id)>;

// The host's image bank as an image source.
ImageSource hostImages(const host::Host& host);

}  // namespace ombrix::render
