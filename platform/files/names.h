// File and program names as texts: UTF-8 everywhere inside the project, turned into the
// system's own form only where a file is opened or a name comes from the system.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ombrix::files {

// The file a UTF-8 name names. On Windows the name becomes the wide-character one the
// system's file calls take (a byte that is no UTF-8 becomes U+FFFD); on Linux the bytes
// are the name.
std::filesystem::path pathOf(std::string_view name);
// A file's name as UTF-8.
std::string textOf(const std::filesystem::path& path);

// The program's arguments as UTF-8, its own name first. On Windows they are read from
// the wide-character command line (GetCommandLineW), not from argv, which holds them in
// the system's 8-bit code page; on Linux they are argv.
std::vector<std::string> programArguments(int argc, const char* const* argv);
// Makes the console show the UTF-8 the program writes (on Windows its output code page
// becomes UTF-8 until the program ends); nothing to do on Linux.
void writeUtf8ToConsole();

}  // namespace ombrix::files
