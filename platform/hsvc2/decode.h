// The image filters: PNG, JPEG, BMP, TGA and GIF (first frame) decoded to RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/hsvc2/objects.h"

namespace ombrix::hsvc2 {

// The decoded image, or nothing for data that is no image of a known format, is
// damaged, or is larger than an image may be.
std::optional<Pixels> decodeImage(const uint8_t* data, size_t size);

}  // namespace ombrix::hsvc2
