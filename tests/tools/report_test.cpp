// The play report's pictures and frames in 3D: each engine's picture of each frame read
// from the pictures folder, a picture that repeats kept once, and past the page's budget
// the file named instead; each frame's glTF split into a document and buffers, each
// distinct buffer kept once, within the page's budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
  const size_t from = html.find("<script type=\"application/json\" id=\"" + id + "\"");
  if (from == std::string::npos) return {};
  const size_t start = html.find('>', from) + 1;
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

// A glTF binary: `json` (padded with spaces), then `bin` as the one buffer.
std::string glb(std::string json, const std::string& bin) {
  json.resize((json.size() + 3) & ~size_t(3), ' ');
  std::string out;
  const auto word = [&out](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  word(0x46546C67);
  word(2);
  word(uint32_t(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
  word(uint32_t(json.size()));
  word(0x4E4F534A);
  out += json;
  if (!bin.empty()) {
    word(uint32_t(bin.size()));
    word(0x004E4942);
    out += bin;
  }
  return out;
}

// A frame of one node whose mesh has two bufferViews, over the 8-byte buffer `bin`.
std::string frame(const std::string& matrix, const std::string& bin) {
  return glb(R"({"asset":{"version":"2.0"},"nodes":[{"name":"cube","matrix":)" + matrix +
                 R"(}],"buffers":[{"byteLength":8}],"bufferViews":[{"buffer":0,"byteLength":4},)"
                 R"({"buffer":0,"byteOffset":4,"byteLength":4,"target":34963}]})",
             bin);
}

TEST(ReportGltf, EachDistinctBufferOnceAndEachFrameAsItsDocument) {
  const std::string moved = "[1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1]", still = "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]";
  GltfPage page(1 << 20, "frames3d");
  page.keep(1, "scene", frame(still, "AAAABBBB"));
  page.keep(2, "scene", frame(moved, "AAAABBBB"));  // only the node moved
  page.keep(2, "other", frame(moved, "AAAABBBB"));  // the same frame in another engine
  page.keep(3, "scene", frame(moved, "AAAAAAAA"));  // the second view repeats the first
  page.keep(4, "scene", "not a glTF binary");
  EXPECT_EQ(std::vector<std::string>(page.buffers().begin(), page.buffers().end()),
            (std::vector<std::string>{"AAAA", "BBBB"}));
  ASSERT_EQ(page.frames().size(), 4u);
  const size_t documents[] = {0, 1, 1, 2};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(page.frames()[i].document, documents[i]) << i;
  ASSERT_EQ(page.documents().size(), 3u);
  const auto second = nlohmann::json::parse(page.documents()[1]);
  EXPECT_FALSE(second.contains("buffers"));
  EXPECT_EQ(second["nodes"][0]["matrix"], nlohmann::json::parse(moved));
  EXPECT_EQ(second["bufferViews"], nlohmann::json::parse(R"([{"buffer":0,"byteLength":4},)"
                                                         R"({"buffer":1,"byteLength":4,"target":34963}])"));
  EXPECT_EQ(nlohmann::json::parse(page.documents()[2])["bufferViews"][1]["buffer"], 0);
  EXPECT_EQ(page.notes(), std::vector<std::string>{"frame 4 of scene is not a glTF binary of one buffer: left out"});

  // The report's block holds the documents as JSON and the buffers in base64.
  ReportInputs inputs;
  inputs.gltfPage = &page;
  Scene scene;
  scene.file = "frames.scene";
  std::ostringstream out;
  auto report = htmlReport(out, inputs);
  report->begin(scene, 4);
  report->end(0, 0, {});
  EXPECT_NE(out.str().find(R"(id="gltf-data" data-frames="4")"), std::string::npos);
  const auto block = nlohmann::json::parse(dataBlock(out.str(), "gltf-data"));
  EXPECT_EQ(block["buffers"], nlohmann::json::parse(R"(["QUFBQQ==","QkJCQg=="])"));
  EXPECT_EQ(block["documents"][1], second);
  EXPECT_EQ(block["frames"][2], nlohmann::json::parse(R"({"frame":2,"engine":"other","document":1})"));
}

TEST(ReportGltf, AFramePastTheBudgetIsLeftOutAndSaidWhereItIs) {
  const std::string still = "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]";
  const size_t first = frame(still, "AAAABBBB").size();  // more than its document and buffers
  struct Case {
    std::string filesDir, note;
  } cases[] = {
      {"", "1 frame past the page's budget is left out (choose fewer with --render-frames)"},
      {"frames3d", "1 frame past the page's budget is only in frames3d"},
  };
  for (const Case& c : cases) {
    GltfPage page(first, c.filesDir);
    page.keep(1, "scene", frame(still, "AAAABBBB"));
    page.keep(2, "scene", frame(still, "CCCCDDDD"));  // new buffers: past the budget
    page.keep(3, "scene", frame(still, "AAAABBBB"));  // nothing new: kept
    ASSERT_EQ(page.frames().size(), 2u);
    EXPECT_EQ(page.frames()[1].frame, 3);
    EXPECT_EQ(page.buffers().size(), 2u);
    EXPECT_EQ(page.notes(), std::vector<std::string>{c.note});
  }
}

}  // namespace
}  // namespace ombrix::player
