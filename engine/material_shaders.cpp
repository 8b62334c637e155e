/*
 * Turns a material record into the shader program it draws with, and routes constants to that
 * program. A draw is announced first through drawing, which finds the program and files it under
 * the draw's context number; setConstant then looks that number up, so constants sent before the
 * announcement or after beginFrame go nowhere. Finding a program gathers a request for each stage,
 * from loaded text or a cached file, and hands both to the library. Failures become notes rather
 * than errors returned to the caller.
 */
#include "engine/material_shaders.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/files/names.h"

namespace ombrix::engine {
namespace {

// A name that fills its whole field has no terminator, so the length is bounded by the field's
// size.
std::string fixedText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

std::string materialLabel(const materials::MaterialRecord& record, int32_t index) {
  return "material " + std::to_string(index) + " \"" + fixedText(record.name, sizeof record.name) + "\"";
}

void MaterialShaders::note(std::string text) {
  // The set keeps its own copy, so the text can still be moved into the list. Taking the notes
  // empties only the list: a fault met again in every frame is still told once.
  if (told_.insert(text).second) notes_.push_back(std::move(text));
}

// Shader files are read once: a play does not change them under the engine.
const std::string* MaterialShaders::fileText(const std::string& path, std::string& why) {
  // A new entry starts without a value and stays so when the read fails, so a missing file is not
  // tried again. Map entries do not move, so the returned pointer outlives later insertions.
  auto [it, added] = files_.try_emplace(path);
  if (added) {
    std::ifstream in(files::pathOf(path), std::ios::binary);
    if (in) {
      std::ostringstream text;
      text << in.rdbuf();
      it->second = text.str();
    } else {
      fileProblems_[path] = errno == ENOENT ? "there is no such file" : std::strerror(errno);
    }
  }
  if (it->second) return &*it->second;
  why = fileProblems_[path];
  return nullptr;
}

std::optional<shaders::StageRequest> MaterialShaders::request(shaders::Stage stage, const materials::MaterialRecord& r,
                                                              int32_t index, std::vector<std::string>& problems) {
  const bool vertex = stage == shaders::Stage::Vertex;
  const char* text = vertex ? r.vertexShaderText : r.pixelShaderText;
  const std::string file = vertex ? fixedText(r.vertexShaderFile, sizeof r.vertexShaderFile)
                                  : fixedText(r.pixelShaderFile, sizeof r.pixelShaderFile);
  shaders::StageRequest q;
  q.source.stage = stage;
  q.source.entry = vertex ? fixedText(r.vertexShaderEntryPoint, sizeof r.vertexShaderEntryPoint)
                          : fixedText(r.pixelShaderEntryPoint, sizeof r.pixelShaderEntryPoint);
  q.target = vertex ? r.vertexShaderTarget : r.pixelShaderTarget;
  // The loaded text wins over the file.
  if (text != nullptr && *text != '\0') {
    q.source.text = text;
    q.source.origin = "loaded text of material " + std::to_string(index);
    return q;
  }
  // No text and no file name is no problem, just an absent stage; a failed read also returns
  // nothing but adds to the problems, which is how find tells them apart.
  if (file.empty()) return std::nullopt;
  std::string why;
  const std::string* contents = fileText(file, why);
  if (contents == nullptr) {
    problems.push_back("cannot read the " + std::string(shaders::stageName(stage)) + " shader file \"" + file +
                       "\": " + why);
    return std::nullopt;
  }
  q.source.text = *contents;
  q.source.origin = file;
  return q;
}

shaders::Program* MaterialShaders::find(const materials::MaterialRecord& record, int32_t index,
                                        const std::string& label) {
  std::vector<std::string> problems;
  auto vertex = request(shaders::Stage::Vertex, record, index, problems);
  auto pixel = request(shaders::Stage::Pixel, record, index, problems);
  // Checked after both requests, so two unreadable files give two notes, and before the test for
  // absent stages, which would take a failed read for a stage never named.
  if (!problems.empty()) {
    for (const std::string& p : problems) note(label + ": " + p + "; drawn in magenta");
    // A program with the problem, so the nodes show it: a stage that is no text at all.
    static shaders::Program unreadable = [] {
      shaders::Program p;
      p.problems.push_back({"", 0, "a shader file cannot be read", {}});
      return p;
    }();
    return &unreadable;
  }
  if (!vertex && !pixel) {
    note(label + " uses a shader but names none: drawn with its fixed colours");
    return nullptr;
  }
  shaders::Program& program = library_.program(vertex, pixel);
  if (!program.ok()) note(label + ": " + program.problems.front().text() + "; drawn in magenta");
  return &program;
}

const shaders::Program* MaterialShaders::programOf(const materials::MaterialRecord* record, int32_t index) {
  if (record == nullptr || record->usesShader == 0 || !shaders::compilerAvailable()) return nullptr;
  return find(*record, index, materialLabel(*record, index));
}

void MaterialShaders::drawing(int32_t context, const materials::MaterialRecord* record, int32_t index) {
  if (record == nullptr || record->usesShader == 0 || !shaders::compilerAvailable()) return;
  const std::string label = materialLabel(*record, index);
  // A null program is stored too; setConstant then drops the draw's constants without a note.
  contexts_[context] = {find(*record, index, label), label};
}

void MaterialShaders::setConstant(int32_t context, bool pixel, const std::string& name,
                                  const std::vector<float>& values) {
  auto it = contexts_.find(context);
  // Silent because find has already noted why a draw has no working program.
  if (it == contexts_.end() || it->second.program == nullptr || !it->second.program->ok()) return;
  const std::string why =
      shaders::ProgramLibrary::write(*it->second.program, pixel ? shaders::Stage::Pixel : shaders::Stage::Vertex, name,
                                     values.data(), int(values.size()));
  if (!why.empty()) note(it->second.material + ": " + why);
}

}  // namespace ombrix::engine
