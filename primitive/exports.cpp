// What the primitive tells the framework about itself, and its editor display entry.
#include "framework/exports.h"
#include "framework/plugin.h"
#include "primitive/layout.h"
#include "primitive/routines.h"
#include "primitive/tables.h"

// The initialisers are positional, so their order must follow the members of PluginDefinition.
// With constinit the table is ready before any dynamic initialisation runs.
constinit const ombrix::PluginDefinition ombrix::kPlugin{primitive::kIdentifier,   sizeof(primitive::PrimitiveEditData),
                                                         primitive::kObjectFlags,  sizeof(primitive::PrimitiveRunData),
                                                         primitive::kHandleResult, primitive::registry,
                                                         primitive::create,        primitive::handle,
                                                         primitive::destroy};

// Uses only the rectangle and the EditData, and writes nothing if either is null. A rectangle
// starting 7, 100, 50 stores 100.0 and 50.0.
OMBRIX_EXPORT void OMBRIX_STDCALL EditorDisplay(int32_t, int32_t, const int32_t* objectRect, void* editData, int32_t) {
  ombrix::primitive::keepEditorPosition(objectRect, editData);
}
