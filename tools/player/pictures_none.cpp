// The pictures of a build without the renderer: there are none.
#include "tools/player/pictures.h"

namespace ombrix::player {

const char* whyNoPictures() { return "this build draws no pictures (--render needs the Linux build)"; }

// A play with pictures is refused before it starts.
Result<std::unique_ptr<Pictures>> Pictures::open(const std::string&, std::vector<int>, int, int, int) {
  return fail({}, {}, whyNoPictures());
}

}  // namespace ombrix::player
