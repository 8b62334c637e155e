// Plug-in libraries on Windows: DLLs, whose DllMain the system calls as they load
// and unload. Paths are UTF-8, handed to the system's wide-character calls.
#include <windows.h>

#include <stdexcept>

#include "host/library.h"
#include "platform/files/names.h"

namespace ombrix::host::library {
namespace {

// The folder part of a path, with its last separator ("" for a bare name).
std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool fileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(files::pathOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The system's message for an error, as UTF-8. Messages may hold inserts ("%1 is not
// a valid Win32 application"): the system does not fill them (it would read arguments
// that were never given); %1 becomes the file's name, any other insert goes.
std::string systemMessage(DWORD error, const std::string& path) {
  const std::string file = files::textOf(files::pathOf(path).filename());
  wchar_t text[512] = {};
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                 sizeof text / sizeof text[0], nullptr);
  const std::string raw = files::textOf(std::filesystem::path(std::wstring(text, n)));
  std::string message;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%' || i + 1 == raw.size()) {
      message += raw[i];
    } else if (raw[i + 1] == '%') {  // a percent sign, written twice
      message += '%';
      ++i;
    } else if (raw[i + 1] >= '1' && raw[i + 1] <= '9') {
      size_t end = i + 1;
      while (end < raw.size() && raw[end] >= '0' && raw[end] <= '9') ++end;
      if (raw.compare(i, end - i, "%1") == 0) message += file;
      // An insert's format ("%1!s!") goes with it.
      if (end < raw.size() && raw[end] == '!') {
        const size_t close = raw.find('!', end + 1);
        end = close == std::string::npos ? raw.size() : close + 1;
      }
      i = end - 1;
    } else {
      message += raw[i];
    }
  }
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == '.' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "error " + std::to_string(error) : message;
}

// Loads a DLL by its path; the folder of the DLL is searched for the DLLs it imports
// (the system's own search would not look beside a plug-in for HSVC2.dll).
HMODULE loadFrom(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(files::pathOf(path), error);
  return LoadLibraryExW((error ? files::pathOf(path) : absolute).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

std::string platformFileName(const std::string& name) {
  const std::string linuxSuffix = ".so";
  if (name.size() > linuxSuffix.size() &&
      name.compare(name.size() - linuxSuffix.size(), linuxSuffix.size(), linuxSuffix) == 0)
    return name.substr(0, name.size() - linuxSuffix.size()) + ".dll";
  return name;
}

void loadServices(const std::string& folder) {
  if (GetModuleHandleW(L"HSVC2.dll") != nullptr) return;
  const std::string path = files::textOf((files::pathOf(folder) / L"HSVC2.dll").make_preferred());
  // Where it comes from: an author who copied the player alone, or only the five
  // DLLs, has not got it.
  const std::string hint =
      " (HSVC2.dll is the stand-in host services library that comes with the player: keep it "
      "beside ombrix-player.exe, as player\\ of the release and plugins\\player\\ of a build have it)";
  if (!fileExists(path))
    throw std::runtime_error("cannot load the host services library " + path + ": no such file" + hint);
  if (loadFrom(path) == nullptr)
    throw std::runtime_error("cannot load the host services library " + path + ": " +
                             systemMessage(GetLastError(), path));
}

std::string programFolder() {
  wchar_t path[32768] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
  if (n == 0 || n >= sizeof path / sizeof path[0]) return {};
  return files::textOf(std::filesystem::path(std::wstring(path, n)).parent_path());
}

void* load(const std::string& path) {
  if (!fileExists(path)) throw std::runtime_error("cannot load " + path + ": no such file");
  HMODULE module = loadFrom(path);
  if (module != nullptr) return module;
  const DWORD error = GetLastError();
  if (error == ERROR_MOD_NOT_FOUND && GetModuleHandleW(L"HSVC2.dll") == nullptr &&
      !fileExists(folderOf(path) + "HSVC2.dll")) {
    throw std::runtime_error("cannot load " + path + ": the host services library HSVC2.dll it imports is missing (" +
                             folderOf(path) + "HSVC2.dll)");
  }
  throw std::runtime_error("cannot load " + path + ": " + systemMessage(error, path));
}

void* symbol(void* module, const char* name) {
  // Cast through void (*)(): every export is a function, whatever its prototype.
  return reinterpret_cast<void*>(reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(module), name)));
}

int32_t attach(void*, const std::string&) { return 1; }  // a refusing DllMain fails the load

void unload(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
void discard(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace ombrix::host::library
