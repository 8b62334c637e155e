/*
 * Replaces the global operator new and delete with malloc and free, and makes one chosen plug-in
 * allocation throw. Each operator new passes its own return address to allocate, which looks up
 * the library holding that address and counts down only for plug-ins.
 */
#include "tests/robustness/failing_allocator.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace ombrix::robustness {
namespace {
long countdown = -1;
int failed = 0;

// Code of a plug-in library: the deliverables are the ombrix_*.so files of the
// plug-in folder.
bool inPlugin(const void* caller) {
  Dl_info info{};
  if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr) return false;
  // The loader's name may hold a folder path, so only the part after the last slash is compared.
  const char* name = std::strrchr(info.dli_fname, '/');
  return std::strncmp(name != nullptr ? name + 1 : info.dli_fname, "ombrix_", 7) == 0;
}

void* allocate(std::size_t size, const void* caller) {
  // The order matters: the count drops only while armed and for a plug-in caller. With n = 2, two
  // calls pass, the third fails and leaves -1, so later ones succeed.
  if (countdown >= 0 && inPlugin(caller) && countdown-- == 0) {
    ++failed;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhausted memory here.
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

void failPluginAllocation(long n) {
  countdown = n;
  failed = 0;
}
int failedPluginAllocations() { return failed; }

}  // namespace ombrix::robustness

// The replacements; the executable exports them, so the plug-ins' calls bind here.
void* operator new(std::size_t size) { return ombrix::robustness::allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return ombrix::robustness::allocate(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ombrix::robustness::allocate(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ombrix::robustness::allocate(size, __builtin_return_address(0));
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
