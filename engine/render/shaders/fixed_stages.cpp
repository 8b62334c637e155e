/*
 * Holds the GLSL text of the two stages that GlPrograms::linked puts in where a material brings no
 * shader of its own. The stages meet by location number, not by name, so an output moved in one
 * must move in the other and in the material shaders paired with it. The text is compiled at run
 * time: a mistake in it surfaces as a program's error, not when the engine is built.
 */
#include "engine/render/shaders/fixed_stages.h"

namespace ombrix::render {

// uVertexColour lets the vertex colour replace diffuse (1), ambient (2), both (3), emissive (4) or
// specular (5). uLight points towards the light: a dot product of 0.5 at intensity 0.8 gives d =
// 0.4, and no highlight arises where d is 0. The highlight travels apart from the lit colour so
// that textures do not darken it. Fog is 1 when clear: with start 10 and end 50, distance 20 gives
// 30 / 40 = 0.75; the 1e-3 prevents a division by zero when both are equal. Tangent and binormal
// are constants, as the mesh has none.
const char* const kFixedVertexStage = R"(#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
uniform mat4 uModel, uView, uProjection;
uniform mat3 uNormalMatrix;
uniform bool uNormalize, uLighting;
uniform int uVertexColour;
uniform vec4 uAmbient, uDiffuse, uSpecular, uEmissive;
uniform float uShininess, uAmbientLight, uLightIntensity, uFogStart, uFogEnd;
uniform vec3 uLight, uEye;
layout(location = 0) out vec4 vTexcoord0;
layout(location = 1) out vec4 vTexcoord1;
layout(location = 2) out vec4 vTexcoord2;
layout(location = 3) out vec4 vTexcoord3;
layout(location = 4) out vec4 vTexcoord4;
layout(location = 5) out vec4 vTexcoord5;
layout(location = 6) out vec4 vTexcoord6;
layout(location = 7) out vec4 vTexcoord7;
layout(location = 8) out vec4 vTexcoord8;
layout(location = 9) out vec4 vTexcoord9;
layout(location = 10) out vec4 vLit;
layout(location = 11) out vec4 vSpecular;
layout(location = 12) out vec4 vNormal0;
layout(location = 13) out vec4 vNormal1;
layout(location = 14) out vec4 vTangent;
layout(location = 15) out vec4 vBinormal;
layout(location = 16) out vec4 vFog;
layout(location = 20) flat out vec4 vLitFlat;
layout(location = 21) flat out vec4 vSpecularFlat;
layout(location = 22) out vec4 vColour;
layout(location = 23) out vec4 vSphereUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec4 eyeSpace = uView * world;
  gl_Position = uProjection * eyeSpace;
  // Normals scale with the node unless the material normalises them.
  vec3 n = uNormalMatrix * aNormal;
  if (uNormalize) n = normalize(n);
  vec4 ambient = uAmbient, diffuse = uDiffuse, specular = uSpecular, emissive = uEmissive;
  if (uVertexColour == 1 || uVertexColour == 3) diffuse = aColour;
  if (uVertexColour == 2 || uVertexColour == 3) ambient = aColour;
  if (uVertexColour == 4) emissive = aColour;
  if (uVertexColour == 5) specular = aColour;
  vec4 lit = diffuse;
  vec3 highlight = vec3(0.0);
  if (uLighting) {
    float d = max(dot(n, uLight), 0.0) * uLightIntensity;
    lit = vec4(emissive.rgb + ambient.rgb * uAmbientLight + diffuse.rgb * d, diffuse.a);
    if (uShininess > 0.0 && d > 0.0) {
      vec3 h = normalize(uLight + normalize(uEye - world.xyz));
      highlight = specular.rgb * pow(max(dot(normalize(n), h), 0.0), uShininess);
    }
  }
  vLit = lit;
  vLitFlat = lit;
  vSpecular = vec4(highlight, 1.0);
  vSpecularFlat = vec4(highlight, 1.0);
  vColour = aColour;
  vec4 uv = vec4(aUv, 0.0, 1.0);
  vTexcoord0 = uv; vTexcoord1 = uv; vTexcoord2 = uv; vTexcoord3 = uv; vTexcoord4 = uv;
  vTexcoord5 = uv; vTexcoord6 = uv; vTexcoord7 = uv; vTexcoord8 = uv; vTexcoord9 = uv;
  vNormal0 = vec4(n, 0.0);
  vNormal1 = vec4(0.0, 0.0, 0.0, 1.0);
  vTangent = vec4(0.0, 0.0, 0.0, 1.0);
  vBinormal = vec4(0.0, 0.0, 0.0, 1.0);
  vec3 viewNormal = normalize(mat3(uView) * normalize(n));
  vSphereUv = vec4(viewNormal.x * 0.5 + 0.5, 0.5 - viewNormal.y * 0.5, 0.0, 1.0);
  vFog = vec4(clamp((uFogEnd - length(eyeSpace.xyz)) / max(uFogEnd - uFogStart, 1e-3), 0.0, 1.0), 0.0, 0.0, 1.0);
}
)";

