// The image filters: PNG, JPEG, BMP, TGA and GIF (first frame) decoded to RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/hsvc2/objects.h"

namespace ombrix::hsvc2 {

// What decoded images may take: the bytes held now and the most they may reach.
struct ImageBudget {
  uint64_t held = 0;
  uint64_t limit = 0;
};

// The decoded image, or nothing (with the reason in `problem`, as a clause: "it is
// damaged: ...") for data that is no image of a known format, is damaged, claims more
// pixels than its bytes can hold, is larger than an image may be, or would take the
// held bytes past the budget's limit. Nothing is allocated for a refused image.
std::optional<Pixels> decodeImage(const uint8_t* data, size_t size, const ImageBudget& budget, std::string& problem);

}  // namespace ombrix::hsvc2
