// The engine's shader programs: each stage compiled once for its source text, entry
// point and compile target, however many materials and nodes use it; a program (a
// vertex stage, a pixel stage, or both) for each pair, with the constants the game sent
// it. A constant keeps its value until it is sent again; the draw layer uploads a
// program's constant blocks when their revision moved.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/shaders/compiler.h"

namespace ombrix::shaders {

// One stage as a material names it: the compile target is kept and shown (the
// compiler knows no limits of the old shader models), not enforced.
struct StageRequest {
  Source source;
  int16_t target = 0;  // the material's VertexShaderTarget or PixelShaderTarget
};

// The target as the platform names it: "vs_2_0", "ps_1_4".
std::string targetName(Stage stage, int16_t target);

struct Program {
  std::shared_ptr<const CompiledStage> vertex, pixel;    // null: the engine's own stage
  std::vector<Problem> problems;                         // of either stage; not empty: the program is not drawn
  std::vector<uint8_t> vertexConstants, pixelConstants;  // the blocks' bytes, as sent
  uint64_t revision = 0;                                 // grows with every constant written
  uint64_t id = 0;                                       // unique in the process
  bool ok() const { return problems.empty(); }
};

class ProgramLibrary {
 public:
  // The program of these stages (at least one), compiled at its first request.
  Program& program(const std::optional<StageRequest>& vertex, const std::optional<StageRequest>& pixel);
  // Writes a constant that commands 40 (vertex) and 41 (pixel) send: `count` floats
  // into the constant `name` of that stage. 1 to 4 floats into a vector or scalar set
  // its first components and leave the others; 16 into a 4x4 matrix set it in the
  // platform's row order (element 4r + c is row r, column c; the translation of a
  // transform in 12 to 14, as mul(float4(p, 1), M) uses it); other counts fill an array
  // element by element. Empty when it was written, else why not ("the pixel shader has
  // no constant \"tnt\"").
  static std::string write(Program& program, Stage stage, const std::string& name, const float* floats, int count);
  size_t compiles() const { return compiles_; }  // stages compiled so far
  size_t programs() const { return programs_.size(); }

 private:
  using StageKey = std::tuple<int, std::string, std::string, int16_t>;
  std::shared_ptr<const CompiledStage> stage(const StageRequest& request);

  std::map<StageKey, std::shared_ptr<const CompiledStage>> stages_;
  std::map<std::pair<std::optional<StageKey>, std::optional<StageKey>>, std::unique_ptr<Program>> programs_;
  size_t compiles_ = 0;
};

}  // namespace ombrix::shaders
