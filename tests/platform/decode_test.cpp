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
  Picture p{3,
            2,
            {
                // clang-format off
                255, 0, 0, 255, 0, 200, 0, 255, 10, 20, 250, 255,  //
                0,   0, 0, 0,   0, 200, 0, 255, 255, 0, 0,   255,  //
                // clang-format on
            }};
  if (!transparent) p.rgba[12] = 10, p.rgba[13] = 20, p.rgba[14] = 250, p.rgba[15] = 255;
  return p;
}

// A BMP that stores its top row first, which its header says with a negative height.
std::vector<uint8_t> topDownBmp(const Picture& picture) {
  Picture flipped = picture;
  const size_t row = static_cast<size_t>(picture.width) * 4;
  for (size_t y = 0; y < static_cast<size_t>(picture.height); ++y)
    std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>((picture.height - 1 - y) * row), row,
                flipped.rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
  std::vector<uint8_t> bytes = encodePicture(flipped, FileFormat::Bmp, 3);
  const auto height = static_cast<uint32_t>(-picture.height);
  for (int i = 0; i < 4; ++i) bytes[22 + static_cast<size_t>(i)] = static_cast<uint8_t>(height >> (8 * i));
  return bytes;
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
      FileCase{"BMP stored top row first", topDownBmp(pattern), pattern, expectedPixels(pattern, 3), false, 0},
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
    std::vector<std::string> expected = {
        "264", "423", "245", "363 start=0 size=" + std::to_string(c.bytes.size()), "137 flags=0", "274"};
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
  // The same table after the compressed data, where the decoder reads it too.
  std::vector<uint8_t> jpegLateHuffman = encodePicture(blockPicture(), FileFormat::Jpeg, 3);
  {
    std::vector<uint8_t> table = {0xFF, 0xC4, 0x00, 0x13, 0x00};
    table.insert(table.end(), 16, uint8_t{0xFF});
    jpegLateHuffman.insert(jpegLateHuffman.end() - 2, table.begin(), table.end());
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
      {"JPEG Huffman table of 4080 codes after the compressed data", jpegLateHuffman},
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
    const std::vector<std::string> expected = {"264",
                                               "423",
                                               "245",
                                               "363 start=0 size=" + std::to_string(c.bytes.size()),
                                               "137 flags=0",
                                               "274",
                                               "587",
                                               "571 mode=0",
                                               "520 hotX=0 hotY=0",
                                               "585",
                                               "162",
                                               "286"};
    EXPECT_EQ(callLog(), expected);
  }
}

