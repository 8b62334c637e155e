// The image bank: images added as the editor adds them, their information record,
// opening, copying into and closing their pixels, freeing, and unknown ids.
#include <cstring>

#include "support.h"

namespace ombrix::test {
namespace {

using BankTest = Hsvc2Test;

hsvc2::ImageInfo poisonedInfo() {
  hsvc2::ImageInfo info;
  std::memset(&info, 0xAB, sizeof info);
  return info;
}

bool untouched(const hsvc2::ImageInfo& info) {
  const hsvc2::ImageInfo poison = poisonedInfo();
  return std::memcmp(&info, &poison, sizeof info) == 0;
}

Picture otherPicture() {
  Picture p = patternPicture();
  for (uint8_t& b : p.rgba) b = static_cast<uint8_t>(255 - b);
  return p;
}

TEST_F(BankTest, ImageRoundTrip) {
  const Picture pattern = patternPicture();
  const uint16_t id = ombrix_hsvc2_bank_add_image(bank_, 3, 2, pattern.rgba.data(), 1);
  ASSERT_NE(id, 0);
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 1);

  hsvc2::ImageInfo info = poisonedInfo();
  HSVC2_153(bank_, id, &info);
  EXPECT_EQ(info.width, 3);
  EXPECT_EQ(info.height, 2);
  EXPECT_EQ(info.hotSpotX, 0);
  EXPECT_EQ(info.hotSpotY, 0);
  EXPECT_EQ(info.mode, hsvc2::kModeAlpha);
  const uint8_t zeros[12] = {};
  EXPECT_EQ(std::memcmp(info.reserved0, zeros, 12), 0);
  EXPECT_EQ(std::memcmp(info.reserved24, zeros, 8), 0);

  // Opened, the surface holds the image's pixels; copied into, it changes the image
  // only when it is closed, and it is empty afterwards.
  SurfaceStorage opened;
  HSVC2_264(opened.bytes);
  ASSERT_NE(HSVC2_169(bank_, id, opened.bytes, 0), 0);
  EXPECT_EQ(surfacePixels(opened.bytes), pattern.rgba);
  EXPECT_EQ(HSVC2_587(opened.bytes), 1);
  const Picture other = otherPicture();
  SurfaceStorage source;
  ombrix_hsvc2_surface_make(source.bytes, 3, 2, other.rgba.data(), 1);
  HSVC2_342(source.bytes, opened.bytes);
  EXPECT_EQ(surfacePixels(opened.bytes), other.rgba);
  EXPECT_EQ(imagePixels(bank_, id), pattern.rgba);
  HSVC2_170(opened.bytes);
  EXPECT_EQ(imagePixels(bank_, id), other.rgba);
  EXPECT_EQ(HSVC2_610(opened.bytes), 0);
  HSVC2_170(opened.bytes);  // closing twice stores nothing more
  EXPECT_EQ(imagePixels(bank_, id), other.rgba);
  HSVC2_286(opened.bytes);
  HSVC2_286(source.bytes);

  HSVC2_163(bank_, id);
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 0);
  info = poisonedInfo();
  HSVC2_153(bank_, id, &info);
  EXPECT_TRUE(untouched(info));
  SurfaceStorage again;
  HSVC2_264(again.bytes);
  EXPECT_EQ(HSVC2_169(bank_, id, again.bytes, 0), 0);
  HSVC2_286(again.bytes);
  EXPECT_EQ(ombrix_hsvc2_bank_image_pixels(bank_, id), nullptr);
  HSVC2_163(bank_, id);  // freeing twice is harmless
}

// Ids travel widened to 32 bits and the host reads their low 16 bits; 0, unknown
// ids and unknown banks find nothing and change nothing.
TEST_F(BankTest, UnknownIdsAndBanksFindNothing) {
  const Picture pattern = patternPicture();
  const uint16_t id = ombrix_hsvc2_bank_add_image(bank_, 3, 2, pattern.rgba.data(), 0);
  ASSERT_NE(id, 0);
  const int32_t otherBank = ombrix_hsvc2_bank_create();
  const int32_t destroyedBank = ombrix_hsvc2_bank_create();
  ombrix_hsvc2_bank_destroy(destroyedBank);
  struct Case {
    const char* name;
    int32_t bank;
    int32_t id;
    bool found;
  } cases[] = {
      {"the image", bank_, id, true},
      {"the image, high half set", bank_, static_cast<int32_t>(0xFFFF0000u | id), true},
      {"id 0", bank_, 0, false},
      {"id 0x10000 (low half 0)", bank_, 0x10000, false},
      {"an id never made", bank_, id + 1, false},
      {"another bank", otherBank, id, false},
      {"a destroyed bank", destroyedBank, id, false},
      {"bank 0", 0, id, false},
  };
  // Finding cases first, so that the freeing rows of the others come after.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hsvc2::ImageInfo info = poisonedInfo();
    HSVC2_153(c.bank, c.id, &info);
    EXPECT_EQ(!untouched(info), c.found);
    HSVC2_153(c.bank, c.id, nullptr);
    SurfaceStorage surface;
    HSVC2_264(surface.bytes);
    EXPECT_EQ(HSVC2_169(c.bank, c.id, surface.bytes, 0) != 0, c.found);
    EXPECT_EQ(HSVC2_610(surface.bytes), c.found ? 1 : 0);
    EXPECT_EQ(HSVC2_169(c.bank, c.id, nullptr, 0), 0);
    HSVC2_286(surface.bytes);
    if (!c.found) {
      HSVC2_163(c.bank, c.id);
      EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 1);
    }
  }
  EXPECT_EQ(ombrix_hsvc2_bank_image_size(bank_, 0, nullptr, nullptr), 0);
  HSVC2_163(bank_, static_cast<int32_t>(0xFFFF0000u | id));
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 0);
  ombrix_hsvc2_bank_destroy(otherBank);
}

