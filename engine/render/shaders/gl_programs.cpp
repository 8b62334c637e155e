/*
 * Links a shader pair when its program id first comes up, keeps the result in a map, and refreshes
 * the uniform buffers when the constants' revision differs. GlPrograms::use drives the order:
 * linked, then bind and the caller's prepare for a new program, then upload. A failed link stays
 * in the map with name 0 and its error, so it is not tried again.
 */
#include "engine/render/shaders/gl_programs.h"

#include <epoxy/gl.h>

#include "engine/render/shaders/fixed_stages.h"

namespace ombrix::render {
namespace {

GLuint block(GLsizeiptr bytes) {
  // The 0 returned here makes upload skip the stage and bind clear its binding point.
  if (bytes <= 0) return 0;
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_UNIFORM_BUFFER, buffer);
  glBufferData(GL_UNIFORM_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
  return buffer;
}

}  // namespace

unsigned compileGlStage(unsigned kind, const char* text, std::string& error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = log;
  }
  return shader;
}

GlPrograms::~GlPrograms() {
  for (auto& [id, l] : programs_) {
    if (l.name) glDeleteProgram(l.name);
    if (l.vertexBlock) glDeleteBuffers(1, &l.vertexBlock);
    if (l.pixelBlock) glDeleteBuffers(1, &l.pixelBlock);
  }
  if (fixedVertex_) glDeleteShader(fixedVertex_);
  if (fixedPixel_) glDeleteShader(fixedPixel_);
}

GlPrograms::Linked& GlPrograms::linked(const shaders::Program& program) {
  // References into a std::map survive later insertions, so the entry handed out stays valid while
  // other programs are linked.
  auto [it, added] = programs_.try_emplace(program.id);
  Linked& l = it->second;
  if (!added) return l;
  ++links_;
  std::string error;
  if (!fixedVertex_) fixedVertex_ = compileGlStage(GL_VERTEX_SHADER, kFixedVertexStage, error);
  if (!fixedPixel_) fixedPixel_ = compileGlStage(GL_FRAGMENT_SHADER, kFixedPixelStage, error);
  l.fixedVertex = program.vertex == nullptr;
  l.fixedPixel = program.pixel == nullptr;
  GLuint vertex = l.fixedVertex ? fixedVertex_ : compileGlStage(GL_VERTEX_SHADER, program.vertex->glsl.c_str(), error);
  GLuint pixel = l.fixedPixel ? fixedPixel_ : compileGlStage(GL_FRAGMENT_SHADER, program.pixel->glsl.c_str(), error);
  GLuint name = glCreateProgram();
  glAttachShader(name, vertex);
  glAttachShader(name, pixel);
  glLinkProgram(name);
  // Detaching lets the deletes below free the material's shaders at once; an attached shader would
  // only be marked. The fixed stages are kept for the next link.
  glDetachShader(name, vertex);
  glDetachShader(name, pixel);
  if (!l.fixedVertex) glDeleteShader(vertex);
  if (!l.fixedPixel) glDeleteShader(pixel);
  GLint ok = 0;
  glGetProgramiv(name, GL_LINK_STATUS, &ok);
  if (!ok || !error.empty()) {
    if (error.empty()) {
      char log[2048] = {};
      glGetProgramInfoLog(name, sizeof log, nullptr, log);
      error = log;
    }
    glDeleteProgram(name);
    l.error = error;
    return l;
  }
  l.name = name;
  l.vertexBlock = block(GLsizeiptr(program.vertexConstants.size()));
  l.pixelBlock = block(GLsizeiptr(program.pixelConstants.size()));
  return l;
}

void GlPrograms::bind(const Linked& l) {
  glUseProgram(l.name);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, l.vertexBlock);
  glBindBufferBase(GL_UNIFORM_BUFFER, 1, l.pixelBlock);
}

void GlPrograms::upload(const shaders::Program& program, Linked& l) {
  // Comes before the revision check, because a draw needs its program and blocks bound even when
  // the constants are unchanged.
  bind(l);
  if (l.uploaded == program.revision) return;
  if (l.vertexBlock) {
    glBindBuffer(GL_UNIFORM_BUFFER, l.vertexBlock);
    // The buffer got its size at link time, so a program's constants must not grow while its id
    // lives: OpenGL rejects a write past the end.
    glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(program.vertexConstants.size()), program.vertexConstants.data());
  }
  if (l.pixelBlock) {
    glBindBuffer(GL_UNIFORM_BUFFER, l.pixelBlock);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(program.pixelConstants.size()), program.pixelConstants.data());
  }
  l.uploaded = program.revision;
}

}  // namespace ombrix::render
