// The foreign-memory seam on Linux: the kernel copies the bytes (a write into a pipe
// fails with EFAULT instead of faulting), and the loader's program headers tell which
// pages hold a module's code.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include "images/foreign_memory.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace ombrix::images {

bool readForeignMemory(const void* address, void* out, size_t size) {
  if (address == nullptr || size == 0 || size > 64) return false;
  // Direct system calls: the bytes may lie past the end of a heap block of another
  // object type, which a memory checker's wrapper of write() would take for our own
  // overrun. They are only looked at, never trusted.
  int fds[2];
  if (syscall(SYS_pipe2, fds, O_CLOEXEC) != 0) return false;
  // At most 64 bytes into an empty pipe: the write neither blocks nor splits.
  const long written = syscall(SYS_write, fds[1], address, size);
  const bool copied = written == long(size) && syscall(SYS_read, fds[0], out, size) == long(size);
  syscall(SYS_close, fds[0]);
  syscall(SYS_close, fds[1]);
  return copied;
}

namespace {
struct CodeSearch {
  uintptr_t address;
  bool found;
};

int findInExecutableSegment(dl_phdr_info* info, size_t, void* data) {
  auto& search = *static_cast<CodeSearch*>(data);
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
    const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search.address >= start && search.address - start < segment.p_memsz) {
      search.found = true;
      return 1;
    }
  }
  return 0;
}
}  // namespace

bool isCodeInLoadedModule(const void* address) {
  CodeSearch search{reinterpret_cast<uintptr_t>(address), false};
  dl_iterate_phdr(findInExecutableSegment, &search);
  if (!search.found) return false;
  // A routine the module names (its dynamic symbols) that covers the address but starts
  // before it: the address is inside that routine, no place to call.
  Dl_info info{};
  ElfW(Sym)* symbol = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) != 0 && symbol != nullptr &&
      info.dli_saddr != nullptr && info.dli_saddr != address) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(info.dli_saddr);
    if (search.address - start < symbol->st_size) return false;
  }
  return true;
}

bool isInOwnModule(const void* address) {
  Dl_info module{};
  if (address == nullptr || dladdr(address, &module) == 0) return false;
  return isOwnModuleFileName(module.dli_fname, false);
}

}  // namespace ombrix::images
