// The sky's stored settings (EditData) and its run-time record (RunData). The engine
// reads the RunData in place after every UpdateSky and writes the NodeHandle into it,
// so every offset below is part of the engine contract. Then the editor's property
// sheet and the seven faces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "framework/host_abi.h"
#include "framework/layout.h"
#include "framework/params.h"
#include "framework/properties.h"
#include "images/images.h"

namespace ombrix::sky {

// The object constants the host reads.
inline constexpr uint32_t kIdentifier = 0x4952534B;  // 'IRSK'
inline constexpr uint32_t kObjectFlags = 0x901;
inline constexpr int32_t kHandleResult = 1;  // the handler has work only on its first frame (the auto-add)

// Stored values of the sky type fields.
enum class SkyType : uint16_t { Box = 0, Dome = 1 };

struct SkyEditData {
  // clang-format off
  uint8_t header[20];              // 0x00, the host's standard header of extension edit data
  uint16_t type;                   // 0x14, SkyType
  uint16_t top;                    // 0x16, host image ids of the seven faces, 0 = none
  uint16_t bottom;                 // 0x18
  uint16_t left;                   // 0x1A
  uint16_t right;                  // 0x1C
  uint16_t front;                  // 0x1E
  uint16_t back;                   // 0x20
  uint16_t dome;                   // 0x22
  int32_t horizontalResolution;    // 0x24, horizontal vertices of the dome
  int32_t verticalResolution;      // 0x28
  float textureHeight;             // 0x2C, fraction of the image height used on the dome
  float spherePart;                // 0x30, fraction of the sphere the dome covers
  float radius;                    // 0x34
  uint8_t visible;                 // 0x38
  uint8_t autoAdd;                 // 0x39, join every engine at the first frame
  uint8_t padding3A[2];
  Vec3 rotation;                   // 0x3C, no editor property
  Vec3 scale;                      // 0x48, no editor property
  // clang-format on
};
OMBRIX_RECORD(SkyEditData);

// clang-format off
inline constexpr FieldInfo kSkyEditDataFields[] = {
  OMBRIX_FIELD_ROW(SkyEditData, header,               0x00, uint8_t[20]),
  OMBRIX_FIELD_ROW(SkyEditData, type,                 0x14, uint16_t),
  OMBRIX_FIELD_ROW(SkyEditData, top,                  0x16, uint16_t),
  OMBRIX_FIELD_ROW(SkyEditData, bottom,               0x18, uint16_t),
  OMBRIX_FIELD_ROW(SkyEditData, left,                 0x1A, uint16_t),
  OMBRIX_FIELD_ROW(SkyEditData, right,                0x1C, uint16_t),
  OMBRIX_FIELD_ROW(SkyEditData, front,                0x1E, uint16_t),
  OMBRIX_FIELD_ROW(SkyEditData, back,                 0x20, uint16_t),
  OMBRIX_FIELD_ROW(SkyEditData, dome,                 0x22, uint16_t),
  OMBRIX_FIELD_ROW(SkyEditData, horizontalResolution, 0x24, int32_t),
  OMBRIX_FIELD_ROW(SkyEditData, verticalResolution,   0x28, int32_t),
  OMBRIX_FIELD_ROW(SkyEditData, textureHeight,        0x2C, float),
  OMBRIX_FIELD_ROW(SkyEditData, spherePart,           0x30, float),
  OMBRIX_FIELD_ROW(SkyEditData, radius,               0x34, float),
  OMBRIX_FIELD_ROW(SkyEditData, visible,              0x38, uint8_t),
  OMBRIX_FIELD_ROW(SkyEditData, autoAdd,              0x39, uint8_t),
  OMBRIX_FIELD_ROW(SkyEditData, padding3A,            0x3A, uint8_t[2]),
  OMBRIX_FIELD_ROW(SkyEditData, rotation,             0x3C, Vec3),
  OMBRIX_FIELD_ROW(SkyEditData, scale,                0x48, Vec3),
};
// clang-format on
static_assert(fieldsEnd<SkyEditData>(kSkyEditDataFields, 84));

struct SkyRunData {
  HostHeader host;                    // 0x000, the host's; the sky uses RunHeader, X, Y, flags
  uint8_t reserved080[0x168 - 0x80];  // the host's standard blocks
  ParamCursor* cursor;                // 0x168
  uint16_t type;                      // 0x16C, SkyType
  uint16_t top;                       // 0x16E, host image ids of the seven faces
  uint16_t bottom;                    // 0x170
  uint16_t left;                      // 0x172
  uint16_t right;                     // 0x174
  uint16_t front;                     // 0x176
  uint16_t back;                      // 0x178
  uint16_t dome;                      // 0x17A
  int32_t horizontalResolution;       // 0x17C
  int32_t verticalResolution;         // 0x180
  float textureHeight;                // 0x184, always within 0.0-1.0 (or NaN)
  float spherePart;                   // 0x188, always within 0.0-1.0 (or NaN)
  float radius;                       // 0x18C
  uint8_t visible;                    // 0x190
  uint8_t reserved191[3];
  // clang-format off
  images::LoadedImages* loadedImages; // 0x194, the images the sky created; the engine does not read it
  void* engine;                       // 0x198, the engine object's RunData, 0 = none
  int32_t nodeHandle;                 // 0x19C, written by the engine; the sky only clears it
  uint8_t autoAddPending;             // 0x1A0
  uint8_t reserved1A1[3];
  Vec3 rotation;                      // 0x1A4, refreshed by the rotation queries
  Vec3 scale;                         // 0x1B0, refreshed by the scale queries
  // clang-format on
};
OMBRIX_RECORD(SkyRunData);

// clang-format off
inline constexpr FieldInfo kSkyRunDataFields[] = {
  OMBRIX_FIELD_ROW(SkyRunData, cursor,               0x168, ParamCursor*),
  OMBRIX_FIELD_ROW(SkyRunData, type,                 0x16C, uint16_t),
  OMBRIX_FIELD_ROW(SkyRunData, top,                  0x16E, uint16_t),
  OMBRIX_FIELD_ROW(SkyRunData, bottom,               0x170, uint16_t),
  OMBRIX_FIELD_ROW(SkyRunData, left,                 0x172, uint16_t),
  OMBRIX_FIELD_ROW(SkyRunData, right,                0x174, uint16_t),
  OMBRIX_FIELD_ROW(SkyRunData, front,                0x176, uint16_t),
  OMBRIX_FIELD_ROW(SkyRunData, back,                 0x178, uint16_t),
  OMBRIX_FIELD_ROW(SkyRunData, dome,                 0x17A, uint16_t),
  OMBRIX_FIELD_ROW(SkyRunData, horizontalResolution, 0x17C, int32_t),
  OMBRIX_FIELD_ROW(SkyRunData, verticalResolution,   0x180, int32_t),
  OMBRIX_FIELD_ROW(SkyRunData, textureHeight,        0x184, float),
  OMBRIX_FIELD_ROW(SkyRunData, spherePart,           0x188, float),
  OMBRIX_FIELD_ROW(SkyRunData, radius,               0x18C, float),
  OMBRIX_FIELD_ROW(SkyRunData, visible,              0x190, uint8_t),
  OMBRIX_FIELD_ROW(SkyRunData, loadedImages,         0x194, images::LoadedImages*),
  OMBRIX_FIELD_ROW(SkyRunData, engine,               0x198, void*),
  OMBRIX_FIELD_ROW(SkyRunData, nodeHandle,           0x19C, int32_t),
  OMBRIX_FIELD_ROW(SkyRunData, autoAddPending,       0x1A0, uint8_t),
  OMBRIX_FIELD_ROW(SkyRunData, rotation,             0x1A4, Vec3),
  OMBRIX_FIELD_ROW(SkyRunData, scale,                0x1B0, Vec3),
};
// clang-format on
static_assert(fieldsEnd<SkyRunData>(kSkyRunDataFields, 444));
static_assert(offsetof(SkyRunData, cursor) == kCursorOffsetOfCacheWaterSky,
              "other plug-ins recognise our objects by the cursor there");
// The host's part, which the table leaves to the host's own record.
OMBRIX_FIELD(SkyRunData, host, 0x000, HostHeader);
OMBRIX_FIELD(SkyRunData, reserved080, 0x080, uint8_t[0x168 - 0x80]);

// ---- The editor's property sheet --------------------------------------------------
// Three tables: the general rows, the sky box rows and the sky dome rows. The run-time
// build does not hand them to the host (its property exports are stubs); they fix the
// identifiers, labels and information texts of the settings. The rotation and scale
// have no property.

// A row of the sheet: the property (identifier, label, kind, the EditData field it
// names) and the information text the editor shows for it.
struct SkyProperty {
  PropertyRow property;
  const char* information;
};

// The editor's code of each kind of row the sheet uses, with the option word it takes
// (a check box 1; a drop-down list 4, its entry list opening and closing with a zero
// word).
struct EditorKind {
  PropertyKind kind;
  uint16_t code;
  uint32_t option;
};
// clang-format off
inline constexpr EditorKind kEditorKinds[] = {
  {PropertyKind::Group,    14, 0},
  {PropertyKind::CheckBox, 10, 1},
  {PropertyKind::List,      7, 4},
  {PropertyKind::Image,    23, 0},
  {PropertyKind::Whole,     6, 0},
  {PropertyKind::Decimal,  21, 0},
};
// clang-format on

inline constexpr const char* kSkyTypeChoices[] = {"Skybox", "Skydome"};

// clang-format off
inline constexpr SkyProperty kGeneralProperties[] = {
  {OMBRIX_GROUP(        0x80001, "Sky Settings"),                                           "Sky Settings."},
  {OMBRIX_PROPERTY(     0x80002, "Auto Add to Engine", CheckBox, SkyEditData, autoAdd),     "Auto Add to Engine"},
  {OMBRIX_LIST_PROPERTY(0x80003, "Type",                         SkyEditData, type, kSkyTypeChoices), "Type"},
  {OMBRIX_PROPERTY(     0x80010, "Visible",            CheckBox, SkyEditData, visible),     "Visible"},
};
inline constexpr SkyProperty kSkyBoxProperties[] = {
  {OMBRIX_PROPERTY(     0x80004, "Top",                Image,    SkyEditData, top),         "Image for the top plane."},
  {OMBRIX_PROPERTY(     0x80005, "Bottom",             Image,    SkyEditData, bottom),      "Image for the bottom plane."},
  {OMBRIX_PROPERTY(     0x80006, "Left",               Image,    SkyEditData, left),        "Image for the left plane."},
  {OMBRIX_PROPERTY(     0x80007, "Right",              Image,    SkyEditData, right),       "Image for the right plane."},
  {OMBRIX_PROPERTY(     0x80008, "Front",              Image,    SkyEditData, front),       "Image for the front plane."},
  {OMBRIX_PROPERTY(     0x80009, "Back",               Image,    SkyEditData, back),        "Image for the back plane."},
};
inline constexpr SkyProperty kSkyDomeProperties[] = {
  {OMBRIX_PROPERTY(     0x8000A, "Texture",            Image,    SkyEditData, dome),        "Image for the skydome."},
  {OMBRIX_PROPERTY(     0x8000B, "Horizontal Res",     Whole,    SkyEditData, horizontalResolution), "Number of horizontal vertices of dome."},
  {OMBRIX_PROPERTY(     0x8000C, "Vertical Res",       Whole,    SkyEditData, verticalResolution),   "Number of vertical vertices of dome."},
  {OMBRIX_PROPERTY(     0x8000D, "Texture Height %",   Decimal,  SkyEditData, textureHeight), "Texture Height percentage."},
  {OMBRIX_PROPERTY(     0x8000E, "Sphere %",           Decimal,  SkyEditData, spherePart),  "Sphere percentage."},
  {OMBRIX_PROPERTY(     0x8000F, "Radius",             Decimal,  SkyEditData, radius),      "Radius."},
};
// clang-format on

namespace detail {
template <size_t A, size_t B, size_t C>
consteval std::array<PropertyRow, A + B + C> sheetRows(const SkyProperty (&general)[A], const SkyProperty (&box)[B],
                                                       const SkyProperty (&dome)[C]) {
  std::array<PropertyRow, A + B + C> rows{};
  size_t next = 0;
  for (const SkyProperty& p : general) rows[next++] = p.property;
  for (const SkyProperty& p : box) rows[next++] = p.property;
  for (const SkyProperty& p : dome) rows[next++] = p.property;
  return rows;
}

consteval bool everyKindHasAnEditorCode(std::span<const SkyProperty> table) {
  for (const SkyProperty& p : table) {
    bool found = false;
    for (const EditorKind& k : kEditorKinds) found = found || k.kind == p.property.kind;
    if (!found || p.information == nullptr) return false;
  }
  return true;
}
}  // namespace detail

// Every row of the three tables in sheet order, as tools that write EditData by label
// read them.
inline constexpr auto kProperties = detail::sheetRows(kGeneralProperties, kSkyBoxProperties, kSkyDomeProperties);
static_assert(kProperties.size() == 16);
static_assert(detail::everyKindHasAnEditorCode(kGeneralProperties) &&
              detail::everyKindHasAnEditorCode(kSkyBoxProperties) &&
              detail::everyKindHasAnEditorCode(kSkyDomeProperties));

// ---- The faces ----------------------------------------------------------------------

// The seven faces of the sky: where each keeps its image id in EditData and RunData,
// and the numbers of its three load actions. The loaders, the action rows and EnumElts
// are written once over this table.

struct Face {
  // clang-format off
  const char* name;                   // the field name in both records
  const char* word;                   // the face's word in the action texts
  uint16_t SkyEditData::* editField;  // image id stored by the editor
  uint32_t editOffset;
  uint16_t SkyRunData::* runField;    // image id the engine reads
  uint32_t runOffset;
  int fileAction;                     // "Load <word> Image from %0"
  int overlayAction;                  // "(Deprecated) Load <word> Image from Overlay %0"
  int surfaceAction;                  // "Load <word> Image from Surface object %0 (image: %1)"
  // clang-format on
};

namespace detail {
consteval uint32_t documentedOffset(size_t actual, uint32_t documented) {
  if (actual != documented) throw "face field is not at its documented offset";
  return documented;
}
}  // namespace detail

// A face row; the compiler refuses a field that is not at the offset written in the row.
// clang-format off
#define OMBRIX_SKY_FACE(field, word, editOffset, runOffset, file, overlay, surface)                        \
  ::ombrix::sky::Face {                                                                                    \
    #field, word, &SkyEditData::field, detail::documentedOffset(offsetof(SkyEditData, field), editOffset), \
        &SkyRunData::field, detail::documentedOffset(offsetof(SkyRunData, field), runOffset), file,        \
        overlay, surface                                                                                   \
  }
// clang-format on

// clang-format off
// In face order; EnumElts hands the EditData ids to the host in this order.
inline constexpr Face kFaces[] = {
  //              field   word       EditData  RunData  file  overlay  surface
  OMBRIX_SKY_FACE(top,    "Top",     0x16,     0x16E,    5,    6,       7),
  OMBRIX_SKY_FACE(bottom, "Bottom",  0x18,     0x170,    8,    9,      10),
  OMBRIX_SKY_FACE(left,   "Left",    0x1A,     0x172,   11,   12,      13),
  OMBRIX_SKY_FACE(right,  "Right",   0x1C,     0x174,   14,   15,      16),
  OMBRIX_SKY_FACE(front,  "Front",   0x1E,     0x176,   17,   18,      19),
  OMBRIX_SKY_FACE(back,   "Back",    0x20,     0x178,   20,   21,      22),
  OMBRIX_SKY_FACE(dome,   "Skydome", 0x22,     0x17A,   26,   27,      28),
};
// clang-format on
inline constexpr int kFaceCount = 7;
static_assert(std::size(kFaces) == kFaceCount);

// The editor's image rows (Top ... Back, then Texture for the dome) name the same
// EditData fields, in face order.
consteval bool imagePropertiesFollowTheFaces() {
  int face = 0;
  for (const PropertyRow& row : kProperties) {
    if (row.kind != PropertyKind::Image) continue;
    if (face >= kFaceCount || row.offset != kFaces[face].editOffset) return false;
    ++face;
  }
  return face == kFaceCount;
}
static_assert(imagePropertiesFollowTheFaces());

}  // namespace ombrix::sky
