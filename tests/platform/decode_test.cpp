// Image files decoded through the loader's and the registrar's call sequences.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "support.h"

namespace ombrix::test {
namespace {

// What a decoder gives back for the picture written with that many channels: grey
// files repeat the red value, files without alpha are opaque.
std::vector<uint8_t> expectedPixels(const Picture& picture, int channels) {
  std::vector<uint8_t> out = picture.rgba;
  for (size_t i = 0; i < out.size(); i += 4) {
    if (channels <= 2) out[i + 1] = out[i + 2] = out[i];
    if (channels == 1 || channels == 3) out[i + 3] = 255;
  }
  return out;
}

// Channels within the tolerance; a transparent pixel's colour is not compared.
void expectPixelsNear(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, int tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    if (expected[i - i % 4 + 3] == 0 && i % 4 != 3) continue;
    EXPECT_NEAR(actual[i], expected[i], tolerance) << "byte " << i << " (pixel " << i / 4 << ")";
  }
}

// Three colours and a transparent pixel, as the GIF writer can hold them.
Picture gifPicture(bool transparent) {
  Picture p{3, 2,
            {
                255, 0, 0, 255, 0, 200, 0, 255, 10, 20, 250, 255,  //
                0,   0, 0, 0,   0, 200, 0, 255, 255, 0, 0,   255,  //
            }};
  if (!transparent) p.rgba[12] = 10, p.rgba[13] = 20, p.rgba[14] = 250, p.rgba[15] = 255;
  return p;
}

struct FileCase {
  const char* name;
  std::vector<uint8_t> bytes;
  Picture picture;
  std::vector<uint8_t> expected;
  bool hasAlpha;
  int tolerance;
};

std::vector<FileCase> fileCases() {
  const Picture pattern = patternPicture();
  const Picture blocks = blockPicture();
  auto written = [](const char* name, const Picture& p, FileFormat f, int channels, bool alpha, int tolerance) {
    return FileCase{name, encodePicture(p, f, channels), p, expectedPixels(p, channels), alpha, tolerance};
  };
  auto gif = [](const char* name, bool transparent) {
    const Picture p = gifPicture(transparent);
    return FileCase{name, encodeGif(p, transparent), p, p.rgba, transparent, 0};
  };
  return {
      written("PNG with alpha", pattern, FileFormat::Png, 4, true, 0),
      written("PNG without alpha", pattern, FileFormat::Png, 3, false, 0),
      written("PNG grey with alpha", pattern, FileFormat::Png, 2, true, 0),
      written("BMP", pattern, FileFormat::Bmp, 3, false, 0),
      written("TGA with alpha (run-length)", pattern, FileFormat::Tga, 4, true, 0),
      written("TGA grey", pattern, FileFormat::Tga, 1, false, 0),
      written("JPEG", blocks, FileFormat::Jpeg, 3, false, 6),
      gif("GIF with a transparent colour", true),
      gif("GIF without transparency", false),
  };
}

using DecodeTest = Hsvc2Test;

// The whole route of a texture load: the loader decodes the file into a fresh
// surface, the registrar makes an image of it. The image has the file's size,
// pixels and alpha, and the log shows exactly the calls made, in order.
TEST_F(DecodeTest, FileLoadsMakeImagesOfTheFile) {
  ScratchFolder folder;
  for (const FileCase& c : fileCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.write("image", c.bytes);
    ombrix_hsvc2_log_clear();

    const FileLoad load = loadImageFile(path, bank_, 0x0013);
    EXPECT_EQ(load.decoded, 1);
    EXPECT_TRUE(load.surfaceHasPixels);
    const uint16_t id = load.id;
    ASSERT_NE(id, 0);

    const int32_t mode = 3 + (c.hasAlpha ? 0x1000 : 0);
    std::vector<std::string> expected = {"264", "423", "245",
                                         "363 start=0 size=" + std::to_string(c.bytes.size()), "137 flags=0",
                                         "274"};
    for (const std::string& e : registrarLog(mode, id)) expected.push_back(e);
    expected.push_back("286");
    EXPECT_EQ(callLog(), expected);

    hsvc2::ImageInfo info;
    std::memset(&info, 0xAB, sizeof info);
    HSVC2_153(bank_, id, &info);
    EXPECT_EQ(info.width, c.picture.width);
    EXPECT_EQ(info.height, c.picture.height);
    EXPECT_EQ(info.mode, mode);
    expectPixelsNear(imagePixels(bank_, id), c.expected, c.tolerance);
    HSVC2_163(bank_, id);
  }
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 0);
}

