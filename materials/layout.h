// The material cache's records: the MaterialRecord that the engine reads in place
// through a MaterialHandle, the EditData the editor stores, and the cache's RunData,
// whose shaderCallback the engine finds through a record's owner field.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/engine_link.h"
#include "framework/host_abi.h"
#include "framework/layout.h"
#include "framework/params.h"
#include "images/images.h"

namespace ombrix::materials {

// The cache's identifier: the engine knows a material cache among the host's objects by it.
inline constexpr uint32_t kIdentifier = 0x49524D41;  // 'IRMA'

// ---- Enumerations: the stored numbers are the positions of the editor's labels -----

enum class MaterialType : int16_t {
  Solid = 0,
  Solid2Layers = 1,
  LightMap = 2,
  LightMapAdd = 3,
  LightMapM2 = 4,
  LightMapM4 = 5,
  LightMapLighting = 6,
  LightMapLightingM2 = 7,
  LightMapLightingM4 = 8,
  DetailMap = 9,
  SphereMap = 10,
  Reflection2Layers = 11,
  TransparentAdd = 12,
  TransparentAlpha = 13,
  TransparentAlphaRef = 14,
  TransparentVertexAlpha = 15,
  TransparentReflection2Layers = 16,
  NormalMapSolid = 17,
  NormalMapTransparentAdd = 18,
  NormalMapTransparentVertexAlpha = 19,
  ParallaxMapSolid = 20,
  ParallaxMapTransparentAdd = 21,
  ParallaxMapTransparentVertexAlpha = 22,
  OneTextureBlend = 23,
};

enum class LinearFilter : int16_t { Bilinear = 0, Trilinear = 1, Neither = 2 };

enum class TextureWrap : int16_t { Repeat = 0, Clamp = 1, ClampToEdge = 2, ClampToBorder = 3, Mirror = 4 };

// The render target size field holds the exponent n itself (2^n x 2^n pixels); the
// editor's list "2x2" ... "2048x2048" stores its position + 1.
inline constexpr int16_t kRenderTargetSizeMin = 1;    // 2x2
inline constexpr int16_t kRenderTargetSizeMax = 11;   // 2048x2048
inline constexpr int16_t kRenderTargetSizeDefault = 9;  // 512x512

enum class ZBufferMode : int16_t {
  Off = 0,
  LessEqual = 1,
  Equal = 2,
  Less = 3,
  NotEqual = 4,
  GreaterEqual = 5,
  Greater = 6,
  Always = 7,
};

// Positions in the list, not bit sets.
enum class AntiAliasingMode : int16_t {
  Off = 0,
  Simple = 1,
  Quality = 2,
  LineSmooth = 3,
  SimpleAndLineSmooth = 4,
  QualityAndLineSmooth = 5,
  PointSmooth = 6,
  SimpleAndPointSmooth = 7,
  QualityAndPointSmooth = 8,
  FullBasic = 9,
  AlphaToCoverage = 10,
};

enum class VertexColourMode : int16_t {
  None = 0,
  Diffuse = 1,
  Ambient = 2,
  DiffuseAndAmbient = 3,
  Emissive = 4,
  Specular = 5,
};

enum class VertexShaderTarget : int16_t { V1_1 = 0, V2_0 = 1, V2_0a = 2, V3_0 = 3 };

enum class PixelShaderTarget : int16_t {
  P1_1 = 0,
  P1_2 = 1,
  P1_3 = 2,
  P1_4 = 3,
  P2_0 = 4,
  P2_0a = 5,
  P2_0b = 6,
  P3_0 = 7,
};

// The stored number of an enumerator.
template <class E>
constexpr int16_t stored(E value) {
  return static_cast<int16_t>(value);
}

inline constexpr int kSlotCount = 4;

// Text fields: at most size - 1 characters and the terminating zero.
inline constexpr size_t kNameSize = 128;
inline constexpr size_t kPathSize = 260;
inline constexpr size_t kEntryPointSize = 128;

// Colours as the host encodes them.
inline constexpr uint32_t kWhite = 0x00FFFFFF;

// ---- MaterialRecord ------------------------------------------------------------

// One material. The engine reads it in place through its MaterialHandle (the record's
// address), so every setting change is a plain write here. Slot arrays hold one element
// per texture slot, First first.
struct MaterialRecord {
  char name[kNameSize];                    // 0x000
  int32_t index;                           // 0x080, own position in the list; written, never read
  int16_t materialType;                    // 0x084, MaterialType
  uint8_t reserved086[2];
  float typeDataOne;                       // 0x088
  float typeDataTwo;                       // 0x08C
  uint8_t renderTarget[kSlotCount];        // 0x090, 1 = the slot is a render target
  int16_t renderTargetSizeExponent[kSlotCount];  // 0x094
  uint16_t textureImage[kSlotCount];       // 0x09C, host image id, 0 = none
  int16_t anisotropicFilter[kSlotCount];   // 0x0A4
  int16_t linearFilter[kSlotCount];        // 0x0AC, LinearFilter
  int16_t textureWrap[kSlotCount];         // 0x0B4, TextureWrap
  int16_t lodBias[kSlotCount];             // 0x0BC
  uint32_t ambientColour;                  // 0x0C4
  uint8_t backfaceCulling;                 // 0x0C8
  uint8_t reserved0C9[3];
  uint32_t diffuseColour;                  // 0x0CC
  uint32_t emissiveColour;                 // 0x0D0
  uint8_t fogEnable;                       // 0x0D4
  uint8_t gouraudShading;                  // 0x0D5
  uint8_t lighting;                        // 0x0D6
  uint8_t normalizeNormals;                // 0x0D7
  uint8_t pointCloud;                      // 0x0D8
  uint8_t reserved0D9[3];
  float shininess;                         // 0x0DC
  uint32_t specularColour;                 // 0x0E0
  float thickness;                         // 0x0E4
  uint8_t wireframe;                       // 0x0E8
  uint8_t reserved0E9;
  int16_t zBuffer;                         // 0x0EA, ZBufferMode
  uint8_t zWrite;                          // 0x0EC
  uint8_t reserved0ED;
  int16_t antiAliasing;                    // 0x0EE, AntiAliasingMode
  int16_t vertexColourMaterial;            // 0x0F0, VertexColourMode
  uint8_t colourMask[4];                   // 0x0F2, red, green, blue, alpha
  uint8_t frontfaceCulling;                // 0x0F6
  uint8_t usesShader;                      // 0x0F7
  char vertexShaderFile[kPathSize];        // 0x0F8
  char* vertexShaderText;                  // 0x1FC, owned heap copy, null = none (run time only)
  char vertexShaderEntryPoint[kEntryPointSize];  // 0x200
  int16_t vertexShaderTarget;              // 0x280, VertexShaderTarget
  char pixelShaderFile[kPathSize];         // 0x282
  uint8_t reserved386[2];
  char* pixelShaderText;                   // 0x388, owned heap copy, null = none (run time only)
  char pixelShaderEntryPoint[kEntryPointSize];  // 0x38C
  int16_t pixelShaderTarget;               // 0x40C, PixelShaderTarget
  uint8_t reserved40E[2];
  void* owner;                             // 0x410, RunData of the cache holding the record
};
OMBRIX_RECORD(MaterialRecord);

inline constexpr FieldInfo kMaterialRecordFields[] = {
  OMBRIX_FIELD_ROW(MaterialRecord, name,                     0x000, char[128]),
  OMBRIX_FIELD_ROW(MaterialRecord, index,                    0x080, int32_t),
  OMBRIX_FIELD_ROW(MaterialRecord, materialType,             0x084, int16_t),
  OMBRIX_FIELD_ROW(MaterialRecord, typeDataOne,              0x088, float),
  OMBRIX_FIELD_ROW(MaterialRecord, typeDataTwo,              0x08C, float),
  OMBRIX_FIELD_ROW(MaterialRecord, renderTarget,             0x090, uint8_t[4]),
  OMBRIX_FIELD_ROW(MaterialRecord, renderTargetSizeExponent, 0x094, int16_t[4]),
  OMBRIX_FIELD_ROW(MaterialRecord, textureImage,             0x09C, uint16_t[4]),
  OMBRIX_FIELD_ROW(MaterialRecord, anisotropicFilter,        0x0A4, int16_t[4]),
  OMBRIX_FIELD_ROW(MaterialRecord, linearFilter,             0x0AC, int16_t[4]),
  OMBRIX_FIELD_ROW(MaterialRecord, textureWrap,              0x0B4, int16_t[4]),
  OMBRIX_FIELD_ROW(MaterialRecord, lodBias,                  0x0BC, int16_t[4]),
  OMBRIX_FIELD_ROW(MaterialRecord, ambientColour,            0x0C4, uint32_t),
  OMBRIX_FIELD_ROW(MaterialRecord, backfaceCulling,          0x0C8, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, diffuseColour,            0x0CC, uint32_t),
  OMBRIX_FIELD_ROW(MaterialRecord, emissiveColour,           0x0D0, uint32_t),
  OMBRIX_FIELD_ROW(MaterialRecord, fogEnable,                0x0D4, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, gouraudShading,           0x0D5, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, lighting,                 0x0D6, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, normalizeNormals,         0x0D7, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, pointCloud,               0x0D8, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, shininess,                0x0DC, float),
  OMBRIX_FIELD_ROW(MaterialRecord, specularColour,           0x0E0, uint32_t),
  OMBRIX_FIELD_ROW(MaterialRecord, thickness,                0x0E4, float),
  OMBRIX_FIELD_ROW(MaterialRecord, wireframe,                0x0E8, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, zBuffer,                  0x0EA, int16_t),
  OMBRIX_FIELD_ROW(MaterialRecord, zWrite,                   0x0EC, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, antiAliasing,             0x0EE, int16_t),
  OMBRIX_FIELD_ROW(MaterialRecord, vertexColourMaterial,     0x0F0, int16_t),
  OMBRIX_FIELD_ROW(MaterialRecord, colourMask,               0x0F2, uint8_t[4]),
  OMBRIX_FIELD_ROW(MaterialRecord, frontfaceCulling,         0x0F6, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, usesShader,               0x0F7, uint8_t),
  OMBRIX_FIELD_ROW(MaterialRecord, vertexShaderFile,         0x0F8, char[260]),
  OMBRIX_FIELD_ROW(MaterialRecord, vertexShaderText,         0x1FC, char*),
  OMBRIX_FIELD_ROW(MaterialRecord, vertexShaderEntryPoint,   0x200, char[128]),
  OMBRIX_FIELD_ROW(MaterialRecord, vertexShaderTarget,       0x280, int16_t),
  OMBRIX_FIELD_ROW(MaterialRecord, pixelShaderFile,          0x282, char[260]),
  OMBRIX_FIELD_ROW(MaterialRecord, pixelShaderText,          0x388, char*),
  OMBRIX_FIELD_ROW(MaterialRecord, pixelShaderEntryPoint,    0x38C, char[128]),
  OMBRIX_FIELD_ROW(MaterialRecord, pixelShaderTarget,        0x40C, int16_t),
  OMBRIX_FIELD_ROW(MaterialRecord, owner,                    0x410, void*),
};
static_assert(fieldsEnd<MaterialRecord>(kMaterialRecordFields, 1044));
static_assert(sizeof(MaterialRecord) == offsetof(MaterialRecord, owner) + sizeof(void*));

// ---- EditData ------------------------------------------------------------------

// The editor stores `count` records one after the other from offset 0x1C; the declared
// size holds one. Reach record i through storedRecord(), never through records[i].
struct MaterialsEditData {
  uint8_t header[20];        // 0x00, the host's header of extension edit data
  int32_t count;             // 0x14, number of stored materials
  uint32_t reserved18;       // 0x18, the editor's; not read at run time
  MaterialRecord records[1]; // 0x1C, material 0 first
};
OMBRIX_RECORD(MaterialsEditData);

inline constexpr FieldInfo kEditDataFields[] = {
  OMBRIX_FIELD_ROW(MaterialsEditData, header,     0x00, uint8_t[20]),
  OMBRIX_FIELD_ROW(MaterialsEditData, count,      0x14, int32_t),
  OMBRIX_FIELD_ROW(MaterialsEditData, reserved18, 0x18, uint32_t),
  OMBRIX_RECORD_ROW(MaterialsEditData, records,   0x1C, MaterialRecord[1], kMaterialRecordFields),
};
static_assert(fieldsEnd<MaterialsEditData>(kEditDataFields, 1072));

// Stored record i of an EditData holding at least i + 1 records.
inline MaterialRecord* storedRecord(MaterialsEditData& edit, int32_t i) {
  auto* first = reinterpret_cast<uint8_t*>(&edit) + offsetof(MaterialsEditData, records);
  return reinterpret_cast<MaterialRecord*>(first + size_t(i) * sizeof(MaterialRecord));
}

// ---- The material list ---------------------------------------------------------

// A MaterialHandle is the address of a record, and nodes and the engine keep it. So
// that no handle ever points at freed or moved memory while the cache lives, every
// record has storage of its own (adding never moves a record; removing shifts the
// list of addresses, not the records), and a removed record's storage, no longer in
// the list, is kept until the cache is destroyed.
class MaterialList {
 public:
  int32_t count() const { return static_cast<int32_t>(live_.size()); }
  // The record at that position, null when the index is not one.
  MaterialRecord* at(int32_t index) const {
    return index >= 0 && index < count() ? live_[size_t(index)].get() : nullptr;
  }
  // A new zero-filled record at the end.
  MaterialRecord& append();
  // Takes the record out of the list (the later ones move down one position) and
  // keeps its storage until the list is destroyed.
  void remove(int32_t index);

