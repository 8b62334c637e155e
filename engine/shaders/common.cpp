// What the compiler's results say of themselves, on every build.
#include "engine/shaders/compiler.h"

namespace ombrix::shaders {

const char* stageName(Stage stage) { return stage == Stage::Vertex ? "vertex" : "pixel"; }

std::string Problem::text() const {
  return (shader.empty() ? "" : shader + " ") + origin + (line > 0 ? ":" + std::to_string(line) : std::string()) +
         ": " + message;
}

}  // namespace ombrix::shaders
