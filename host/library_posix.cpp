// Plug-in libraries on Linux: shared objects, whose DllMain the host calls itself.
#include <dlfcn.h>
#include <unistd.h>

#include <stdexcept>

#include "framework/exports.h"
#include "host/library.h"

namespace ombrix::host::library {

std::string platformFileName(const std::string& name) { return name; }

void loadServices(const std::string&) {}

std::string programFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || size_t(n) >= sizeof path) return {};
  const std::string file(path, size_t(n));
  return file.substr(0, file.find_last_of('/'));
}

void* load(const std::string& path) {
  // A file that is not there is said so in the words of the Windows host's, not the
  // loader's (a bare name is looked for along the loader's own paths).
  if (path.find('/') != std::string::npos && access(path.c_str(), F_OK) != 0)
    throw std::runtime_error("cannot load " + path + ": no such file");
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) throw std::runtime_error("cannot load " + path + ": " + dlerror());
  return module;
}

void* symbol(void* module, const char* name) { return dlsym(module, name); }

int32_t attach(void* module, const std::string& path) {
  auto* dllMain = reinterpret_cast<DllMainEntry*>(dlsym(module, "DllMain"));
  if (dllMain == nullptr) throw std::runtime_error(path + " does not export DllMain");
  return dllMain(module, 1, nullptr);
}

void unload(void* module) {
  // The call comes before dlclose, which may unmap DllMain's code. A missing export is skipped
  // here, though attach throws for it.
  if (auto* dllMain = reinterpret_cast<DllMainEntry*>(dlsym(module, "DllMain"))) dllMain(module, 0, nullptr);
  dlclose(module);
}

void discard(void* module) { dlclose(module); }

}  // namespace ombrix::host::library
