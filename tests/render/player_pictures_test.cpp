// The player's pictures: --render writes each engine's frames, --render-frames names
// them, and a frame that looks like the one before is copied, not encoded again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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
  args.insert(args.begin(), {"ombrix-player", "--plugins", OMBRIX_PLUGINS});
  args.push_back(scene);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  const int status = runPlayer(int(argv.size()), argv.data(), in, out, err, defaultsFor(scene));
  errors = err.str();
  if (trace) *trace = out.str();
  return status;
}

std::string folder(const char* name) {
  const std::string dir = ::testing::TempDir() + "pictures_" + std::to_string(getpid()) + "_" + name;
  fs::remove_all(dir);
  return dir;
}

std::vector<std::string> files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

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
  ASSERT_EQ(play({"--render", dir}, errors, kBadScene, &trace), 0) << errors;
  for (const char* note : {"note: scene: picture: flat: sphere radius 0: nothing to draw",
                           "note: scene: picture: thin: tesselation -3 drawn as 3",
                           "note: scene: picture: vast: tile count x 2000000000 drawn as 1024",
                           "note: scene: picture: image 999 not in the image bank: drawn white"}) {
    SCOPED_TRACE(note);
    const size_t at = trace.find(note);
    ASSERT_NE(at, std::string::npos) << trace;
    EXPECT_EQ(trace.find(note, at + 1), std::string::npos);  // once, not every frame
  }
  EXPECT_EQ(files(dir), (std::vector<std::string>{"scene-0001.png", "scene-0002.png"}));
  fs::remove_all(dir);
}

TEST(PlayerPictures, AFolderThatCannotBeMadeStopsThePlay) {
  const std::string file = folder("taken");
  std::ofstream(file) << "a file, not a folder";
  std::string errors;
  EXPECT_EQ(play({"--render", file + "/inside"}, errors), 2);
  EXPECT_NE(errors.find("cannot make the picture folder"), std::string::npos) << errors;
  fs::remove(file);
  EXPECT_EQ(play({"--render-frames", "0", "--render", file}, errors), 2);  // frames count from 1
}

}  // namespace
}  // namespace ombrix::player
