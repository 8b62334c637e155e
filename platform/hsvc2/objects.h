// The objects behind the host services: surfaces, input files, image banks and
// pending image descriptions, all owned by one state that lives as long as the
// library. The callers hold only storage words, bank values, ids and description
// values; every one of them is looked up here before use, so a stale, foreign or
// garbage value finds nothing instead of reaching freed memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/hsvc2/hsvc2_control.h"

namespace ombrix::hsvc2 {

// The image information record carries width and height as int16, so no side may
// exceed it; the pixel cap keeps one image well inside a 32-bit address space.
inline constexpr int32_t kMaxSide = 32767;
inline constexpr int64_t kMaxPixels = int64_t{1} << 26;

bool fitsImage(int64_t width, int64_t height);

inline constexpr uint64_t kDefaultImageBudget = uint64_t{1} << 30;
inline constexpr size_t kLoadsKept = 1000;

// RGBA, 4 bytes a pixel, rows top to bottom. Without an alpha channel every alpha
// byte is 255.
struct Pixels {
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> rgba;

  bool usable() const {
    return width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  }
  // A copy of caller pixels; empty when the size does not fit an image or rgba is null.
  static Pixels copyOf(int32_t width, int32_t height, const uint8_t* rgba, bool hasAlpha);
  void makeOpaque();
};

struct Surface {
  Pixels pixels;
  // Set while the surface holds an image's pixels opened by HSVC2_169; the serial
  // tells a later image that reused the id from the one that was opened.
  struct Opening {
    int32_t bank;
    uint16_t id;
    uint32_t serial;
  };
  std::optional<Opening> opened;
  int32_t description = 0;  // the surface's pending description, 0 = none
};

// A region [start, start + size) of a host file handle, read when decoded.
struct InputFile {
  bool ready = false;
  int32_t handle = -1;
  uint32_t start = 0;
  uint32_t size = 0;
};

struct Image {
  Pixels pixels;
  int16_t hotSpotX = 0;
  int16_t hotSpotY = 0;
  int32_t mode = 0;
  uint32_t serial = 0;
};

struct Bank {
  std::map<uint16_t, Image> images;
  uint16_t lastId = 0;
  uint32_t nextSerial = 1;

  Image* find(int32_t id);
  // Ids go round 1..65535 and skip the live ones, so a freed id comes back only
  // after all the others: a caller that keeps a freed id finds nothing for long.
  // Returns 0 when the bank is full.
  uint16_t add(Image image);
};

// The steps of a description: HSVC2_571 takes the size and mode, HSVC2_520 the hot
// spot, HSVC2_585 the pixels; HSVC2_162 accepts only a complete one.
enum class DescriptionStage : int32_t { Sized = 1, HotSpotSet = 2, Complete = 3 };

struct Description {
  Surface* source = nullptr;  // live while the description is: destroying it drops the description
  DescriptionStage stage = DescriptionStage::Sized;
  int32_t width = 0;
  int32_t height = 0;
  int32_t mode = 0;
  int16_t hotSpotX = 0;
  int16_t hotSpotY = 0;
  Pixels pixels;
};

// Objects that live in caller storage: the storage holds the object's address and a
// serial, and the object counts as live only while both match a registered entry.
template <typename T, size_t kStorageSize>
class Registry {
 public:
  struct Storage {
    T* object;
    uint32_t serial;
  };
  static_assert(sizeof(Storage) <= kStorageSize);

  T* construct(void* storage) {
    if (storage == nullptr) return nullptr;
    if (++lastSerial_ == 0) ++lastSerial_;
    auto object = std::make_unique<T>();
    Storage word{object.get(), lastSerial_};
    live_[lastSerial_] = std::move(object);
    std::memset(storage, 0, kStorageSize);
    std::memcpy(storage, &word, sizeof word);
    return word.object;
  }

  T* find(const void* storage) const {
    if (storage == nullptr) return nullptr;
    Storage word;
    std::memcpy(&word, storage, sizeof word);
    auto it = live_.find(word.serial);
    if (it == live_.end() || it->second.get() != word.object) return nullptr;
    return word.object;
  }

  // Frees the object and clears the storage; unknown storage is left alone.
  void destroy(void* storage) {
    if (find(storage) == nullptr) return;
    Storage word;
    std::memcpy(&word, storage, sizeof word);
    live_.erase(word.serial);
    std::memset(storage, 0, kStorageSize);
  }

  size_t size() const { return live_.size(); }
  template <typename F>
  void forEach(F&& visit) const {
    for (const auto& entry : live_) visit(*entry.second);
  }

 private:
  std::unordered_map<uint32_t, std::unique_ptr<T>> live_;
  uint32_t lastSerial_ = 0;
};

struct State {
  Registry<Surface, 16> surfaces;
  Registry<InputFile, 64> inputFiles;
  std::unordered_map<int32_t, std::unique_ptr<Bank>> banks;
  int32_t lastBank = 0;
  std::unordered_map<int32_t, Description> descriptions;
  int32_t lastDescription = 0;
  std::deque<std::string> log;
  int32_t displayWidth = 640;
  int32_t displayHeight = 480;
  // What the decoded pixels of every surface, image and description together may take.
  uint64_t imageBudget = kDefaultImageBudget;
  // The outcome of the latest image loads (HSVC2_137), oldest first: empty when the
  // load decoded, else why not.
  std::deque<std::string> loads;
  int32_t loadCount = 0;  // loads ever made, the latest being loads.back()

  // The bytes of decoded pixels held now.
  uint64_t heldImageBytes() const;

  Bank* findBank(int32_t bank);
  Image* findImage(int32_t bank, int32_t id);
  // Drops the surface's pending description, if any.
  void dropDescription(Surface& surface);
  // Destroys the surface in storage together with its pending description.
  void destroySurface(void* storage);
};

State& state();

// The image filter manager the host hands to HSVC2_137.
void* filterManager();
bool isFilterManager(const void* manager);

inline constexpr size_t kLogCapacity = 100000;
void logCall(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The services are called across a C boundary: nothing may leave them as an
// exception (an allocation failure makes the call fail instead).
template <typename R, typename F>
R guarded(R failure, F&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}
template <typename F>
void guarded(F&& body) noexcept {
  try {
    body();
  } catch (...) {}
}

}  // namespace ombrix::hsvc2
