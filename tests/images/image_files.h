// Image files and pixels made by the tests themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrix::testimages {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> rgba;  // 4 bytes a pixel, rows top to bottom
};

// A picture whose every pixel differs with the seed; without alpha every alpha byte is 255.
Picture pattern(int32_t width, int32_t height, bool hasAlpha, uint8_t seed);

// A fresh directory for this test process, removed at exit.
const std::string& scratchDir();

// Writes the picture into the scratch directory and returns its path.
std::string writePng(const std::string& name, const Picture& picture);
std::string writeBmp(const std::string& name, const Picture& picture);
// A file of bytes that no image filter decodes.
std::string writeGarbage(const std::string& name);

}  // namespace ombrix::testimages
