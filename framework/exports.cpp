// The entry points every plug-in exports to the host. Each one that runs code of ours
// that may allocate is a boundary no exception crosses (framework/boundary.h); the rest
// cannot throw.
#include <cstdint>

#include "framework/boundary.h"
#include "framework/exports.h"
#include "framework/plugin.h"

namespace {
// GetInfos answers the host's questions about the extension format.
int32_t infoFor(int32_t selector) {
  switch (selector) {
    case 0: return 0x300;
    case 2: return 0x100;
    case 6: return 2;
    case 7: return 0x11F;
    default: return 0;
  }
}
}  // namespace

OMBRIX_EXPORT int32_t OMBRIX_STDCALL DllMain(void* module, uint32_t reason, void* reserved) {
  static_cast<void>(module);
  static_cast<void>(reserved);
  // The registry was filled by static initialisation; attaching builds the tables.
  // Without the memory for them the library still loads: GetRunObjectInfos tries again.
  if (reason == 1) {
    ombrix::atBoundary([] { ombrix::plugin().registry.buildTables(); }, [] {});
  }
  return 1;
}

OMBRIX_EXPORT int32_t OMBRIX_STDCALL GetInfos(int32_t selector) { return infoFor(selector); }

OMBRIX_EXPORT int32_t OMBRIX_STDCALL GetRunObjectInfos(void* hostContext, void* runInfos) {
  static_cast<void>(hostContext);
  const ombrix::PluginDefinition& p = ombrix::plugin();
  // Tables that cannot be built for want of memory are not handed out: the record is
  // left as the host gave it and the answer is 0.
  const ombrix::LibraryTables* built = ombrix::atBoundary([&] { return &p.registry.buildTables(); },
                                                          [] { return (const ombrix::LibraryTables*)nullptr; });
  if (built == nullptr) return 0;
  const ombrix::LibraryTables& tables = *built;
  auto& info = *static_cast<ombrix::RunInfos*>(runInfos);
  // Field by field: byte 25 is the host's and is left as it was.
  info.conditions = tables.conditions;
  info.actions = tables.actions;
  info.expressions = tables.expressions;
  info.conditionCount = static_cast<uint16_t>(p.registry.conditions().size());
  info.actionCount = static_cast<uint16_t>(p.registry.actions().size());
  info.expressionCount = static_cast<uint16_t>(p.registry.expressions().size());
  info.editDataSize = p.editDataSize;
  info.objectFlags = p.objectFlags;
  info.version = 100;
  info.zero26 = 0;
  info.identifier = p.identifier;
  info.one32 = 1;
  return 1;
}

OMBRIX_EXPORT int32_t OMBRIX_STDCALL GetRunObjectDataSize(void* hostContext, const void* editData) {
  static_cast<void>(hostContext);
  static_cast<void>(editData);
  return ombrix::plugin().runDataSize;
}

OMBRIX_EXPORT int32_t OMBRIX_STDCALL CreateRunObject(void* runData, void* editData, void* createInfo) {
  // A creation that runs out of memory frees what it took and leaves the cursor unset:
  // the object then stays inert (see instanceCreated).
  ombrix::atBoundary([&] { ombrix::plugin().create(runData, editData, *static_cast<ombrix::CreateInfo*>(createInfo)); },
                     [] {});
  return 0;
}

OMBRIX_EXPORT int32_t OMBRIX_STDCALL HandleRunObject(void* runData) {
  const ombrix::PluginDefinition& p = ombrix::plugin();
  ombrix::atBoundary([&] { p.handle(runData); }, [] {});
  return p.handleResult;
}

OMBRIX_EXPORT int32_t OMBRIX_STDCALL DestroyRunObject(void* runData, int32_t fast) {
  static_cast<void>(fast);
  ombrix::atBoundary([&] { ombrix::plugin().destroy(runData); }, [] {});
  return 0;
}
