// What the primitive tells the framework about itself, and its editor display entry.
#include "framework/exports.h"
#include "framework/plugin.h"
#include "primitive/layout.h"
#include "primitive/routines.h"
#include "primitive/tables.h"

namespace {
constexpr uint32_t kIdentifier = 0x49525052;  // 'IRPR'
constexpr uint16_t kEditDataSize = 176;
constexpr uint32_t kObjectFlags = 0x911;
constexpr int32_t kHandleResult = 2;  // the handler runs every frame
static_assert(sizeof(ombrix::primitive::PrimitiveEditData) == kEditDataSize);
}  // namespace

constinit const ombrix::PluginDefinition ombrix::kPlugin{kIdentifier,
                                                         kEditDataSize,
                                                         kObjectFlags,
                                                         sizeof(primitive::PrimitiveRunData),
                                                         kHandleResult,
                                                         primitive::registry,
                                                         primitive::create,
                                                         primitive::handle,
                                                         primitive::destroy};

OMBRIX_EXPORT void OMBRIX_STDCALL EditorDisplay(int32_t, int32_t, const int32_t* objectRect, void* editData,
                                                int32_t) {
  ombrix::primitive::keepEditorPosition(objectRect, editData);
}
