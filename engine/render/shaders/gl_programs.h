// The materials' shader programs on the GPU: each engine program (engine/shaders/)
// linked once, with the engine's own stage standing in for the one it lacks, and its
// constant blocks uploaded when the game sent new values. Needs the context current.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/shaders/programs.h"

namespace ombrix::render {

// Compiles one GLSL stage; the compiler's log in `error` when it fails.
unsigned compileGlStage(unsigned kind, const char* text, std::string& error);

class GlPrograms {
 public:
  struct Linked {
    unsigned name = 0;  // 0: did not link (error says why)
    std::string error;
    bool fixedVertex = false, fixedPixel = false;  // the engine's stage stands in
    unsigned vertexBlock = 0, pixelBlock = 0;      // uniform buffers, 0 when the stage has none
    uint64_t uploaded = ~uint64_t(0);              // the constants' revision on the GPU
  };

  GlPrograms() = default;
  ~GlPrograms();
  GlPrograms(const GlPrograms&) = delete;
  GlPrograms& operator=(const GlPrograms&) = delete;

  // The linked program of `program`, its constants current and its blocks bound.
  // `prepare(name)` runs once on a new program, in use, to set what the engine's own
  // stages keep for the program's life (the light, the texture units).
  template <class Prepare>
  const Linked& use(const shaders::Program& program, Prepare&& prepare) {
    Linked& l = linked(program);
    if (l.name != 0 && l.uploaded == ~uint64_t(0)) {
      bind(l);
      prepare(l.name);
    }
    if (l.name != 0) upload(program, l);
    return l;
  }
  size_t links() const { return links_; }

 private:
  Linked& linked(const shaders::Program& program);
  void bind(const Linked& l);
  void upload(const shaders::Program& program, Linked& l);

  std::map<uint64_t, Linked> programs_;        // by the engine program's id
  unsigned fixedVertex_ = 0, fixedPixel_ = 0;  // shader objects, compiled at the first link
  size_t links_ = 0;
};

}  // namespace ombrix::render
