// ombrix-player: plays a scene file through the host simulator and prints what every
// action, condition and expression did. See tools/player/README.md.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/library.h"
#include "platform/files/names.h"
#include "tools/player/cli.h"

namespace {

namespace files = ombrix::files;

// A default the build gives as a relative path is found from the program's own folder:
// the Windows player takes its plug-ins, examples and report assets from around itself,
// as the package (and the build's plugins/player/) lays them out.
std::string fromProgram(const std::string& path) {
  std::filesystem::path p = files::pathOf(path);
  if (p.is_relative()) p = (files::pathOf(ombrix::host::library::programFolder()) / p).lexically_normal();
  if (p.filename().empty()) p = p.parent_path();  // "plugins/player/.." is "plugins/"
  return files::textOf(p.make_preferred());
}

}  // namespace

int main(int argc, char** argv) {
  // Texts are UTF-8 from the command line to the console and the files written.
  files::writeUtf8ToConsole();
  const std::vector<std::string> arguments = files::programArguments(argc, argv);
  std::vector<const char*> args;
  for (const std::string& a : arguments) args.push_back(a.c_str());
  const ombrix::player::PlayerDefaults defaults{
      fromProgram(OMBRIX_PLAYER_PLUGINS),
      files::textOf((files::pathOf(fromProgram(OMBRIX_PLAYER_EXAMPLES)) / "showcase.scene").make_preferred()),
      isatty(STDERR_FILENO) != 0,
      fromProgram(OMBRIX_PLAYER_CHART),
      fromProgram(OMBRIX_PLAYER_VIEWER),
      isatty(STDOUT_FILENO) != 0,
      ombrix::host::library::programFolder(),
      std::string(OMBRIX_PLAYER_SCENE3D).empty() ? std::string() : fromProgram(OMBRIX_PLAYER_SCENE3D)};
  return ombrix::player::runPlayer(int(args.size()), args.data(), std::cin, std::cout, std::cerr, defaults);
}
