// The material cache's records: the MaterialRecord that the engine reads in place
// through a MaterialHandle, the EditData the editor stores, and the cache's RunData,
// whose shaderCallback the engine finds through a record's owner field; then the
// editor's property sheet over them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "framework/engine_link.h"
#include "framework/host_abi.h"
#include "framework/layout.h"
#include "framework/params.h"
#include "framework/properties.h"
#include "images/images.h"

namespace ombrix::materials {

// The object constants the host reads; the engine knows a material cache among the
// host's objects by its identifier.
inline constexpr uint32_t kIdentifier = 0x49524D41;  // 'IRMA'
inline constexpr uint32_t kObjectFlags = 0x901;
inline constexpr int32_t kHandleResult = 1;  // the handler has no per-frame work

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
// clang-format off
inline constexpr int16_t kRenderTargetSizeMin = 1;    // 2x2
inline constexpr int16_t kRenderTargetSizeMax = 11;   // 2048x2048
// clang-format on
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
  // clang-format off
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
  // clang-format on
};
OMBRIX_RECORD(MaterialRecord);

// clang-format off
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
// clang-format on
static_assert(fieldsEnd<MaterialRecord>(kMaterialRecordFields, 1044));
static_assert(sizeof(MaterialRecord) == offsetof(MaterialRecord, owner) + sizeof(void*));

// ---- EditData ------------------------------------------------------------------

// The editor stores `count` records one after the other from offset 0x1C; the declared
// size holds one. Reach record i through storedRecord(), never through records[i].
struct MaterialsEditData {
  // clang-format off
  uint8_t header[20];        // 0x00, the host's header of extension edit data
  int32_t count;             // 0x14, number of stored materials
  uint32_t reserved18;       // 0x18, the editor's; not read at run time
  MaterialRecord records[1]; // 0x1C, material 0 first
  // clang-format on
};
OMBRIX_RECORD(MaterialsEditData);

// clang-format off
inline constexpr FieldInfo kEditDataFields[] = {
  OMBRIX_FIELD_ROW(MaterialsEditData, header,     0x00, uint8_t[20]),
  OMBRIX_FIELD_ROW(MaterialsEditData, count,      0x14, int32_t),
  OMBRIX_FIELD_ROW(MaterialsEditData, reserved18, 0x18, uint32_t),
  OMBRIX_RECORD_ROW(MaterialsEditData, records,   0x1C, MaterialRecord[1], kMaterialRecordFields),
};
// clang-format on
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
  // clang-format off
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
  // clang-format on
};
OMBRIX_RECORD(MaterialsRunData);

// clang-format off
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
// clang-format on
static_assert(fieldsEnd<MaterialsRunData>(kRunDataFields, 396));
static_assert(offsetof(MaterialsRunData, cursor) == kCursorOffsetOfCacheWaterSky,
              "other plug-ins recognise our objects by the cursor there");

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

// ---- The editor's property sheet ----------------------------------------------------

// The editor's property sheet of the material cache, as data, in the editor's order.
//
// The sheet edits one stored material at a time (the one picked in "Material"). So the
// rows from "Name" on name fields of a MaterialRecord: their offsets are within the
// selected record, which lies at kStoredRecordsOffset + index * sizeof(MaterialRecord)
// of the EditData. Rows that name no field (headings, buttons, the material picker, the
// slot folders and their ends) carry no offset.
//
// kSheet is the whole sheet with the editor's kind of each row and what the editor
// shows beside the value (information text, spin range, file dialog); kProperties is
// the same sheet as the framework's property rows, without the folder ends, for tools
// that write EditData by label. Colours are whole numbers in the host's colour
// encoding; spin edits are whole numbers; file names are texts of their field's size.

inline constexpr size_t kStoredRecordsOffset = offsetof(MaterialsEditData, records);