// An absent texture reads as white, so multiplying by it changes nothing. The highlight is added
// after the texture: lit 0.5, texture 0.5 and highlight 0.3 give 0.55. With uBlend 3 the alpha
// test uses the product of both alphas, so 0.6 * 0.8 = 0.48 is discarded. Fog comes last and
// covers the highlight too, but leaves alpha alone. Without uGouraud the flat inputs give the
// whole triangle one vertex's lighting.
const char* const kFixedPixelStage = R"(#version 450 core
layout(location = 0) in vec4 vTexcoord0;
layout(location = 10) in vec4 vLit;
layout(location = 11) in vec4 vSpecular;
layout(location = 16) in vec4 vFog;
layout(location = 20) flat in vec4 vLitFlat;
layout(location = 21) flat in vec4 vSpecularFlat;
layout(location = 22) in vec4 vColour;
layout(location = 23) in vec4 vSphereUv;
uniform sampler2D uTexture0, uTexture1, uTexture2, uTexture3;
uniform bool uHas0, uHas1;
uniform int uCombine, uBlend;
uniform float uCombineScale;
uniform bool uGouraud, uFog, uRoundPoints;
uniform vec4 uFogColour;
layout(location = 0) out vec4 fragColour;
vec4 layer0(vec2 uv) { return uHas0 ? texture(uTexture0, uv) : vec4(1.0); }
vec4 layer1(vec2 uv) { return uHas1 ? texture(uTexture1, uv) : vec4(1.0); }
void main() {
  if (uRoundPoints && length(gl_PointCoord - vec2(0.5)) > 0.5) discard;
  vec2 vUv = vTexcoord0.xy, sphereUv = vSphereUv.xy;
  vec4 t;
  if (uCombine == 1) t = mix(layer0(vUv), layer1(vUv), vColour.a);
  else if (uCombine == 2) t = layer0(vUv) * layer1(vUv) * uCombineScale;
  else if (uCombine == 3) t = layer0(vUv) + layer1(vUv);
  else if (uCombine == 4) t = layer0(vUv) * layer1(vUv) * uCombineScale;
  else if (uCombine == 5) t = layer0(sphereUv);
  else if (uCombine == 6) t = layer0(vUv) * layer1(sphereUv);
  else t = layer0(vUv);
  vec4 lit = uGouraud ? vLit : vLitFlat;
  vec3 highlight = uGouraud ? vSpecular.rgb : vSpecularFlat.rgb;
  vec4 c = vec4(lit.rgb * t.rgb + highlight, lit.a * t.a);
  if (uBlend == 3 && c.a < 0.5) discard;
  if (uBlend == 4) c.a = vColour.a;
  if (uFog) c.rgb = mix(uFogColour.rgb, c.rgb, vFog.x);
  fragColour = vec4(clamp(c.rgb, 0.0, 1.0), clamp(c.a, 0.0, 1.0));
}
)";

}  // namespace ombrix::render
