// Surfaces: the Surface object's images registered as new images, surfaces that
// are unusable, copying between surfaces, and the three description steps.
#include <cstring>

#include "support.h"

namespace ombrix::test {
namespace {

using SurfaceTest = Hsvc2Test;

// A Surface object's image becomes an image of the bank, the way a texture or sky
// face is loaded from it: validity test, then the registrar. The Surface object's
// surface is only read.
TEST_F(SurfaceTest, SurfaceObjectImagesRegister) {
  const Picture pattern = patternPicture();
  std::vector<uint8_t> opaque = pattern.rgba;
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  struct Case {
    const char* name;
    int32_t hasAlpha;
    int32_t mode;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"with alpha", 1, 0x1000, pattern.rgba},
      {"without alpha", 0, 0, opaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceStorage surface;
    ombrix_hsvc2_surface_make(surface.bytes, 3, 2, pattern.rgba.data(), c.hasAlpha);
    ombrix_hsvc2_log_clear();
    ASSERT_EQ(HSVC2_610(surface.bytes), 1);
    const uint16_t id = registerImage(surface.bytes, bank_, 0, 0, 0);
    ASSERT_NE(id, 0);
    std::vector<std::string> expected = {"610"};
    for (const std::string& e : registrarLog(c.mode, id)) expected.push_back(e);
    EXPECT_EQ(callLog(), expected);
    EXPECT_EQ(imagePixels(bank_, id), c.expected);
    EXPECT_EQ(surfacePixels(surface.bytes), c.expected);
    EXPECT_EQ(HSVC2_610(surface.bytes), 1);
    HSVC2_286(surface.bytes);
    HSVC2_163(bank_, id);
  }
}

// Nothing that is not a live surface with pixels is usable, and no call on one
// crashes or makes anything; a stale copy of a destroyed surface's storage finds
// nothing either.
TEST_F(SurfaceTest, UnusableSurfacesAreRefused) {
  const Picture pattern = patternPicture();
  SurfaceStorage good;
  ombrix_hsvc2_surface_make(good.bytes, 3, 2, pattern.rgba.data(), 1);

  SurfaceStorage zeroed{};
  SurfaceStorage garbage;
  std::memset(garbage.bytes, 0x5C, sizeof garbage.bytes);
  SurfaceStorage stale;
  SurfaceStorage destroyed;
  ombrix_hsvc2_surface_make(destroyed.bytes, 3, 2, pattern.rgba.data(), 1);
  std::memcpy(stale.bytes, destroyed.bytes, sizeof stale.bytes);
  HSVC2_286(destroyed.bytes);
  SurfaceStorage empty;
  HSVC2_264(empty.bytes);
  SurfaceStorage noPixels;
  ombrix_hsvc2_surface_make(noPixels.bytes, 3, 2, nullptr, 1);
  SurfaceStorage noSize;
  ombrix_hsvc2_surface_make(noSize.bytes, 0, 2, pattern.rgba.data(), 1);
  const std::vector<uint8_t> wide(40000u * 4u, 9);
  SurfaceStorage tooWide;
  ombrix_hsvc2_surface_make(tooWide.bytes, 40000, 1, wide.data(), 1);

  const int32_t live = ombrix_hsvc2_live_surfaces();
  struct Case {
    const char* name;
    void* surface;
  } cases[] = {
      {"null", nullptr},
      {"zeroed storage", zeroed.bytes},
      {"garbage storage", garbage.bytes},
      {"stale copy of a destroyed surface", stale.bytes},
      {"destroyed surface", destroyed.bytes},
      {"constructed, empty", empty.bytes},
      {"made without pixels", noPixels.bytes},
      {"made with width 0", noSize.bytes},
      {"made wider than 32767", tooWide.bytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HSVC2_610(c.surface), 0);
    EXPECT_EQ(HSVC2_587(c.surface), 0);
    EXPECT_EQ(HSVC2_571(c.surface, 0), 0);
    EXPECT_EQ(registerImage(c.surface, bank_, 0, 0, 0), 0);
    HSVC2_342(c.surface, good.bytes);
    HSVC2_342(good.bytes, c.surface);
    HSVC2_170(c.surface);
    EXPECT_EQ(surfacePixels(good.bytes), pattern.rgba);
    EXPECT_EQ(ombrix_hsvc2_surface_pixels(c.surface, nullptr, nullptr), nullptr);
  }
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 0);
  // Destroying what is not live destroys nothing.
  HSVC2_286(nullptr);
  HSVC2_286(garbage.bytes);
  HSVC2_286(stale.bytes);
  EXPECT_EQ(ombrix_hsvc2_live_surfaces(), live);
  EXPECT_EQ(surfacePixels(good.bytes), pattern.rgba);
  HSVC2_264(nullptr);
  ombrix_hsvc2_surface_make(nullptr, 3, 2, pattern.rgba.data(), 1);
  EXPECT_EQ(ombrix_hsvc2_live_surfaces(), live);
  for (SurfaceStorage* s : {&good, &empty, &noPixels, &noSize, &tooWide}) HSVC2_286(s->bytes);
}

// A copy is a blit at the top left corner: the target keeps its size, only the
// overlap changes, and a target without alpha stays opaque.
TEST_F(SurfaceTest, CopyBlitsTheOverlap) {
  const Picture pattern = patternPicture();  // 3 x 2, every alpha below 255 but one
  const std::vector<uint8_t> grey(2 * 3 * 4, 77);
  struct Case {
    const char* name;
    int32_t targetAlpha;
  } cases[] = {{"target with alpha", 1}, {"target without alpha", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceStorage source, target;
    ombrix_hsvc2_surface_make(source.bytes, 3, 2, pattern.rgba.data(), 1);
    ombrix_hsvc2_surface_make(target.bytes, 2, 3, grey.data(), c.targetAlpha);
    HSVC2_342(source.bytes, target.bytes);
    HSVC2_342(target.bytes, target.bytes);  // onto itself: nothing
    int32_t w = 0, h = 0;
    ombrix_hsvc2_surface_pixels(target.bytes, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    std::vector<uint8_t> expected(2 * 3 * 4, 77);
    if (c.targetAlpha == 0) {
      for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
    }
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        for (int k = 0; k < 4; ++k) {
          uint8_t v = pattern.rgba[static_cast<size_t>((y * 3 + x) * 4 + k)];
          if (k == 3 && c.targetAlpha == 0) v = 255;
          expected[static_cast<size_t>((y * 2 + x) * 4 + k)] = v;
        }
      }
    }
    EXPECT_EQ(surfacePixels(target.bytes), expected);
    EXPECT_EQ(surfacePixels(source.bytes), pattern.rgba);
    HSVC2_286(source.bytes);
    HSVC2_286(target.bytes);
  }
}

// The hot spot (16 bits each) and the mode reach the image; an image made without
// the alpha bit in its mode has no alpha channel even from a surface that has one.
TEST_F(SurfaceTest, DescriptionCarriesHotSpotAndMode) {
  const Picture pattern = patternPicture();
  struct Case {
    const char* name;
    int32_t mode;
    int32_t hotX;
    int32_t hotY;
    int16_t keptX;
    int16_t keptY;
  } cases[] = {
      {"alpha, mode 3", 0x1003, 5, -3, 5, -3},
      {"no alpha bit", 0x0002, 0, 0, 0, 0},
      {"hot spot beyond 16 bits", 0x1000, 0x12345, -0x10001, 0x2345, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceStorage surface;
    ombrix_hsvc2_surface_make(surface.bytes, 3, 2, pattern.rgba.data(), 1);
    ombrix_hsvc2_log_clear();
    int32_t d = HSVC2_571(surface.bytes, c.mode);
    d = HSVC2_520(surface.bytes, d, c.hotX, c.hotY);
    d = HSVC2_585(surface.bytes, d, 0);
    const auto id = static_cast<uint16_t>(HSVC2_162(bank_, d));
    ASSERT_NE(id, 0);
    EXPECT_EQ(callLog()[1], "520 hotX=" + std::to_string(c.keptX) + " hotY=" + std::to_string(c.keptY));
    hsvc2::ImageInfo info;
    std::memset(&info, 0xAB, sizeof info);
    HSVC2_153(bank_, id, &info);
    EXPECT_EQ(info.hotSpotX, c.keptX);
    EXPECT_EQ(info.hotSpotY, c.keptY);
    EXPECT_EQ(info.mode, c.mode);
    const std::vector<uint8_t> pixels = imagePixels(bank_, id);
    ASSERT_EQ(pixels.size(), pattern.rgba.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint8_t alpha = (c.mode & hsvc2::kModeAlpha) != 0 ? pattern.rgba[i] : 255;
      EXPECT_EQ(pixels[i], i % 4 == 3 ? alpha : pattern.rgba[i]) << "byte " << i;
    }
    // The description is used up.
    EXPECT_EQ(HSVC2_162(bank_, d), 0);
    HSVC2_286(surface.bytes);
  }
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 3);
}

// Only a description whose three steps ran in order on one surface makes an image.
TEST_F(SurfaceTest, IncompleteOrMixedDescriptionsMakeNoImage) {
  const Picture pattern = patternPicture();
  SurfaceStorage a, b;
  ombrix_hsvc2_surface_make(a.bytes, 3, 2, pattern.rgba.data(), 1);
  ombrix_hsvc2_surface_make(b.bytes, 3, 2, pattern.rgba.data(), 1);
  auto complete = [](void* s) { return HSVC2_585(s, HSVC2_520(s, HSVC2_571(s, 0), 0, 0), 0); };
  struct Case {
    const char* name;
    int32_t (*describe)(void* a, void* b, int32_t bank);
  } cases[] = {
      {"first step only", [](void* a, void*, int32_t) { return HSVC2_571(a, 0); }},
      {"hot spot skipped", [](void* a, void*, int32_t) { return HSVC2_585(a, HSVC2_571(a, 0), 0); }},
      {"second step on another surface",
       [](void* a, void* b, int32_t) { return HSVC2_585(a, HSVC2_520(b, HSVC2_571(a, 0), 0, 0), 0); }},
      {"last step on another surface",
       [](void* a, void* b, int32_t) { return HSVC2_585(b, HSVC2_520(a, HSVC2_571(a, 0), 0, 0), 0); }},
      {"second step twice",
       [](void* a, void*, int32_t) {
         const int32_t d = HSVC2_520(a, HSVC2_571(a, 0), 0, 0);
         return HSVC2_585(a, HSVC2_520(a, d, 0, 0), 0);
       }},
      {"superseded by a new first step",
       [](void* a, void*, int32_t) {
         const int32_t d = HSVC2_520(a, HSVC2_571(a, 0), 0, 0);
         HSVC2_571(a, 0);
         return HSVC2_585(a, d, 0);
       }},
      {"made up value", [](void*, void*, int32_t) { return 12345; }},
      {"zero", [](void*, void*, int32_t) { return 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HSVC2_162(bank_, c.describe(a.bytes, b.bytes, bank_)), 0);
  }
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 0);

  // A complete description dies with its surface, and needs a known bank.
  SurfaceStorage doomed;
  ombrix_hsvc2_surface_make(doomed.bytes, 3, 2, pattern.rgba.data(), 1);
  const int32_t orphan = complete(doomed.bytes);
  ASSERT_NE(orphan, 0);
  HSVC2_286(doomed.bytes);
  EXPECT_EQ(HSVC2_162(bank_, orphan), 0);
  const int32_t d = complete(a.bytes);
  EXPECT_EQ(HSVC2_162(0, d), 0);
  EXPECT_NE(HSVC2_162(bank_, d), 0);
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank_), 1);
  HSVC2_286(a.bytes);
  HSVC2_286(b.bytes);
}

}  // namespace
}  // namespace ombrix::test
