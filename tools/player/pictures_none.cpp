#include "tools/player/pictures.h"

namespace ombrix::player {

// This build has no renderer: a play with --render is refused before it starts.
Result<std::unique_ptr<Pictures>> Pictures::open(const std::string&, std::vector<int>, int, int, int) {
  return fail({}, {}, "this build draws no pictures (--render needs the Linux build)");
}

}  // namespace ombrix::player
