// What the water tells the framework about itself.
#include "framework/plugin.h"
#include "water/layout.h"
#include "water/routines.h"
#include "water/tables.h"

namespace {
constexpr uint32_t kIdentifier = 0x49525741;  // 'IRWA'
constexpr uint16_t kEditDataSize = 128;
constexpr uint32_t kObjectFlags = 0x901;
constexpr int32_t kHandleResult = 1;  // the handler has work on its first call only
static_assert(sizeof(ombrix::water::WaterEditData) == kEditDataSize);
}  // namespace

constinit const ombrix::PluginDefinition ombrix::kPlugin{kIdentifier,
                                                         kEditDataSize,
                                                         kObjectFlags,
                                                         sizeof(water::WaterRunData),
                                                         kHandleResult,
                                                         water::registry,
                                                         water::create,
                                                         water::handle,
                                                         water::destroy};
