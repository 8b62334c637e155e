/*
 * Turns a stored material record into a plain DrawState that can be compared and applied without a
 * drawing API. The material type picks a row of a constant table, which gives the combine, its
 * scale and the blend; the other settings are cast, clamped or tested one by one, and the texture
 * slots are filled last. Stored numbers that select an enumeration value or a table row pass
 * through one range check, which appends to the caller's notes and substitutes a default, so a bad
 * value changes one setting and the rest of the record still counts. Nothing is kept between
 * calls.
 */
#include "engine/render/draw_state.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace ombrix::render {
namespace {

using materials::MaterialType;

// What each material type does with the texture slots and the picture. The normal and
// parallax map types draw as their base (the engine keeps no tangent space).
struct TypeRow {
  // Read only by the compile-time order check; drawState finds a row by its index, not by
  // searching for this value.
  MaterialType type;
  Combine combine;
  float scale;
  Blend blend;
};
// clang-format off
constexpr TypeRow kTypes[] = {
  // type                                           combine               scale  blend
  {MaterialType::Solid,                             Combine::Modulate,    1, Blend::Opaque},
  {MaterialType::Solid2Layers,                      Combine::TwoLayers,   1, Blend::Opaque},
  {MaterialType::LightMap,                          Combine::LightMap,    1, Blend::Opaque},
  {MaterialType::LightMapAdd,                       Combine::LightMapAdd, 1, Blend::Opaque},
  {MaterialType::LightMapM2,                        Combine::LightMap,    2, Blend::Opaque},
  {MaterialType::LightMapM4,                        Combine::LightMap,    4, Blend::Opaque},
  {MaterialType::LightMapLighting,                  Combine::LightMap,    1, Blend::Opaque},
  {MaterialType::LightMapLightingM2,                Combine::LightMap,    2, Blend::Opaque},
  {MaterialType::LightMapLightingM4,                Combine::LightMap,    4, Blend::Opaque},
  {MaterialType::DetailMap,                         Combine::Detail,      2, Blend::Opaque},
  {MaterialType::SphereMap,                         Combine::SphereMap,   1, Blend::Opaque},
  {MaterialType::Reflection2Layers,                 Combine::Reflection,  1, Blend::Opaque},
  {MaterialType::TransparentAdd,                    Combine::Modulate,    1, Blend::Add},
  {MaterialType::TransparentAlpha,                  Combine::Modulate,    1, Blend::Alpha},
  {MaterialType::TransparentAlphaRef,               Combine::Modulate,    1, Blend::AlphaTest},
  {MaterialType::TransparentVertexAlpha,            Combine::Modulate,    1, Blend::VertexAlpha},
  {MaterialType::TransparentReflection2Layers,      Combine::Reflection,  1, Blend::VertexAlpha},
  {MaterialType::NormalMapSolid,                    Combine::Modulate,    1, Blend::Opaque},
  {MaterialType::NormalMapTransparentAdd,           Combine::Modulate,    1, Blend::Add},
  {MaterialType::NormalMapTransparentVertexAlpha,   Combine::Modulate,    1, Blend::VertexAlpha},
  {MaterialType::ParallaxMapSolid,                  Combine::Modulate,    1, Blend::Opaque},
  {MaterialType::ParallaxMapTransparentAdd,         Combine::Modulate,    1, Blend::Add},
  {MaterialType::ParallaxMapTransparentVertexAlpha, Combine::Modulate,    1, Blend::VertexAlpha},
  {MaterialType::OneTextureBlend,                   Combine::Modulate,    1, Blend::Alpha},
};
// clang-format on
static_assert(std::size(kTypes) == size_t(MaterialType::OneTextureBlend) + 1);
// The stored type number is used directly as an index into kTypes, so row i must describe type i.
// Together with the size check above, a type added, dropped or moved in the enumeration without
// the same change here stops the build instead of drawing materials with a neighbour's row.
consteval bool typesInOrder() {
  for (size_t i = 0; i < std::size(kTypes); ++i)
    if (size_t(kTypes[i].type) != i) return false;
  return true;
}
static_assert(typesInOrder());

// A stored enumeration value, or the fallback with a note when it is none of them.
template <class E>
E enumerated(int32_t stored, int32_t count, E fallback, const char* what, Notes& notes) {
  // The cast is right only for enumerations numbered from 0 without gaps, with count equal to
  // their number of values; a caller's count must change along with its enumeration. Both ends are
  // tested because stored is signed: with a count of 8, 7 passes while 8 and -1 fall back.
  if (stored >= 0 && stored < count) return E(stored);
  notes.push_back(std::string(what) + " " + std::to_string(stored) + " unknown: drawn as the default");
  return fallback;
}

Sampling sampling(const materials::MaterialRecord& m, int slot, Notes& notes) {
  Sampling s;
  // Clamp and Clamp to Edge both stop at the edge texel.
  constexpr Wrap kWraps[] = {Wrap::Repeat, Wrap::ClampToEdge, Wrap::ClampToEdge, Wrap::ClampToBorder, Wrap::Mirror};
  // Five stored modes map onto four Wrap values, so the number goes through the table instead of a
  // cast: 2 gives ClampToEdge, 4 gives Mirror. The fallback 0 is an index too, and means Repeat.
  s.wrap = kWraps[size_t(enumerated(m.textureWrap[slot], int32_t(std::size(kWraps)), 0, "texture wrap", notes))];
  s.filter = enumerated(m.linearFilter[slot], 3, Filter::Bilinear, "linear filter", notes);
  // A stored 0 becomes 1, which means off. Out-of-range values are limited without a note.
  s.anisotropy = std::clamp<int>(m.anisotropicFilter[slot], 1, 16);
  // The stored bias counts eighths of a level: its whole range, -128 to 127, spans
  // the sampler's -16 to +16 levels.
  s.lodBias = float(m.lodBias[slot]) / 8.0f;
  return s;
}

}  // namespace

