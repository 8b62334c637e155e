// The node core's cases (tests/node/node_cases.h) run with the camera's layout, numbers
// and update command. The camera joins an engine through its stack action.
#include "camera/layout.h"
#include "camera/routines.h"
#include "tests/node/node_cases.h"

namespace ombrix::testing {
namespace {

struct CameraPlugin {
  using Record = camera::CameraRunData;
  using Edit = camera::CameraEditData;
  using Traits = camera::CameraNode;
  static constexpr uint32_t kIdentifier = camera::kIdentifier;
  static constexpr const char* kLibrary = CAMERA_PLUGIN;
  static constexpr const char* kName = "camera";
  static constexpr const char* kAttachAction = "Add to Ombrix Engine (%0) stack";
  static const AceRegistry& registry() { return camera::registry(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Camera, NodeCore, ::testing::Types<CameraPlugin>, PluginNames);

}  // namespace
}  // namespace ombrix::testing
