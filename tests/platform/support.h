// What the platform tests share: small image files written on the spot, the call
// sequences the plug-ins make into the host services, and a fixture that gives
// each test its own image bank and fails it when surfaces or input files leak.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hsvc2/hsvc2.h"
#include "platform/hsvc2/hsvc2_control.h"

namespace ombrix::test {

// width x height RGBA pixels.
struct Picture {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> rgba;
};

// A 3 x 2 picture with a different colour and alpha in every pixel: a decoder that
// swaps rows, columns or channels shows.
Picture patternPicture();
// A 16 x 8 picture of two flat 8 x 8 blocks, which a lossy encoder keeps nearly exact.
Picture blockPicture();

enum class FileFormat : int32_t { Png = 0, Bmp = 1, Tga = 2, Jpeg = 3 };
// The picture encoded with `channels` channels (1 to 4).
std::vector<uint8_t> encodePicture(const Picture& picture, FileFormat format, int channels);
// A GIF of the picture: its distinct colours go into the palette; pixels with alpha
// 0 use the transparent colour when `transparent` is set.
std::vector<uint8_t> encodeGif(const Picture& picture, bool transparent);

// A scratch folder removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::string path_;
};

// Surface and input-file storage as the plug-ins allocate it.
struct alignas(8) SurfaceStorage {
  uint8_t bytes[16];
};
struct alignas(8) InputFileStorage {
  uint8_t bytes[64];
};

// The image loader: decodes size bytes at the handle's current position into the
// surface, through 423, 245, 363, 137 and 274. 1 when decoded.
int32_t loadFromHandle(void* surface, int32_t fileHandle, uint32_t size, void* filterManager);
// The same on a whole file opened by name; 0 when it cannot be opened.
int32_t loadFile(void* surface, const std::string& path, void* filterManager);
// The image registrar: 587, 571, 520, 585, 162, then 264, 169, 342, 170, 286. The
// new id, 0 on failure.
uint16_t registerImage(void* source, int32_t bank, uint16_t modeWord, int32_t hotX, int32_t hotY);

// A texture or sky face loaded from a file: a fresh surface (264), the loader, the
// registrar whatever the loader said, and the surface destroyed (286).
struct FileLoad {
  // clang-format off
  int32_t decoded;       // the loader's result
  bool surfaceHasPixels; // the surface held pixels when the registrar ran
  uint16_t id;           // the registrar's result
  // clang-format on
};
FileLoad loadImageFile(const std::string& path, int32_t bank, uint16_t modeWord);

// The log since the last clear.
std::vector<std::string> callLog();
// The log a successful registration of a surface adds.
std::vector<std::string> registrarLog(int32_t mode, uint16_t id);

class Hsvc2Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  int32_t bank_ = 0;

 private:
  int32_t surfaces_ = 0;
  int32_t inputFiles_ = 0;
};

// Pixels of an image of the test bank as a vector (empty for an unknown image).
std::vector<uint8_t> imagePixels(int32_t bank, uint16_t id);
// Pixels of a surface (empty when it has none).
std::vector<uint8_t> surfacePixels(const void* surface);

}  // namespace ombrix::test
