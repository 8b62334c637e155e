// File names on Windows: the system's file calls take wide-character (UTF-16) names,
// converted here from and to the project's UTF-8.
#include <windows.h>

#include "platform/files/names.h"

namespace ombrix::files {

std::filesystem::path pathOf(std::string_view name) {
  if (name.empty()) return {};
  const int size = static_cast<int>(name.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, name.data(), size, wide.data(), n);
  return std::filesystem::path(std::move(wide));
}

std::string textOf(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
  return text;
}

}  // namespace ombrix::files
