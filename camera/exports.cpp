// The camera library's definition for the framework's exports.
#include "camera/camera.h"
#include "framework/plugin.h"

const ombrix::PluginDefinition& ombrix::plugin() {
  using namespace ombrix::camera;
  static constinit const PluginDefinition definition{kIdentifier,
                                           sizeof(CameraEditData),
                                           kObjectFlags,
                                           sizeof(CameraRunData),
                                           kHandleResult,
                                           registry,
                                           create,
                                           handle,
                                           destroy,
                                           nullptr};
  return definition;
}
