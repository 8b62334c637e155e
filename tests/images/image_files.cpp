/*
 * Makes pictures from a formula and writes them as PNG or BMP through stb_image_write, next to a
 * file of undecodable bytes. The pixels are computed, not random, so a test can compare what was
 * loaded with the picture it wrote. The files share one scratch directory, created on first use
 * and removed with its static owner at exit. Writing a picture throws on failure.
 */
#include "tests/images/image_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace ombrix::testimages {
namespace {

struct Scratch {
  std::string path;
  // A folder of its own: creating a directory fails when the name is taken.
  Scratch() {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
      const auto candidate = std::filesystem::temp_directory_path() / ("ombrix-images-" + std::to_string(random()));
      std::error_code error;
      // create_directory returns false both for a taken name and for an error; path then stays
      // empty and the loop tries another name.
      if (std::filesystem::create_directory(candidate, error)) path = candidate.string();
    }
    if (path.empty()) throw std::runtime_error("cannot make a scratch directory");
  }
  ~Scratch() {
    std::error_code ignored;
    // The overload with an error code reports a failure there, so the destructor does not throw.
    std::filesystem::remove_all(path, ignored);
  }
};

// The picture's pixels with 3 or 4 bytes each, as the file keeps them.
std::vector<uint8_t> channels(const Picture& picture) {
  if (picture.hasAlpha) return picture.rgba;
  std::vector<uint8_t> rgb;
  // The end pointer is exclusive: bytes i to i + 2 are copied and the alpha at i + 3 is dropped.
  for (size_t i = 0; i < picture.rgba.size(); i += 4) rgb.insert(rgb.end(), &picture.rgba[i], &picture.rgba[i + 3]);
  return rgb;
}

}  // namespace

Picture pattern(int32_t width, int32_t height, bool hasAlpha, uint8_t seed) {
  Picture p{width, height, hasAlpha, {}};
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The casts wrap at 256: seed 250 at x = 1 gives 267, stored as 11.
      p.rgba.push_back(uint8_t(seed + 17 * x));
      p.rgba.push_back(uint8_t(seed + 29 * y));
      p.rgba.push_back(uint8_t(seed ^ (x * 7 + y * 3)));
      p.rgba.push_back(hasAlpha ? uint8_t(40 + 9 * x + 5 * y) : 255);
    }
  }
  return p;
}

const std::string& scratchDir() {
  static Scratch scratch;
  return scratch.path;
}

std::string writePng(const std::string& name, const Picture& picture) {
  const std::string path = scratchDir() + "/" + name;
  const int comp = picture.hasAlpha ? 4 : 3;
  const std::vector<uint8_t> data = channels(picture);
  // The last argument is the row stride: 5 pixels with alpha take 20 bytes, without padding.
  if (stbi_write_png(path.c_str(), picture.width, picture.height, comp, data.data(), picture.width * comp) == 0)
    throw std::runtime_error("cannot write " + path);
  return path;
}

std::string writeBmp(const std::string& name, const Picture& picture) {
  const std::string path = scratchDir() + "/" + name;
  const int comp = picture.hasAlpha ? 4 : 3;
  const std::vector<uint8_t> data = channels(picture);
  if (stbi_write_bmp(path.c_str(), picture.width, picture.height, comp, data.data()) == 0)
    throw std::runtime_error("cannot write " + path);
  return path;
}

std::string writeGarbage(const std::string& name) {
  const std::string path = scratchDir() + "/" + name;
  std::ofstream out(path, std::ios::binary);
  // 300 bytes, the size the loader's call log shows; the first is 0x5A, not the 0x89 of a PNG.
  for (int i = 0; i < 300; ++i) out.put(char((i * 37) ^ 0x5A));
  return path;
}

}  // namespace ombrix::testimages
