/*
 * Builds small pictures with known pixels, encodes them as image files in memory, and drives the
 * HSVC2 calls in the order a texture load makes them. loadImageFile joins the whole path: loadFile
 * opens the file, loadFromHandle decodes it into a surface, and registerImage turns that surface
 * into a bank image. Objects built in raw storage need their destroying call on every path,
 * because the fixture compares the live counts after each test. The call log is shared by these
 * helpers, so an added or reordered call changes what the tests read back.
 */
#include "support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace ombrix::test {

// The two rows differ even when reduced to their red values, so a flipped row order shows in grey
// files too. At 3 pixels wide, a 24-bit BMP row has 9 bytes and is padded to 12.
Picture patternPicture() {
  return Picture{3,
                 2,
                 {
                     // clang-format off
                     255, 0,   0,   255, 0,   255, 0,   200, 0,   0,   255, 128,  // top row
                     255, 255, 0,   64,  0,   255, 255, 0,   40,  80,  120, 255,  // bottom row
                     // clang-format on
                 }};
}

// The colour edge lies at x = 8, on the border between JPEG's 8 x 8 blocks. Each block is one flat
// colour, which keeps the compression loss small enough for a tight tolerance.
Picture blockPicture() {
  Picture p{16, 8, std::vector<uint8_t>(16 * 8 * 4)};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      uint8_t* px = &p.rgba[static_cast<size_t>(y * 16 + x) * 4];
      const bool left = x < 8;
      px[0] = left ? 200 : 30;
      px[1] = left ? 40 : 160;
      px[2] = left ? 40 : 220;
      px[3] = 255;
    }
  }
  return p;
}

// Repacks the RGBA pixels to the requested channel count before encoding. The pixel 40, 80, 120,
// 255 becomes 40 for one channel, 40, 255 for two, 40, 80, 120 for three, and stays whole for
// four.
std::vector<uint8_t> encodePicture(const Picture& picture, FileFormat format, int channels) {
  std::vector<uint8_t> pixels;
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    if (channels <= 2) {
      pixels.push_back(picture.rgba[i]);  // grey from the red channel
    } else {
      pixels.insert(pixels.end(), &picture.rgba[i], &picture.rgba[i] + 3);
    }
    if (channels == 2 || channels == 4) pixels.push_back(picture.rgba[i + 3]);
  }
  std::vector<uint8_t> out;
  // The writer may deliver a file in several pieces, so each is added at the end. The lambda
  // captures nothing, as it must convert to a plain function pointer; the output vector arrives
  // through the context.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(context);
    bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  const int w = picture.width, h = picture.height;
  int ok = 0;
  switch (format) {
    case FileFormat::Png: ok = stbi_write_png_to_func(append, &out, w, h, channels, pixels.data(), w * channels); break;
    case FileFormat::Bmp: ok = stbi_write_bmp_to_func(append, &out, w, h, channels, pixels.data()); break;
    case FileFormat::Tga: ok = stbi_write_tga_to_func(append, &out, w, h, channels, pixels.data()); break;
    case FileFormat::Jpeg: ok = stbi_write_jpg_to_func(append, &out, w, h, channels, pixels.data(), 100); break;
  }
  EXPECT_NE(ok, 0);
  return out;
}