// Files as a game author may hand them over. A file named as another format, or
// without an extension, is still the picture it holds; header sizes of zero or past
// what an image may be are refused before the pixels are read, in every format.
TEST_F(DecodeTest, HeaderSizesDecideWhatIsDecoded) {
  const Picture pattern = patternPicture();
  // Where a format keeps its width and height: offsets, bytes per field, byte order.
  struct SizeFields {
    std::vector<uint8_t> file;
    size_t widthAt, heightAt;
    size_t bytes;
    bool bigEndian;
  };
  auto sized = [](const SizeFields& f, uint32_t width, uint32_t height) {
    std::vector<uint8_t> b = f.file;
    for (const auto& [at, value] : {std::pair{f.widthAt, width}, std::pair{f.heightAt, height}}) {
      for (size_t i = 0; i < f.bytes; ++i) {
        const size_t shift = 8 * (f.bigEndian ? f.bytes - 1 - i : i);
        b[at + i] = static_cast<uint8_t>(value >> shift);
      }
    }
    return b;
  };
  // JPEG: the frame header after FF C0 holds the height, then the width.
  const std::vector<uint8_t> jpegFile = encodePicture(blockPicture(), FileFormat::Jpeg, 3);
  size_t frame = 0;
  while (frame + 9 < jpegFile.size() && !(jpegFile[frame] == 0xFF && jpegFile[frame + 1] == 0xC0)) ++frame;
  ASSERT_LT(frame + 9, jpegFile.size()) << "no frame header";
  // A BMP's height is negative when its rows are stored top first.
  const SizeFields bmp{encodePicture(pattern, FileFormat::Bmp, 3), 18, 22, 4, false};
  const SizeFields tga{encodePicture(pattern, FileFormat::Tga, 4), 12, 14, 2, false};
  const SizeFields gif{encodeGif(gifPicture(false), false), 6, 8, 2, false};  // the logical screen
  const SizeFields png{encodePicture(pattern, FileFormat::Png, 4), 16, 20, 4, true};
  const SizeFields jpeg{jpegFile, frame + 7, frame + 5, 2, true};
  const std::vector<uint8_t> opaque = expectedPixels(pattern, 3);
  // An application segment (as cameras write theirs) whose contents happen to hold
  // FF C4 and what would be an oversized Huffman table: the decoder skips the segment
  // by its length and never reads them.
  auto jpegOf = [](const Picture& p) { return encodePicture(p, FileFormat::Jpeg, 3); };
  auto withMetadata = [](std::vector<uint8_t> jpeg) {
    std::vector<uint8_t> segment = {0xFF, 0xE1, 0, 0, 'x', 'x', 0xFF, 0xC4, 0x00, 0x20, 0x00};
    segment.insert(segment.end(), 16, uint8_t{0xFF});
    segment[3] = static_cast<uint8_t>(segment.size() - 2);  // the length counts itself, not the marker
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
  };
  std::vector<uint8_t> jpegPixels;
  {
    SurfaceStorage plain;
    HSVC2_264(plain.bytes);
    ScratchFolder scratch;
    EXPECT_EQ(loadFile(plain.bytes, scratch.write("plain.jpg", jpegOf(pattern)), ombrix_hsvc2_filter_manager()), 1);
    jpegPixels = surfacePixels(plain.bytes);
    HSVC2_286(plain.bytes);
  }
  struct Case {
    const char* name;
    const char* file;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> expected;  // empty: refused
  } cases[] = {
      {"PNG named as a JPEG", "picture.jpg", encodePicture(pattern, FileFormat::Png, 4), pattern.rgba},
      {"BMP named as a PNG", "picture.png", encodePicture(pattern, FileFormat::Bmp, 3), opaque},
      {"TGA without an extension", "picture", encodePicture(pattern, FileFormat::Tga, 4), pattern.rgba},
      {"JPEG whose metadata holds the bytes of an oversized table", "metadata.jpg", withMetadata(jpegOf(pattern)),
       jpegPixels},
      {"BMP of width 0", "zero.bmp", sized(bmp, 0, 2), {}},
      {"BMP of height 0", "zero.bmp", sized(bmp, 3, 0), {}},
      {"BMP of 30000 x 30000", "huge.bmp", sized(bmp, 30000, 30000), {}},
      {"BMP of 30000 x -30000", "huge.bmp", sized(bmp, 30000, static_cast<uint32_t>(-30000)), {}},
      {"BMP of height -2^31", "huge.bmp", sized(bmp, 3, 0x80000000u), {}},
      {"BMP of width 2^31", "huge.bmp", sized(bmp, 0x80000000u, 2), {}},
      {"BMP of 40000 x 1", "wide.bmp", sized(bmp, 40000, 1), {}},
      {"TGA of width 0", "zero.tga", sized(tga, 0, 2), {}},
      {"TGA of 65535 x 65535", "huge.tga", sized(tga, 0xFFFF, 0xFFFF), {}},
      {"TGA of 30000 x 30000", "huge.tga", sized(tga, 30000, 30000), {}},
      {"GIF screen of 0 x 0", "zero.gif", sized(gif, 0, 0), {}},
      {"GIF screen of 30000 x 30000", "huge.gif", sized(gif, 30000, 30000), {}},
      {"GIF screen of 65535 x 65535", "huge.gif", sized(gif, 0xFFFF, 0xFFFF), {}},
      {"GIF screen smaller than its frame", "small.gif", sized(gif, 1, 1), {}},
      {"PNG of width 0", "zero.png", sized(png, 0, 2), {}},
      {"PNG of 2^31 x 2^31", "huge.png", sized(png, 0x80000000u, 0x80000000u), {}},
      {"PNG of 40000 x 1", "wide.png", sized(png, 40000, 1), {}},
      {"JPEG of height 0", "zero.jpg", sized(jpeg, 16, 0), {}},
      {"JPEG of width 0", "zero.jpg", sized(jpeg, 0, 8), {}},
      {"JPEG of 30000 x 30000", "huge.jpg", sized(jpeg, 30000, 30000), {}},
      {"JPEG of 65535 x 65535", "huge.jpg", sized(jpeg, 0xFFFF, 0xFFFF), {}},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FileLoad load = loadImageFile(folder.write(c.file, c.bytes), bank_, 0);
    if (c.expected.empty()) {
      EXPECT_EQ(load.decoded, 0);
      EXPECT_FALSE(load.surfaceHasPixels);
      EXPECT_EQ(load.id, 0);
      continue;
    }
    EXPECT_EQ(load.decoded, 1);
    ASSERT_NE(load.id, 0);
    int32_t width = 0, height = 0;
    ASSERT_NE(ombrix_hsvc2_bank_image_size(bank_, load.id, &width, &height), 0);
    EXPECT_EQ(width, pattern.width);
    EXPECT_EQ(height, pattern.height);
    expectPixelsNear(imagePixels(bank_, load.id), c.expected, 0);
    HSVC2_163(bank_, load.id);
  }
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 0);
}

