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
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "framework/properties.h"
#include "materials/layout.h"

namespace ombrix::materials {

inline constexpr size_t kStoredRecordsOffset = offsetof(MaterialsEditData, records);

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
inline constexpr const char* kVertexColourLabels[] = {"None", "Diffuse", "Ambient", "Diffuse & Ambient", "Emissive", "Specular"};
inline constexpr const char* kZBufferLabels[] = {"Off", "Less Equal", "Equal", "Less", "Not Equal", "Greater Equal", "Greater", "Always"};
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
  SpinEdit,   // a whole number within [spinLow, spinHigh]
  Colour,
  Image,      // one host image
  FileName,   // with the file dialog's filter and open-file flags
};

// A spin edit's range; a file row's dialog: its filter and open-file flags.
struct SheetExtras {
  int32_t spinLow = 0;
  int32_t spinHigh = 0;
  const char* filter = nullptr;
  uint32_t openFlags = 0;
};

struct SheetRow {
  PropertyRow property;             // id, label, field (a heading's names no field)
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
#define OMBRIX_SHEET(id, label, rowKind, field, kind, ...) \
  ::ombrix::materials::SheetRow { OMBRIX_PROPERTY((id), (label), rowKind, MaterialRecord, field), SheetKind::kind, __VA_ARGS__ }
#define OMBRIX_SHEET_LIST(id, label, field, choices, ...) \
  ::ombrix::materials::SheetRow { OMBRIX_LIST_PROPERTY((id), (label), MaterialRecord, field, choices), SheetKind::DropDown, __VA_ARGS__ }

// The rows of texture slot k (0..3), ids from 0x8000A + 8 * k, written once; the
// ordinal ("1st" ...) begins the folder's label, the image's label and the information
// texts, which keep the editor's spellings.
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
static_assert(kProperties[9 + 3 * 8 + 7].offset == 0x0BC + 3 * 2);                          // 4th LOD bias
static_assert(std::size(kTextureSizeLabels) == kRenderTargetSizeMax - kRenderTargetSizeMin + 1);
static_assert(std::size(kMaterialTypeLabels) == stored(MaterialType::OneTextureBlend) + 1);
static_assert(std::size(kAntiAliasingLabels) == stored(AntiAliasingMode::AlphaToCoverage) + 1);
static_assert(std::size(kVertexColourLabels) == stored(VertexColourMode::Specular) + 1);
static_assert(std::size(kZBufferLabels) == stored(ZBufferMode::Always) + 1);

}  // namespace ombrix::materials
