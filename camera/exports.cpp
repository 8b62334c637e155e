// The camera library's definition for the framework's exports.
#include "camera/layout.h"
#include "camera/routines.h"
#include "framework/plugin.h"

// Ties the camera's constants, record sizes, registry and life-cycle functions into one
// constant-initialised object, so it is ready before any dynamic initialiser runs; the registry is
// only referred to here, and its rows arrive later. The values are positional, so their order must
// match PluginDefinition.
constinit const ombrix::PluginDefinition ombrix::kPlugin{camera::kIdentifier,   sizeof(camera::CameraEditData),
                                                         camera::kObjectFlags,  sizeof(camera::CameraRunData),
                                                         camera::kHandleResult, camera::registry(),
                                                         camera::create,        camera::handle,
                                                         camera::destroy,       nullptr};