 private:
  std::vector<std::unique_ptr<MaterialRecord>> live_;
  // Removed records, oldest first: no longer the cache's materials, still readable.
  std::vector<std::unique_ptr<MaterialRecord>> removed_;
};

// ---- RunData -------------------------------------------------------------------

struct MaterialsRunData {
  HostHeader host;                          // 0
  uint8_t hostArea[360 - sizeof(HostHeader)];
  ParamCursor* cursor;                      // 360
  ShaderConstantsCallback shaderCallback;   // 364, read by the engine; set at creation
  void* callbackEngine;                     // 368, engine of the last shader-constants callback
  int32_t constantContext;                  // 372, its opaque context, handed back with 40 and 41
  int32_t callbackMaterialIndex;            // 376
  int32_t callbackNodeFixedValue;           // 380
  void* textureEngine;                      // 384, named by the last texture-loading action
  images::LoadedImages* loadedImages;       // 388, ids the cache created for texture slots
  MaterialList* materials;                  // 392
};
OMBRIX_RECORD(MaterialsRunData);

inline constexpr FieldInfo kRunDataFields[] = {
  OMBRIX_FIELD_ROW(MaterialsRunData, cursor,                 360, ParamCursor*),
  OMBRIX_FIELD_ROW(MaterialsRunData, shaderCallback,         364, ShaderConstantsCallback),
  OMBRIX_FIELD_ROW(MaterialsRunData, callbackEngine,         368, void*),
  OMBRIX_FIELD_ROW(MaterialsRunData, constantContext,        372, int32_t),
  OMBRIX_FIELD_ROW(MaterialsRunData, callbackMaterialIndex,  376, int32_t),
  OMBRIX_FIELD_ROW(MaterialsRunData, callbackNodeFixedValue, 380, int32_t),
  OMBRIX_FIELD_ROW(MaterialsRunData, textureEngine,          384, void*),
  OMBRIX_FIELD_ROW(MaterialsRunData, loadedImages,           388, images::LoadedImages*),
  OMBRIX_FIELD_ROW(MaterialsRunData, materials,              392, MaterialList*),
};
static_assert(fieldsEnd<MaterialsRunData>(kRunDataFields, 396));
static_assert(offsetof(MaterialsRunData, cursor) == kCursorOffsetOfCacheWaterSky, "other plug-ins recognise our objects by the cursor there");

// ---- Host image information record ---------------------------------------------

// Filled by HSVC2_153; only the width and height are read. Left alone for an id the
// host does not know, so it starts zero-filled.
struct ImageInformation {
  uint8_t reserved0[12];
  int16_t width;   // 12
  int16_t height;  // 14
  uint8_t reserved16[16];
};
OMBRIX_RECORD(ImageInformation);
OMBRIX_FIELD(ImageInformation, width, 12, int16_t);
OMBRIX_FIELD(ImageInformation, height, 14, int16_t);
OMBRIX_SIZE(ImageInformation, 32);

}  // namespace ombrix::materials
