// The host's window, display and image bank, as the plug-ins meet them through the
// platform libraries they import.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host.h"
#include "platform/hsvc2/hsvc2.h"
#include "platform/hsvc2/hsvc2_control.h"
#include "platform/user32/user32.h"

namespace {

using ombrix::host::Host;

std::vector<int32_t> clientRect(int32_t window) {
  std::vector<int32_t> rect{-7, -7, -7, -7};
  if (GetClientRect(window, rect.data()) == 0) return {};
  return rect;
}

TEST(HostPlatform, WindowAndDisplaySizesReachTheImports) {
  {
    Host host;
    EXPECT_TRUE(clientRect(Host::kDefaultWindow).empty());  // no size set yet
    host.setClientSize(800, 600);
    EXPECT_EQ(clientRect(Host::kDefaultWindow), (std::vector<int32_t>{0, 0, 800, 600}));
    host.setClientSize(1024, 768);  // resized
    EXPECT_EQ(clientRect(Host::kDefaultWindow), (std::vector<int32_t>{0, 0, 1024, 768}));
    // The size goes to whatever window the run header names.
    host.setWindow(0x5150);
    host.setClientSize(320, 200);
    EXPECT_EQ(clientRect(0x5150), (std::vector<int32_t>{0, 0, 320, 200}));
    EXPECT_EQ(clientRect(Host::kDefaultWindow), (std::vector<int32_t>{0, 0, 1024, 768}));

    host.setDisplaySize(1280, 720);
    int32_t display[4] = {-7, -7, -7, -7};
    HSVC2_47(host.runHeader().application, display);
    EXPECT_EQ(std::vector<int32_t>(display, display + 4), (std::vector<int32_t>{0, 0, 1280, 720}));
  }
  // The host's windows go with it.
  EXPECT_TRUE(clientRect(Host::kDefaultWindow).empty());
  EXPECT_TRUE(clientRect(0x5150).empty());
}

TEST(HostPlatform, EditorImagesLiveInTheBankOfTheServicesRecord) {
  const uint8_t opaque[2 * 4] = {1, 2, 3, 255, 4, 5, 6, 255};
  const uint8_t translucent[2 * 4] = {1, 2, 3, 255, 4, 5, 6, 128};
  int32_t bank = 0;
  {
    Host host;
    bank = host.services().imageBank;
    ASSERT_NE(bank, 0);
    EXPECT_EQ(host.services().imageFilterManager, ombrix_hsvc2_filter_manager());
    EXPECT_EQ(host.imageCount(), 0);

    const uint16_t a = host.addImage(2, 1, opaque);
    const uint16_t b = host.addImage(1, 2, translucent);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(host.imageCount(), 2);
    int32_t width = -1, height = -1;
    ASSERT_TRUE(host.imageSize(b, width, height));
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 2);
    ASSERT_NE(host.imagePixels(b), nullptr);
    EXPECT_EQ(std::memcmp(host.imagePixels(b), translucent, sizeof translucent), 0);

    // A plug-in reading the bank through its services record sees the same images,
    // with an alpha channel only where a pixel is not opaque.
    struct Case {
      uint16_t id;
      int16_t width, height;
      int32_t mode;
    } cases[] = {{a, 2, 1, 0}, {b, 1, 2, ombrix::hsvc2::kModeAlpha}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.id);
      ombrix::hsvc2::ImageInfo info;
      std::memset(&info, 0xCD, sizeof info);
      HSVC2_153(host.runHeader().services->imageBank, c.id, &info);
      EXPECT_EQ(info.width, c.width);
      EXPECT_EQ(info.height, c.height);
      EXPECT_EQ(info.mode & ombrix::hsvc2::kModeAlpha, c.mode);
    }

    // Refused images and unknown ids.
    EXPECT_EQ(host.addImage(0, 1, opaque), 0);
    EXPECT_EQ(host.addImage(1, 1, nullptr), 0);
    EXPECT_EQ(host.addImage(40000, 1, opaque), 0);
    width = height = -1;
    EXPECT_FALSE(host.imageSize(0x7777, width, height));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(host.imagePixels(0x7777), nullptr);
    EXPECT_EQ(host.imageCount(), 2);

    // A test that installs a bank of its own works on that one; the host still
    // destroys only its own.
    const int32_t own = ombrix_hsvc2_bank_create();
    host.services().imageBank = own;
    EXPECT_EQ(host.imageCount(), 0);
    const uint16_t c = host.addImage(2, 1, opaque);
    EXPECT_EQ(ombrix_hsvc2_bank_image_count(own), 1);
    EXPECT_TRUE(host.imageSize(c, width, height));
    EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank), 2);
    host.services().imageBank = bank;
    ombrix_hsvc2_bank_destroy(own);
  }
  // The bank went with the host, and two hosts never share one.
  EXPECT_EQ(ombrix_hsvc2_bank_image_count(bank), 0);
  EXPECT_EQ(ombrix_hsvc2_bank_add_image(bank, 2, 1, opaque, 0), 0);
  Host first, second;
  EXPECT_NE(first.services().imageBank, second.services().imageBank);
}

}  // namespace
