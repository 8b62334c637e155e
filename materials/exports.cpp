// What the material cache tells the framework about itself.
#include "framework/plugin.h"
#include "materials/layout.h"
#include "materials/routines.h"
#include "materials/tables.h"

namespace ombrix::materials {
namespace {
inline constexpr uint16_t kEditDataSize = 1072;
inline constexpr uint32_t kObjectFlags = 0x901;
inline constexpr int32_t kRunDataSize = 396;
// The handler has no per-frame work.
inline constexpr int32_t kHandleResult = 1;
static_assert(kRunDataSize == sizeof(MaterialsRunData) && kEditDataSize == sizeof(MaterialsEditData));
}  // namespace
}  // namespace ombrix::materials

// clang-format off
constinit const ombrix::PluginDefinition ombrix::kPlugin{
    materials::kIdentifier,    materials::kEditDataSize, materials::kObjectFlags, materials::kRunDataSize,
    materials::kHandleResult,  materials::registry,      materials::create,      materials::handle,
    materials::destroy,        materials::enumerateStoredImages};
// clang-format on