namespace {

// LZW codes packed low bit first, as GIF stores them.
struct BitWriter {
  std::vector<uint8_t> bytes;
  int used = 0;
  // Codes run on across byte borders. Putting 4 and then 1, each 3 bits wide, gives 0x0C: bit 2
  // comes from the 4 and bit 3 from the 1.
  void put(unsigned code, int width) {
    for (int i = 0; i < width; ++i) {
      if (used % 8 == 0) bytes.push_back(0);
      if ((code >> i) & 1u) bytes.back() = static_cast<uint8_t>(bytes.back() | (1u << (used % 8)));
      ++used;
    }
  }
};

// Low byte first, as GIF stores its sizes: 300 is written as 2C 01.
void put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

std::vector<uint8_t> encodeGif(const Picture& picture, bool transparent) {
  // Palette of 4 entries: the picture's colours, the last one reserved as the
  // transparent colour.
  constexpr int kTransparent = 3;
  std::vector<std::vector<uint8_t>> palette;
  std::vector<int> indices;
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    // Only alpha 0 maps to the reserved entry; other alpha values are dropped, since a GIF pixel
    // is either opaque or transparent.
    if (transparent && picture.rgba[i + 3] == 0) {
      indices.push_back(kTransparent);
      continue;
    }
    std::vector<uint8_t> colour(&picture.rgba[i], &picture.rgba[i] + 3);
    size_t k = 0;
    while (k < palette.size() && palette[k] != colour) ++k;
    if (k == palette.size()) palette.push_back(colour);
    indices.push_back(static_cast<int>(k));
  }
  EXPECT_LE(palette.size(), size_t{kTransparent}) << "the GIF writer holds three colours";
  // The header announces 4 entries, so all 12 palette bytes must be present or the reader would
  // take the following blocks for colours.
  palette.resize(4, {0, 0, 0});

  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  put16(out, picture.width);
  put16(out, picture.height);
  out.insert(out.end(), {0x91, 0x00, 0x00});  // global palette of 4 entries
  for (const auto& c : palette) out.insert(out.end(), c.begin(), c.end());
  // This extension applies to the image that follows, so it has to precede the 0x2C descriptor.
  if (transparent) out.insert(out.end(), {0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, kTransparent, 0x00});
  out.push_back(0x2C);
  put16(out, 0);
  put16(out, 0);
  put16(out, picture.width);
  put16(out, picture.height);
  out.push_back(0x00);
  // Minimum code size 2: clear is 4, end is 5, codes 3 bits wide. A clear before
  // every pixel keeps the table, and so the code width, from growing.
  out.push_back(0x02);
  BitWriter bits;
  for (int index : indices) {
    bits.put(4, 3);
    bits.put(static_cast<unsigned>(index), 3);
  }
  bits.put(5, 3);
  // GIF data comes in blocks of at most 255 bytes, each led by its length. Six pixels take 6 x 6 +
  // 3 = 39 bits, hence one block of 5 bytes; 300 bytes would split into 255 and 45.
  for (size_t i = 0; i < bits.bytes.size(); i += 255) {
    const size_t n = std::min<size_t>(255, bits.bytes.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), bits.bytes.begin() + static_cast<std::ptrdiff_t>(i),
               bits.bytes.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  out.push_back(0x00);
  out.push_back(0x3B);
  return out;
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "ombrix-platform-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name afterwards.
  char* made = mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The overload taking an error code does not report a failed removal by throwing, which would
  // end the program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const std::string file = path_ + "/" + name;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned. An existing file of that name is replaced.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

int32_t loadFromHandle(void* surface, int32_t fileHandle, uint32_t size, void* filterManager) {
  const uint32_t position = HSVC2_423(fileHandle);
  InputFileStorage file;
  HSVC2_245(file.bytes);
  // A nonzero result means the region could not be opened; the input file was still constructed
  // and must be destroyed.
  if (HSVC2_363(file.bytes, fileHandle, position, size) != 0) {
    HSVC2_274(file.bytes);
    return 0;
  }
  const int32_t decoded = HSVC2_137(filterManager, file.bytes, surface, 0, 0) != 0 ? 1 : 0;
  HSVC2_274(file.bytes);
  return decoded;
}

int32_t loadFile(void* surface, const std::string& path, void* filterManager) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  struct stat info;
  const int32_t decoded =
      fstat(fd, &info) == 0 ? loadFromHandle(surface, fd, static_cast<uint32_t>(info.st_size), filterManager) : 0;
  close(fd);
  return decoded;
}

uint16_t registerImage(void* source, int32_t bank, uint16_t modeWord, int32_t hotX, int32_t hotY) {
  // Only the low four bits of the mode word count: 0x0013 gives 3, and a source with alpha makes
  // it 0x1003, logged as 4099.
  int32_t mode = modeWord & 0x0F;
  if (HSVC2_587(source) != 0) mode += 0x1000;
  int32_t description = HSVC2_571(source, mode);
  description = HSVC2_520(source, description, hotX, hotY);
  description = HSVC2_585(source, description, 0);
  const auto id = static_cast<uint16_t>(HSVC2_162(bank, description));
  if (id == 0) return 0;
  SurfaceStorage opened;
  HSVC2_264(opened.bytes);
  // The source's pixels reach the image through a second surface opened on it. That surface is
  // destroyed below even if opening fails, and the id is returned either way.
  if (HSVC2_169(bank, id, opened.bytes, 0) != 0) {
    HSVC2_342(source, opened.bytes);
    HSVC2_170(opened.bytes);
  }
  HSVC2_286(opened.bytes);
  return id;
}

FileLoad loadImageFile(const std::string& path, int32_t bank, uint16_t modeWord) {
  SurfaceStorage surface;
  HSVC2_264(surface.bytes);
  FileLoad load{};
  load.decoded = loadFile(surface.bytes, path, ombrix_hsvc2_filter_manager());
  load.surfaceHasPixels = ombrix_hsvc2_surface_pixels(surface.bytes, nullptr, nullptr) != nullptr;
  // Registration runs even after a failed decode; the tests expect its calls in the log and an id
  // of 0.
  load.id = registerImage(surface.bytes, bank, modeWord, 0, 0);
  HSVC2_286(surface.bytes);
  return load;
}

std::vector<std::string> callLog() {
  std::vector<std::string> entries;
  for (int32_t i = 0; i < ombrix_hsvc2_log_size(); ++i) entries.emplace_back(ombrix_hsvc2_log_entry(i));
  return entries;
}

// Lists the calls of a successful registerImage only. Its last entry destroys the surface opened
// on the image; the caller adds the one for the source.
std::vector<std::string> registrarLog(int32_t mode, uint16_t id) {
  const std::string image = "image=" + std::to_string(id);
  return {
      "587", "571 mode=" + std::to_string(mode), "520 hotX=0 hotY=0", "585", "162", "264", "169 " + image, "342", "170",
      "286"};
}

void Hsvc2Test::SetUp() {
  bank_ = ombrix_hsvc2_bank_create();
  ASSERT_NE(bank_, 0);
  // Counts are compared with these starting values, not with zero, so objects alive before the
  // test do not matter.
  surfaces_ = ombrix_hsvc2_live_surfaces();
  inputFiles_ = ombrix_hsvc2_live_input_files();
  ombrix_hsvc2_log_clear();
}

void Hsvc2Test::TearDown() {
  EXPECT_EQ(ombrix_hsvc2_live_surfaces(), surfaces_) << "a surface was not destroyed";
  EXPECT_EQ(ombrix_hsvc2_live_input_files(), inputFiles_) << "an input file was not destroyed";
  ombrix_hsvc2_bank_destroy(bank_);
}

// Returns a copy at 4 bytes per pixel, which outlives the image; an empty vector means there is no
// image to read.
std::vector<uint8_t> imagePixels(int32_t bank, uint16_t id) {
  int32_t w = 0, h = 0;
  const uint8_t* p = ombrix_hsvc2_bank_image_pixels(bank, id);
  if (p == nullptr || ombrix_hsvc2_bank_image_size(bank, id, &w, &h) == 0) return {};
  return std::vector<uint8_t>(p, p + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
}

std::vector<uint8_t> surfacePixels(const void* surface) {
  int32_t w = 0, h = 0;
  const uint8_t* p = ombrix_hsvc2_surface_pixels(surface, &w, &h);
  if (p == nullptr) return {};
  return std::vector<uint8_t>(p, p + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
}

}  // namespace ombrix::test
