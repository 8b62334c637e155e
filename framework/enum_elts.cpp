// EnumElts, exported by the deliverables that keep host image ids in their EditData.
#include "framework/exports.h"
#include "framework/plugin.h"

OMBRIX_EXPORT int32_t OMBRIX_STDCALL EnumElts(void* hostContext, void* editData, ombrix::EnumRoutine enumerate,
                                              ombrix::EnumRoutine undo, int32_t pass1, int32_t pass2) {
  static_cast<void>(hostContext);
  return ombrix::plugin().enumElts(editData, enumerate, undo, pass1, pass2);
}
