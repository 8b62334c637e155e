// Control of the stand-in for the host simulator, tests and tools. These calls are
// not HSVC2 calls and are not logged.
#include "platform/hsvc2/hsvc2_control.h"

#include <climits>

#include "platform/hsvc2/objects.h"

using namespace ombrix::hsvc2;

extern "C" {

// Values are stored unchecked, and HSVC2_47 reads them on each call, so a change shows from its
// next call on.
void ombrix_hsvc2_set_display_size(int32_t width, int32_t height) {
  state().displayWidth = width;
  state().displayHeight = height;
}

int32_t ombrix_hsvc2_bank_create(void) {
  return guarded(0, [] {
    State& st = state();
    // The counter is not lowered when a bank is destroyed, so values do not repeat; at INT32_MAX
    // another increment would overflow, so creation fails with 0.
    if (st.lastBank == INT32_MAX) return 0;
    st.banks.emplace(++st.lastBank, std::make_unique<Bank>());
    return st.lastBank;
  });
}

// A surface opened from this bank holds its own copy of the pixels; HSVC2_170 then finds no image
// to return them to and just empties the surface.
void ombrix_hsvc2_bank_destroy(int32_t bank) { state().banks.erase(bank); }

void* ombrix_hsvc2_filter_manager(void) { return filterManager(); }

uint16_t ombrix_hsvc2_bank_add_image(int32_t bank, int32_t width, int32_t height, const uint8_t* rgba,
                                     int32_t hasAlpha) {
  return guarded(uint16_t{0}, [&]() -> uint16_t {
    Bank* b = state().findBank(bank);
    if (b == nullptr) return 0;
    Image image;
    image.pixels = Pixels::copyOf(width, height, rgba, hasAlpha != 0);
    // Refused input shows only as unusable pixels, so this test must come before the add, or the
    // bank would hold an image without a picture.
    if (!image.pixels.usable()) return 0;
    image.mode = hasAlpha != 0 ? kModeAlpha : 0;
    return b->add(std::move(image));
  });
}

int32_t ombrix_hsvc2_bank_image_size(int32_t bank, uint16_t id, int32_t* width, int32_t* height) {
  const Image* image = state().findImage(bank, id);
  if (image == nullptr) return 0;
  // On failure the outputs stay untouched, whereas ombrix_hsvc2_surface_pixels writes 0 for an
  // unknown surface.
  if (width != nullptr) *width = image->pixels.width;
  if (height != nullptr) *height = image->pixels.height;
  return 1;
}

const uint8_t* ombrix_hsvc2_bank_image_pixels(int32_t bank, uint16_t id) {
  const Image* image = state().findImage(bank, id);
  return image == nullptr ? nullptr : image->pixels.rgba.data();
}

int32_t ombrix_hsvc2_bank_image_count(int32_t bank) {
  const Bank* b = state().findBank(bank);
  return b == nullptr ? 0 : static_cast<int32_t>(b->images.size());
}

void ombrix_hsvc2_surface_make(void* storage16, int32_t width, int32_t height, const uint8_t* rgba, int32_t hasAlpha) {
  guarded([&] {
    if (Surface* s = state().surfaces.construct(storage16))
      s->pixels = Pixels::copyOf(width, height, rgba, hasAlpha != 0);
  });
}

const uint8_t* ombrix_hsvc2_surface_pixels(const void* surface, int32_t* width, int32_t* height) {
  const Surface* s = state().surfaces.find(surface);
  if (width != nullptr) *width = s == nullptr ? 0 : s->pixels.width;
  if (height != nullptr) *height = s == nullptr ? 0 : s->pixels.height;
  return s == nullptr || !s->pixels.usable() ? nullptr : s->pixels.rgba.data();
}

int32_t ombrix_hsvc2_live_surfaces(void) { return static_cast<int32_t>(state().surfaces.size()); }

int32_t ombrix_hsvc2_live_input_files(void) { return static_cast<int32_t>(state().inputFiles.size()); }

// HSVC2_137 compares against this limit when it decodes: lowering it frees nothing already held.
void ombrix_hsvc2_set_image_budget(uint64_t bytes) { state().imageBudget = bytes; }
uint64_t ombrix_hsvc2_image_budget(void) { return state().imageBudget; }
uint64_t ombrix_hsvc2_held_image_bytes(void) { return state().heldImageBytes(); }

int32_t ombrix_hsvc2_load_count(void) { return state().loadCount; }

const char* ombrix_hsvc2_load_problem(int32_t i) {
  const State& st = state();
  // Number of the oldest reason kept: after 1005 loads with 1000 kept it is 5, so load 7 is
  // loads[2] and loads 0 to 4 give null.
  const int64_t first = int64_t{st.loadCount} - static_cast<int64_t>(st.loads.size());
  if (i < first || i >= st.loadCount) return nullptr;
  return st.loads[static_cast<size_t>(i - first)].c_str();
}

int32_t ombrix_hsvc2_log_size(void) { return static_cast<int32_t>(state().log.size()); }

const char* ombrix_hsvc2_log_entry(int32_t i) {
  const auto& log = state().log;
  // Here i is a position in the kept log, not a call number: once old entries drop out, the same i
  // names a later call.
  return i < 0 || static_cast<size_t>(i) >= log.size() ? nullptr : log[static_cast<size_t>(i)].c_str();
}

// Load count and reasons stay, so load numbers run on across a clear.
void ombrix_hsvc2_log_clear(void) { state().log.clear(); }

}  // extern "C"
