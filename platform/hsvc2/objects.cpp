/*
 * Turns the storage words, bank values and ids that callers pass into live objects, and adds up
 * the pixel memory those objects hold. The lookups and the log work on the single State that
 * state() builds on first use. A failed lookup yields null, and a successful one lends a pointer
 * that the state still owns.
 */
#include "platform/hsvc2/objects.h"

#include <cstdarg>
#include <cstdio>

namespace ombrix::hsvc2 {

bool fitsImage(int64_t width, int64_t height) {
  // The side limits are tested first, so the 64-bit product cannot overflow. The area cap then
  // decides: 8192 x 8192 passes exactly, 8193 x 8192 fails.
  return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

Pixels Pixels::copyOf(int32_t width, int32_t height, const uint8_t* rgba, bool hasAlpha) {
  Pixels p;
  if (rgba == nullptr || !fitsImage(width, height)) return p;
  p.width = width;
  p.height = height;
  p.hasAlpha = hasAlpha;
  p.rgba.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (!hasAlpha) p.makeOpaque();
  return p;
}

void Pixels::makeOpaque() {
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}

Image* Bank::find(int32_t id) {
  // Ids travel widened to 32 bits; only the low 16 bits name the image, so a
  // caller that widened with a sign extension still finds it.
  const auto key = static_cast<uint16_t>(id);
  // Id 0 is add's answer for a full bank, so it names no image; 0x10000 narrows to 0 too.
  if (key == 0) return nullptr;
  auto it = images.find(key);
  return it == images.end() ? nullptr : &it->second;
}

uint16_t Bank::add(Image image) {
  // 65535 tries reach every id once, ending on lastId itself; after 65535 comes 1, so 0 is
  // skipped.
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    lastId = static_cast<uint16_t>(lastId == 0xFFFF ? 1 : lastId + 1);
    if (images.count(lastId) != 0) continue;
    image.serial = nextSerial++;
    images.emplace(lastId, std::move(image));
    return lastId;
  }
  return 0;
}

Bank* State::findBank(int32_t bank) {
  auto it = banks.find(bank);
  return it == banks.end() ? nullptr : it->second.get();
}

Image* State::findImage(int32_t bank, int32_t id) {
  Bank* b = findBank(bank);
  return b == nullptr ? nullptr : b->find(id);
}

void State::dropDescription(Surface& surface) {
  if (surface.description != 0) descriptions.erase(surface.description);
  surface.description = 0;
}

void State::destroySurface(void* storage) {
  // The description goes first, while the surface it points to is still live.
  if (Surface* s = surfaces.find(storage)) dropDescription(*s);
  surfaces.destroy(storage);
}

uint64_t State::heldImageBytes() const {
  uint64_t held = 0;
  // Summed afresh on each call; a 640 x 480 surface adds 1,228,800 bytes.
  surfaces.forEach([&](const Surface& s) { held += s.pixels.rgba.size(); });
  for (const auto& [value, bank] : banks)
    for (const auto& [id, image] : bank->images) held += image.pixels.rgba.size();
  for (const auto& [value, d] : descriptions) held += d.pixels.rgba.size();
  return held;
}

State& state() {
  static State instance;
  return instance;
}

namespace {
// The filters themselves are the decoder; the manager only identifies them.
struct FilterManager {
  const char* formats;
};
FilterManager filters{"PNG JPEG BMP TGA GIF"};
}  // namespace

void* filterManager() { return &filters; }
bool isFilterManager(const void* manager) { return manager != nullptr && manager == &filters; }

void logCall(const char* format, ...) {
  char text[96];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 95 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  auto& log = state().log;
  log.emplace_back(text);
  while (log.size() > kLogCapacity) log.pop_front();
}

}  // namespace ombrix::hsvc2
