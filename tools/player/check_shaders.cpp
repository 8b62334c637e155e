/*
 * Compiles the shader texts a scene names and returns a warning for each distinct one that fails.
 * The walk takes the stored materials first, then the action calls in the events. Files are read
 * into text, literal texts are used as they stand, and both end in the same compile step. That
 * step remembers what it has compiled, so a shader named twice is reported at the first place the
 * walk meets it. Without a compiler the walk still runs, but only to learn whether one general
 * warning is due.
 */
#include "tools/player/check_shaders.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "engine/shaders/programs.h"
#include "materials/layout.h"
#include "platform/files/names.h"

namespace ombrix::player {
namespace {

using shaders::Stage;

// The actions that load a shader (numbers as games store them): from strings, from a
// vertex file, from a pixel file.
constexpr int kLoadStrings = 199, kLoadVertexFile = 200, kLoadPixelFile = 207;

// The length is bounded by the field because a text that fills it has no terminating zero: "main"
// in 8 bytes gives 4 characters, 8 filled bytes give 8.
std::string fixedText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

class Checker {
 public:
  explicit Checker(const Scene& scene) : scene_(scene) {}

  std::vector<Diagnostic> run() {
    for (size_t i = 0; i < scene_.objects.size(); ++i)
      if (isCache(int(i))) stored(scene_.objects[i]);
    for (const Event& e : scene_.events)
      for (const Statement& st : e.body)
        if (st.kind == Statement::Kind::Call && isCache(st.call.object)) loaded(st.call);
    if (!shaders::compilerAvailable() && named_)
      warnings_.push_back(
          {{}, "the scene's shaders are not compiled: this build compiles no shaders (the Linux build does)"});
    // Moves the list out, so a Checker is good for one run.
    return std::move(warnings_);
  }

 private:
  // A negative or too large index gives false; loaded() indexes the objects without a test of its
  // own because run() asks here first.
  bool isCache(int object) const {
    return object >= 0 && size_t(object) < scene_.objects.size() &&
           scene_.objects[size_t(object)].type->name == "materials";
  }

  // Null unless the bytes reach the end of the record: index 2 needs the part before the records
  // plus three whole records. The result points into the object's editData and lives no longer
  // than that.
  const materials::MaterialRecord* record(const ObjectDecl& o, int32_t index) const {
    if (o.editData.size() < offsetof(materials::MaterialsEditData, records)) return nullptr;
    const auto* ed = reinterpret_cast<const materials::MaterialsEditData*>(o.editData.data());
    // The test against the count comes first, which also keeps index + 1 from overflowing.
    if (index < 0 || index >= ed->count ||
        o.editData.size() <
            offsetof(materials::MaterialsEditData, records) + size_t(index + 1) * sizeof(materials::MaterialRecord))
      return nullptr;
    return &ed->records[index];
  }

  static std::string entryOf(const materials::MaterialRecord* r, Stage stage) {
    if (r == nullptr) return "main";
    return stage == Stage::Vertex ? fixedText(r->vertexShaderEntryPoint, sizeof r->vertexShaderEntryPoint)
                                  : fixedText(r->pixelShaderEntryPoint, sizeof r->pixelShaderEntryPoint);
  }
  // The target only words the warning; it is not passed to the compiler.
  static int16_t targetOf(const materials::MaterialRecord* r, Stage stage) {
    if (r == nullptr) return 0;
    return stage == Stage::Vertex ? r->vertexShaderTarget : r->pixelShaderTarget;
  }

  // One stage: compiled once for its text and entry point, said where the scene names it.
  void check(const Loc& at, Stage stage, const std::string& text, const std::string& origin,
             const materials::MaterialRecord* r) {
    // Set before the compiler is asked for, since run() needs it exactly when there is none.
    named_ = true;
    if (!shaders::compilerAvailable()) return;
    const std::string entry = entryOf(r, stage);
    // Origin and target are not part of the key: two files with the same text and entry point
    // compile once, under the first one's path.
    if (!seen_.insert({int(stage), text, entry}).second) return;
    const shaders::CompiledStage compiled = shaders::compile({stage, text, entry, origin});
    if (compiled.ok()) return;
    shaders::Problem first = compiled.problems.front();
    first.shader = shaders::targetName(stage, targetOf(r, stage)) + " " + shaders::stageName(stage) + " shader";
    warnings_.push_back({at, first.text()});
  }

