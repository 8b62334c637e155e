// Plug-in libraries on Windows: DLLs, whose DllMain the system calls as they load
// and unload.
#include <windows.h>

#include <stdexcept>

#include "host/library.h"

namespace ombrix::host::library {
namespace {

// The folder part of a path, with its last separator ("" for a bare name).
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool fileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string systemMessage(DWORD error) {
  char text[512] = {};
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                 sizeof text, nullptr);
  std::string message(text, n);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(error) : message;
}

// Loads a DLL by its path; the folder of the DLL is searched for the DLLs it imports
// (the system's own search would not look beside a plug-in for HSVC2.dll).
HMODULE loadFrom(const std::string& path) {
  char full[MAX_PATH] = {};
  const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
  const std::string absolute = n > 0 && n < MAX_PATH ? std::string(full, n) : path;
  return LoadLibraryExA(absolute.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

std::string platformFileName(const std::string& name) {
  const std::string linuxSuffix = ".so";
  if (name.size() > linuxSuffix.size() && name.compare(name.size() - linuxSuffix.size(), linuxSuffix.size(), linuxSuffix) == 0)
    return name.substr(0, name.size() - linuxSuffix.size()) + ".dll";
  return name;
}

void loadServices(const std::string& folder) {
  if (GetModuleHandleA("HSVC2.dll") != nullptr) return;
  const std::string path = folder.empty() ? std::string("HSVC2.dll") : folder + "/HSVC2.dll";
  if (!fileExists(path)) throw std::runtime_error("cannot load the host services library " + path + ": no such file");
  if (loadFrom(path) == nullptr)
    throw std::runtime_error("cannot load the host services library " + path + ": " + systemMessage(GetLastError()));
}

std::string programFolder() {
  char path[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  const std::string folder = folderOf(std::string(path, n));
  return folder.empty() ? folder : folder.substr(0, folder.size() - 1);
}

void* load(const std::string& path) {
  if (!fileExists(path)) throw std::runtime_error("cannot load " + path + ": no such file");
  HMODULE module = loadFrom(path);
  if (module != nullptr) return module;
  const DWORD error = GetLastError();
  if (error == ERROR_MOD_NOT_FOUND && GetModuleHandleA("HSVC2.dll") == nullptr &&
      !fileExists(folderOf(path) + "HSVC2.dll")) {
    throw std::runtime_error("cannot load " + path + ": the host services library HSVC2.dll it imports is missing (" +
                             folderOf(path) + "HSVC2.dll)");
  }
  throw std::runtime_error("cannot load " + path + ": " + systemMessage(error));
}

void* symbol(void* module, const char* name) {
  // Cast through void (*)(): every export is a function, whatever its prototype.
  return reinterpret_cast<void*>(
      reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(module), name)));
}

int32_t attach(void*, const std::string&) { return 1; }  // a refusing DllMain fails the load

void unload(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
void discard(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace ombrix::host::library
