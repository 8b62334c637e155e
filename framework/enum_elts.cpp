// EnumElts, exported by the deliverables that keep host image ids in their EditData.
#include "framework/boundary.h"
#include "framework/exports.h"
#include "framework/plugin.h"

OMBRIX_EXPORT int32_t OMBRIX_STDCALL EnumElts(void* hostContext, void* editData, ombrix::EnumRoutine enumerate,
                                              ombrix::EnumRoutine undo, int32_t pass1, int32_t pass2) {
  static_cast<void>(hostContext);
  // The walk allocates nothing; the boundary is there for the host's routines' sake
  // and answers 0 (nothing left to undo) if anything threw all the same.
  return ombrix::atBoundary([&] { return ombrix::plugin().enumElts(editData, enumerate, undo, pass1, pass2); },
                            [] { return int32_t{0}; });
}
