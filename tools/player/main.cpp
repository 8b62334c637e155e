// ombrix-player: plays a scene file through the host simulator and prints what every
// action, condition and expression did. See tools/player/README.md.
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include "host/library.h"
#include "tools/player/cli.h"

namespace {

// A default the build gives as a relative path is found from the program's own folder:
// the Windows player takes its plug-ins, examples and report assets from around itself,
// as the package (and the build's plugins/player/) lays them out.
std::string fromProgram(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = (std::filesystem::path(ombrix::host::library::programFolder()) / p).lexically_normal();
  if (p.filename().empty()) p = p.parent_path();  // "plugins/player/.." is "plugins/"
  return p.string();
}

}  // namespace

int main(int argc, char** argv) {
  const ombrix::player::PlayerDefaults defaults{
      fromProgram(OMBRIX_PLAYER_PLUGINS),
      (std::filesystem::path(fromProgram(OMBRIX_PLAYER_EXAMPLES)) / "showcase.scene").string(),
      isatty(STDERR_FILENO) != 0,
      fromProgram(OMBRIX_PLAYER_CHART),
      fromProgram(OMBRIX_PLAYER_VIEWER),
      isatty(STDOUT_FILENO) != 0,
      ombrix::host::library::programFolder(),
      fromProgram(OMBRIX_PLAYER_SCENE3D)};
  return ombrix::player::runPlayer(argc, argv, std::cin, std::cout, std::cerr, defaults);
}
