#include "framework/plugin.h"

namespace ombrix {

int32_t enumerateImages(uint16_t* const* handles, int count, EnumRoutine enumerate, EnumRoutine undo,
                        int32_t pass1, int32_t pass2) {
  for (int i = 0; i < count; ++i) {
    const int32_t result = enumerate(handles[i], 0, pass1, pass2);
    if (result == 0) continue;
    for (int j = i; j >= 0; --j) undo(handles[j], 0, pass1, pass2);
    return result;
  }
  return 0;
}

}  // namespace ombrix
