// The editor's property sheet of the material cache, as data, in the editor's order.
//
// The sheet edits one stored material at a time (the one picked in "Material"). So the
// rows from "Name" on name fields of a MaterialRecord: their offsets are within the
// selected record, which lies at kStoredRecordsOffset + index * sizeof(MaterialRecord)
// of the EditData. Rows that name no field (buttons, the material picker, the slot
// folders) are carried as headings. Colours are whole numbers in the host's colour
// encoding; spin edits are whole numbers; file names are texts of their field's size.
// The closing row of each slot folder has no id and no label and is not listed.
#pragma once

#include <cstddef>
#include <iterator>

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

// The eight rows of texture slot k (0..3), ids from 0x8000A + 8 * k, written once.
#define OMBRIX_SLOT_PROPERTIES(k, ordinal)                                                                        \
  OMBRIX_GROUP(0x8000A + 8 * (k), ordinal " Texture"),                                                            \
  OMBRIX_PROPERTY(0x8000B + 8 * (k), "Render Target", CheckBox, MaterialRecord, renderTarget[k]),                 \
  OMBRIX_LIST_PROPERTY(0x8000C + 8 * (k), "Texture Size", MaterialRecord, renderTargetSizeExponent[k], kTextureSizeLabels), \
  OMBRIX_PROPERTY(0x8000D + 8 * (k), ordinal " Texture", Image, MaterialRecord, textureImage[k]),                 \
  OMBRIX_PROPERTY(0x8000E + 8 * (k), "Anistropic Filter", Whole, MaterialRecord, anisotropicFilter[k]),           \
  OMBRIX_LIST_PROPERTY(0x8000F + 8 * (k), "Linear Filter", MaterialRecord, linearFilter[k], kLinearFilterLabels), \
  OMBRIX_LIST_PROPERTY(0x80010 + 8 * (k), "Texture Wrap", MaterialRecord, textureWrap[k], kTextureWrapLabels),    \
  OMBRIX_PROPERTY(0x80011 + 8 * (k), "Mipmap Level of Detail Bias", Whole, MaterialRecord, lodBias[k])

