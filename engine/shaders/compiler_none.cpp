// The compiler of a build without one (Windows): every stage is refused, saying why.
#include "engine/shaders/compiler.h"

namespace ombrix::shaders {

bool compilerAvailable() { return false; }

CompiledStage compile(const Source& source) {
  CompiledStage out;
  out.stage = source.stage;
  out.problems.push_back({source.origin, 0, "this build compiles no shaders (the Linux build does)", {}});
  return out;
}

}  // namespace ombrix::shaders
