// The image filters: each file's claims checked against its data and the play's image
// budget, then decoded to RGBA.
#include "platform/hsvc2/decode.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

// The decoder is compiled into this file alone, limited to the formats the host's
// filters read, without file access of its own. Its header is a system header, so its
// own warnings stay out of the build.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_MAX_DIMENSIONS 32767
#include <stb/stb_image.h>

namespace ombrix::hsvc2 {
namespace {

// The decoder reads through these callbacks rather than straight from memory: over
// memory it skips unknown chunks by adding their length to its read pointer, which
// a huge length makes wrap around a 32-bit address space. Through callbacks every
// skip and long read goes through the reader below, which never leaves the data.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t position;

  static int read(void* user, char* out, int n) {
    auto* r = static_cast<Reader*>(user);
    const size_t count = std::min(static_cast<size_t>(std::max(n, 0)), r->size - r->position);
    std::memcpy(out, r->data + r->position, count);
    r->position += count;
    return static_cast<int>(count);
  }
  // A negative n steps back.
  static void skip(void* user, int n) {
    auto* r = static_cast<Reader*>(user);
    if (n < 0) {
      const size_t back = static_cast<size_t>(-static_cast<int64_t>(n));
      r->position = back > r->position ? 0 : r->position - back;
    } else {
      r->position += std::min(static_cast<size_t>(n), r->size - r->position);
    }
  }
  static int eof(void* user) {
    auto* r = static_cast<Reader*>(user);
    return r->position >= r->size ? 1 : 0;
  }
};

const stbi_io_callbacks kReaderCallbacks = {Reader::read, Reader::skip, Reader::eof};

uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The decoder sizes its buffer for compressed PNG data from the chunk lengths, so a
// few bytes claiming a 1 GiB chunk would make it allocate that much before finding
// the data missing. A chunk longer than the rest of the data can never decode; such
// data is refused here. The walk stops at the end chunk, whose length the decoder
// never uses.
bool pngChunksFit(const uint8_t* data, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return true;
  for (size_t pos = 8; size - pos >= 8;) {
    const uint32_t length = bigEndian32(data + pos);
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
    if (length > size - pos - 8 || size - pos - 8 - length < 4) return false;
    pos += 12 + static_cast<size_t>(length);
  }
  return true;
}

struct DecodedBuffer {
  stbi_uc* pixels;
  ~DecodedBuffer() { stbi_image_free(pixels); }
};

bool isGif(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "GIF8", 4) == 0; }

// The decoder builds a JPEG Huffman table without checking that its 16 code counts
// add up to at most 256, and writes past the table when they do. Data with such a
// table is refused before the decoder sees it. Only data that can be a JPEG (it
// starts with FF) is checked.
//
// Up to the first scan the decoder walks the data segment by segment, as this check
// does: it steps over fill bytes (FF) before a marker and over every segment it
// knows by the segment's length, so it never reads the contents of a segment it
// skips (camera and colour-profile metadata hold any bytes at all). From the first
// scan on, or from where the data stops being a chain of such segments, where the
// decoder reads next depends on how it decodes the compressed data: there every FF C4
// marker pair is read as a table the way the decoder would read it.
bool huffmanTablesFit(const uint8_t* data, size_t size) {
  if (size == 0 || data[0] != 0xFF) return true;
  // Past the end the decoder reads zeros.
  auto byteAt = [&](size_t i) -> int { return i < size ? data[i] : 0; };
  auto lengthAt = [&](size_t i) { return (byteAt(i) << 8) | byteAt(i + 1); };
  // The tables of the segment whose length field is at pos.
  auto tablesFit = [&](size_t pos) {
    int remaining = lengthAt(pos) - 2;
    pos += 2;
    while (remaining > 0 && pos < size) {
      const int q = byteAt(pos++);
      if ((q >> 4) > 1 || (q & 15) > 3) break;  // the decoder refuses this table itself
      int codes = 0;
      for (int i = 0; i < 16; ++i) codes += byteAt(pos++);
      if (codes > 256) return false;
      pos += static_cast<size_t>(codes);
      remaining -= 17 + codes;
    }
    return true;
  };
  // Segments the decoder steps over by their length before the first scan: the
  // application segments, comments, quantisation and Huffman tables, frame headers
  // and the restart interval.
  auto skippedByLength = [](int marker) {
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDB || marker == 0xC4 ||
           (marker >= 0xC0 && marker <= 0xC2) || marker == 0xDD;
  };
  // The start of image, then the chain of segments. Data that does not start so is
  // checked from its first byte.
  size_t pos = byteAt(1) == 0xD8 ? 2 : 0;
  while (pos != 0 && pos < size && data[pos] == 0xFF) {
    size_t at = pos;
    while (at < size && data[at] == 0xFF) ++at;
    const int marker = byteAt(at);
    if (!skippedByLength(marker) || at + 2 >= size) break;
    if (marker == 0xC4 && !tablesFit(at + 1)) return false;
    const int length = lengthAt(at + 1);
    if (length < 2) break;
    pos = at + 1 + static_cast<size_t>(length);
  }
  // From the marker where the chain ends.
  for (size_t marker = pos; marker + 1 < size; ++marker) {
    if (data[marker] != 0xFF || data[marker + 1] != 0xC4) continue;
    if (!tablesFit(marker + 2)) return false;
  }
  return true;
}

