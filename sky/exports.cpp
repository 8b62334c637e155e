// What the sky tells the framework about itself.
#include "framework/plugin.h"
#include "sky/layout.h"
#include "sky/routines.h"
#include "sky/tables.h"

// Values are matched by position, so their order matters. constinit rejects any initialiser
// needing run-time work, which leaves the definition complete before dynamic initialisation
// starts. The two sizes are 84 and 444 bytes.
constinit const ombrix::PluginDefinition ombrix::kPlugin{sky::kIdentifier,   sizeof(sky::SkyEditData),
                                                         sky::kObjectFlags,  sizeof(sky::SkyRunData),
                                                         sky::kHandleResult, sky::registry,
                                                         sky::create,        sky::handle,
                                                         sky::destroy,       sky::enumElts};