// clang-format off
inline constexpr const char* kMaterialTypeLabels[] = {
  "Solid", "Solid 2 Layers", "Light Map", "Light Map Add", "Light Map M2", "Light Map M4",
  "Light Map Lighting", "Light Map Lighting M2", "Light Map Lighting M4", "Detail Map", "Sphere Map",
  "Reflection 2 Layers", "Transparent Add", "Transparent Alpha", "Transparent Alpha Ref",
  "Transparent Vertex Alpha", "Transparent Reflection 2 Layers", "Normal Map Solid",
  "Normal Map Transparent Add", "Normal Map Transparent Vertex Alpha", "Parallax Map Solid",
  "Parallax Map Transparent Add", "Parallax Map Transparent Vertex Alpha", "One Texture Blend",
};
// The size list stores the label's position + 1 (the exponent), not the position.
inline constexpr int kTextureSizeListBase = kRenderTargetSizeMin;
inline constexpr const char* kTextureSizeLabels[] = {
  "2x2", "4x4", "8x8", "16x16", "32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024", "2048x2048",
};
inline constexpr const char* kLinearFilterLabels[] = {"Bilinear", "Trilinear", "Neither"};
inline constexpr const char* kTextureWrapLabels[] = {"Repeat", "Clamp", "Clamp to edge", "Clamp to border", "Mirror"};
inline constexpr const char* kAntiAliasingLabels[] = {
  "Off", "Simple", "Quality", "Line Smooth", "Simple & Line Smooth", "Quality & Line Smooth", "Point Smooth",
  "Simple & Point Smooth", "Quality & Point Smooth", "Full Basic", "Alpha to Coverage",
};
// clang-format on
inline constexpr const char* kVertexColourLabels[] = {"None",     "Diffuse", "Ambient", "Diffuse & Ambient",
                                                      "Emissive", "Specular"};
inline constexpr const char* kZBufferLabels[] = {"Off",       "Less Equal",    "Equal",   "Less",
                                                 "Not Equal", "Greater Equal", "Greater", "Always"};
inline constexpr const char* kVertexShaderTargetLabels[] = {"1.1", "2.0", "2.0a", "3.0"};
inline constexpr const char* kPixelShaderTargetLabels[] = {"1.1", "1.2", "1.3", "1.4", "2.0", "2.0a", "2.0b", "3.0"};

// The editor's kinds of row on this sheet.
enum class SheetKind : uint8_t {
  Group,      // a heading
  Folder,     // opens a block that the next FolderEnd closes
  FolderEnd,  // no id, no label
  Button,     // the label is its caption
  Picker,     // the drop-down of the stored materials, by name
  Text,
  FloatEdit,
  CheckBox,
  DropDown,
  // clang-format off
  SpinEdit,   // a whole number within [spinLow, spinHigh]
  Colour,
  Image,      // one host image
  FileName,   // with the file dialog's filter and open-file flags
  // clang-format on
};

// A spin edit's range; a file row's dialog: its filter and open-file flags.
struct SheetExtras {
  int32_t spinLow = 0;
  int32_t spinHigh = 0;
  const char* filter = nullptr;
  uint32_t openFlags = 0;
};

struct SheetRow {
  // clang-format off
  PropertyRow property;             // id, label, field (a heading's names no field)
  // clang-format on
  SheetKind kind;
  const char* information = nullptr;  // the editor's information text, null for none
  SheetExtras extras = {};
};

// The shader file rows: any file, which must exist, with the read-only box hidden.
inline constexpr const char* kShaderFileFilter = "All Files (*.*)|*.*|";
inline constexpr uint32_t kShaderFileOpenFlags = 0x1004;

// A row that names no field; a row naming a field of the selected record; a list row.
#define OMBRIX_SHEET_HEADING(id, label, kind, ...) \
  ::ombrix::materials::SheetRow { OMBRIX_GROUP((id), (label)), SheetKind::kind, __VA_ARGS__ }
