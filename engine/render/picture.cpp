/*
 * Writes and reads pictures as PNG, hashes pixels and compares two pictures. The PNG functions
 * stop at the first step that fails, describe it in `error` and return false; the file and the
 * codec context sit in owners that release them on each way out. pixelHash also tells the renderer
 * whether an image needs another upload.
 */
#include "engine/render/picture.h"

#include <spng.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace ombrix::render {
namespace {

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// True means failure, so steps chained with || stop at the first that fails, and `error` describes
// that one.
bool failed(int status, const char* what, std::string& error) {
  if (status == 0) return false;
  error = std::string(what) + ": " + spng_strerror(status);
  return true;
}

// Pictures are at most 8192 pixels a side: the renderer makes none larger, and a file
// that claims more is refused before its pixels are allocated.
constexpr uint32_t kLargestSide = 8192;

}  // namespace

// A picture whose data does not match its size hashes like an empty one, so nothing is read past
// its end.
uint64_t pictureHash(const Picture& p) {
  return p.rgba.size() == size_t(p.width) * size_t(p.height) * 4 ? pixelHash(p.width, p.height, p.rgba.data())
                                                                 : pixelHash(0, 0, nullptr);
}

uint64_t pixelHash(int width, int height, const uint8_t* rgba) {
  const size_t size = rgba && width > 0 && height > 0 ? size_t(width) * size_t(height) * 4 : 0;
  uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a over the size and the pixels, 8 bytes a step
  auto mix = [&hash](uint64_t word) {
    hash ^= word;
    hash *= 0x100000001b3ull;
  };
  // The size goes in first, so a 2x8 and a 4x4 picture with the same bytes hash differently.
  mix(uint64_t(uint32_t(width)) << 32 | uint32_t(height));
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word = 0;
    // Put together lowest byte first, which gives the same hash on machines of either byte order.
    for (int b = 0; b < 8; ++b) word |= uint64_t(rgba[i + size_t(b)]) << (8 * b);
    mix(word);
  }
  // What is left over goes in byte by byte: 3 pixels are 12 bytes, one word and four single bytes.
  for (; i < size; ++i) mix(rgba[i]);
  return hash;
}

bool writePng(const std::string& path, const Picture& p, std::string& error) {
  if (p.width <= 0 || p.height <= 0 || p.rgba.size() != size_t(p.width) * size_t(p.height) * 4) {
    error = "no picture to write";
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) {
    error = "no PNG encoder";
    return false;
  }
  spng_ihdr ihdr = {};
  ihdr.width = uint32_t(p.width);
  ihdr.height = uint32_t(p.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  if (failed(spng_set_png_file(ctx.get(), file.get()), "PNG file", error) ||
      failed(spng_set_ihdr(ctx.get(), &ihdr), "PNG header", error) ||
      failed(spng_encode_image(ctx.get(), p.rgba.data(), p.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE),
             "PNG encoding", error))
    return false;
  // The encoder lets go of the file before the flush. Buffered data may reach the disk only then,
  // so a full disk can show up as late as this.
  ctx.reset();
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool readPng(const std::string& path, Picture& p, std::string& error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  Context ctx(spng_ctx_new(0));
  if (!ctx) {
    error = "no PNG decoder";
    return false;
  }
  // Set before the header is read, so that an oversized picture fails there.
  spng_set_image_limits(ctx.get(), kLargestSide, kLargestSide);
  spng_ihdr ihdr = {};
  size_t size = 0;
  if (failed(spng_set_png_file(ctx.get(), file.get()), "PNG file", error) ||
      failed(spng_get_ihdr(ctx.get(), &ihdr), path.c_str(), error) ||
      failed(spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size), path.c_str(), error))
    return false;
  Picture read;
  read.width = int(ihdr.width);
  read.height = int(ihdr.height);
  read.rgba.resize(size);
  if (failed(spng_decode_image(ctx.get(), read.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS), path.c_str(),
             error))
    return false;
  // The caller's picture is replaced only after the whole file has decoded.
  p = std::move(read);
  return true;
}

// Pictures of different sizes return at once with sameSize false and nothing measured.
Difference compare(const Picture& expected, const Picture& actual, int tolerance) {
  Difference d;
  d.sameSize =
      expected.width == actual.width && expected.height == actual.height && expected.rgba.size() == actual.rgba.size();
  if (!d.sameSize) return d;
  d.pixels = size_t(expected.width) * size_t(expected.height);
  d.picture = expected;
  double sum = 0, squares = 0;
  for (size_t px = 0; px < d.pixels; ++px) {
    int worst = 0;
    for (size_t c = 0; c < 4; ++c) {
      int delta = std::abs(int(expected.rgba[px * 4 + c]) - int(actual.rgba[px * 4 + c]));
      worst = std::max(worst, delta);
      sum += delta;
      squares += double(delta) * delta;
    }
    d.largest = std::max(d.largest, worst);
    uint8_t* out = &d.picture.rgba[px * 4];
    // The worst channel decides, alpha included, and a difference equal to the tolerance still
    // passes. Changed pixels turn red, the rest are dimmed to a quarter, 200 to 50, so the red
    // stands out.
    if (worst > tolerance) {
      ++d.changed;
      out[0] = 255, out[1] = 0, out[2] = 0;
    } else {
      for (int c = 0; c < 3; ++c) out[c] = uint8_t(out[c] / 4);
    }
    out[3] = 255;
  }
  const double values = double(d.pixels) * 4;
  d.mean = values ? sum / values : 0;
  const double mse = values ? squares / values : 0;
  // In decibels: a mean squared error of 65.025 gives 10 * log10(65025 / 65.025) = 30. Without any
  // error the ratio has no finite value, hence infinity.
  d.psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : std::numeric_limits<double>::infinity();
  return d;
}

}  // namespace ombrix::render
