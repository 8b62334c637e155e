// The seven faces of the sky: where each keeps its image id in EditData and RunData,
// and the numbers of its three load actions. The loaders, the action rows and EnumElts
// are written once over this table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "sky/layout.h"

namespace ombrix::sky {

struct Face {
  const char* name;                   // the field name in both records
  const char* word;                   // the face's word in the action texts
  uint16_t SkyEditData::* editField;  // image id stored by the editor
  uint32_t editOffset;
  uint16_t SkyRunData::* runField;    // image id the engine reads
  uint32_t runOffset;
  int fileAction;                     // "Load <word> Image from %0"
  int overlayAction;                  // "(Deprecated) Load <word> Image from Overlay %0"
  int surfaceAction;                  // "Load <word> Image from Surface object %0 (image: %1)"
};

namespace detail {
consteval uint32_t documentedOffset(size_t actual, uint32_t documented) {
  if (actual != documented) throw "face field is not at its documented offset";
  return documented;
}
}  // namespace detail

// A face row; the compiler refuses a field that is not at the offset written in the row.
#define OMBRIX_SKY_FACE(field, word, editOffset, runOffset, file, overlay, surface)                        \
  ::ombrix::sky::Face {                                                                                    \
    #field, word, &SkyEditData::field, detail::documentedOffset(offsetof(SkyEditData, field), editOffset), \
        &SkyRunData::field, detail::documentedOffset(offsetof(SkyRunData, field), runOffset), file,        \
        overlay, surface                                                                                   \
  }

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