#define OMBRIX_SHEET(id, label, rowKind, field, kind, ...)                                       \
  ::ombrix::materials::SheetRow {                                                                \
    OMBRIX_PROPERTY((id), (label), rowKind, MaterialRecord, field), SheetKind::kind, __VA_ARGS__ \
  }
#define OMBRIX_SHEET_LIST(id, label, field, choices, ...)                                                 \
  ::ombrix::materials::SheetRow {                                                                         \
    OMBRIX_LIST_PROPERTY((id), (label), MaterialRecord, field, choices), SheetKind::DropDown, __VA_ARGS__ \
  }

// The rows of texture slot k (0..3), ids from 0x8000A + 8 * k, written once; the
// ordinal ("1st" ...) begins the folder's label, the image's label and the information
// texts, which keep the editor's spellings.
// clang-format off
#define OMBRIX_SLOT_SHEET(k, ordinal)                                                                                          \
  OMBRIX_SHEET_HEADING(0x8000A + 8 * (k), ordinal " Texture", Folder),                                                         \
  OMBRIX_SHEET(0x8000B + 8 * (k), "Render Target", CheckBox, renderTarget[k], CheckBox, ordinal " Texture is a Render Target"), \
  OMBRIX_SHEET_LIST(0x8000C + 8 * (k), "Texture Size", renderTargetSizeExponent[k], kTextureSizeLabels, ordinal " Texture Size"), \
  OMBRIX_SHEET(0x8000D + 8 * (k), ordinal " Texture", Image, textureImage[k], Image),                                          \
  OMBRIX_SHEET(0x8000E + 8 * (k), "Anistropic Filter", Whole, anisotropicFilter[k], SpinEdit,                                  \
               ordinal " Texture Anistropic Filter", {0, 16}),                                                                 \
  OMBRIX_SHEET_LIST(0x8000F + 8 * (k), "Linear Filter", linearFilter[k], kLinearFilterLabels, ordinal " Linear Anistropic Filter"), \
  OMBRIX_SHEET_LIST(0x80010 + 8 * (k), "Texture Wrap", textureWrap[k], kTextureWrapLabels, ordinal " Texture Wrap Mode"),      \
  OMBRIX_SHEET(0x80011 + 8 * (k), "Mipmap Level of Detail Bias", Whole, lodBias[k], SpinEdit,                                  \
               ordinal " Mipmap Level of Detail Bias", {-128, 127}),                                                           \
  ::ombrix::materials::SheetRow { ::ombrix::PropertyRow{0, nullptr, ::ombrix::PropertyKind::Group, {}, 0, ::ombrix::FieldType::Bytes, 0}, SheetKind::FolderEnd }
// clang-format on

