// The shaders of the materials the engine draws: for a material that uses a shader,
// the program of its vertex and pixel shader (each from its loaded text, which wins,
// else from its file), compiled once for all the nodes and materials that share it;
// the constants of commands 40 and 41 written into the program of the draw they name;
// and what went wrong (a shader that does not compile, a file that cannot be read, a
// constant the program does not have), said once per material and name.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/shaders/programs.h"
#include "materials/layout.h"

namespace ombrix::engine {

class MaterialShaders {
 public:
  // The program `record` (at `index` in its cache) draws with; null when it uses no
  // shader or names none (then it draws with its fixed colours). A program that is not
  // ok() is drawn in flat magenta. Null always where this build compiles no shaders.
  const shaders::Program* programOf(const materials::MaterialRecord* record, int32_t index);
  // Before each draw of a shader material: `context` names the draw in commands 40 and
  // 41 (until the next frame's draws begin).
  void beginFrame() { contexts_.clear(); }
  void drawing(int32_t context, const materials::MaterialRecord* record, int32_t index);
  // Commands 40 and 41.
  void setConstant(int32_t context, bool pixel, const std::string& name, const std::vector<float>& values);
  std::vector<std::string> takeNotes() { return std::exchange(notes_, {}); }
  const shaders::ProgramLibrary& library() const { return library_; }

 private:
  struct Draw {
    shaders::Program* program;
    std::string material;  // how notes name it
  };
  shaders::Program* find(const materials::MaterialRecord& record, int32_t index, const std::string& label);
  std::optional<shaders::StageRequest> request(shaders::Stage stage, const materials::MaterialRecord& record,
                                               int32_t index, std::vector<std::string>& problems);
  const std::string* fileText(const std::string& path, std::string& why);
  void note(std::string text);

  shaders::ProgramLibrary library_;
  std::map<std::string, std::optional<std::string>> files_;  // path -> its text; none: unreadable
  std::map<std::string, std::string> fileProblems_;
  std::map<int32_t, Draw> contexts_;
  std::vector<std::string> notes_;
  std::set<std::string> told_;
};

// How notes name a material: its index and name ("material 0 \"glow\"").
std::string materialLabel(const materials::MaterialRecord& record, int32_t index);

}  // namespace ombrix::engine
