// What the material cache tells the framework about itself.
#include "framework/plugin.h"
#include "materials/layout.h"
#include "materials/routines.h"
#include "materials/tables.h"

// Fills the framework's plug-in definition at compile time, so it is ready before any dynamic
// initialiser runs; values match by position, and the edit-data size covers one record (28 + 1044
// = 1072 bytes in the 32-bit layout), whatever `count` holds.
constinit const ombrix::PluginDefinition ombrix::kPlugin{materials::kIdentifier,   sizeof(materials::MaterialsEditData),
                                                         materials::kObjectFlags,  sizeof(materials::MaterialsRunData),
                                                         materials::kHandleResult, materials::registry,
                                                         materials::create,        materials::handle,
                                                         materials::destroy,       materials::enumerateStoredImages};
