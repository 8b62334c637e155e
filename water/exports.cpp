// What the water tells the framework about itself.
#include "framework/plugin.h"
#include "water/layout.h"
#include "water/routines.h"
#include "water/tables.h"

// The values are positional, so their order must match PluginDefinition. The sizes come from
// sizeof and follow the records in water/layout.h; constinit makes the compiler reject an
// initialiser that needs run-time work.
constinit const ombrix::PluginDefinition ombrix::kPlugin{water::kIdentifier,   sizeof(water::WaterEditData),
                                                         water::kObjectFlags,  sizeof(water::WaterRunData),
                                                         water::kHandleResult, water::registry,
                                                         water::create,        water::handle,
                                                         water::destroy};
