// EnumElts, exported by the deliverables that keep host image ids in their EditData.
#include "framework/plugin.h"

extern "C" __attribute__((visibility("default"))) int32_t EnumElts(void* hostContext, void* editData,
                                                                    ombrix::EnumRoutine enumerate,
                                                                    ombrix::EnumRoutine undo, int32_t pass1,
                                                                    int32_t pass2) {
  static_cast<void>(hostContext);
  return ombrix::plugin().enumElts(editData, enumerate, undo, pass1, pass2);
}
