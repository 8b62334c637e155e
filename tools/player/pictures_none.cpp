#include "tools/player/pictures.h"

namespace ombrix::player {

// This build has no renderer: a play with --render is refused before it starts.
std::unique_ptr<Pictures> Pictures::open(const std::string&, std::vector<int>, int, int, int, std::string& reason) {
  reason = "this build draws no pictures (--render needs the Linux build)";
  return nullptr;
}

}  // namespace ombrix::player