// A file the host opens inside a larger one: the data starts at the handle's
// current position and runs for the size the host reported, whatever surrounds it.
TEST_F(DecodeTest, ReadsTheRegionAtTheHandlesPosition) {
  ScratchFolder folder;
  const Picture pattern = patternPicture();
  const std::vector<uint8_t> png = encodePicture(pattern, FileFormat::Png, 4);
  std::vector<uint8_t> container(37 + png.size() + 100, 0xC3);
  std::fill_n(container.begin(), 37, uint8_t{0x5A});
  std::copy(png.begin(), png.end(), container.begin() + 37);
  const std::string path = folder.write("container", container);

  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 37, SEEK_SET), 37);
  EXPECT_EQ(HSVC2_423(fd), 37u);
  SurfaceStorage surface;
  HSVC2_264(surface.bytes);
  EXPECT_EQ(loadFromHandle(surface.bytes, fd, static_cast<uint32_t>(png.size()), ombrix_hsvc2_filter_manager()), 1);
  close(fd);
  EXPECT_EQ(surfacePixels(surface.bytes), pattern.rgba);
  const std::vector<std::string> expected = {
      "423", "264", "423", "245", "363 start=37 size=" + std::to_string(png.size()), "137 flags=0", "274"};
  EXPECT_EQ(callLog(), expected);
  HSVC2_286(surface.bytes);
}

// Damaged files decode to nothing: the loader reports 0, the surface stays
// unusable, and the registrar that runs anyway makes no image.
TEST_F(DecodeTest, CorruptFilesFailCleanly) {
  const std::vector<uint8_t> png = encodePicture(patternPicture(), FileFormat::Png, 4);
  std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  std::vector<uint8_t> signatureOnly(png.begin(), png.begin() + 8);
  signatureOnly.insert(signatureOnly.end(), 64, 0x11);
  // The header announces 30000 x 30000 pixels: refused before anything is allocated.
  std::vector<uint8_t> huge = png;
  const uint8_t side[4] = {0x00, 0x00, 0x75, 0x30};
  std::memcpy(&huge[16], side, 4);
  std::memcpy(&huge[20], side, 4);
  std::vector<uint8_t> jpegCut = encodePicture(blockPicture(), FileFormat::Jpeg, 3);
  jpegCut.resize(jpegCut.size() / 3);
  // A Huffman table of 16 x 255 codes, where a table holds 256 at most.
  std::vector<uint8_t> jpegHuffman = encodePicture(blockPicture(), FileFormat::Jpeg, 3);
  for (size_t m = 0; m + 21 < jpegHuffman.size(); ++m) {
    if (jpegHuffman[m] == 0xFF && jpegHuffman[m + 1] == 0xC4) {
      std::fill_n(jpegHuffman.begin() + static_cast<std::ptrdiff_t>(m + 5), 16, uint8_t{0xFF});
      break;
    }
  }
  // An ancillary chunk claiming nearly 2 GiB right after the header: skipping it
  // must not move a read pointer out of the data.
  const uint8_t chunk[] = {0x7F, 0xFF, 0xFF, 0xF0, 'z', 'z', 'Z', 'z', 1, 2, 3, 4};
  std::vector<uint8_t> pngHugeChunk(png.size() + sizeof chunk);
  std::copy_n(png.begin(), 33, pngHugeChunk.begin());
  std::copy_n(chunk, sizeof chunk, pngHugeChunk.begin() + 33);
  std::copy(png.begin() + 33, png.end(), pngHugeChunk.begin() + 33 + sizeof chunk);
  const std::vector<uint8_t> gifWithoutImage = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x3B};
  std::vector<uint8_t> noise(300);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7 + 3);

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty file", {}},
      {"noise", noise},
      {"truncated PNG", truncated},
      {"PNG signature then junk", signatureOnly},
      {"PNG announcing 30000 x 30000", huge},
      {"truncated JPEG", jpegCut},
      {"JPEG Huffman table of 4080 codes", jpegHuffman},
      {"PNG chunk claiming 2 GiB", pngHugeChunk},
      {"GIF without an image", gifWithoutImage},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.write("bad", c.bytes);
    ombrix_hsvc2_log_clear();
    const FileLoad load = loadImageFile(path, bank_, 0);
    EXPECT_EQ(load.decoded, 0);
    EXPECT_FALSE(load.surfaceHasPixels);
    EXPECT_EQ(load.id, 0);
    EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 0);
    const std::vector<std::string> expected = {
        "264", "423", "245", "363 start=0 size=" + std::to_string(c.bytes.size()), "137 flags=0", "274",
        "587", "571 mode=0", "520 hotX=0 hotY=0", "585", "162", "286"};
    EXPECT_EQ(callLog(), expected);
  }
}

// Every prefix of every test file, and every file with one byte inverted, either
// decodes to a usable surface or fails with the surface left unusable; nothing
// reads or writes out of bounds (the sanitizer build watches).
TEST_F(DecodeTest, EveryTruncationAndByteFlipIsSafe) {
  ScratchFolder folder;
  for (const FileCase& c : fileCases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<uint8_t>> variants;
    for (size_t n = 0; n < c.bytes.size(); ++n) variants.emplace_back(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      variants.push_back(c.bytes);
      variants.back()[i] ^= 0xFF;
    }
    for (const auto& bytes : variants) {
      const FileLoad load = loadImageFile(folder.write("variant", bytes), bank_, 0);
      ASSERT_EQ(load.surfaceHasPixels, load.decoded == 1) << bytes.size() << " bytes";
      ASSERT_EQ(load.id != 0, load.decoded == 1) << bytes.size() << " bytes";
      HSVC2_163(bank_, load.id);
    }
  }
}

