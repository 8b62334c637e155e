// What the process can tell about memory it did not allocate itself: the words of an
// object another type owns, and addresses found there. The Surface-object check looks
// at a named object only through these two, so a mistyped object can at worst make a
// load do nothing. One implementation per platform (foreign_memory_posix.cpp,
// foreign_memory_windows.cpp); the code above never asks which platform it runs on.
#pragma once

#include <cstddef>

namespace ombrix::images {

// Copies `size` bytes (at most 64) at `address` into `out` when the process can read
// every one of them; false otherwise, `out` then undefined. Never faults, whatever the
// address.
bool readForeignMemory(const void* address, void* out, size_t size);

// True when `address` lies in the executable code of a module loaded in the process and
// is not known to fall inside a routine that starts at another address. The platform
// cannot tell where every routine starts (a module names only what it exports), so this
// rules out data, the heap, the stack and unmapped memory, not a jump into the middle
// of an unnamed routine.
bool isCodeInLoadedModule(const void* address);

// True when `address` lies in one of our own modules: a module loaded from a file named
// after one of the five plug-ins (ombrix_camera, ombrix_primitive, ombrix_water,
// ombrix_sky, ombrix_materials, whatever the directory and extension). Their routine tables and the host's copies of them are arrays of code
// addresses that any reader looking past an object's end may find.
bool isInOwnModule(const void* address);

// Whether a module file name (a path; its directory and extension are ignored) is the
// name of one of the five plug-ins. Letter case counts only where `ignoreCase` is false.
bool isOwnModuleFileName(const char* path, bool ignoreCase);

}  // namespace ombrix::images