Colour hostColour(uint32_t encoded) {
  // Red sits in the lowest byte and the top byte is ignored: 0x00FF8000 gives r 0, g 128/255
  // (about 0.5) and b 1.
  return {float(encoded & 0xFF) / 255.0f, float((encoded >> 8) & 0xFF) / 255.0f, float((encoded >> 16) & 0xFF) / 255.0f,
          1.0f};
}

DrawState drawState(const materials::MaterialRecord* record, Notes& notes) {
  DrawState s;
  // No record is a normal case, not an error: the member defaults of DrawState are the answer and
  // no note is left.
  if (!record) return s;
  const materials::MaterialRecord& m = *record;
  // An unknown type falls back to row 0, Solid: modulated and opaque.
  const TypeRow& type =
      kTypes[size_t(enumerated(m.materialType, int32_t(std::size(kTypes)), 0, "material type", notes))];
  s.combine = type.combine;
  s.combineScale = type.scale;
  s.blend = type.blend;

  s.ambient = hostColour(m.ambientColour);
  s.diffuse = hostColour(m.diffuseColour);
  s.specular = hostColour(m.specularColour);
  s.emissive = hostColour(m.emissiveColour);
  // NaN, infinity, zero and negative values all end as 0, which means no highlight.
  s.shininess = std::isfinite(m.shininess) && m.shininess > 0 ? m.shininess : 0;
  s.lighting = m.lighting != 0;
  s.gouraud = m.gouraudShading != 0;
  s.normalizeNormals = m.normalizeNormals != 0;
  s.wireframe = m.wireframe != 0;
  s.pointCloud = m.pointCloud != 0;
  // The finite test comes first because clamp would let a NaN through. Infinity therefore gives 1,
  // not 64, while 0.25 is raised to 1 and 100 is cut to 64.
  s.thickness = std::isfinite(m.thickness) ? std::clamp(m.thickness, 1.0f, 64.0f) : 1.0f;
  s.cullBack = m.backfaceCulling != 0;
  s.cullFront = m.frontfaceCulling != 0;
  s.depth = enumerated(m.zBuffer, 8, DepthTest::LessEqual, "z buffer mode", notes);
  s.depthWrite = m.zWrite != 0;
  for (int c = 0; c < 4; ++c) s.colourMask[size_t(c)] = m.colourMask[c] != 0;
  s.fog = m.fogEnable != 0;

  using AA = materials::AntiAliasingMode;
  // The fallback sets both multisample and lineSmooth below, the same pair a default DrawState
  // has.
  const AA aa = enumerated(m.antiAliasing, 11, AA::SimpleAndLineSmooth, "anti aliasing mode", notes);
  // Simple, Quality and Full Basic all draw with the picture's samples.
  s.multisample = aa == AA::Simple || aa == AA::Quality || aa == AA::SimpleAndLineSmooth ||
                  aa == AA::QualityAndLineSmooth || aa == AA::SimpleAndPointSmooth || aa == AA::QualityAndPointSmooth ||
                  aa == AA::FullBasic || aa == AA::AlphaToCoverage;
  // Line and point smoothing are independent of multisampling: LineSmooth alone sets only this
  // flag, QualityAndLineSmooth sets both. No mode smooths lines and points together.
  s.lineSmooth = aa == AA::LineSmooth || aa == AA::SimpleAndLineSmooth || aa == AA::QualityAndLineSmooth;
  s.pointSmooth = aa == AA::PointSmooth || aa == AA::SimpleAndPointSmooth || aa == AA::QualityAndPointSmooth;
  s.alphaToCoverage = aa == AA::AlphaToCoverage;
  s.vertexColour = enumerated(m.vertexColourMaterial, 6, VertexColour::Diffuse, "vertex colour mode", notes);

  // Notes do not name the slot, so the same bad value in two slots leaves two identical lines.
  for (int slot = 0; slot < materials::kSlotCount; ++slot) {
    TextureSlot& t = s.slots[size_t(slot)];
    t.sampling = sampling(m, slot, notes);
    // A slot is either a render target or a host image. The field of the other kind keeps its
    // default 0, so a leftover image id in a render target slot never reaches the state.
    if (m.renderTarget[slot]) {
      t.renderTarget = true;
      const int exponent = std::clamp<int>(m.renderTargetSizeExponent[slot], materials::kRenderTargetSizeMin,
                                           materials::kRenderTargetSizeMax);
      // The size is stored as a power of two, so an exponent of 9 gives 512 pixels a side.
      // Clamping before the shift keeps a wild stored value from shifting out of range.
      t.renderTargetSize = 1 << exponent;
    } else {
      t.image = m.textureImage[slot];
    }
  }
  s.usesShader = m.usesShader != 0;
  return s;
}

// Starts from the default state, so depth test, depth writing, line smoothing and a thickness of 1
// come from DrawState's initialisers; changing those changes the debug lines too.
DrawState debugLineState() {
  DrawState s;
  s.lighting = false;
  s.cullBack = false;
  s.vertexColour = VertexColour::DiffuseAndAmbient;
  s.multisample = true;
  return s;
}

}  // namespace ombrix::render
