// Pictures of frames: RGBA pixels, PNG files, and the comparison of two pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ombrix::render {

// An RGBA picture, 8 bits a channel, top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool operator==(const Picture&) const = default;
};

// A 64-bit hash of the size and the pixels: equal pictures have equal hashes, so a
// frame that looks like the one before is recognised without comparing it.
uint64_t pictureHash(const Picture& picture);
// The same hash of width x height RGBA pixels held elsewhere (a host image).
uint64_t pixelHash(int width, int height, const uint8_t* rgba);

// Writes the picture as an 8-bit RGBA PNG; false with `error` set when it cannot.
bool writePng(const std::string& path, const Picture& picture, std::string& error);
// Reads a PNG of any colour type into RGBA; false with `error` set when it cannot.
bool readPng(const std::string& path, Picture& picture, std::string& error);

// How far two pictures of one size lie apart. A pixel counts as changed when one of
// its channels differs by more than `tolerance`.
struct Difference {
  bool sameSize = false;
  size_t pixels = 0;
  size_t changed = 0;
  // clang-format off
  int largest = 0;        // the largest channel difference
  double mean = 0;        // mean absolute channel difference
  double psnr = 0;        // in dB; infinite for equal pictures
  Picture picture;        // changed pixels red, the rest the expected picture dimmed
  // clang-format on
  double changedShare() const { return pixels ? double(changed) / double(pixels) : 1.0; }
};
Difference compare(const Picture& expected, const Picture& actual, int tolerance);

}  // namespace ombrix::render
