// The engine's shader compiler: a vertex or pixel shader in the platform's shading
// language (shader models 1.1 to 3.0) turned into GLSL 4.50 that the draw layer links,
// with what the engine needs to know of it: its constants (name, place and shape in its
// stage's constant block) and its samplers' texture slots. Errors come back as data, with the file (or the loaded text) and line.
//
// The stages' interfaces are rewritten so that any vertex stage links with any pixel
// stage by semantic (semantics.h): the vertex stage's outputs become float4 slots, the
// pixel stage's inputs read the slots of their semantics, and POSITION becomes the clip
// position. The constants of each stage live in a block of their own ("VertexConstants",
// binding 0; "PixelConstants", binding 1), so a vertex and a pixel constant of the same
// name stay apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrix::shaders {

enum class Stage : uint8_t { Vertex, Pixel };
const char* stageName(Stage stage);  // "vertex", "pixel"

struct Source {
  Stage stage = Stage::Vertex;
  std::string text;
  std::string entry = "main";
  std::string origin;  // how errors name the source: the file as given, or "loaded text of material 0"
};

// One error: line 0 when the compiler gives none (an entry point that does not exist).
struct Problem {
  std::string origin;
  int line = 0;
  std::string message;
  std::string shader;  // which, when a program tells ("ps_2_0 pixel shader")
  // "ps_2_0 pixel shader tint.psh:4: 'colour' : unknown variable"
  std::string text() const;
};

// One constant of a stage's block. Its floats are laid out as the platform keeps a
// constant: element e, row r, column c of a rows x columns value at
// offset + e * arrayStride + (columnMajor ? c * matrixStride + r * 4 : r * matrixStride + c * 4)
// for a matrix, offset + e * arrayStride + c * 4 for a vector (rows 1).
struct Constant {
  enum class Kind : uint8_t { Float, Int, Bool };
  std::string name;
  Kind kind = Kind::Float;
  uint32_t offset = 0;
  int rows = 1, columns = 1;  // as the shader declares it: float4x4: 4 x 4, float3: 1 x 3
  int elements = 0;           // an array's length; 0: not an array
  uint32_t arrayStride = 0, matrixStride = 0;
  bool columnMajor = true;  // a matrix kept column by column (the language's default)
  int floats() const { return rows * columns * (elements > 0 ? elements : 1); }
};

struct Sampler {
  std::string name;
  int slot = 0;  // the texture slot it reads
};

struct CompiledStage {
  Stage stage = Stage::Vertex;
  std::vector<Problem> problems;  // empty: compiled
  std::string glsl;
  std::vector<Constant> constants;
  uint32_t constantBytes = 0;  // the size of the stage's constant block (0: none)
  std::vector<Sampler> samplers;
  bool ok() const { return problems.empty(); }
};

// Whether this build compiles shaders (the Windows build plays without pictures and
// has no compiler: compile() then says so in one problem).
bool compilerAvailable();
CompiledStage compile(const Source& source);

}  // namespace ombrix::shaders
