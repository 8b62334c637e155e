// Loading a plug-in library the platform's way (library_posix.cpp, library_windows.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace ombrix::host::library {

// Loads the library. Throws std::runtime_error that names the missing file (the
// library, or a library it imports) or says what else failed.
void* load(const std::string& path);
// The export of that name, or null.
void* symbol(void* module, const char* name);
// Tells the loaded library it is attached (DllMain, reason 1) and gives its answer.
// On Linux the host calls DllMain itself (and throws when it is not exported); on
// Windows it is the library's entry point, which the system called while loading.
int32_t attach(void* module, const std::string& path);
// Tells the library it is about to be unloaded (DllMain, reason 0), then unloads it.
void unload(void* module);
// Unloads a library that was never attached (on Windows the system still tells it).
void discard(void* module);

}  // namespace ombrix::host::library
