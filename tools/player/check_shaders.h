// --check compiles the shaders a scene names before anything plays: the shader files of
// its materials' settings, and the files and literal texts its actions load, each with
// the entry point its material stores. What does not compile is a warning at the line
// that names it, with the shader's own file (or loaded text) and line.
#pragma once

#include <vector>

#include "tools/player/parser.h"

namespace ombrix::player {

std::vector<Diagnostic> checkShaders(const Scene& scene);

}  // namespace ombrix::player
