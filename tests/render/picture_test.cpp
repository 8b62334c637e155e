// Pictures: PNG files written and read back, and the comparison that golden tests
// rest on.
#include "engine/render/picture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

namespace ombrix::render {
namespace {

// Pixels go in row by row, four bytes each (red, green, blue, alpha) with no padding, so channel c
// of pixel n is at byte 4 * n + c, the index the tests below use.
Picture gradient(int width, int height) {
  Picture p{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.rgba.insert(p.rgba.end(), {uint8_t(x * 9), uint8_t(y * 17), uint8_t(x ^ y), uint8_t(200 + x)});
  return p;
}

std::string scratch(const char* name) {
  return ::testing::TempDir() + "picture_" + std::to_string(getpid()) + "_" + name;
}

TEST(Picture, PngKeepsEveryPixel) {
  const Picture p = gradient(13, 7);  // odd sizes: no row padding may creep in
  std::string error;
  const std::string path = scratch("round.png");
  ASSERT_TRUE(writePng(path, p, error)) << error;
  Picture back;
  ASSERT_TRUE(readPng(path, back, error)) << error;
  EXPECT_EQ(back, p);
  EXPECT_EQ(pictureHash(back), pictureHash(p));
  std::remove(path.c_str());
}

TEST(Picture, UnreadableFilesAreRefused) {
  const std::string path = scratch("not.png");
  // The temporary stream closes at the end of this statement, so the text is written out before
  // readPng opens the file.
  std::ofstream(path) << "not a picture";
  Picture p = gradient(2, 2);
  std::string error;
  EXPECT_FALSE(readPng(path, p, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(p, gradient(2, 2));  // left as it was
  EXPECT_FALSE(readPng(scratch("missing.png"), p, error));
  EXPECT_FALSE(writePng(scratch("none.png"), Picture{}, error));
  std::remove(path.c_str());
}

TEST(Picture, HashSeesEveryPixelAndTheShape) {
  const Picture p = gradient(8, 4);
  Picture one = p;
  // Flips one bit in the alpha of pixel 7 (4 * 7 + 3 = 31).
  one.rgba[31] ^= 1;
  // Same bytes and pixel count, only the sides swapped: the hash must take in the size.
  Picture turned{4, 8, p.rgba};
  EXPECT_NE(pictureHash(one), pictureHash(p));
  EXPECT_NE(pictureHash(turned), pictureHash(p));
}

TEST(Picture, ComparisonCountsPixelsPastTheTolerance) {
  const Picture p = gradient(10, 10);
  Picture q = p;
  // clang-format off
  q.rgba[0] = uint8_t(q.rgba[0] + 4);          // within the tolerance
  // clang-format on
  q.rgba[4 * 5 + 2] = uint8_t(q.rgba[4 * 5 + 2] + 5);  // past it
  // Alpha counts too: pixel 9 goes from 209 to 149.
  q.rgba[4 * 9 + 3] = uint8_t(q.rgba[4 * 9 + 3] - 60);
  const Difference d = compare(p, q, 4);
  ASSERT_TRUE(d.sameSize);
  EXPECT_EQ(d.changed, 2u);
  EXPECT_DOUBLE_EQ(d.changedShare(), 0.02);
  EXPECT_EQ(d.largest, 60);
  // Taken over all 10 * 10 * 4 = 400 channel values, including the change of 4 that the tolerance
  // lets pass: 69 / 400 = 0.1725.
  EXPECT_DOUBLE_EQ(d.mean, (4.0 + 5 + 60) / 400);
  EXPECT_NEAR(d.psnr, 10 * std::log10(255.0 * 255 / ((16.0 + 25 + 3600) / 400)), 1e-9);
  // The difference picture marks the changed pixels red.
  EXPECT_EQ(d.picture.rgba[4 * 5], 255);
  EXPECT_EQ(d.picture.rgba[4 * 5 + 1], 0);
  EXPECT_NE(d.picture.rgba[0], 255);

  const Difference same = compare(p, p, 0);
  EXPECT_EQ(same.changed, 0u);
  // Equal pictures have a mean squared error of 0, for which the PSNR is infinite.
  EXPECT_TRUE(std::isinf(same.psnr));
  EXPECT_FALSE(compare(p, gradient(10, 9), 4).sameSize);
}

}  // namespace
}  // namespace ombrix::render
