// A headless OpenGL 4.5 core context (the version of the GLSL the materials' shaders
// are translated to): EGL without a surface on the software rasteriser, drawing into
// a framebuffer object of the picture's size. Nothing is ever drawn into a default
// framebuffer (there is none).
#pragma once

#include <string>

#include "engine/render/picture.h"

namespace ombrix::render {

class GlContext {
 public:
  // Creates the display, the context and a colour + depth framebuffer of that size
  // (4 samples when `multisample`, resolved into a single-sample one on read). On
  // failure ok() is false and error() says why; nothing is drawn then.
  GlContext(int width, int height, bool multisample = true);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool multisample() const { return samples_ > 1; }
  // "OpenGL renderer / version" as the driver names itself.
  std::string driver() const;

  // The picture's size becomes width x height (the framebuffers are sized anew; what
  // they held is lost). False, and the size kept, for a size the context refuses (1 to
  // kMaxSide a side) or a context that is not ok().
  bool resize(int width, int height);
  static constexpr int kMaxSide = 8192;
  static bool fits(int width, int height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }

  // Binds the drawing framebuffer (the multisampled one when there is one).
  void bind();
  // Resolves and reads the picture, top row first.
  Picture read();

 private:
  void fail(std::string why);
  void allocate();  // the storage of the three renderbuffers, at the picture's size

  std::string error_;
  int width_;
  int height_;
  int samples_;
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned drawFbo_ = 0;
  unsigned drawColour_ = 0;
  unsigned drawDepth_ = 0;
  unsigned readFbo_ = 0;
  unsigned readColour_ = 0;
};

}  // namespace ombrix::render
