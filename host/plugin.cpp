// Loading a plug-in library and calling its exports.
#include <cstring>
#include <stdexcept>

#include "host/host.h"
#include "host/library.h"

namespace ombrix::host {

template <class Fn>
Fn Plugin::required(const char* name) const {
  void* address = symbol(name);
  if (address == nullptr) throw std::runtime_error(path_ + " does not export " + name);
  return reinterpret_cast<Fn>(address);
}

Plugin::Plugin(const std::string& path, void* hostContext) : path_(path), hostContext_(hostContext) {
  module_ = library::load(path);
  try {
    auto getRunObjectInfos = required<GetRunObjectInfosEntry*>("GetRunObjectInfos");
    dataSize_ = required<DataSizeFn>("GetRunObjectDataSize");
    create_ = required<CreateFn>("CreateRunObject");
    handle_ = required<HandleFn>("HandleRunObject");
    destroy_ = required<DestroyFn>("DestroyRunObject");

    // The library is attached before anything else is asked of it: it builds its
    // routine tables here.
    dllMainResult_ = library::attach(module_, path_);

    // Exactly the host's 34 bytes, poisoned, so that a write past the record or to a
    // byte the plug-in must leave alone shows.
    auto buffer = std::make_unique<uint8_t[]>(sizeof(RunInfos));
    std::memset(buffer.get(), kRunInfosPoison, sizeof(RunInfos));
    runInfosResult_ = getRunObjectInfos(hostContext_, buffer.get());
    std::memcpy(runInfosBytes_.data(), buffer.get(), sizeof(RunInfos));
    std::memcpy(&runInfos_, buffer.get(), sizeof(RunInfos));
  } catch (...) {
    library::discard(module_);
    module_ = nullptr;
    throw;
  }
}

Plugin::~Plugin() { unload(); }

void Plugin::unload() {
  if (module_ == nullptr) return;
  library::unload(module_);
  module_ = nullptr;
}

void* Plugin::symbol(const char* name) const { return module_ == nullptr ? nullptr : library::symbol(module_, name); }

int32_t Plugin::runDataSize(const void* editData) { return dataSize_(hostContext_, editData); }
int32_t Plugin::createRunObject(void* runData, void* editData, void* createInfo) {
  return create_(runData, editData, createInfo);
}
int32_t Plugin::handleRunObject(void* runData) { return handle_(runData); }
int32_t Plugin::destroyRunObject(void* runData, int32_t fast) { return destroy_(runData, fast); }

RoutineTables Plugin::routines() const {
  return {runInfos_.conditions,     runInfos_.actions,     runInfos_.expressions,
          runInfos_.conditionCount, runInfos_.actionCount, runInfos_.expressionCount};
}

}  // namespace ombrix::host

// The routine tables a plug-in builds when it is loaded are never freed: a host holds
// them until the process ends. Programs of the sanitizer build that load plug-ins
// through this simulator tell the leak checker so, and it still sees every other leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:ombrix::host::Plugin::Plugin\n"; }
