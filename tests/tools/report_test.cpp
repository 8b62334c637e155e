// The play report's page: the phases' steps kept in compressed blocks that give back the
// JSON document's phases, the index of the whole play (counts, marks, problems, the
// charts' series), the pictures (each engine's picture of each frame, a picture that
// repeats kept once, past the page's budget the file named instead), and the frames in
// 3D (each frame's glTF split into a document and buffers, each distinct buffer kept
// once, within the page's budget).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <stdlib.h>
#include <zlib.h>

#include "tools/player/json_trace.h"
#include "tools/player/object_type.h"
#include "tools/player/report.h"
#include "tools/player/report_index.h"

namespace ombrix::player {
namespace {

std::string dataBlock(const std::string& html, const std::string& id, const std::string& type = "application/json") {
  const size_t from = html.find("<script type=\"" + type + "\" id=\"" + id + "\"");
  if (from == std::string::npos) return {};
  const size_t start = html.find('>', from) + 1;
  return html.substr(start, html.find("</script>", start) - start);
}

// A compressed block of the page as its script reads it: base64, then zlib's format.
nlohmann::json expandBlock(const std::string& text) {
  std::string bytes;
  uint32_t bits = 0;
  int held = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = c == '=' ? nullptr : std::strchr(digits, c);
    if (at == nullptr) break;
    bits = (bits << 6) | uint32_t(at - digits);
    if ((held += 6) >= 8) bytes += char((bits >> (held -= 8)) & 0xFF);
  }
  std::string json(size_t(1) << 20, '\0');
  uLongf size = json.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(json.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                       bytes.size()),
            Z_OK);
  json.resize(size);
  return nlohmann::json::parse(json);
}

Step callStep(const std::string& object, const std::string& text, int commands) {
  Step s;
  s.at = {12, 5};
  s.object = object;
  s.number = 7;
  s.text = text;
  s.params = {"frame * 15 = 45 as float"};
  for (int i = 0; i < commands; ++i) {
    Item sent;
    sent.command = std::make_unique<CommandLine>();
    sent.command->name = "UpdatePrimitive";
    sent.command->subject = object;
    sent.command->fields = {{"rotation.y", std::to_string(i)}};
    s.items.push_back(std::move(sent));
  }
  return s;
}

Step expectStep(const std::string& text, bool passed) {
  Step s;
  s.kind = Step::Kind::Expect;
  s.ace = AceKind::Expression;
  s.at = {14, 5};
  s.object = "cube#1";
  s.text = text;
  s.expectation = true;
  s.passed = passed;
  if (!passed) s.failure = "got 6";
  return s;
}

// Frames of a call and an expect; frame 3's call raises a condition whose event has a
// failed expect and sends a command, and frame 5's call warns.
std::vector<Phase> playedPhases(int frames) {
  std::vector<Phase> phases;
  phases.push_back(Phase{"start", 0, {}});
  for (int f = 1; f <= frames; ++f) {
    Phase phase{"frame " + std::to_string(f), f, {}};
    phase.steps.push_back(callStep("cube#1", "cube: Set Y Angle to " + std::to_string(f * 15), 1));
    phase.steps.push_back(expectStep("cube: YRotation() = " + std::to_string(f * 15), true));
    if (f == 3) {
      Item raised;
      raised.raised = std::make_unique<Raised>();
      raised.raised->object = "cube#1";
      raised.raised->text = "Has collided";
      raised.raised->steps.push_back(expectStep("cube: XPosition() = 5", false));
      raised.raised->steps.push_back(callStep("ball#2", "ball: Hide", 2));
      phase.steps[0].items.push_back(std::move(raised));
    }
    if (f == 5) phase.steps[1].warnings.push_back("the engine was destroyed");
    phases.push_back(std::move(phase));
  }
  return phases;
}

