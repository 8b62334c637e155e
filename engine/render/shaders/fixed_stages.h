// The engine's own vertex and pixel stages: the fixed colours of a material (lighting,
// vertex colours, texture combining, fog). They speak the slots of the shader
// interface (engine/shaders/semantics.h), so that a material's pixel shader can run
// behind the fixed vertex stage (which feeds it the lit diffuse colour as COLOR0, the
// highlight as COLOR1 and the texture coordinates as TEXCOORD0 to 9) and a material's
// vertex shader in front of the fixed pixel stage (which takes its COLOR0, COLOR1 and
// TEXCOORD0).
#pragma once

namespace ombrix::render {

extern const char* const kFixedVertexStage;
extern const char* const kFixedPixelStage;

}  // namespace ombrix::render
