// The host services the plug-ins import. Every call is logged first, then checks
// its arguments against the live objects; a call with an unknown or unusable
// argument does nothing and reports failure where it has a result.
#include "platform/hsvc2/hsvc2.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/files/files.h"
#include "platform/hsvc2/decode.h"
#include "platform/hsvc2/objects.h"

using namespace ombrix::hsvc2;

namespace {

Surface* findSurface(const void* storage) { return state().surfaces.find(storage); }

Surface* findUsableSurface(const void* storage) {
  Surface* s = findSurface(storage);
  return s != nullptr && s->pixels.usable() ? s : nullptr;
}

// The region's bytes, or nothing when the handle cannot give all of them.
std::optional<std::vector<uint8_t>> readRegion(const InputFile& file) {
  std::vector<uint8_t> bytes(file.size);
  if (!ombrix::files::readAt(file.handle, file.start, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

// The description the surface may continue: the value must be the surface's own
// pending description, at the step before this one.
Description* findStep(const void* surface, int32_t description, DescriptionStage previous) {
  Surface* s = findUsableSurface(surface);
  if (s == nullptr || description == 0 || s->description != description) return nullptr;
  auto it = state().descriptions.find(description);
  if (it == state().descriptions.end() || it->second.stage != previous) return nullptr;
  Description& d = it->second;
  // The surface must still have the size that the first step took.
  if (d.width != s->pixels.width || d.height != s->pixels.height) return nullptr;
  return &d;
}

}  // namespace

extern "C" {

void OMBRIX_CDECL HSVC2_47(int32_t application, int32_t* rect) {
  (void)application;  // one application per process: the display size is global
  guarded([&] {
    logCall("47");
    if (rect == nullptr) return;
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = state().displayWidth;
    rect[3] = state().displayHeight;
  });
}

void OMBRIX_CDECL HSVC2_264(void* storage16) {
  guarded([&] {
    logCall("264");
    state().surfaces.construct(storage16);
  });
}

void OMBRIX_CDECL HSVC2_286(void* surface) {
  guarded([&] {
    logCall("286");
    state().destroySurface(surface);
  });
}

int32_t OMBRIX_CDECL HSVC2_587(void* surface) {
  return guarded(0, [&] {
    logCall("587");
    Surface* s = findUsableSurface(surface);
    return s != nullptr && s->pixels.hasAlpha ? 1 : 0;
  });
}

int32_t OMBRIX_CDECL HSVC2_610(void* surface) {
  return guarded(0, [&] {
    logCall("610");
    return findUsableSurface(surface) != nullptr ? 1 : 0;
  });
}

void OMBRIX_CDECL HSVC2_342(void* source, void* target) {
  guarded([&] {
    logCall("342");
    Surface* from = findUsableSurface(source);
    Surface* to = findUsableSurface(target);
    if (from == nullptr || to == nullptr || from == to) return;
    // A blit at the top left corner: the target keeps its size and its pixel
    // format, so only the overlap is copied and a target without alpha stays opaque.
    const int32_t w = std::min(from->pixels.width, to->pixels.width);
    const int32_t h = std::min(from->pixels.height, to->pixels.height);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = &from->pixels.rgba[static_cast<size_t>(y) * static_cast<size_t>(from->pixels.width) * 4];
      uint8_t* out = &to->pixels.rgba[static_cast<size_t>(y) * static_cast<size_t>(to->pixels.width) * 4];
      std::memcpy(out, row, static_cast<size_t>(w) * 4);
      if (!to->pixels.hasAlpha) {
        for (int32_t x = 0; x < w; ++x) out[x * 4 + 3] = 255;
      }
    }
  });
}

void OMBRIX_CDECL HSVC2_245(void* storage64) {
  guarded([&] {
    logCall("245");
    state().inputFiles.construct(storage64);
  });
}

void OMBRIX_CDECL HSVC2_274(void* inputFile) {
  guarded([&] {
    logCall("274");
    state().inputFiles.destroy(inputFile);
  });
}

uint32_t OMBRIX_CDECL HSVC2_423(int32_t fileHandle) {
  return guarded(0u, [&] {
    logCall("423");
    // An unusable handle, or a position past what 32 bits hold, reads as 0.
    const int64_t position = ombrix::files::position(fileHandle);
    return position < 0 || position > static_cast<int64_t>(UINT32_MAX) ? 0u : static_cast<uint32_t>(position);
  });
}

int32_t OMBRIX_CDECL HSVC2_363(void* inputFile, int32_t fileHandle, uint32_t start, uint32_t size) {
  return guarded(-1, [&] {
    logCall("363 start=%u size=%u", start, size);
    InputFile* file = state().inputFiles.find(inputFile);
    if (file == nullptr) return -1;
    file->ready = false;
    // The whole region must lie in a readable file: a region past its end is
    // refused here rather than read short later.
    const int64_t fileSize = ombrix::files::regularFileSize(fileHandle);
    if (fileSize < 0) return -1;
    if (static_cast<uint64_t>(start) + size > static_cast<uint64_t>(fileSize)) return -1;
    file->ready = true;
    file->handle = fileHandle;
    file->start = start;
    file->size = size;
    return 0;
  });
}

int32_t OMBRIX_CDECL HSVC2_137(void* filterManager, void* inputFile, void* surface, int32_t zero, int32_t loadFlags) {
  (void)zero;
  return guarded(0, [&] {
    // No load flag changes what the filters read.
    logCall("137 flags=%d", loadFlags);
    if (!isFilterManager(filterManager)) return 0;
    InputFile* file = state().inputFiles.find(inputFile);
    Surface* target = findSurface(surface);
    // The decoder takes at most INT_MAX bytes; a larger region is no image it reads.
    if (file == nullptr || !file->ready || target == nullptr || file->size > INT_MAX) return 0;
    State& st = state();
    auto outcome = [&](std::string problem) {
      ++st.loadCount;
      st.loads.push_back(std::move(problem));
      while (st.loads.size() > kLoadsKept) st.loads.pop_front();
    };
    auto bytes = readRegion(*file);
    if (!bytes) {
      outcome("it cannot be read");
      return 0;
    }
    // The surface's own pixels go when the decoded ones come.
    const ImageBudget budget{st.heldImageBytes() - target->pixels.rgba.size(), st.imageBudget};
    std::string problem;
    auto decoded = decodeImage(bytes->data(), bytes->size(), budget, problem);
    outcome(problem);
    // A failed decode leaves the surface as it was.
    if (!decoded) return 0;
    target->pixels = std::move(*decoded);
    return 1;
  });
}

int32_t OMBRIX_CDECL HSVC2_571(void* surface, int32_t mode) {
  return guarded(0, [&] {
    logCall("571 mode=%d", mode);
    Surface* s = findUsableSurface(surface);
    if (s == nullptr) return 0;
    // One pending description a surface: starting anew drops the last one, so
    // abandoned descriptions cannot pile up.
    State& st = state();
    st.dropDescription(*s);
    Description d;
    d.source = s;
    d.width = s->pixels.width;
    d.height = s->pixels.height;
    d.mode = mode;
    do {
      st.lastDescription = st.lastDescription == INT32_MAX ? 1 : st.lastDescription + 1;
    } while (st.descriptions.count(st.lastDescription) != 0);
    st.descriptions.emplace(st.lastDescription, std::move(d));
    s->description = st.lastDescription;
    return st.lastDescription;
  });
}

int32_t OMBRIX_CDECL HSVC2_520(void* surface, int32_t description, int32_t hotX, int32_t hotY) {
  return guarded(0, [&] {
    const auto x = static_cast<int16_t>(hotX);
    const auto y = static_cast<int16_t>(hotY);
    logCall("520 hotX=%d hotY=%d", x, y);
    Description* d = findStep(surface, description, DescriptionStage::Sized);
    if (d == nullptr) return 0;
    d->hotSpotX = x;
    d->hotSpotY = y;
    d->stage = DescriptionStage::HotSpotSet;
    return description;
  });
}

int32_t OMBRIX_CDECL HSVC2_585(void* surface, int32_t description, int32_t zero) {
  (void)zero;
  return guarded(0, [&] {
    logCall("585");
    Description* d = findStep(surface, description, DescriptionStage::HotSpotSet);
    if (d == nullptr) return 0;
    d->pixels = findSurface(surface)->pixels;
    d->stage = DescriptionStage::Complete;
    return description;
  });
}

int32_t OMBRIX_CDECL HSVC2_162(int32_t imageBank, int32_t description) {
  return guarded(0, [&] {
    logCall("162");
    State& st = state();
    Bank* bank = st.findBank(imageBank);
    auto it = st.descriptions.find(description);
    if (bank == nullptr || it == st.descriptions.end() || it->second.stage != DescriptionStage::Complete) return 0;
    Description& d = it->second;
    Image image;
    image.pixels = std::move(d.pixels);
    // The mode decides the image's format: without the alpha bit the image has no
    // alpha channel, whatever the surface had.
    image.pixels.hasAlpha = (d.mode & kModeAlpha) != 0;
    if (!image.pixels.hasAlpha) image.pixels.makeOpaque();
    image.hotSpotX = d.hotSpotX;
    image.hotSpotY = d.hotSpotY;
    image.mode = d.mode;
    // The description is used up; its surface may start a new one.
    if (d.source->description == description) d.source->description = 0;
    st.descriptions.erase(it);
    return static_cast<int32_t>(bank->add(std::move(image)));
  });
}

int32_t OMBRIX_CDECL HSVC2_169(int32_t imageBank, int32_t imageId, void* surface, int32_t zero) {
  (void)zero;
  return guarded(0, [&] {
    logCall("169 image=%u", static_cast<unsigned>(static_cast<uint16_t>(imageId)));
    Image* image = state().findImage(imageBank, imageId);
    Surface* s = findSurface(surface);
    if (image == nullptr || s == nullptr) return 0;
    s->pixels = image->pixels;
    s->opened = Surface::Opening{imageBank, static_cast<uint16_t>(imageId), image->serial};
    return 1;
  });
}

void OMBRIX_CDECL HSVC2_170(void* surface) {
  guarded([&] {
    logCall("170");
    Surface* s = findSurface(surface);
    if (s == nullptr || !s->opened) return;
    // The pixels go back only to the very image that was opened, and only while
    // they still form an image; the surface is empty afterwards either way.
    Image* image = state().findImage(s->opened->bank, s->opened->id);
    if (image != nullptr && image->serial == s->opened->serial && s->pixels.usable()) {
      image->pixels = std::move(s->pixels);
    }
    s->pixels = Pixels{};
    s->opened.reset();
  });
}

void OMBRIX_CDECL HSVC2_163(int32_t imageBank, int32_t imageId) {
  guarded([&] {
    logCall("163 image=%u", static_cast<unsigned>(static_cast<uint16_t>(imageId)));
    Bank* bank = state().findBank(imageBank);
    if (bank != nullptr) bank->images.erase(static_cast<uint16_t>(imageId));
  });
}

void OMBRIX_CDECL HSVC2_153(int32_t imageBank, int32_t imageId, void* info32) {
  guarded([&] {
    logCall("153 image=%u", static_cast<unsigned>(static_cast<uint16_t>(imageId)));
    Image* image = state().findImage(imageBank, imageId);
    if (image == nullptr || info32 == nullptr) return;
    ImageInfo info{};
    info.width = static_cast<int16_t>(image->pixels.width);
    info.height = static_cast<int16_t>(image->pixels.height);
    info.hotSpotX = image->hotSpotX;
    info.hotSpotY = image->hotSpotY;
    info.mode = image->mode;
    std::memcpy(info32, &info, sizeof info);
  });
}

}  // extern "C"
