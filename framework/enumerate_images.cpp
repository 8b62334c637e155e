/*
 * Adapts an array of handle addresses to enumerateImagesAt, which takes a function from index to
 * address.
 */
#include "framework/plugin.h"

namespace ombrix {

int32_t enumerateImages(uint16_t* const* handles, int count, EnumRoutine enumerate, EnumRoutine undo, int32_t pass1,
                        int32_t pass2) {
  return enumerateImagesAt(
      count, [handles](int64_t i) { return handles[i]; }, enumerate, undo, pass1, pass2);
}

}  // namespace ombrix
