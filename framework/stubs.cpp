// The host's edit-time entry points and the run-time ones the plug-ins do not use:
// each takes the host's argument count and gives the host's expected result.
#include <cstdint>

#include "framework/exports.h"

#define OMBRIX_ARGS_0
#define OMBRIX_ARGS_1 int32_t
#define OMBRIX_ARGS_2 int32_t, int32_t
#define OMBRIX_ARGS_3 int32_t, int32_t, int32_t
#define OMBRIX_ARGS_4 int32_t, int32_t, int32_t, int32_t
#define OMBRIX_ARGS_5 int32_t, int32_t, int32_t, int32_t, int32_t
#define OMBRIX_ARGS_7 int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t

#define OMBRIX_TYPE_ZERO int32_t
#define OMBRIX_TYPE_ONE int32_t
#define OMBRIX_TYPE_MINUS_ONE int32_t
#define OMBRIX_TYPE_MINUS_TWO int32_t
#define OMBRIX_TYPE_VOID void
#define OMBRIX_BODY_ZERO return 0;
#define OMBRIX_BODY_ONE return 1;
#define OMBRIX_BODY_MINUS_ONE return -1;
#define OMBRIX_BODY_MINUS_TWO return -2;
#define OMBRIX_BODY_VOID

// Called the host's way, like every export.
// clang-format off
#define OMBRIX_STUB(result, name, argc)                                    \
  OMBRIX_EXPORT OMBRIX_TYPE_##result OMBRIX_STDCALL name(OMBRIX_ARGS_##argc) { \
    OMBRIX_BODY_##result                                                   \
  }
// clang-format on

#include "framework/stubs.def"

// Exported by every deliverable but ombrix_primitive, whose editor display has an effect.
#ifndef OMBRIX_OWN_EDITOR_DISPLAY
OMBRIX_EXPORT void OMBRIX_STDCALL EditorDisplay(int32_t, int32_t, const int32_t*, void*, int32_t) {}
#endif

// Exported by ombrix_materials and ombrix_camera only.
#ifdef OMBRIX_SET_EDIT_SIZE
OMBRIX_STUB(ONE, SetEditSize, 4)
#endif
