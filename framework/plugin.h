// What a deliverable tells the framework about itself, and the life-cycle steps
// common to all five object types.
#pragma once

#include <cstdint>

#include "framework/ace.h"
#include "framework/host_abi.h"
#include "framework/params.h"

namespace ombrix {

struct PluginDefinition {
  // clang-format off
  uint32_t identifier;      // four ASCII letters, the first in the high byte
  uint16_t editDataSize;
  uint32_t objectFlags;
  int32_t runDataSize;
  int32_t handleResult;     // what HandleRunObject returns, every call
  // clang-format on
  AceRegistry& registry;
  // CreateRunObject's work (after which it returns 0).
  void (*create)(void* runData, void* editData, CreateInfo& info);
  // HandleRunObject's work.
  void (*handle)(void* runData);
  // DestroyRunObject's work (after which it returns 0).
  void (*destroy)(void* runData);
  // EnumElts, for the deliverables that store host images in their EditData.
  int32_t (*enumElts)(void* editData, EnumRoutine enumerate, EnumRoutine undo, int32_t pass1, int32_t pass2) = nullptr;
};

// Defined once by each deliverable, constant-initialised (`constinit`): the exports read
// it on every call, so it is data laid out when the library is loaded, not a static built
// (and its guard tested) at run time.
extern const PluginDefinition kPlugin;
inline const PluginDefinition& plugin() { return kPlugin; }

// First steps of CreateRunObject for every object: its ParamCursor, and the start
// position copied into the header.
template <class Rec>
void beginInstance(Rec& rec, const CreateInfo& info) {
  rec.cursor = new ParamCursor{&rec, &FetchFirstParam<Rec>};
  rec.host.x = info.x;
  rec.host.y = info.y;
}

// Last step of DestroyRunObject for every object.
template <class Rec>
void endInstance(Rec& rec) {
  delete rec.cursor;
  rec.cursor = nullptr;
}

// Walks the EditData's image handles in order for the host: handleAt(i) for i from 0
// to count - 1 gives the address of the i-th (the host may rewrite an id in place).
// When the enumerate routine fails, undo runs for that handle and every one before it,
// latest first, and the failure is returned. Nothing is allocated.
template <class HandleAt>
int32_t enumerateImagesAt(int64_t count, HandleAt&& handleAt, EnumRoutine enumerate, EnumRoutine undo, int32_t pass1,
                          int32_t pass2) {
  for (int64_t i = 0; i < count; ++i) {
    const int32_t result = enumerate(handleAt(i), 0, pass1, pass2);
    if (result == 0) continue;
    for (int64_t j = i; j >= 0; --j) undo(handleAt(j), 0, pass1, pass2);
    return result;
  }
  return 0;
}

// The same over an array of handle addresses.
int32_t enumerateImages(uint16_t* const* handles, int count, EnumRoutine enumerate, EnumRoutine undo, int32_t pass1,
                        int32_t pass2);

}  // namespace ombrix
