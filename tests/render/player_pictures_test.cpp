// The player's pictures: --render writes each engine's frames, --render-frames names
// them, and a frame that looks like the one before is copied, not encoded again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/picture.h"
#include "tools/player/cli.h"

namespace ombrix::player {
namespace {

namespace fs = std::filesystem;

const std::string kScene = std::string(OMBRIX_TEST_DATA) + "/still.scene";
const std::string kBadScene = std::string(OMBRIX_TEST_DATA) + "/bad.scene";

// The player's defaults for a run on the built plug-ins.
PlayerDefaults defaultsFor(const std::string& scene) {
  PlayerDefaults defaults;
  defaults.pluginsDir = OMBRIX_PLUGINS;
  defaults.scene = scene;
  return defaults;
}

int play(std::vector<std::string> args, std::string& errors, const std::string& scene = kScene,
         std::string* trace = nullptr) {
  // Without a trace wanted, only the summary.
  if (!trace) args.insert(args.begin(), "--quiet");
  // Inserted last, so the program name lands at argv[0], ahead of --quiet. The final order is
  // name, plug-in folder, --quiet if set, the test's options, then the scene.
  args.insert(args.begin(), {"ombrix-player", "--plugins", OMBRIX_PLUGINS});
  args.push_back(scene);
  // These pointers refer to the strings in args, so args must not change from here until runPlayer
  // returns.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  const int status = runPlayer(int(argv.size()), argv.data(), in, out, err, defaultsFor(scene));
  errors = err.str();
  if (trace) *trace = out.str();
  return status;
}

// Clears what an earlier run left and returns the path without creating it: making the folder is
// the player's part, and one test puts a plain file there instead.
std::string folder(const char* name) {
  const std::string dir = ::testing::TempDir() + "pictures_" + std::to_string(getpid()) + "_" + name;
  fs::remove_all(dir);
  return dir;
}

// Directory order is unspecified, so the names are sorted before they are compared. The iterator
// throws when the folder is missing, so a play that writes no frame must still have made it.
std::vector<std::string> files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened gives an empty string, not an error.
std::string bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

TEST(PlayerPictures, EveryFrameOrTheFramesNamed) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> written;
  } cases[] = {
      {{}, {"scene-0001.png", "scene-0002.png", "scene-0003.png"}},
      {{"--render-frames", "1,3"}, {"scene-0001.png", "scene-0003.png"}},
      {{"--render-frames", "3", "--frames", "2"}, {}},  // past the last frame: none
      // padded to the width of the last frame played, so that the names sort
      {{"--render-frames", "2,10001", "--frames", "10001"}, {"scene-00002.png", "scene-10001.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "every frame" : c.options[1]);
    const std::string dir = folder("frames");
    std::vector<std::string> args = {"--render", dir};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string errors;
    ASSERT_EQ(play(args, errors), 0) << errors;
    EXPECT_EQ(files(dir), c.written);
    fs::remove_all(dir);
  }
}

TEST(PlayerPictures, AStillFrameIsTheOneBefore) {
  const std::string dir = folder("still");
  std::string errors;
  ASSERT_EQ(play({"--render", dir}, errors), 0) << errors;
  // Each picture shows the scene as its frame left it: the camera joins in frame 1's
  // handlers, so frame 1 already shows the cube, and frames 2 and 3 are the same.
  EXPECT_EQ(bytes(dir + "/scene-0001.png"), bytes(dir + "/scene-0002.png"));
  EXPECT_EQ(bytes(dir + "/scene-0002.png"), bytes(dir + "/scene-0003.png"));
  fs::remove_all(dir);
}

TEST(PlayerPictures, WhatCannotBeDrawnIsNotedOnceInTheTrace) {
  const std::string dir = folder("bad");
  std::string errors, trace;
  // Passing a trace leaves --quiet out, and the notes are looked for in the player's normal
  // output, not among its errors.
  ASSERT_EQ(play({"--render", dir}, errors, kBadScene, &trace), 0) << errors;
  for (const char* note : {"note: scene: picture: flat: sphere radius 0: nothing to draw",
                           "note: scene: picture: thin: tesselation -3 drawn as 3",
                           "note: scene: picture: vast: tile count x 2000000000 drawn as 1024",
                           "note: scene: picture: image 999 not in the image bank: drawn white"}) {
    SCOPED_TRACE(note);
    const size_t at = trace.find(note);
    ASSERT_NE(at, std::string::npos) << trace;
    // The search resumes one character past the first hit, so it finds a second copy anywhere
    // later in the trace.
    EXPECT_EQ(trace.find(note, at + 1), std::string::npos);  // once, not every frame
  }
  // Two frames were written, so a note made for every frame would have appeared twice above.
  EXPECT_EQ(files(dir), (std::vector<std::string>{"scene-0001.png", "scene-0002.png"}));
  fs::remove_all(dir);
}

TEST(PlayerPictures, AFolderThatCannotBeMadeStopsThePlay) {
  const std::string file = folder("taken");
  // A plain file now holds the name, so no folder can be created beneath it.
  std::ofstream(file) << "a file, not a folder";
  std::string errors;
  EXPECT_EQ(play({"--render", file + "/inside"}, errors), 2);
  EXPECT_NE(errors.find("cannot make the picture folder"), std::string::npos) << errors;
  // With the file gone the path is free again, so the next refusal comes from the frame number and
  // not from the folder.
  fs::remove(file);
  EXPECT_EQ(play({"--render-frames", "0", "--render", file}, errors), 2);  // frames count from 1
}

// A scene of one cube 6 before the origin, with these lines after it.
std::string cubeScene(const char* name, const std::string& rest) {
  const std::string path = ::testing::TempDir() + "pictures_" + std::to_string(getpid()) + "_" + name + ".scene";
  std::ofstream(path) << "engine scene\n\nprimitive cube\n    Primitive Type = Cube\n    Size = 2\n    Scale X = 1\n"
                         "    Scale Y = 1\n    Scale Z = 1\n    Visible = on\n    Auto Add to Engine = on\n\n"
                      << rest;
  return path;
}

// A camera of the scene 6 before the cube, looking at it.
std::string cameraLines(const std::string& declaration, bool visible) {
  return declaration +
         "\n    Position Z = -6\n    Up Vector Position Y = 1\n    Field of View = 1\n"
         "    Aspect Ratio = 1.3333334\n    Near Clipping Plane = 1\n    Far Clipping Plane = 100\n"
         "    Visible/Render = " +
         (visible ? "on" : "off") + "\n    Auto Add to Engine = on\n\n";
}

// The engine's background, where no camera drew.
bool background(const render::Picture& p, int x, int y) {
  const uint8_t* px = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
  return std::abs(px[0] - 46) <= 2 && std::abs(px[1] - 51) <= 2 && std::abs(px[2] - 61) <= 2;
}

render::Picture picture(const std::string& path) {
  render::Picture p;
  std::string error;
  EXPECT_TRUE(render::readPng(path, p, error)) << error;
  return p;
}

// A camera that is not visible draws nothing: one hidden in the editor leaves the whole
// picture to the background, and "Hide" takes an inset away at once.
TEST(PlayerPictures, AHiddenCameraDrawsNothing) {
  const std::string scene = cubeScene("hidden", "frames 2\nwindow 64 x 48\n\n" + cameraLines("camera whole", false) +
                                                    cameraLines("camera inset at 0, 0 size 32 x 24", true) +
                                                    "on frame 2:\n    inset: Hide\n");
  const std::string dir = folder("hidden");
  std::string errors;
  ASSERT_EQ(play({"--render", dir}, errors, scene), 0) << errors;
  const render::Picture first = picture(dir + "/scene-0001.png"), second = picture(dir + "/scene-0002.png");
  ASSERT_EQ(first.width, 64);
  EXPECT_TRUE(background(first, 32, 24));   // the whole picture's centre: not drawn
  EXPECT_FALSE(background(first, 16, 12));  // the inset's centre: its cube
  EXPECT_TRUE(background(second, 16, 12));  // hidden
  fs::remove_all(dir);
  fs::remove(scene);
}

// The picture follows a window that changes size during the play: a camera without a
// size fills the new window, one with a size keeps the rectangle the host's stretching
// gives it, as "ObjWidth(" tells.
TEST(PlayerPictures, ThePictureFollowsTheWindow) {
  const std::string scene =
      cubeScene("window", "frames 3\nwindow 64 x 48 stretch\ndisplay 64 x 48\n\n" + cameraLines("camera whole", true) +
                              cameraLines("camera inset at 0, 0 size 16 x 12", true) +
                              "on frame 1:\n    window 128 x 96\n\non frame 2:\n    expect inset: ObjWidth() = 32\n\n"
                              "on frame 3:\n    window 0 x 0\n");
  const std::string dir = folder("window");
  std::string errors, trace;
  ASSERT_EQ(play({"--render", dir}, errors, scene, &trace), 0) << errors;
  const render::Picture first = picture(dir + "/scene-0001.png"), second = picture(dir + "/scene-0002.png");
  ASSERT_EQ(first.width, 128);
  ASSERT_EQ(first.height, 96);
  EXPECT_FALSE(background(first, 64, 48));  // the whole view's cube, at the new centre
  EXPECT_FALSE(background(first, 8, 6));    // the inset, not yet scaled: 16 x 12
  EXPECT_TRUE(background(first, 16, 12));
  EXPECT_FALSE(background(second, 16, 12));  // the inset, scaled to 32 x 24
  // A window of no size has no picture, and says so.
  EXPECT_EQ(files(dir), (std::vector<std::string>{"scene-0001.png", "scene-0002.png"}));
  EXPECT_NE(trace.find("the window's 0 x 0 is no picture size (1 to 8192 pixels a side): its frames are not pictured"),
            std::string::npos)
      << trace;
  fs::remove_all(dir);
  fs::remove(scene);

  // A window that starts without a size is pictured once it has one.
  const std::string grows = cubeScene(
      "grows", "frames 2\nwindow 0 x 0\n\n" + cameraLines("camera whole", true) + "on frame 1:\n    window 32 x 24\n");
  ASSERT_EQ(play({"--render", dir}, errors, grows), 0) << errors;
  EXPECT_EQ(files(dir), (std::vector<std::string>{"scene-0001.png", "scene-0002.png"}));
  EXPECT_EQ(picture(dir + "/scene-0001.png").width, 32);
  fs::remove_all(dir);
  fs::remove(grows);
}

}  // namespace
}  // namespace ombrix::player