// The least number of bytes a file of each format needs for the pixels its header
// claims. The decoder reads zeros past the end of the data, so a truncated file would
// otherwise be decoded as a full picture of its claimed size, allocated first.
//   GIF: every LZW code takes at least one bit and stands for at most 4096 pixels.
//   JPEG: every 8x8 block of the first component takes at least one bit.
//   PNG: deflate gives at most 1032 bytes for one byte of compressed data (two one-bit
//        codes for a match of 258 bytes); the rows take at least a bit a pixel.
//   BMP: the decoder reads no compressed BMP: every pixel's bits are in the file.
//   TGA: an RLE packet of two bytes stands for at most 128 pixels; uncompressed, every
//        pixel takes a byte at least.
bool holdsClaimedPixels(const uint8_t* data, size_t size, int64_t width, int64_t height) {
  const int64_t pixels = width * height;
  const auto bytes = static_cast<int64_t>(size);
  static const uint8_t kPng[4] = {0x89, 'P', 'N', 'G'};
  if (isGif(data, size)) return bytes * 8 * 4096 >= pixels;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) return bytes * 8 >= ((width + 7) / 8) * ((height + 7) / 8);
  if (size >= 4 && std::memcmp(data, kPng, 4) == 0) {
    int64_t compressed = 0;
    for (size_t pos = 8; size - pos >= 8;) {
      const uint32_t length = bigEndian32(data + pos);
      if (std::memcmp(data + pos + 4, "IDAT", 4) == 0) compressed += length;
      if (std::memcmp(data + pos + 4, "IEND", 4) == 0 || length > size - pos - 8) break;
      pos += 12 + static_cast<size_t>(length);
    }
    return compressed * 1032 >= (pixels + 7) / 8;
  }
  if (size >= 30 && data[0] == 'B' && data[1] == 'M') {
    const uint32_t header = uint32_t{data[14]} | (uint32_t{data[15]} << 8);
    const size_t at = header == 12 ? 24 : 28;
    const int64_t bits = std::max<int64_t>(1, int64_t{data[at]} | (int64_t{data[at + 1]} << 8));
    return bytes * 8 >= pixels * bits;
  }
  if (size >= 3 && (data[2] == 9 || data[2] == 10 || data[2] == 11)) return bytes * 64 >= pixels;
  return bytes >= pixels;
}

// Sizes in the unit the budget is given in; below a MiB in bytes.
std::string mebibytes(uint64_t bytes) {
  if (bytes < (uint64_t{1} << 20)) return std::to_string(bytes) + " bytes";
  const uint64_t tenths = (bytes * 10 + (uint64_t{1} << 19)) >> 20;
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + " MiB";
}

}  // namespace

std::optional<Pixels> decodeImage(const uint8_t* data, size_t size, const ImageBudget& budget, std::string& problem) {
  static const std::string kUnknown = "it is no image the host's image filters read (PNG, JPEG, BMP, TGA or GIF)";
  problem = kUnknown;
  if (data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) return std::nullopt;
  if (!huffmanTablesFit(data, size) || !pngChunksFit(data, size)) {
    problem = "it is damaged: its data does not hold together";
    return std::nullopt;
  }
  // Ask for the size first, so that a small file announcing a huge picture is
  // refused before anything is allocated for it.
  int width = 0, height = 0, channels = 0;
  Reader header{data, size, 0};
  if (stbi_info_from_callbacks(&kReaderCallbacks, &header, &width, &height, &channels) == 0) return std::nullopt;
  // A BMP stored top row first has a negative height; the picture is as high as
  // its magnitude. Taken in 64 bits, the magnitude of the lowest height is too high
  // for an image, so such a file is refused here.
  const int64_t high = std::abs(static_cast<int64_t>(height));
  const std::string claimed = std::to_string(width) + " x " + std::to_string(high);
  if (!fitsImage(width, high)) {
    problem = "its " + claimed + " pixels are more than an image may hold (" + std::to_string(kMaxSide) + " a side, " +
              std::to_string(kMaxPixels) + " pixels)";
    return std::nullopt;
  }
  if (!holdsClaimedPixels(data, size, width, high)) {
    problem = "it is damaged: its header claims " + claimed + " pixels, more than its " + std::to_string(size) +
              " bytes can hold";
    return std::nullopt;
  }
  const uint64_t cost = static_cast<uint64_t>(width) * static_cast<uint64_t>(high) * 4;
  if (budget.held + cost > budget.limit) {
    problem = "decoded, its " + claimed + " pixels would take " + mebibytes(cost) +
              ", past the play's image budget of " + mebibytes(budget.limit) + " (" + mebibytes(budget.held) + " held)";
    return std::nullopt;
  }

  Reader body{data, size, 0};
  DecodedBuffer decoded{stbi_load_from_callbacks(&kReaderCallbacks, &body, &width, &height, &channels, 4)};
  if (decoded.pixels == nullptr || !fitsImage(width, height)) {
    problem = "it is damaged: the image filters stop inside it";
    return std::nullopt;
  }

  Pixels p;
  p.width = width;
  p.height = height;
  p.rgba.assign(decoded.pixels, decoded.pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  if (isGif(data, size)) {
    // A GIF frame always comes out with four channels; it has an alpha channel only
    // when its transparent colour (or an uncovered part of the screen) shows.
    p.hasAlpha = false;
    for (size_t i = 3; i < p.rgba.size() && !p.hasAlpha; i += 4) p.hasAlpha = p.rgba[i] != 255;
  } else {
    p.hasAlpha = channels == 2 || channels == 4;
  }
  problem.clear();
  return p;
}

}  // namespace ombrix::hsvc2