// A JPEG whose every block adds the largest DC difference to the last: past 65536
// blocks the running DC value no longer fits 32 bits. The decoder's arithmetic wraps
// there (the sanitizer build stops at any undefined step), and the file decodes to
// a picture of its header's size or to nothing, never to a crash.
TEST_F(DecodeTest, DcValuesClimbingPast32BitsAreSafe) {
  constexpr int kBlocksAcross = 256, kBlocksDown = 257;
  constexpr int kWidth = 8 * kBlocksAcross, kHeight = 8 * kBlocksDown;
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
  jpeg.insert(jpeg.end(), 64, uint8_t{255});  // every coefficient multiplied by 255
  jpeg.insert(jpeg.end(),
              {0xFF, 0xC0, 0, 11, 8, kHeight >> 8, kHeight & 0xFF, kWidth >> 8, kWidth & 0xFF, 1, 1, 0x11, 0});
  // One DC code of one bit for a 15-bit difference, one AC code of one bit for the end
  // of the block.
  for (const uint8_t table : {uint8_t{0x00}, uint8_t{0x10}}) {
    jpeg.insert(jpeg.end(), {0xFF, 0xC4, 0, 20, table, 1});
    jpeg.insert(jpeg.end(), 15, uint8_t{0});
    jpeg.push_back(table == 0x00 ? 15 : 0x00);
  }
  jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 0, 63, 0});
  std::vector<bool> bits;
  for (int block = 0; block < kBlocksAcross * kBlocksDown; ++block) {
    // clang-format off
    bits.push_back(false);                // the DC code
    bits.insert(bits.end(), 15, true);    // +32767
    bits.push_back(false);                // end of block
    // clang-format on
  }
  while (bits.size() % 8 != 0) bits.push_back(true);
  for (size_t i = 0; i < bits.size(); i += 8) {
    uint8_t byte = 0;
    for (size_t k = 0; k < 8; ++k) byte = static_cast<uint8_t>((byte << 1) | (bits[i + k] ? 1 : 0));
    jpeg.push_back(byte);
    if (byte == 0xFF) jpeg.push_back(0x00);  // a data FF is followed by 00
  }
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});

  ScratchFolder folder;
  const FileLoad load = loadImageFile(folder.write("climbing.jpg", jpeg), bank_, 0);
  EXPECT_EQ(load.surfaceHasPixels, load.decoded == 1);
  int32_t width = 0, height = 0;
  if (load.id != 0) {
    ASSERT_NE(ombrix_hsvc2_bank_image_size(bank_, load.id, &width, &height), 0);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    HSVC2_163(bank_, load.id);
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
    for (size_t n = 0; n < c.bytes.size(); ++n)
      variants.emplace_back(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(n));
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

// A file whose header claims more pixels than its bytes can hold is refused as damaged
// before its claimed picture is allocated, in every format; a valid file whose pixels
// would take the decoded images past the budget is refused with the sizes. Each load
// says why it failed.
TEST_F(DecodeTest, ClaimsPastTheDataOrTheBudgetAreRefusedWithTheirReason) {
  constexpr uint64_t kDefaultImageBudget = uint64_t{1} << 30;
  const Picture pattern = patternPicture();
  auto claiming = [](std::vector<uint8_t> b, std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
    for (const auto& [at, value] : bytes) b[at] = value;
    return b;
  };
  // 8192 is 0x2000. A GIF's logical screen (little-endian), a PNG's header (big-endian),
  // a BMP's header (little-endian), a TGA's (little-endian), a JPEG's frame header
  // (big-endian, height first), each cut after its header.
  std::vector<uint8_t> gif = claiming(encodeGif(gifPicture(false), false), {{6, 0}, {7, 0x20}, {8, 0}, {9, 0x20}});
  gif.resize(27);
  std::vector<uint8_t> png =
      claiming(encodePicture(pattern, FileFormat::Png, 4), {{18, 0x20}, {19, 0}, {22, 0x20}, {23, 0}});
  std::vector<uint8_t> bmp =
      claiming(encodePicture(pattern, FileFormat::Bmp, 3), {{18, 0}, {19, 0x20}, {22, 0}, {23, 0x20}});
  std::vector<uint8_t> tga =
      claiming(encodePicture(pattern, FileFormat::Tga, 4), {{12, 0}, {13, 0x20}, {14, 0}, {15, 0x20}});
  std::vector<uint8_t> jpeg = encodePicture(blockPicture(), FileFormat::Jpeg, 3);
  size_t frame = 0;
  while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
  jpeg = claiming(jpeg, {{frame + 5, 0x20}, {frame + 6, 0}, {frame + 7, 0x20}, {frame + 8, 0}});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint64_t budget;
    const char* reason;
  } cases[] = {
      {"GIF of 27 bytes claiming 8192 x 8192", gif, kDefaultImageBudget,
       "damaged: its header claims 8192 x 8192 pixels, more than its 27 bytes"},
      {"PNG claiming 8192 x 8192", png, kDefaultImageBudget, "damaged: its header claims 8192 x 8192 pixels"},
      {"BMP claiming 8192 x 8192", bmp, kDefaultImageBudget, "damaged: its header claims 8192 x 8192 pixels"},
      {"TGA claiming 8192 x 8192", tga, kDefaultImageBudget, "damaged: its header claims 8192 x 8192 pixels"},
      {"JPEG claiming 8192 x 8192", jpeg, kDefaultImageBudget, "damaged: its header claims 8192 x 8192 pixels"},
      {"noise", std::vector<uint8_t>(50, 0x42), kDefaultImageBudget, "no image the host's image filters read"},
      {"a valid PNG past a budget of 0 bytes", encodePicture(pattern, FileFormat::Png, 4), 0,
       "past the play's image budget of 0 bytes"},
      {"a valid PNG within the budget", encodePicture(pattern, FileFormat::Png, 4), kDefaultImageBudget, ""},
  };
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ombrix_hsvc2_set_image_budget(c.budget);
    const int32_t loads = ombrix_hsvc2_load_count();
    SurfaceStorage surface;
    HSVC2_264(surface.bytes);
    const int32_t decoded = loadFile(surface.bytes, folder.write("claims", c.bytes), ombrix_hsvc2_filter_manager());
    ASSERT_EQ(ombrix_hsvc2_load_count(), loads + 1);
    const std::string reason = ombrix_hsvc2_load_problem(loads);
    EXPECT_EQ(decoded, reason.empty() ? 1 : 0);
    if (*c.reason == 0) EXPECT_EQ(reason, "");
    else EXPECT_NE(reason.find(c.reason), std::string::npos) << "reason: " << reason;
    HSVC2_286(surface.bytes);
  }
  ombrix_hsvc2_set_image_budget(kDefaultImageBudget);
  EXPECT_EQ(ombrix_hsvc2_load_problem(-1), nullptr);
  EXPECT_EQ(ombrix_hsvc2_load_problem(ombrix_hsvc2_load_count()), nullptr);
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
