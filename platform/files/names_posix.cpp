// File and program names on Linux: a name's bytes are the file's name, argv is UTF-8.
#include "platform/files/names.h"

namespace ombrix::files {

std::filesystem::path pathOf(std::string_view name) { return std::filesystem::path(name); }

std::string textOf(const std::filesystem::path& path) { return path.native(); }

std::vector<std::string> programArguments(int argc, const char* const* argv) { return {argv, argv + argc}; }

void writeUtf8ToConsole() {}

}  // namespace ombrix::files
