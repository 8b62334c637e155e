// The program's command line and console on Windows: the arguments as the user typed
// them (wide characters) and a console that shows UTF-8. Apart from the file names so
// that only a program, never a DLL, imports the shell's command-line parser.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

#include "platform/files/names.h"

namespace ombrix::files {

std::vector<std::string> programArguments(int argc, const char* const* argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(textOf(std::filesystem::path(wide[i])));
  LocalFree(wide);
  return arguments;
}

namespace {
UINT consoleCodePage = 0;
void restoreConsole() { SetConsoleOutputCP(consoleCodePage); }
}  // namespace

void writeUtf8ToConsole() {
  // The console's code page is the console's, shared with the shell that started the
  // program: it gets its own back at the end.
  if (consoleCodePage != 0 || (consoleCodePage = GetConsoleOutputCP()) == 0) return;
  if (SetConsoleOutputCP(CP_UTF8)) std::atexit(restoreConsole);
}

}  // namespace ombrix::files
