// The window's client size and the initial display size, as the camera reads them.
#include <gtest/gtest.h>

#include "platform/hsvc2/hsvc2.h"
#include "platform/hsvc2/hsvc2_control.h"
#include "platform/user32/user32.h"
#include "platform/user32/user32_control.h"

namespace {

// No expected rectangle contains this value, so an element left untouched can be told from one
// written as 0.
constexpr int32_t kPoison = -7777;

TEST(WindowTest, ClientRectOfRegisteredWindows) {
  ombrix_user32_set_client_size(0x1001, 800, 600);
  ombrix_user32_set_client_size(0x1002, 320, 200);
  ombrix_user32_set_client_size(0x1002, 1024, 768);  // resized
  // Each side is clamped on its own: -5 by 40 must read back as 0 by 40.
  ombrix_user32_set_client_size(0x1003, -5, 40);     // minimised
  // Registered first, so that the removed case differs from 0x2000, which was never known.
  ombrix_user32_set_client_size(0x1004, 10, 10);
  ombrix_user32_remove_window(0x1004);
  ombrix_user32_set_client_size(0, 640, 480);  // no window has handle 0
  struct Case {
    const char* name;
    int32_t window;
    bool known;
    int32_t right;
    int32_t bottom;
    // clang-format off
  } cases[] = {
      {"registered", 0x1001, true, 800, 600},
      {"resized", 0x1002, true, 1024, 768},
      {"negative side", 0x1003, true, 0, 40},
      {"removed", 0x1004, false, 0, 0},
      {"never registered", 0x2000, false, 0, 0},
      {"handle 0", 0, false, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t rect[4] = {kPoison, kPoison, kPoison, kPoison};
    EXPECT_EQ(GetClientRect(c.window, rect) != 0, c.known);
    if (c.known) {
      EXPECT_EQ(rect[0], 0);
      EXPECT_EQ(rect[1], 0);
      EXPECT_EQ(rect[2], c.right);
      EXPECT_EQ(rect[3], c.bottom);
    } else {
      // A failed call must leave the caller's rectangle as it was, not zero it.
      for (int32_t v : rect) EXPECT_EQ(v, kPoison);
    }
    // A null rectangle gives 0 even for a registered window.
    EXPECT_EQ(GetClientRect(c.window, nullptr), 0);
  }
}

TEST(WindowTest, InitialDisplaySize) {
  ombrix_hsvc2_set_display_size(1280, 720);
  // Drops earlier entries, so the size checked below counts just the two calls to 47.
  ombrix_hsvc2_log_clear();
  int32_t rect[4] = {kPoison, kPoison, kPoison, kPoison};
  HSVC2_47(0x1234, rect);
  EXPECT_EQ(rect[0], 0);
  EXPECT_EQ(rect[1], 0);
  EXPECT_EQ(rect[2], 1280);
  EXPECT_EQ(rect[3], 720);
  // A null rectangle is tolerated, and the call is still logged.
  HSVC2_47(0, nullptr);
  ASSERT_EQ(ombrix_hsvc2_log_size(), 2);
  EXPECT_STREQ(ombrix_hsvc2_log_entry(0), "47");
  // With two entries the valid indices are 0 and 1, so 2 is the first past the end.
  EXPECT_EQ(ombrix_hsvc2_log_entry(2), nullptr);
  EXPECT_EQ(ombrix_hsvc2_log_entry(-1), nullptr);
}

}  // namespace
