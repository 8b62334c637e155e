// Loading a plug-in library the platform's way (library_posix.cpp, library_windows.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace ombrix::host::library {

// A plug-in's file on this platform, from its name as the tables write it
// ("ombrix_camera.so" is ombrix_camera.dll on Windows).
std::string platformFileName(const std::string& name);

// Makes sure the host services library is loaded, from that folder when it is not
// yet: on Windows programs bind it on first use, so a missing HSVC2.dll is reported
// here by name (std::runtime_error) rather than when a first call fails. On Linux
// the program's loader has bound it already.
void loadServices(const std::string& folder);

// The folder of the running program's own file, without a separator at its end; ""
// when the system cannot tell.
std::string programFolder();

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
