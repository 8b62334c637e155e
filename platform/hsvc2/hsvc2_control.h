// Control of the host services stand-in, for the host simulator, tests and tools.
// Everything here runs on the host's one thread, like the services themselves.
#pragma once

#include <cstdint>

#include "framework/layout.h"

extern "C" {

// The size HSVC2_47 reports (right and bottom; left and top are 0). 640 x 480 until set.
void ombrix_hsvc2_set_display_size(int32_t width, int32_t height);

// An image bank: the opaque value the host puts at offset 0x04 of its services
// record. Never 0; a destroyed bank's value is never handed out again.
int32_t ombrix_hsvc2_bank_create(void);
// Frees every image of the bank; the value is unknown afterwards.
void ombrix_hsvc2_bank_destroy(int32_t bank);

// The image filter manager the host puts at offset 0x28 of its services record.
// HSVC2_137 decodes only through this manager.
void* ombrix_hsvc2_filter_manager(void);

// Adds an image as the editor would: width x height RGBA pixels (4 bytes each, rows
// top to bottom), copied. An image without alpha gets opaque alpha bytes. Returns
// the new id, 0 for an unknown bank, a size outside 1..32767, null pixels or a full
// bank.
uint16_t ombrix_hsvc2_bank_add_image(int32_t bank, int32_t width, int32_t height, const uint8_t* rgba,
                                     int32_t hasAlpha);
// Non-zero when the image exists; then fills the non-null width and height.
int32_t ombrix_hsvc2_bank_image_size(int32_t bank, uint16_t id, int32_t* width, int32_t* height);
// The image's RGBA pixels, or null for an unknown image. Valid until the image is
// closed over (HSVC2_170), freed or its bank destroyed.
const uint8_t* ombrix_hsvc2_bank_image_pixels(int32_t bank, uint16_t id);
// Live images of the bank (0 for an unknown bank).
int32_t ombrix_hsvc2_bank_image_count(int32_t bank);

// Constructs in storage16 a surface holding a copy of width x height RGBA pixels, as
// the host's Surface object hands them out. With a size outside 1..32767 or null
// pixels the surface is constructed empty (HSVC2_610 answers 0 for it). Destroy it
// with HSVC2_286.
void ombrix_hsvc2_surface_make(void* storage16, int32_t width, int32_t height, const uint8_t* rgba, int32_t hasAlpha);
// A live surface's RGBA pixels (null when it is unknown or empty); fills the
// non-null width and height (0 for an unknown surface). Valid until the surface changes.
const uint8_t* ombrix_hsvc2_surface_pixels(const void* surface, int32_t* width, int32_t* height);

// Objects constructed and not yet destroyed: a caller that forgets HSVC2_286 or
// HSVC2_274 shows here.
int32_t ombrix_hsvc2_live_surfaces(void);
int32_t ombrix_hsvc2_live_input_files(void);

// The most bytes the decoded pixels of all surfaces, bank images and descriptions
// together may take (1 GiB until set): a decode (HSVC2_137) that would take them past
// it fails, before anything is allocated for it.
void ombrix_hsvc2_set_image_budget(uint64_t bytes);
uint64_t ombrix_hsvc2_image_budget(void);
uint64_t ombrix_hsvc2_held_image_bytes(void);

// The image loads (HSVC2_137 calls that reached the decoder or the file) made so far,
// and why load number i (counted from 0) failed: an empty text when it decoded, null
// when it is unknown or no longer kept (the latest 1000 are). The reasons read as a
// clause after the file's name: "it is damaged: its header claims 8192 x 8192 pixels,
// more than its 27 bytes can hold". Valid until the next HSVC2 call.
int32_t ombrix_hsvc2_load_count(void);
const char* ombrix_hsvc2_load_problem(int32_t i);

// The call log: one entry per HSVC2 call, in call order, the ordinal first and then
// the arguments that tell what was asked (handles, addresses and description values
// are left out):
//   "47"  "264"  "286"  "245"  "274"  "423"  "363 start=S size=N"
//   "137 flags=F"  "587"  "610"  "342"  "170"  "571 mode=M"  "520 hotX=X hotY=Y"
//   "585"  "162"  "169 image=I"  "163 image=I"  "153 image=I"
// (I is the 16-bit id the call reads: the low half of its argument).
// Numbers are decimal; X and Y are the 16-bit hot spot values the call keeps. Calls
// are logged whether or not they succeed. The log keeps the latest 100000 entries.
// An entry stays valid until the next HSVC2 call or clear; out of range gives null.
int32_t ombrix_hsvc2_log_size(void);
const char* ombrix_hsvc2_log_entry(int32_t i);
void ombrix_hsvc2_log_clear(void);

}  // extern "C"

namespace ombrix::hsvc2 {

// The 32-byte image information record HSVC2_153 fills. The callers read only the
// width and height; the stand-in also reports the hot spot and the mode the image
// was created with, and writes zeros to the other bytes.
struct ImageInfo {
  uint8_t reserved0[12];
  int16_t width;     // 12
  int16_t height;    // 14
  int16_t hotSpotX;  // 16
  int16_t hotSpotY;  // 18
  int32_t mode;      // 20, image mode; 0x1000 = alpha channel
  uint8_t reserved24[8];
};
OMBRIX_RECORD(ImageInfo);
OMBRIX_FIELD(ImageInfo, width, 12, int16_t);
OMBRIX_FIELD(ImageInfo, height, 14, int16_t);
OMBRIX_FIELD(ImageInfo, hotSpotX, 16, int16_t);
OMBRIX_FIELD(ImageInfo, hotSpotY, 18, int16_t);
OMBRIX_FIELD(ImageInfo, mode, 20, int32_t);
OMBRIX_SIZE(ImageInfo, 32);

// The image mode bit of an image with an alpha channel.
inline constexpr int32_t kModeAlpha = 0x1000;

}  // namespace ombrix::hsvc2