  void file(const Loc& at, Stage stage, const std::string& path, const materials::MaterialRecord* r) {
    std::ifstream in(files::pathOf(path), std::ios::binary);
    if (!in) return;  // said already: a file that cannot be read is a warning of its own
    std::ostringstream text;
    text << in.rdbuf();
    check(at, stage, text.str(), path, r);
  }

  // The shader files a stored material names, at the line of their setting.
  void stored(const ObjectDecl& o) {
    const auto* ed = o.editData.size() >= offsetof(materials::MaterialsEditData, records)
                         ? reinterpret_cast<const materials::MaterialsEditData*>(o.editData.data())
                         : nullptr;
    for (int32_t i = 0; ed != nullptr && i < ed->count; ++i) {
      const materials::MaterialRecord* r = record(o, i);
      // Records lie in order, so once one passes the end of the bytes the later ones do too,
      // whatever the count says.
      if (r == nullptr) break;
      for (Stage stage : {Stage::Vertex, Stage::Pixel}) {
        const std::string path = stage == Stage::Vertex ? fixedText(r->vertexShaderFile, sizeof r->vertexShaderFile)
                                                        : fixedText(r->pixelShaderFile, sizeof r->pixelShaderFile);
        if (path.empty()) continue;
        // Starts at the object's own line, for a path no setting matches; among several matching
        // settings the last one wins.
        Loc at = o.at;
        const std::string label = stage == Stage::Vertex ? "Vertex Shader File" : "Pixel Shader File";
        for (const Setting& s : o.settings)
          if (s.scope == "material " + std::to_string(i) && s.row != nullptr && label == s.row->label) at = s.at;
        file(at, stage, path, r);
      }
    }
  }

  static const std::string* literalText(const Arg& a) {
    return a.value != nullptr && a.value->op == Expr::Op::Text ? &a.value->text : nullptr;
  }

  // The files and texts the scene's actions load, with the entry points of the material
  // they load into when its index is written as a number.
  void loaded(const Call& call) {
    if (call.kind != AceKind::Action || call.args.empty()) return;
    std::optional<int32_t> index;
    // A computed index stays unknown: the record is then null, the entry point "main" and the
    // target 0.
    if (call.args[0].value != nullptr && call.args[0].value->op == Expr::Op::Number)
      index = int32_t(call.args[0].value->number);
    const materials::MaterialRecord* r = index ? record(scene_.objects[size_t(call.object)], *index) : nullptr;
    if (call.number == kLoadStrings && call.args.size() == 3) {
      const std::string origin = "loaded text of material " + (index ? std::to_string(*index) : std::string("?"));
      // Argument 1 is the vertex text and argument 2 the pixel text; an empty one is skipped.
      for (size_t k = 1; k < 3; ++k)
        if (const std::string* text = literalText(call.args[k]); text != nullptr && !text->empty())
          check(call.args[k].at, k == 1 ? Stage::Vertex : Stage::Pixel, *text, origin, r);
    } else if ((call.number == kLoadVertexFile || call.number == kLoadPixelFile) && call.args.size() == 2) {
      if (const std::string* path = literalText(call.args[1]))
        file(call.args[1].at, call.number == kLoadVertexFile ? Stage::Vertex : Stage::Pixel, *path, r);
    }
  }

  // Held by reference, so the scene must outlive the Checker.
  const Scene& scene_;
  std::vector<Diagnostic> warnings_;
  std::set<std::tuple<int, std::string, std::string>> seen_;
  bool named_ = false;
};

}  // namespace

std::vector<Diagnostic> checkShaders(const Scene& scene) { return Checker(scene).run(); }

}  // namespace ombrix::player
