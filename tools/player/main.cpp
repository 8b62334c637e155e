// ombrix-player: plays a scene file through the host simulator and prints what every
// action, condition and expression did. See tools/player/README.md.
#include <iostream>

#include <unistd.h>

#include "tools/player/cli.h"

int main(int argc, char** argv) {
  const ombrix::player::PlayerDefaults defaults{OMBRIX_PLAYER_PLUGINS, std::string(OMBRIX_PLAYER_EXAMPLES) + "/showcase.scene",
                                                isatty(STDERR_FILENO) != 0, OMBRIX_PLAYER_CHART,
                                                OMBRIX_PLAYER_VIEWER, isatty(STDOUT_FILENO) != 0,
                                                OMBRIX_PLAYER_SCENE3D};
  return ombrix::player::runPlayer(argc, argv, std::cin, std::cout, std::cerr, defaults);
}
