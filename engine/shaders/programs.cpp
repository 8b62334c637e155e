/*
 * Compiles and caches shader stages, pairs them into programs and writes constants into each
 * program's byte blocks. A request enters through program, which looks up the pair and on a miss
 * gets its stages from stage, where the compile happens. Stages are shared and const, while
 * constant bytes, labelled problems and the revision belong to the program, so two programs
 * sharing a stage keep separate values.
 */
#include "engine/shaders/programs.h"

#include <cmath>
#include <cstring>

namespace ombrix::shaders {
namespace {

std::string shapeOf(const Constant& k) {
  std::string base = k.kind == Constant::Kind::Float ? "float" : k.kind == Constant::Kind::Int ? "int" : "bool";
  if (k.rows > 1) base += std::to_string(k.rows) + "x" + std::to_string(k.columns);
  else if (k.columns > 1) base += std::to_string(k.columns);
  if (k.elements > 0) base += "[" + std::to_string(k.elements) + "]";
  return base;
}

// Stores one component as four bytes; a write that would pass the end of the block is dropped.
void put(std::vector<uint8_t>& bytes, uint32_t at, const Constant& k, float value) {
  if (at + 4 > bytes.size()) return;
  if (k.kind == Constant::Kind::Float) {
    std::memcpy(&bytes[at], &value, 4);
    return;
  }
  // Integers are cut toward zero and clamped, as converting an out-of-range float is undefined:
  // -2.7 gives -2, 3e9 gives 2147483647, NaN and infinity give 0. For a bool, a nonzero value
  // gives 1.
  int32_t whole = 0;
  if (k.kind == Constant::Kind::Bool) whole = value != 0;
  else if (std::isfinite(value)) whole = int32_t(std::fmax(-2147483648.0, std::fmin(2147483647.0, std::trunc(value))));
  std::memcpy(&bytes[at], &whole, 4);
}

}  // namespace

std::string targetName(Stage stage, int16_t target) {
  static const char* const kVertex[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"};
  static const char* const kPixel[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};
  if (stage == Stage::Vertex)
    return target >= 0 && target < 4 ? kVertex[target] : "vs target " + std::to_string(target);
  return target >= 0 && target < 8 ? kPixel[target] : "ps target " + std::to_string(target);
}

// The target is part of the key although compile does not receive it. A failed stage is cached
// like a good one, so asking again does not compile it again.
std::shared_ptr<const CompiledStage> ProgramLibrary::stage(const StageRequest& r) {
  StageKey key{int(r.source.stage), r.source.text, r.source.entry, r.target};
  auto [it, added] = stages_.try_emplace(std::move(key));
  if (added) {
    it->second = std::make_shared<const CompiledStage>(compile(r.source));
    ++compiles_;
  }
  return it->second;
}

Program& ProgramLibrary::program(const std::optional<StageRequest>& vertex, const std::optional<StageRequest>& pixel) {
  auto keyOf = [](const std::optional<StageRequest>& r) -> std::optional<StageKey> {
    if (!r) return std::nullopt;
    return StageKey{int(r->source.stage), r->source.text, r->source.entry, r->target};
  };
  auto [it, added] = programs_.try_emplace({keyOf(vertex), keyOf(pixel)});
  if (added) {
    static uint64_t nextId = 1;
    auto p = std::make_unique<Program>();
    p->id = nextId++;
    for (const auto* r : {&vertex, &pixel}) {
      if (!*r) continue;
      std::shared_ptr<const CompiledStage> s = stage(**r);
      // Problems are copied because the stage is shared and const, and each copy is labelled with
      // this request's target. s is moved into the program last, after its constantBytes has sized
      // the block.
      for (Problem problem : s->problems) {
        problem.shader = targetName(s->stage, (*r)->target) + " " + stageName(s->stage) + " shader";
        p->problems.push_back(std::move(problem));
      }
      (s->stage == Stage::Vertex ? p->vertexConstants : p->pixelConstants).assign(s->constantBytes, 0);
      (s->stage == Stage::Vertex ? p->vertex : p->pixel) = std::move(s);
    }
    it->second = std::move(p);
  }
  return *it->second;
}

std::string ProgramLibrary::write(Program& program, Stage stage, const std::string& name, const float* floats,
                                  int count) {
  const CompiledStage* s = (stage == Stage::Vertex ? program.vertex : program.pixel).get();
  const std::string which = std::string("the ") + stageName(stage) + " shader";
  if (s == nullptr) return "the material has no " + std::string(stageName(stage)) + " shader";
  const Constant* k = nullptr;
  for (const Constant& c : s->constants)
    if (c.name == name) k = &c;
  if (k == nullptr) return which + " has no constant \"" + name + "\"";
  const bool matrix = k->rows > 1;
  const int perElement = k->rows * k->columns;
  bool fits = false;
  // The count is settled before the first byte is written, so a refusal leaves block and revision
  // unchanged. A lone matrix must come whole: a float4x3 takes exactly 12.
  if (k->elements == 0) fits = matrix ? count == perElement : count >= 1 && count <= k->columns;
  else fits = count >= 1 && count <= k->floats();
  if (!fits || floats == nullptr)
    return "\"" + name + "\" is a " + shapeOf(*k) + ": " + std::to_string(count) +
           (count == 1 ? " float does" : " floats do") + " not fit";
  std::vector<uint8_t>& bytes = stage == Stage::Vertex ? program.vertexConstants : program.pixelConstants;
  for (int i = 0; i < count; ++i) {
    // Float 12 of a 4x4 is element 0, row 3, column 0. With a matrix stride of 16 it lands 0 * 16
    // + 3 * 4 = 12 bytes past the offset when columnMajor is set, else 3 * 16 = 48.
    const int element = i / perElement, within = i % perElement;
    const int row = within / k->columns, column = within % k->columns;
    uint32_t at = k->offset + uint32_t(element) * k->arrayStride;
    if (matrix)
      at += k->columnMajor ? uint32_t(column) * k->matrixStride + uint32_t(row) * 4
                           : uint32_t(row) * k->matrixStride + uint32_t(column) * 4;
    else at += uint32_t(column) * 4;
    put(bytes, at, *k, floats[i]);
  }
  ++program.revision;
  return {};
}

}  // namespace ombrix::shaders