// clang-format off
inline constexpr SheetRow kSheet[] = {
  OMBRIX_SHEET_HEADING(0x80001, "All Materials",              Group,  "All Materials."),
  OMBRIX_SHEET_HEADING(0x80002, "New Material",               Button),
  OMBRIX_SHEET_HEADING(0x80003, "Material",                   Picker),  // picks the stored material the rows below edit
  OMBRIX_SHEET(        0x80004, "Name",                       Text, name, Text, "Name of Material"),
  // The editor keeps this button apart from its main table; it shows here in this place.
  OMBRIX_SHEET_HEADING(0x80005, "Delete Material",            Button),
  OMBRIX_SHEET_HEADING(0x80006, "Selected Material Settings", Group,  "Selected Material Settings."),
  OMBRIX_SHEET_LIST(   0x80007, "Type",                       materialType, kMaterialTypeLabels),
  OMBRIX_SHEET(        0x80008, "Type Data One",              Decimal,  typeDataOne, FloatEdit),
  OMBRIX_SHEET(        0x80009, "Type Data Two",              Decimal,  typeDataTwo, FloatEdit),
  OMBRIX_SLOT_SHEET(0, "1st"),
  OMBRIX_SLOT_SHEET(1, "2nd"),
  OMBRIX_SLOT_SHEET(2, "3rd"),
  OMBRIX_SLOT_SHEET(3, "4th"),
  OMBRIX_SHEET(        0x8002A, "Ambient Colour",             Whole,    ambientColour, Colour),
  OMBRIX_SHEET(        0x8002D, "Diffuse Colour",             Whole,    diffuseColour, Colour),
  OMBRIX_SHEET(        0x80039, "Specular Colour",            Whole,    specularColour, Colour),
  OMBRIX_SHEET(        0x8002E, "Emissive Colour",            Whole,    emissiveColour, Colour),
  OMBRIX_SHEET(        0x80038, "Shininess Percentage",       Decimal,  shininess, FloatEdit),
  OMBRIX_SHEET(        0x8003A, "Thickness",                  Decimal,  thickness, FloatEdit),
  OMBRIX_SHEET_LIST(   0x8003B, "Anti Aliasing",              antiAliasing, kAntiAliasingLabels),
  OMBRIX_SHEET_LIST(   0x8003C, "Vertex Colour Material",     vertexColourMaterial, kVertexColourLabels),
  OMBRIX_SHEET(        0x8002F, "Colour Mask Red",            CheckBox, colourMask[0], CheckBox),
  OMBRIX_SHEET(        0x80030, "Colour Mask Green",          CheckBox, colourMask[1], CheckBox),
  OMBRIX_SHEET(        0x80031, "Colour Mask Blue",           CheckBox, colourMask[2], CheckBox),
  OMBRIX_SHEET(        0x80032, "Colour Mask Alpha",          CheckBox, colourMask[3], CheckBox),
  OMBRIX_SHEET(        0x8002B, "Frontface Culling",          CheckBox, frontfaceCulling, CheckBox),
  OMBRIX_SHEET(        0x8002C, "Backface Culling",           CheckBox, backfaceCulling, CheckBox),
  OMBRIX_SHEET(        0x80033, "Fog",                        CheckBox, fogEnable, CheckBox),
  OMBRIX_SHEET(        0x80034, "Gouraud Shading",            CheckBox, gouraudShading, CheckBox),
  OMBRIX_SHEET(        0x80035, "Lighting",                   CheckBox, lighting, CheckBox),
  OMBRIX_SHEET(        0x80036, "Normalize Normals",          CheckBox, normalizeNormals, CheckBox),
  OMBRIX_SHEET(        0x80037, "Point Cloud",                CheckBox, pointCloud, CheckBox),
  OMBRIX_SHEET(        0x8003D, "Wireframe",                  CheckBox, wireframe, CheckBox),
  OMBRIX_SHEET(        0x8003E, "Z Write",                    CheckBox, zWrite, CheckBox),
  OMBRIX_SHEET_LIST(   0x8003F, "Z Buffer",                   zBuffer, kZBufferLabels),
  OMBRIX_SHEET(        0x80040, "Use A Shader",               CheckBox, usesShader, CheckBox),
  OMBRIX_SHEET(        0x80041, "Vertex Shader File",         Text,     vertexShaderFile, FileName,
                       "Path to the vertex shader file.", {0, 0, kShaderFileFilter, kShaderFileOpenFlags}),
  OMBRIX_SHEET(        0x80042, "Vertex Shader Entry Point",  Text,     vertexShaderEntryPoint, Text),
  OMBRIX_SHEET_LIST(   0x80043, "Vertex Shader Compile Target", vertexShaderTarget, kVertexShaderTargetLabels),
  OMBRIX_SHEET(        0x80044, "Pixel Shader File",          Text,     pixelShaderFile, FileName,
                       "Path to the pixel shader file.", {0, 0, kShaderFileFilter, kShaderFileOpenFlags}),
  OMBRIX_SHEET(        0x80045, "Pixel Shader Entry Point",   Text,     pixelShaderEntryPoint, Text),
  OMBRIX_SHEET_LIST(   0x80046, "Pixel Shader Compile Target", pixelShaderTarget, kPixelShaderTargetLabels),
};
// clang-format on
#undef OMBRIX_SLOT_SHEET
#undef OMBRIX_SHEET_HEADING
#undef OMBRIX_SHEET
#undef OMBRIX_SHEET_LIST

