// What the sky tells the framework about itself.
#include "framework/plugin.h"
#include "sky/routines.h"
#include "sky/tables.h"

// HandleRunObject answers 1: the sky has work only on its first frame (the auto-add).
constinit const ombrix::PluginDefinition ombrix::kPlugin{0x4952534B,  // 'IRSK'
                                                         sizeof(sky::SkyEditData), 0x901, sizeof(sky::SkyRunData), 1,
                                                         sky::registry, sky::create, sky::handle, sky::destroy,
                                                         sky::enumElts};
