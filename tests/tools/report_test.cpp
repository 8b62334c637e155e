// The play report's pictures: each engine's picture of each frame read from the
// pictures folder, a picture that repeats kept once, and past the page's budget the
// file named instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <stdlib.h>

#include "tools/player/object_type.h"
#include "tools/player/report.h"

namespace ombrix::player {
namespace {

std::string dataBlock(const std::string& html, const std::string& id) {
  const std::string open = "<script type=\"application/json\" id=\"" + id + "\">";
  const size_t from = html.find(open);
  if (from == std::string::npos) return {};
  const size_t start = from + open.size();
  return html.substr(start, html.find("</script>", start) - start);
}

TEST(ReportPictures, EachEnginesPictureOfEachFrameOnceWithinTheBudget) {
  char folder[] = "/tmp/ombrix-report-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::filesystem::path dir = folder;
  // Frames 1 and 2 of "scene" look alike; "other" drew only frame 2; frame 3 has none.
  const std::pair<const char*, const char*> files[] = {
      {"scene-0001.png", "AAAA"}, {"scene-0002.png", "AAAA"}, {"other-0002.png", "BBBBBBBB"}};
  for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;

  const ObjectType* engineType = nullptr;
  for (const ObjectType* t : knownTypes())
    if (t->origin == TypeOrigin::Engine) engineType = t;
  ASSERT_NE(engineType, nullptr);
  Scene scene;
  scene.file = "pictures.scene";
  for (const char* name : {"scene", "other"}) {
    ObjectDecl o;
    o.type = engineType;
    o.name = name;
    scene.objects.push_back(std::move(o));
  }

  struct Case {
    size_t budget;
    std::string frames;
    size_t kept;
  } cases[] = {
      // clang-format off
      {1 << 20, R"({"1":[{"engine":"scene","picture":0}],)"
                R"("2":[{"engine":"scene","picture":0},{"engine":"other","picture":1}]})", 2},
      // Room for the first picture only: the second is named by its file.
      {6, R"({"1":[{"engine":"scene","picture":0}],)"
          R"("2":[{"engine":"scene","picture":0},{"engine":"other","file":")" + std::string(folder) + R"(/other-0002.png"}]})", 1},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    ReportInputs inputs;
    inputs.picturesDir = dir.string();
    inputs.pictureBudget = c.budget;
    std::ostringstream out;
    auto report = htmlReport(out, inputs);
    report->begin(scene, 3);
    for (int f = 0; f <= 3; ++f) report->phase(Phase{f == 0 ? "start" : "frame " + std::to_string(f), f, {}});
    report->end(0, 0, {});
    const auto pictures = nlohmann::json::parse(dataBlock(out.str(), "picture-data"));
    EXPECT_EQ(pictures["frames"].dump(), nlohmann::json::parse(c.frames).dump());
    const nlohmann::json both = {"data:image/png;base64,QUFBQQ==", "data:image/png;base64,QkJCQkJCQkI="};
    EXPECT_EQ(pictures["pictures"], nlohmann::json(std::vector<nlohmann::json>(both.begin(), both.begin() + long(c.kept))));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ombrix::player
