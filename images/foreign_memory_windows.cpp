// The foreign-memory seam on Windows: the system copies the bytes (ReadProcessMemory
// fails instead of faulting), and the memory's protection and type tell which pages
// hold a module's code.
#include "images/foreign_memory.h"

#include <windows.h>

namespace ombrix::images {

bool readForeignMemory(const void* address, void* out, size_t size) {
  if (address == nullptr || size == 0 || size > 64) return false;
  SIZE_T copied = 0;
  return ReadProcessMemory(GetCurrentProcess(), address, out, size, &copied) != 0 && copied == size;
}

bool isCodeInLoadedModule(const void* address) {
  MEMORY_BASIC_INFORMATION region{};
  if (address == nullptr || VirtualQuery(address, &region, sizeof region) != sizeof region) return false;
  constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
  // Committed pages of a mapped module image (not the heap or a stack), executable and
  // not a guard page. Windows keeps no record of where each routine starts.
  return region.State == MEM_COMMIT && region.Type == MEM_IMAGE && (region.Protect & kExecutable) != 0 &&
         (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0;
}

bool isInOwnModule(const void* address) {
  HMODULE module = nullptr;
  constexpr DWORD kFlags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (address == nullptr || !GetModuleHandleExA(kFlags, static_cast<LPCSTR>(address), &module)) return false;
  char path[1024] = {};
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  // A name the system cannot give in full counts as ours: then nothing is called. File
  // names on Windows are compared without letter case.
  return length == 0 || length >= sizeof path || isOwnModuleFileName(path, true);
}

}  // namespace ombrix::images