TEST(ReportTrace, TheCompressedBlocksGiveBackEveryPhaseOfTheJsonDocument) {
  Scene scene;
  scene.file = "blocks.scene";
  const std::vector<Phase> phases = playedPhases(40);
  ReportInputs inputs;
  inputs.traceBlockBytes = 3000;  // a few frames a block
  std::ostringstream out;
  auto report = htmlReport(out, inputs);
  report->begin(scene, 40);
  for (const Phase& p : phases) report->phase(p);
  report->end(80, 39, {});
  const std::string html = out.str();

  const nlohmann::json play = nlohmann::json::parse(dataBlock(html, "play-data"));
  ASSERT_EQ(play["phases"].size(), phases.size());
  std::map<int, nlohmann::json> blocks;
  for (size_t i = 0; i < phases.size(); ++i) {
    SCOPED_TRACE(phases[i].title);
    const nlohmann::json& summary = play["phases"][i];
    EXPECT_EQ(summary["title"], phases[i].title);
    const int k = summary["block"];
    if (!blocks.count(k)) blocks[k] = expandBlock(dataBlock(html, "trace-" + std::to_string(k), "text/plain"));
    const nlohmann::json& block = blocks[k];
    ASSERT_LE(block["first"].get<size_t>(), i);
    EXPECT_EQ(block["phases"][i - block["first"].get<size_t>()],
              nlohmann::json::parse(phaseJson(scene.file, phases[i])));
    // The phase's own calls; the commands of the events it raised too.
    EXPECT_EQ(summary["calls"], i == 0 ? 0 : 2);
    EXPECT_EQ(summary["commands"], i == 0 ? 0 : i == 3 ? 3 : 1);
    EXPECT_EQ(summary["mark"], i == 3 ? "fail" : i == 5 ? "warn" : "");
  }
  EXPECT_GT(blocks.size(), 5u);
  EXPECT_EQ(play["calls"], 80);

  // Each problem leads to its step by the id the page gives it.
  const nlohmann::json index = nlohmann::json::parse(dataBlock(html, "report-data"));
  EXPECT_EQ(index["problems"], nlohmann::json::parse(R"([
    {"kind": "fail", "text": "expect cube: XPosition() = 5 does not hold: got 6", "line": 14, "phase": 3, "step": "s3-0-1-0"},
    {"kind": "warn", "text": "cube#1: the engine was destroyed", "line": 14, "phase": 5, "step": "s5-1"}])"));
}

// Which settings an object's chart draws: the numbers a call changed, or that changed on
// two phases or more; the most changed first, ten at most.
TEST(ReportTrace, EachObjectsChartDrawsTheNumbersThatChanged) {
  auto step = [](Step::Kind kind, const std::string& object, std::vector<FieldChange> changes) {
    Step s;
    s.kind = kind;
    s.object = object;
    s.changes = std::move(changes);
    return s;
  };
  using K = Step::Kind;
  std::vector<Phase> phases(4);
  // Creation sets where a setting starts; a text and an address are no numbers.
  phases[0].steps.push_back(
      step(K::Create, "cube#1", {{"position.x", "0", "0"}, {"visible", "0", "1"}, {"name", "\"\"", "\"cube\""}}));
  phases[1].steps.push_back(step(K::Call, "cube#1", {{"position.x", "0", "5"}, {"name", "\"cube\"", "\"box\""}}));
  // The frame handlers name each change's object; one change on one phase is no chart.
  phases[1].steps.push_back(
      step(K::Handlers, "", {{"ball#2: position.y", "0", "1"}, {"ball#2: flag", "false", "true"}}));
  phases[2].steps.push_back(
      step(K::Handlers, "", {{"ball#2: position.y", "1", "(2)"}, {"ball#2: parent", "0x10", "0x20"}}));
  phases[2].steps.push_back(step(K::Call, "cube#1", {{"position.x", "5", "6"}}));
  phases[2].steps.push_back(step(K::Call, "cube#1", {{"position.x", "6", "7"}}));
  phases[3].steps.push_back(step(K::Handlers, "", {{"ball#2: parent", "0x20", "0x30"}, {"no owner: x", "1", "2"}}));
  // Eleven settings changed by calls, field k k+1 times: the least changed is counted.
  for (int k = 0; k < 11; ++k)
    for (int n = 0; n <= k; ++n)
      phases[3].steps.push_back(
          step(K::Call, "many#3", {{"f" + std::to_string(k), std::to_string(n), std::to_string(n + 1)}}));
  PlayIndex index;
  for (const Phase& p : phases) index.add(p);
  const nlohmann::json charts = index.charts();
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_EQ(charts[0], nlohmann::json::parse(R"({"object": "cube#1", "more": 0,
    "series": [{"name": "position.x", "first": 0, "points": [0, 0, 1, 5, 2, 7]}]})"));
  EXPECT_EQ(charts[1], nlohmann::json::parse(R"({"object": "ball#2", "more": 0,
    "series": [{"name": "position.y", "first": 0, "points": [1, 1, 2, 2]}]})"));
  EXPECT_EQ(charts[2]["object"], "many#3");
  EXPECT_EQ(charts[2]["more"], 1);
  std::vector<std::string> names;
  for (const auto& s : charts[2]["series"]) names.push_back(s["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"f10", "f9", "f8", "f7", "f6", "f5", "f4", "f3", "f2", "f1"}));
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
    EXPECT_EQ(pictures["pictures"],
              nlohmann::json(std::vector<nlohmann::json>(both.begin(), both.begin() + long(c.kept))));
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