// A failed decode leaves a surface that already held pixels as it was.
TEST_F(DecodeTest, FailedDecodeKeepsTheSurface) {
  ScratchFolder folder;
  const std::string path = folder.write("noise", std::vector<uint8_t>(50, 0x42));
  const Picture pattern = patternPicture();
  SurfaceStorage surface;
  ombrix_hsvc2_surface_make(surface.bytes, pattern.width, pattern.height, pattern.rgba.data(), 1);
  EXPECT_EQ(loadFile(surface.bytes, path, ombrix_hsvc2_filter_manager()), 0);
  EXPECT_EQ(surfacePixels(surface.bytes), pattern.rgba);
  HSVC2_286(surface.bytes);
}

// Opening an input file over a region it cannot read fails, and so does decoding
// through anything but the host's filter manager or an input file never opened.
TEST_F(DecodeTest, UnreadableRegionsAndForeignArgumentsFail) {
  ScratchFolder folder;
  const std::vector<uint8_t> png = encodePicture(patternPicture(), FileFormat::Png, 4);
  const std::string path = folder.write("image.png", png);
  const int fd = open(path.c_str(), O_RDONLY);
  const int closed = open(path.c_str(), O_RDONLY);
  close(closed);
  const int directory = open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_GE(directory, 0);
  const auto size = static_cast<uint32_t>(png.size());

  struct RegionCase {
    const char* name;
    int32_t handle;
    uint32_t start;
    uint32_t size;
  } regions[] = {
      {"one byte past the end", fd, 0, size + 1},
      {"start past the end", fd, size + 1, 0},
      {"start and size wrapping 32 bits", fd, 0xFFFFFFF0u, 0x20},
      {"no handle", -1, 0, size},
      {"closed handle", closed, 0, size},
      {"a folder", directory, 0, 1},
  };
  for (const RegionCase& c : regions) {
    SCOPED_TRACE(c.name);
    InputFileStorage file;
    HSVC2_245(file.bytes);
    EXPECT_NE(HSVC2_363(file.bytes, c.handle, c.start, c.size), 0);
    SurfaceStorage surface;
    HSVC2_264(surface.bytes);
    EXPECT_EQ(HSVC2_137(ombrix_hsvc2_filter_manager(), file.bytes, surface.bytes, 0, 0), 0);
    EXPECT_EQ(HSVC2_610(surface.bytes), 0);
    HSVC2_286(surface.bytes);
    HSVC2_274(file.bytes);
  }

  InputFileStorage file;
  HSVC2_245(file.bytes);
  ASSERT_EQ(HSVC2_363(file.bytes, fd, 0, size), 0);
  InputFileStorage neverOpened;
  HSVC2_245(neverOpened.bytes);
  InputFileStorage neverConstructed{};
  int foreign = 0;
  struct DecodeCase {
    const char* name;
    void* filterManager;
    void* inputFile;
  } decodes[] = {
      {"no filter manager", nullptr, file.bytes},
      {"a foreign filter manager", &foreign, file.bytes},
      {"an input file never opened", ombrix_hsvc2_filter_manager(), neverOpened.bytes},
      {"an input file never constructed", ombrix_hsvc2_filter_manager(), neverConstructed.bytes},
      {"no input file", ombrix_hsvc2_filter_manager(), nullptr},
  };
  for (const DecodeCase& c : decodes) {
    SCOPED_TRACE(c.name);
    SurfaceStorage surface;
    HSVC2_264(surface.bytes);
    EXPECT_EQ(HSVC2_137(c.filterManager, c.inputFile, surface.bytes, 0, 0), 0);
    EXPECT_EQ(HSVC2_610(surface.bytes), 0);
    HSVC2_286(surface.bytes);
  }
  // The same file object decodes once it is given the host's manager and a surface.
  EXPECT_EQ(HSVC2_137(ombrix_hsvc2_filter_manager(), file.bytes, nullptr, 0, 0), 0);
  SurfaceStorage surface;
  HSVC2_264(surface.bytes);
  EXPECT_EQ(HSVC2_137(ombrix_hsvc2_filter_manager(), file.bytes, surface.bytes, 0, 0), 1);
  HSVC2_286(surface.bytes);
  HSVC2_274(neverOpened.bytes);
  HSVC2_274(file.bytes);
  EXPECT_EQ(HSVC2_423(-1), 0u);
  close(fd);
  close(directory);
}

}  // namespace
}  // namespace ombrix::test
