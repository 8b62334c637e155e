// The scene reader on random input: a bounded, seeded mutation loop over valid scenes
// and random bytes. Nothing may crash or hang, and every error must point inside the
// text it was given.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/tools/player_test_type.h"
#include "tools/player/parser.h"

namespace ombrix::player {
namespace {

// Three scenes, one per top-level comma: neighbouring literals join, so a dropped comma would
// merge two seeds and std::size(kSeeds) would shrink without a compile error.
const char* const kSeeds[] = {
    "frames 4\nwidget w at 1, 2\n  Size = 2.5\n  Mode = Frustum Box\n  Title = \"x\"\nwidget v\n"
    "at start:\n  w: Set Position to 1, v: Sum(2, 3), -4\n  expect w: XPosition() ~ 1\n"
    "every 2 frames:\n  move w by frame, 1\n  w: Set X Coordinate to (frame + 1) * 2 / 3\n"
    "when w : Has collided with node: fixed(v):\n  expect not v : Is visible\n  destroy v\n"
    "on frames 1 to 3:\n  X position of w >= 3\n  w: action 2 (1, 2, 3)\n  w: Keep text \"a\\\"b\"\n",
    "gadget g\nat end:\n  g: Show\n  expect w: Echo$(\"a\") = \"a\"\n",
    "window 640 x 480 stretch\ndisplay 800 x 600\nshelf s at 1, 2 size 20 x 30\n  item \"a\"\n    Kind = Large\n"
    "    Front / Wrap = Clamp\n    Picture = 3\n  item\nboard b\nat start:\n"
    "  s: Load picture from \"p.png\"\n  s: Set item 0's colour to 0xFF\n  window 10 x 20\n",
};

// Applies 1 to 8 random edits to its own copy of the text. Every choice comes from the caller's
// rng, so a fixed seed repeats the same run with the same standard library.
std::string mutate(std::string s, std::mt19937& rng) {
  static const char kAlphabet[] = " \t\n:,=()\"#-+*/.<>~%0123456789eExXwvgfoamtS\\\x01\xff";
  std::uniform_int_distribution<int> pick(0, 5);
  const int steps = 1 + int(rng() % 8);
  for (int i = 0; i < steps; ++i) {
    // The range includes s.size(), one past the last character, so an insert can append. Erase,
    // overwrite and truncate have nothing to work on there, which is why they test at < s.size()
    // first.
    const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    // Minus 1 leaves out the literal's closing zero byte, so the edits themselves never write one.
    const char c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    switch (pick(rng)) {
      // clang-format off
      case 0: s.insert(at, 1, c); break;
      case 1: if (!s.empty() && at < s.size()) s.erase(at, 1 + rng() % 4); break;
      case 2: if (!s.empty() && at < s.size()) s[at] = c; break;
      case 3: {  // duplicate a slice
        if (s.empty()) break;
        const size_t from = rng() % s.size();
        s.insert(at, s.substr(from, 1 + rng() % 24));
        break;
      }
      case 4: s.insert(at, std::string(1 + rng() % 60, c)); break;
      default: if (at < s.size()) s.resize(at); break;
        // clang-format on
    }
  }
  return s;
}

// An ASSERT returns from this helper only; a caller that wants to stop as well has to ask
// HasFatalFailure().
void checkErrorsPointInside(const std::string& text, const Result<Scene>& r) {
  if (r) return;
  // Counting starts at 1, so "a\n" has two lines and an error on the empty line after the last
  // newline still lies inside.
  int lines = 1;
  for (char c : text) lines += c == '\n';
  for (const Diagnostic& d : r.error().errors) {
    ASSERT_GE(d.at.line, 1) << d.message;
    ASSERT_LE(d.at.line, lines) << d.message;
    ASSERT_GE(d.at.column, 1) << d.message;
    ASSERT_FALSE(d.message.empty());
  }
  EXPECT_LE(r.error().errors.size(), kMaxErrors + 1);
}

TEST(PlayerFuzz, MutatedScenesNeverCrashAndErrorsPointInsideTheText) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 6000; ++round) {
    std::string text = kSeeds[round % std::size(kSeeds)];
    text = mutate(std::move(text), rng);
    if (round % 7 == 0) text = mutate(std::move(text), rng);
    const Result<Scene> r = parseScene(text, "f.scene", testing::testTypes());
    checkErrorsPointInside(text, r);
    if (HasFatalFailure()) {
      ADD_FAILURE() << "input:\n" << text;
      return;
    }
  }
}

TEST(PlayerFuzz, RandomBytesAndHugeLines) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    std::string text(rng() % 600, '\0');
    for (char& c : text) c = char(rng());
    checkErrorsPointInside(text, parseScene(text, "f.scene", testing::testTypes()));
  }
  // A line as long as the reader takes, full of places a parameter could end.
  std::string wide = "widget w\nat start:\n  w: Set Position to ";
  while (wide.size() < kMaxLineLength) wide += "1, ";
  const Result<Scene> r = parseScene(wide + "\n", "f.scene", testing::testTypes());
  EXPECT_FALSE(r);
  const Result<Scene> longLine = parseScene(std::string(kMaxLineLength + 1, 'a'), "f.scene", testing::testTypes());
  ASSERT_FALSE(longLine);
  ASSERT_EQ(longLine.error().errors.size(), 1u);
  EXPECT_EQ(longLine.error().errors[0].message, "line is longer than 4096 characters");
}

}  // namespace
}  // namespace ombrix::player