// The editor's additions are checked like any other image.
TEST_F(BankTest, AddingRefusesWhatIsNoImage) {
  const Picture pattern = patternPicture();
  const std::vector<uint8_t> wide(40000u * 4u, 0);
  struct Case {
    const char* name;
    int32_t bank;
    int32_t width;
    int32_t height;
    const uint8_t* rgba;
  } cases[] = {
      // clang-format off
      {"unknown bank", 0, 3, 2, pattern.rgba.data()},
      {"no pixels", bank_, 3, 2, nullptr},
      {"width 0", bank_, 0, 2, pattern.rgba.data()},
      {"negative height", bank_, 3, -2, pattern.rgba.data()},
      // clang-format on
      {"wider than 32767", bank_, 40000, 1, wide.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ombrix_hsvc2_bank_add_image(c.bank, c.width, c.height, c.rgba, 1), 0);
  }
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 0);
  // An image without alpha is opaque, whatever alpha bytes it was given.
  const uint16_t id = ombrix_hsvc2_bank_add_image(bank_, 3, 2, pattern.rgba.data(), 0);
  const std::vector<uint8_t> pixels = imagePixels(bank_, id);
  ASSERT_EQ(pixels.size(), 24u);
  for (size_t i = 3; i < pixels.size(); i += 4) EXPECT_EQ(pixels[i], 255);
}

// A freed id comes back only after every other id has been handed out, and a full
// bank refuses more images until one is freed.
TEST_F(BankTest, IdsGoRoundAndABankFills) {
  const uint8_t pixel[4] = {1, 2, 3, 4};
  const uint16_t first = ombrix_hsvc2_bank_add_image(bank_, 1, 1, pixel, 0);
  HSVC2_163(bank_, first);
  const uint16_t second = ombrix_hsvc2_bank_add_image(bank_, 1, 1, pixel, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  while (ombrix_hsvc2_bank_image_count(bank_) < 0xFFFF) {
    ASSERT_NE(ombrix_hsvc2_bank_add_image(bank_, 1, 1, pixel, 0), 0)
        << "after " << ombrix_hsvc2_bank_image_count(bank_) << " images";
  }
  EXPECT_EQ(ombrix_hsvc2_bank_add_image(bank_, 1, 1, pixel, 0), 0);
  // The only free id is handed out again; a surface still open on the image that
  // had it does not write into the new one.
  SurfaceStorage opened;
  HSVC2_264(opened.bytes);
  ASSERT_NE(HSVC2_169(bank_, 1234, opened.bytes, 0), 0);
  HSVC2_163(bank_, 1234);
  const uint8_t other[4] = {9, 9, 9, 9};
  EXPECT_EQ(ombrix_hsvc2_bank_add_image(bank_, 1, 1, other, 1), 1234);
  HSVC2_170(opened.bytes);
  HSVC2_286(opened.bytes);
  EXPECT_EQ(imagePixels(bank_, 1234), std::vector<uint8_t>(other, other + 4));
}

// An opened surface whose image was freed, or whose bank went away, stores nothing
// when it is closed, also not into an image made since.
TEST_F(BankTest, ClosingAfterTheImageWentAwayStoresNothing) {
  const Picture pattern = patternPicture();
  const Picture other = otherPicture();
  SurfaceStorage source;
  ombrix_hsvc2_surface_make(source.bytes, 3, 2, other.rgba.data(), 1);

  const uint16_t freed = ombrix_hsvc2_bank_add_image(bank_, 3, 2, pattern.rgba.data(), 1);
  SurfaceStorage opened;
  HSVC2_264(opened.bytes);
  ASSERT_NE(HSVC2_169(bank_, freed, opened.bytes, 0), 0);
  HSVC2_163(bank_, freed);
  const uint16_t later = ombrix_hsvc2_bank_add_image(bank_, 3, 2, pattern.rgba.data(), 1);
  HSVC2_342(source.bytes, opened.bytes);
  HSVC2_170(opened.bytes);
  EXPECT_EQ(imagePixels(bank_, later), pattern.rgba);
  EXPECT_EQ(HSVC2_610(opened.bytes), 0);

  const int32_t doomed = ombrix_hsvc2_bank_create();
  const uint16_t id = ombrix_hsvc2_bank_add_image(doomed, 3, 2, pattern.rgba.data(), 1);
  ASSERT_NE(HSVC2_169(doomed, id, opened.bytes, 0), 0);
  ombrix_hsvc2_bank_destroy(doomed);
  HSVC2_342(source.bytes, opened.bytes);
  HSVC2_170(opened.bytes);
  EXPECT_EQ(HSVC2_610(opened.bytes), 0);
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(doomed), 0);
  HSVC2_286(opened.bytes);
  HSVC2_286(source.bytes);
}

}  // namespace
}  // namespace ombrix::test