namespace detail {

// The framework's kind of row for each editor kind: what a tool writing by label may
// put into the field.
consteval PropertyKind propertyKindOf(SheetKind kind) {
  switch (kind) {
    case SheetKind::Text:
    case SheetKind::FileName: return PropertyKind::Text;
    case SheetKind::FloatEdit: return PropertyKind::Decimal;
    case SheetKind::CheckBox: return PropertyKind::CheckBox;
    case SheetKind::DropDown: return PropertyKind::List;
    case SheetKind::SpinEdit:
    case SheetKind::Colour: return PropertyKind::Whole;
    case SheetKind::Image: return PropertyKind::Image;
    default: return PropertyKind::Group;
  }
}

consteval size_t labelledRowCount() {
  size_t n = 0;
  for (const SheetRow& row : kSheet) n += row.kind != SheetKind::FolderEnd ? 1 : 0;
  return n;
}

// Every row's framework kind follows from its editor kind, every field row names a
// field, every folder is closed before the next one opens, and only spin edits carry a
// range, only file rows a dialog.
consteval bool sheetIsConsistent() {
  bool inFolder = false;
  for (const SheetRow& row : kSheet) {
    if (row.property.kind != propertyKindOf(row.kind)) return false;
    if ((row.property.kind == PropertyKind::Group) != (row.property.size == 0)) return false;
    if ((row.kind == SheetKind::SpinEdit) != (row.extras.spinLow < row.extras.spinHigh)) return false;
    if ((row.kind == SheetKind::FileName) != (row.extras.filter != nullptr)) return false;
    if (row.kind == SheetKind::Folder) {
      if (inFolder) return false;
      inFolder = true;
    }
    if (row.kind == SheetKind::FolderEnd) {
      if (!inFolder || row.property.id != 0 || row.property.label != nullptr) return false;
      inFolder = false;
    } else if (row.property.id == 0 || row.property.label == nullptr) {
      return false;
    }
  }
  return !inFolder;
}

consteval std::array<PropertyRow, labelledRowCount()> labelledRows() {
  std::array<PropertyRow, labelledRowCount()> rows{};
  size_t next = 0;
  for (const SheetRow& row : kSheet) {
    if (row.kind != SheetKind::FolderEnd) rows[next++] = row.property;
  }
  return rows;
}

}  // namespace detail

// The sheet's rows as tools that write EditData by label read them.
inline constexpr auto kProperties = detail::labelledRows();

static_assert(detail::sheetIsConsistent());
static_assert(std::size(kSheet) == 9 + 4 * 9 + 29);
static_assert(kProperties.size() == 9 + 4 * 8 + 29);
static_assert(kProperties[9].id == 0x8000A && kProperties[9 + 4 * 8 - 1].id == 0x80029);
static_assert(kProperties[12].offset == 0x09C && kProperties[12].type == FieldType::U16);  // 1st Texture
// clang-format off
static_assert(kProperties[9 + 3 * 8 + 7].offset == 0x0BC + 3 * 2);                          // 4th LOD bias
// clang-format on
static_assert(std::size(kTextureSizeLabels) == kRenderTargetSizeMax - kRenderTargetSizeMin + 1);
static_assert(std::size(kMaterialTypeLabels) == stored(MaterialType::OneTextureBlend) + 1);
static_assert(std::size(kAntiAliasingLabels) == stored(AntiAliasingMode::AlphaToCoverage) + 1);
static_assert(std::size(kVertexColourLabels) == stored(VertexColourMode::Specular) + 1);
static_assert(std::size(kZBufferLabels) == stored(ZBufferMode::Always) + 1);

}  // namespace ombrix::materials
