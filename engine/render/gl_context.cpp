#include "engine/render/gl_context.h"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

#ifndef OMBRIX_DRI_DIR
#define OMBRIX_DRI_DIR "/usr/lib/i386-linux-gnu/dri"
#endif

namespace ombrix::render {
namespace {

// The software driver stays loaded for the life of the process: when EGL unloads it
// at eglTerminate, the leak checker can no longer name the blocks it keeps, and the
// pictures do not depend on which thread count a later context asks for.
void keepDriverLoaded() {
  // A static local runs its initialiser once, on the first call, even when threads race. A failed
  // load is not reported, and the constructor goes on to EGL all the same.
  static const bool loaded = [] {
    const char* dirs = std::getenv("LIBGL_DRIVERS_PATH");
    std::string path = std::string(dirs && *dirs ? dirs : OMBRIX_DRI_DIR) + "/swrast_dri.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    if (!handle) handle = dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    return handle != nullptr;
  }();
  (void)loaded;
}

}  // namespace

GlContext::GlContext(int width, int height, bool multisample)
    : width_(width), height_(height), samples_(multisample ? 4 : 1) {
  if (!fits(width, height)) {
    fail("picture size " + std::to_string(width) + " x " + std::to_string(height) + " out of range");
    return;
  }
  // The software rasteriser draws the same picture whatever the machine has, as long
  // as it is the one chosen; a caller's own choice stands.
  setenv("GALLIUM_DRIVER", "llvmpipe", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  keepDriverLoaded();

  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    fail("EGL has no surfaceless platform");
    return;
  }
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    fail("EGL display not initialised");
    return;
  }
  display_ = display;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    fail("EGL does not offer OpenGL");
    return;
  }
  const EGLint configWanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  if (!eglChooseConfig(display, configWanted, &config, 1, &configs) || configs < 1) config = nullptr;
  // clang-format off
  const EGLint contextWanted[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  // clang-format on
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextWanted);
  if (context == EGL_NO_CONTEXT) {
    fail("no OpenGL 4.5 core context");
    return;
  }
  context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    fail("context not made current");
    return;
  }

  // The engine's projections clip depth to 0..1, as the host's platform does: the
  // rasteriser is told so once, for every frame this context draws.
  if (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control")) {
    fail("the OpenGL driver cannot clip depth to 0..1 (no clip control)");
    return;
  }
  glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  if (samples_ > maxSamples) samples_ = maxSamples > 1 ? maxSamples : 1;

  glGenFramebuffers(1, &readFbo_);
  glGenRenderbuffers(1, &readColour_);
  glGenFramebuffers(1, &drawFbo_);
  glGenRenderbuffers(1, &drawColour_);
  glGenRenderbuffers(1, &drawDepth_);
  allocate();
  glBindFramebuffer(GL_FRAMEBUFFER, readFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, readColour_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, drawColour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, drawDepth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    fail("framebuffer incomplete");
    return;
  }
  glViewport(0, 0, width, height);
}

void GlContext::allocate() {
  glBindRenderbuffer(GL_RENDERBUFFER, readColour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, drawColour_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_ > 1 ? samples_ : 0, GL_RGBA8, width_, height_);
  glBindRenderbuffer(GL_RENDERBUFFER, drawDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_ > 1 ? samples_ : 0, GL_DEPTH24_STENCIL8, width_, height_);
}

bool GlContext::resize(int width, int height) {
  if (!ok() || !fits(width, height)) return false;
  if (width == width_ && height == height_) return true;
  width_ = width;
  height_ = height;
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  // The attachments stay: a renderbuffer given new storage keeps its place in its
  // framebuffer.
  allocate();
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  glViewport(0, 0, width, height);
  return true;
}

GlContext::~GlContext() {
  if (context_) {
    EGLDisplay display = display_;
    // Object names belong to a context, so deleting them while another is current would hit that
    // one's objects. When this is skipped, they go with the context as it is destroyed.
    if (eglGetCurrentContext() == context_) {
      GLuint fbos[] = {drawFbo_, readFbo_};
      GLuint rbos[] = {drawColour_, drawDepth_, readColour_};
      glDeleteFramebuffers(2, fbos);
      glDeleteRenderbuffers(3, rbos);
    }
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context_);
  }
  // The display is left initialised: EGL keeps one per process and hands the same
  // one to the next context, so terminating it here would only reload the driver.
}

void GlContext::fail(std::string why) {
  // The first reason is kept, so a later failure cannot cover the cause.
  if (error_.empty()) error_ = std::move(why);
}

std::string GlContext::driver() const {
  if (!ok()) return {};
  auto text = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
  };
  return text(GL_RENDERER) + " / " + text(GL_VERSION);
}

void GlContext::bind() {
  if (!ok()) return;
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
}

Picture GlContext::read() {
  Picture picture;
  if (!ok()) return picture;
  picture.width = width_;
  picture.height = height_;
  picture.rgba.resize(size_t(width_) * size_t(height_) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, drawFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFbo_);
  // glReadPixels cannot read a multisampled framebuffer, so the blit resolves the samples first; a
  // resolve needs source and target rectangles of equal size.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> bottomUp(picture.rgba.size());
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const size_t row = size_t(width_) * 4;
  // OpenGL returns the bottom row first, while a picture starts at the top: with a height of 3,
  // row 0 is copied from row 2.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&picture.rgba[size_t(y) * row], &bottomUp[size_t(height_ - 1 - y) * row], row);
  // Restores the framebuffer that bind selects, so drawing can go on after a read.
  glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
  return picture;
}

}  // namespace ombrix::render
