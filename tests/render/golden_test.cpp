// Golden pictures: every example scene played with its pictures drawn at chosen
// frames, each compared with the stored golden by its decoded pixels. Exact is a pass;
// otherwise a pixel counts as changed when a channel differs by more than 4, and a
// picture fails when more than 0.25% of its pixels changed (0.5% for scenes of lines
// and points, whose edges move most between processors). A failure writes the
// difference as a picture and prints the largest and mean difference and the PSNR.
//
// Regenerate the goldens (and the driver version beside them) with
//   cmake --build build --target goldens
// and look at every picture before committing it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/gl_context.h"
#include "engine/render/picture.h"
#include "tools/player/cli.h"

namespace ombrix::render {
namespace {

namespace fs = std::filesystem;

struct GoldenScene {
  const char* scene;        // examples/<scene>.scene
  std::vector<int> frames;  // the frames kept as goldens
  bool lines;               // wireframes, lines or points: the wider tolerance
};

// clang-format off
const GoldenScene kScenes[] = {
  // scene            frames       lines
  {"showcase",        {2, 4, 6},   false},
  {"gallery",         {2, 3},      true},   // wireframe tube, debug lines
  {"camera",          {2, 4},      false},
  {"engine",          {2, 4},      false},
  {"auto_add",        {1},         false},
  {"collisions",      {1},         false},
  {"dead_engine",     {1},         false},
  {"material_cache",  {1},         false},
  {"materials",       {1},         false},
  {"parents",         {1},         false},
  {"shapes",          {1},         false},
  {"sky",             {1},         false},
  {"transpose",       {1},         false},
  {"water",           {1},         false},
  {"tinted",          {2, 5},      false},  // the tint sent to a pixel shader
  {"waving_water",    {2, 5},      false},  // a vertex shader's waves
  {"water_pick",      {15},        false},  // the trough under the pick
  {"two_engines",     {3},         false},  // the probe alone, once the wall is gone
};
// clang-format on

constexpr int kTolerance = 4;
constexpr double kShare = 0.0025, kLineShare = 0.005;

// The golden of a drawn picture (<engine>-<frame>.png) of a scene.
std::string goldenPath(const std::string& scene, const std::string& drawn) {
  return std::string(OMBRIX_GOLDENS) + "/" + scene + "-" + drawn;
}

// The pictures a play drew, by file name, in order.
std::vector<std::string> drawnPictures(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The goldens kept for a scene.
std::vector<std::string> goldensOf(const std::string& scene) {
  std::vector<std::string> names;
  for (const std::string& name : drawnPictures(OMBRIX_GOLDENS))
    if (name.rfind(scene + "-", 0) == 0 && name.size() > scene.size() + 1 &&
        std::isalpha(static_cast<unsigned char>(name[scene.size() + 1])))
      names.push_back(name.substr(scene.size() + 1));
  return names;
}

// The player's defaults for a run on the built plug-ins.
player::PlayerDefaults defaultsFor(const std::string& scene) {
  player::PlayerDefaults defaults;
  defaults.pluginsDir = OMBRIX_PLUGINS;
  defaults.scene = scene;
  return defaults;
}

// Plays the scene with its pictures into `dir`; the player's own exit status.
int play(const GoldenScene& s, const std::string& dir, std::string& output) {
  std::string frames;
  for (int f : s.frames) frames += (frames.empty() ? "" : ",") + std::to_string(f);
  const std::string scene = std::string(OMBRIX_EXAMPLES) + "/" + s.scene + ".scene";
  const std::vector<std::string> args = {"ombrix-player",   "--quiet", "--plugins", OMBRIX_PLUGINS, "--render", dir,
                                         "--render-frames", frames,    scene};
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  const int status = player::runPlayer(int(argv.size()), argv.data(), in, out, err, defaultsFor(scene));
  output = out.str() + err.str();
  return status;
}

class Golden : public ::testing::TestWithParam<GoldenScene> {};

TEST_P(Golden, PicturesMatchTheGoldens) {
  const GoldenScene& s = GetParam();
  const std::string dir = ::testing::TempDir() + "golden_" + std::to_string(getpid()) + "_" + s.scene;
  fs::remove_all(dir);
  std::string output;
  ASSERT_EQ(play(s, dir, output), 0) << output;
  const std::vector<std::string> names = drawnPictures(dir);
  ASSERT_EQ(names, goldensOf(s.scene)) << "the pictures drawn are not the goldens kept"
                                       << " (cmake --build build --target goldens makes the goldens)";
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Picture drawn, golden;
    std::string error;
    ASSERT_TRUE(readPng(dir + "/" + name, drawn, error)) << error;
    ASSERT_TRUE(readPng(goldenPath(s.scene, name), golden, error)) << error;
    if (drawn == golden) continue;
    const Difference d = compare(golden, drawn, kTolerance);
    ASSERT_TRUE(d.sameSize) << "drawn " << drawn.width << " x " << drawn.height << ", golden " << golden.width << " x "
                            << golden.height;
    const double allowed = s.lines ? kLineShare : kShare;
    if (d.changedShare() <= allowed) continue;
    const std::string diff = dir + "/difference-" + name;
    writePng(diff, d.picture, error);
    ADD_FAILURE() << s.scene << " " << name << ": " << d.changed << " of " << d.pixels << " pixels changed ("
                  << 100 * d.changedShare() << "%, allowed " << 100 * allowed << "%); largest difference " << d.largest
                  << ", mean " << d.mean << ", PSNR " << d.psnr << " dB; difference picture " << diff
                  << "; goldens drawn by: " << [] {
                       std::ifstream version(std::string(OMBRIX_GOLDENS) + "/DRIVER");
                       std::string line;
                       std::getline(version, line);
                       return line;
                     }();
  }
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(ExampleScenes, Golden, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<GoldenScene>& info) {
                           return std::string(info.param.scene);
                         });

// `golden_tests --regenerate`: draws every golden anew into the source tree and writes
// the driver that drew them beside them.
int regenerate() {
  int failures = 0;
  for (const GoldenScene& s : kScenes) {
    const std::string dir = fs::temp_directory_path().string() + "/ombrix_goldens_" + std::to_string(getpid());
    fs::remove_all(dir);
    std::string output;
    if (play(s, dir, output) != 0) {
      std::fprintf(stderr, "%s: the play failed\n%s", s.scene, output.c_str());
      ++failures;
      continue;
    }
    for (const std::string& old : goldensOf(s.scene)) fs::remove(goldenPath(s.scene, old));
    for (const std::string& name : drawnPictures(dir)) {
      std::error_code error;
      fs::copy_file(dir + "/" + name, goldenPath(s.scene, name), fs::copy_options::overwrite_existing, error);
      if (error) {
        std::fprintf(stderr, "%s %s: %s\n", s.scene, name.c_str(), error.message().c_str());
        ++failures;
      } else {
        std::printf("%s\n", goldenPath(s.scene, name).c_str());
      }
    }
    fs::remove_all(dir);
  }
  GlContext context(8, 8);
  std::ofstream(std::string(OMBRIX_GOLDENS) + "/DRIVER") << context.driver() << "\n";
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace ombrix::render

int main(int argc, char** argv) {
  // The software rasteriser draws the goldens; a few threads keep a sanitizer build small.
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  setenv("LP_NUM_THREADS", "2", 1);
  if (argc == 2 && std::strcmp(argv[1], "--regenerate") == 0) return ombrix::render::regenerate();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
