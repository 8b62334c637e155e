// The material cache's routines, by concern: the list (list.cpp), render state and the
// generic field rows (here), texture slots (textures.cpp), shaders and constants
// (shaders.cpp), creation and destruction (lifecycle.cpp).
//
// Every routine fetches its parameters first, the material index first of all, and
// only then tests them: an index that names no material makes an action do nothing, a
// condition false and an expression 0, 0.0 or the empty text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

#include "framework/ace.h"
#include "framework/engine_link.h"
#include "framework/params.h"
#include "materials/layout.h"

namespace ombrix::materials {

using Cache = MaterialsRunData;

// The material at that index of the cache's list, or null.
inline MaterialRecord* materialAt(Cache& c, int32_t index) { return c.materials->at(index); }

// ---- Texts ----------------------------------------------------------------------

// A host text that may be absent reads as empty.
inline std::string_view textOf(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

// A text field up to its zero, never past the field.
template <size_t N>
std::string_view fieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// Names: a text longer than the field holds is cut to its first N - 1 characters, so
// that adding a material always adds one (a refused add would shift every later index
// the game counts on).
template <size_t N>
void copyCut(char (&field)[N], std::string_view text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}

// Paths and entry points: a text that does not fit is refused, since a cut one names
// another file or function. True when copied.
template <size_t N>
bool copyIfFits(char (&field)[N], std::string_view text) {
  if (text.size() > N - 1) return false;
  copyCut(field, text);
  return true;
}

// Shader texts: separate heap copies owned by their record. A copy is held here until
// the record takes it (release()), so that an action makes every copy it needs before it
// changes anything: one that runs out of memory leaves the record as it was.
using TextCopy = std::unique_ptr<char[]>;
TextCopy heapCopy(std::string_view text);
void releaseText(char*& text);

// ---- Field selectors ------------------------------------------------------------

// Names one field of a record, or one element of a slot or channel array, for the
// generic rows below: At<&MaterialRecord::zBuffer>, At<&MaterialRecord::lodBias, 2>.
template <auto Member, int Element = -1>
struct At {
  static auto& of(MaterialRecord& m) {
    if constexpr (Element < 0) {
      return m.*Member;
    } else {
      return (m.*Member)[Element];
    }
  }
  using Type = std::remove_cvref_t<decltype(of(std::declval<MaterialRecord&>()))>;
};

namespace field {
using MaterialType = At<&MaterialRecord::materialType>;
using TypeDataOne = At<&MaterialRecord::typeDataOne>;
using TypeDataTwo = At<&MaterialRecord::typeDataTwo>;
// clang-format off
template <int S> using RenderTarget = At<&MaterialRecord::renderTarget, S>;
template <int S> using RenderTargetSize = At<&MaterialRecord::renderTargetSizeExponent, S>;
template <int S> using AnisotropicFilter = At<&MaterialRecord::anisotropicFilter, S>;
template <int S> using LinearFilter = At<&MaterialRecord::linearFilter, S>;
template <int S> using TextureWrap = At<&MaterialRecord::textureWrap, S>;
template <int S> using LodBias = At<&MaterialRecord::lodBias, S>;
// clang-format on
using AmbientColour = At<&MaterialRecord::ambientColour>;
using DiffuseColour = At<&MaterialRecord::diffuseColour>;
using SpecularColour = At<&MaterialRecord::specularColour>;
using EmissiveColour = At<&MaterialRecord::emissiveColour>;
using Shininess = At<&MaterialRecord::shininess>;
using Thickness = At<&MaterialRecord::thickness>;
using AntiAliasing = At<&MaterialRecord::antiAliasing>;
using VertexColourMaterial = At<&MaterialRecord::vertexColourMaterial>;
using RedMask = At<&MaterialRecord::colourMask, 0>;
using GreenMask = At<&MaterialRecord::colourMask, 1>;
using BlueMask = At<&MaterialRecord::colourMask, 2>;
using AlphaMask = At<&MaterialRecord::colourMask, 3>;
using FrontfaceCulling = At<&MaterialRecord::frontfaceCulling>;
using BackfaceCulling = At<&MaterialRecord::backfaceCulling>;
using Fog = At<&MaterialRecord::fogEnable>;
using GouraudShading = At<&MaterialRecord::gouraudShading>;
using Lighting = At<&MaterialRecord::lighting>;
using NormalizeNormals = At<&MaterialRecord::normalizeNormals>;
using PointCloud = At<&MaterialRecord::pointCloud>;
using Wireframe = At<&MaterialRecord::wireframe>;
using ZWrite = At<&MaterialRecord::zWrite>;
using ZBuffer = At<&MaterialRecord::zBuffer>;
using UsesShader = At<&MaterialRecord::usesShader>;
using VertexShaderTarget = At<&MaterialRecord::vertexShaderTarget>;
using PixelShaderTarget = At<&MaterialRecord::pixelShaderTarget>;
}  // namespace field

// ---- Generic field rows (one routine serves every row of its shape) ---------------

// The field = a value fixed by the row (a switch's On or Off, a mode of a list).
template <class F, int Value>
void setTo(Cache& c, ActionParams& in) {
  if (MaterialRecord* m = materialAt(c, in.integer())) F::of(*m) = static_cast<typename F::Type>(Value);
}

// A switch by number: any non-zero value is on.
template <class F>
void setSwitch(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  const int32_t value = in.integer();
  if (MaterialRecord* m = materialAt(c, index)) F::of(*m) = value != 0 ? 1 : 0;
}

// A mode by number, clamped into the list's range.
template <class F, int Low, int High>
void setClamped(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  const int32_t value = in.integer();
  if (MaterialRecord* m = materialAt(c, index)) F::of(*m) = static_cast<typename F::Type>(std::clamp(value, Low, High));
}

// An integer taken unchanged, truncated to the field's 16 bits.
template <class F>
void setTruncated(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  const int32_t value = in.integer();
  if (MaterialRecord* m = materialAt(c, index)) F::of(*m) = static_cast<typename F::Type>(value);
}

template <class F>
void setDecimal(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  const float value = in.decimal();
  if (MaterialRecord* m = materialAt(c, index)) F::of(*m) = value;
}

// A colour is not fetched: after the index, it is the routine's second parameter word,
// in the host's colour encoding, stored unchanged.
template <class F>
void setColour(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  if (MaterialRecord* m = materialAt(c, index)) F::of(*m) = static_cast<uint32_t>(in.colour());
}

template <class F>
bool isSet(Cache& c, ActionParams& in) {
  MaterialRecord* m = materialAt(c, in.integer());
  return m != nullptr && F::of(*m) != 0;
}

// Integer expressions: 16-bit fields are sign-extended, colours handed back as their bits.
template <class F>
int32_t readInteger(Cache& c, ExpressionParams& in) {
  MaterialRecord* m = materialAt(c, in.integer());
  return m != nullptr ? static_cast<int32_t>(F::of(*m)) : 0;
}

template <class F>
float readDecimal(Cache& c, ExpressionParams& in) {
  MaterialRecord* m = materialAt(c, in.integer());
  return m != nullptr ? F::of(*m) : 0.0f;
}

// ---- The material list (list.cpp) ---------------------------------------------------

// A material as Add New Material makes it: zero, then the material defaults.
void setDefaults(MaterialRecord& m, int32_t index, void* owner);

void addMaterial(Cache& c, ActionParams& in);
void copyMaterial(Cache& c, ActionParams& in);
void removeMaterial(Cache& c, ActionParams& in);
void setName(Cache& c, ActionParams& in);

// The handle is the record's address as a signed 32-bit value; above 2 GiB it reads as
// negative, so only -1 means "no such material", and no record can start there. Inline:
// games ask for it every frame, and it is only a lookup.
static_assert(alignof(MaterialRecord) >= 2, "a record's address is never the -1 of a missing material");
inline int32_t getMaterial(Cache& c, ExpressionParams& in) {
  const MaterialRecord* m = materialAt(c, in.integer());
  return m != nullptr ? ref(m) : -1;
}
int32_t materialCount(Cache& c);
int32_t materialsIndex(Cache& c, ExpressionParams& in);
TextResult materialsName(Cache& c, ExpressionParams& in);

// ---- Texture slots (textures.cpp) -------------------------------------------------

void loadSlotFromFile(Cache& c, ActionParams& in, int slot);
void loadSlotFromSurface(Cache& c, ActionParams& in, int slot);
int32_t slotImageSize(Cache& c, ExpressionParams& in, int slot, bool height);

template <int S>
void loadFromFile(Cache& c, ActionParams& in) {
  loadSlotFromFile(c, in, S);
}
template <int S>
void loadFromSurface(Cache& c, ActionParams& in) {
  loadSlotFromSurface(c, in, S);
}
template <int S>
int32_t slotWidth(Cache& c, ExpressionParams& in) {
  return slotImageSize(c, in, S, false);
}
template <int S>
int32_t slotHeight(Cache& c, ExpressionParams& in) {
  return slotImageSize(c, in, S, true);
}

// Frees the image of that slot when the cache created it and no slot of another listed
// material (nor another slot of this one) still names it; the slot then reads 0.
void releaseSlotImage(Cache& c, MaterialRecord& m, int slot);

// EnumElts: the texture-slot ids of every stored material, slot by slot.
int32_t enumerateStoredImages(void* editData, EnumRoutine enumerate, EnumRoutine undo, int32_t pass1, int32_t pass2);

// ---- Shaders and constants (shaders.cpp) ------------------------------------------

// The engine calls this while it draws with one of the cache's materials.
int32_t OMBRIX_CDECL shaderConstantsCallback(void* block);
bool onSetShaderConstants(Cache& c, ActionParams& in);

void loadShaderStrings(Cache& c, ActionParams& in);
void loadVertexShaderFile(Cache& c, ActionParams& in);
void loadPixelShaderFile(Cache& c, ActionParams& in);
void setVertexEntryPoint(Cache& c, ActionParams& in);
void setPixelEntryPoint(Cache& c, ActionParams& in);

TextResult loadedVertexShader(Cache& c, ExpressionParams& in);
TextResult loadedPixelShader(Cache& c, ExpressionParams& in);
TextResult vertexEntryPoint(Cache& c, ExpressionParams& in);
TextResult pixelEntryPoint(Cache& c, ExpressionParams& in);
int32_t callbackMaterialIndex(Cache& c);
int32_t callbackNodeFixedValue(Cache& c);

// The constant actions, vertex (40) or pixel (41) by the command.
void sendConstantFloats(Cache& c, ActionParams& in, EngineCommand code, int count);
void sendConstantMatrixText(Cache& c, ActionParams& in, EngineCommand code);
void sendConstantMatrixAddress(Cache& c, ActionParams& in, EngineCommand code);
void sendConstantCustom(Cache& c, ActionParams& in, EngineCommand code);

template <EngineCommand Code, int Count>
void constantFloats(Cache& c, ActionParams& in) {
  sendConstantFloats(c, in, Code, Count);
}
template <EngineCommand Code>
void constantMatrixText(Cache& c, ActionParams& in) {
  sendConstantMatrixText(c, in, Code);
}
template <EngineCommand Code>
void constantMatrixAddress(Cache& c, ActionParams& in) {
  sendConstantMatrixAddress(c, in, Code);
}
template <EngineCommand Code>
void constantCustom(Cache& c, ActionParams& in) {
  sendConstantCustom(c, in, Code);
}

// ---- Creation and destruction (lifecycle.cpp) -------------------------------------

void create(void* runData, void* editData, CreateInfo& info);
void handle(void* runData);
void destroy(void* runData);

// ---- Shader-constant texts (shaders.cpp) --------------------------------------------

// Reading the texts of the shader-constant actions: comma-separated decimal values.

// The matrix forms send exactly this many floats.
inline constexpr size_t kMatrixFloats = 16;

// Reads values front to back into out, at most `limit` of them, and returns how many.
// A value is the text up to the next comma (which is consumed) or to the end; an
// empty field between two commas is 0, an empty remainder after the last comma is no
// value. Each value is the standard decimal text-to-double conversion of its field
// (leading blanks skipped, the longest numeric prefix, 0 when there is none), narrowed
// to a float. A null text holds no value.
size_t readConstantValues(const char* text, float* out, size_t limit);

// How many values readConstantValues finds in the whole text: every comma-terminated
// field, and the remainder after the last comma when it is not empty.
size_t countConstantValues(const char* text);

// Every value of a Custom constant text, in a heap array of its own that lives as long
// as the result: as many values as the text holds, possibly none (values then points at
// storage for one float that holds nothing).
struct CustomValues {
  std::unique_ptr<float[]> values;
  size_t count = 0;
};
CustomValues readCustomValues(const char* text);

}  // namespace ombrix::materials