// clang-format off
inline constexpr PropertyRow kProperties[] = {
  OMBRIX_GROUP(0x80001, "All Materials"),
  OMBRIX_GROUP(0x80002, "New Material"),               // button
  OMBRIX_GROUP(0x80003, "Material"),                   // picks the stored material the rows below edit
  OMBRIX_PROPERTY(0x80004, "Name", Text, MaterialRecord, name),
  OMBRIX_GROUP(0x80005, "Delete Material"),            // button
  OMBRIX_GROUP(0x80006, "Selected Material Settings"),
  OMBRIX_LIST_PROPERTY(0x80007, "Type", MaterialRecord, materialType, kMaterialTypeLabels),
  OMBRIX_PROPERTY(0x80008, "Type Data One", Decimal, MaterialRecord, typeDataOne),
  OMBRIX_PROPERTY(0x80009, "Type Data Two", Decimal, MaterialRecord, typeDataTwo),
  OMBRIX_SLOT_PROPERTIES(0, "1st"),
  OMBRIX_SLOT_PROPERTIES(1, "2nd"),
  OMBRIX_SLOT_PROPERTIES(2, "3rd"),
  OMBRIX_SLOT_PROPERTIES(3, "4th"),
  OMBRIX_PROPERTY(0x8002A, "Ambient Colour", Whole, MaterialRecord, ambientColour),
  OMBRIX_PROPERTY(0x8002D, "Diffuse Colour", Whole, MaterialRecord, diffuseColour),
  OMBRIX_PROPERTY(0x80039, "Specular Colour", Whole, MaterialRecord, specularColour),
  OMBRIX_PROPERTY(0x8002E, "Emissive Colour", Whole, MaterialRecord, emissiveColour),
  OMBRIX_PROPERTY(0x80038, "Shininess Percentage", Decimal, MaterialRecord, shininess),
  OMBRIX_PROPERTY(0x8003A, "Thickness", Decimal, MaterialRecord, thickness),
  OMBRIX_LIST_PROPERTY(0x8003B, "Anti Aliasing", MaterialRecord, antiAliasing, kAntiAliasingLabels),
  OMBRIX_LIST_PROPERTY(0x8003C, "Vertex Colour Material", MaterialRecord, vertexColourMaterial, kVertexColourLabels),
  OMBRIX_PROPERTY(0x8002F, "Colour Mask Red", CheckBox, MaterialRecord, colourMask[0]),
  OMBRIX_PROPERTY(0x80030, "Colour Mask Green", CheckBox, MaterialRecord, colourMask[1]),
  OMBRIX_PROPERTY(0x80031, "Colour Mask Blue", CheckBox, MaterialRecord, colourMask[2]),
  OMBRIX_PROPERTY(0x80032, "Colour Mask Alpha", CheckBox, MaterialRecord, colourMask[3]),
  OMBRIX_PROPERTY(0x8002B, "Frontface Culling", CheckBox, MaterialRecord, frontfaceCulling),
  OMBRIX_PROPERTY(0x8002C, "Backface Culling", CheckBox, MaterialRecord, backfaceCulling),
  OMBRIX_PROPERTY(0x80033, "Fog", CheckBox, MaterialRecord, fogEnable),
  OMBRIX_PROPERTY(0x80034, "Gouraud Shading", CheckBox, MaterialRecord, gouraudShading),
  OMBRIX_PROPERTY(0x80035, "Lighting", CheckBox, MaterialRecord, lighting),
  OMBRIX_PROPERTY(0x80036, "Normalize Normals", CheckBox, MaterialRecord, normalizeNormals),
  OMBRIX_PROPERTY(0x80037, "Point Cloud", CheckBox, MaterialRecord, pointCloud),
  OMBRIX_PROPERTY(0x8003D, "Wireframe", CheckBox, MaterialRecord, wireframe),
  OMBRIX_PROPERTY(0x8003E, "Z Write", CheckBox, MaterialRecord, zWrite),
  OMBRIX_LIST_PROPERTY(0x8003F, "Z Buffer", MaterialRecord, zBuffer, kZBufferLabels),
  OMBRIX_PROPERTY(0x80040, "Use A Shader", CheckBox, MaterialRecord, usesShader),
  OMBRIX_PROPERTY(0x80041, "Vertex Shader File", Text, MaterialRecord, vertexShaderFile),
  OMBRIX_PROPERTY(0x80042, "Vertex Shader Entry Point", Text, MaterialRecord, vertexShaderEntryPoint),
  OMBRIX_LIST_PROPERTY(0x80043, "Vertex Shader Compile Target", MaterialRecord, vertexShaderTarget, kVertexShaderTargetLabels),
  OMBRIX_PROPERTY(0x80044, "Pixel Shader File", Text, MaterialRecord, pixelShaderFile),
  OMBRIX_PROPERTY(0x80045, "Pixel Shader Entry Point", Text, MaterialRecord, pixelShaderEntryPoint),
  OMBRIX_LIST_PROPERTY(0x80046, "Pixel Shader Compile Target", MaterialRecord, pixelShaderTarget, kPixelShaderTargetLabels),
};
// clang-format on
#undef OMBRIX_SLOT_PROPERTIES

static_assert(std::size(kProperties) == 9 + 4 * 8 + 29);
static_assert(kProperties[9].id == 0x8000A && kProperties[9 + 4 * 8 - 1].id == 0x80029);
static_assert(kProperties[12].offset == 0x09C && kProperties[12].type == FieldType::U16);  // 1st Texture
static_assert(kProperties[9 + 3 * 8 + 7].offset == 0x0BC + 3 * 2);                          // 4th LOD bias
static_assert(std::size(kTextureSizeLabels) == kRenderTargetSizeMax - kRenderTargetSizeMin + 1);
static_assert(std::size(kMaterialTypeLabels) == stored(MaterialType::OneTextureBlend) + 1);
static_assert(std::size(kAntiAliasingLabels) == stored(AntiAliasingMode::AlphaToCoverage) + 1);
static_assert(std::size(kZBufferLabels) == stored(ZBufferMode::Always) + 1);

}  // namespace ombrix::materials
