// The player's command line as an author types it: options before or after the scene,
// --option=value, --, - for standard input, help and version, and misuse that ends
// with the usage and status 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stdlib.h>

#include "tools/player/cli.h"

namespace ombrix::player {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// A stream buffer that takes nothing, as a full disk does.
class FullDisk final : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Runs the player; `full` names the stream that cannot be written ("out" or "err");
// `bundle`, the 3D view's bundle its reports inline (none: no 3D panel).
Outcome run(std::vector<std::string> args, const std::string& input = "", const std::string& full = "",
            const std::string& bundle = "") {
  args.insert(args.begin(), "ombrix-player");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  FullDisk disk;
  std::ostream refused(&disk);
  Outcome r;
  r.status = runPlayer(int(argv.size()), argv.data(), in, full == "out" ? refused : out, full == "err" ? refused : err,
                       {OMBRIX_TEST_PLUGINS, "/nonexistent/default.scene", false, OMBRIX_TEST_CHART, OMBRIX_TEST_VIEWER,
                        false, "", bundle});
  r.out = out.str();
  r.err = err.str();
  return r;
}

std::string describe(const std::vector<std::string>& args, const Outcome& r) {
  std::string line;
  for (const std::string& a : args) line += a + " ";
  return line + "\n-- status " + std::to_string(r.status) + "\n-- out:\n" + r.out + "-- err:\n" + r.err;
}

// A scene in a scratch folder of this process; its expect holds only on frame 2.
class PlayerCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/ombrix-player-cli-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    scene_ = (dir_ / "one.scene").string();
    std::ofstream(scene_) << kScene;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  static constexpr const char* kScene =
      "primitive cube\n"
      "every frame:\n"
      "    cube: Set X Coordinate to frame\n"
      "at end:\n"
      "    expect cube: XPosition() = 2\n";
  std::filesystem::path dir_;
  std::string scene_;
};

TEST_F(PlayerCommandLine, HelpVersionAndListsExitZeroOnStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    const char* shows;
  } cases[] = {
      {{"--help"}, "Usage: ombrix-player [OPTIONS] [scene]"},
      {{"-h"}, "--frames N"},
      {{"--version"}, "ombrix-player " OMBRIX_VERSION},
      {{"--list"}, "object types: engine"},
      // Type names are taken without regard to case.
      {{"--list", "PRIMITIVE"}, "primitive settings:"},
      {{"--list=Camera"}, "camera settings:"},
      // A setting with its unit, what it means, the values that work and where it starts.
      {{"--list", "camera"},
       "  Field of View = decimal number (radians)\n      How wide the camera sees, in radians (72 degrees are 1.2566371)"},
      {{"--list", "camera"},
       "      values: more than 0 and less than pi (180 degrees): the reference engine draws others at pi / 2.5\n"
       "      starts at 72 degrees, stored as 1.2566371 radians (the editor's)\n"},
      {{"--list", "sky"}, "  Sphere % = decimal number (fraction, 0 to 1)\n"},
      {{"--list", "materials"}, "      starts at 0x00FFFFFF, shown as #FFFFFF (the player's)\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    SCOPED_TRACE(describe(c.args, r));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(c.shows), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(PlayerCommandLine, MisuseEndsWithTheReasonAndTheUsageOnStandardErrorAndStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      // clang-format off
      {{"--bogus", scene_}, "--bogus"},
      {{scene_, "other.scene"}, "other.scene"},
      {{"--frames", "0", scene_}, "--frames"},
      {{scene_, "--frames"}, "--frames"},
      // clang-format on
      {{"--frames=many", scene_}, "many"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    SCOPED_TRACE(describe(c.args, r));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos);
    EXPECT_NE(r.err.find("Usage: ombrix-player [OPTIONS] [scene]"), std::string::npos);
  }
  const Outcome type = run({"--list", "primitve"});
  EXPECT_EQ(type.status, 2);
  EXPECT_NE(type.err.find("unknown object type 'primitve' (did you mean 'primitive'?)"), std::string::npos) << type.err;
}

TEST_F(PlayerCommandLine, OptionsStandBeforeOrAfterTheSceneWhichMayComeFromStandardInput) {
  const std::string text = kScene;
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string shows;
  } cases[] = {
      {{"--frames", "2", scene_}, "", "1 object, 2 frames"},
      {{scene_, "--frames", "2"}, "", "1 object, 2 frames"},
      {{"--frames=2", "-q", scene_}, "", ""},
      {{"-q", "--frames=2", "--", scene_}, "", ""},
      {{"--frames=2", "-"}, text, "scene <stdin>: 1 object, 2 frames"},
      // The last --plugins counts: the one a wrapper gives first yields to the author's.
      {{"--plugins", "/nonexistent", "--plugins", OMBRIX_TEST_PLUGINS, "--frames=2", scene_}, "", "2 frames"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args, c.input);
    SCOPED_TRACE(describe(c.args, r));
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(c.shows), std::string::npos);
  }
  // Without --frames the play ends on frame 1, where the expect does not hold.
  EXPECT_EQ(run({scene_, "-q"}).status, 1);
}

// The data block of a report's frames in 3D.
nlohmann::json gltfBlock(const std::string& page) {
  std::ifstream in(page);
  const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t from = html.find('>', html.find("id=\"gltf-data\"")) + 1;
  return nlohmann::json::parse(html.substr(from, html.find("</script>", from) - from));
}

// A cube the camera "eye" sees: its frames in 3D have a mesh.
constexpr const char* kCubeInSight =
    "primitive cube\n"
    "    Size = 2\n"
    "    Scale X = 1\n"
    "    Scale Y = 1\n"
    "    Scale Z = 1\n"
    "    Visible = on\n"
    "    Auto Add to Engine = on\n"
    "camera eye\n"
    "    Auto Add to Engine = on\n"
    "    Position Z = -10\n"
    "    Up Vector Position Y = 1\n"
    "    Visible/Render = on\n";

// The report is one page whose data blocks hold the scene's texts as they are: a text
// that reads like a closing tag stays inside its block, the frames in 3D too (the
// material's name is in the cube's glTF).
TEST_F(PlayerCommandLine, ReportKeepsEveryTextOfThePlayInsideItsDataBlocks) {
  const std::string scene = (dir_ / "tags.scene").string();
  std::ofstream(scene) << "# </script><script>alert(1)</script>\n"
                          "engine scene\n"
                          "materials cache\n"
                       << kCubeInSight
                       << "at start:\n"
                          "    cache: Add New Material (\"</script><b>\")\n"
                          "    expect cache: MaterialsName$(0) = \"</script><b>\"\n"
                          "on frame 1:\n"
                          "    cube: Load Material cache: GetMaterial(0) into index 0\n";
  const std::string page = (dir_ / "play.html").string();
  const Outcome r = run({"-q", "--report", page, scene}, "", "", write("scene3d.js", "/* the 3D view */"));
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(page);
  const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto count = [&](std::string_view what) {
    size_t n = 0;
    for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  // The scene data, the trace's one block (in base64), the play data, the play's index,
  // the chart library, the page's script, the frames in 3D, the 3D view's bundle and the
  // panel's script.
  EXPECT_EQ(count("<script"), 9u);
  EXPECT_EQ(count("</script>"), 9u);
  EXPECT_EQ(count("<b>"), 0u);
  EXPECT_NE(html.find("# \\u003c/script>\\u003cscript>alert(1)"), std::string::npos);
  EXPECT_NE(html.find("Add New Material (\\\"\\u003c/script>\\u003cb>\\\")"), std::string::npos);
  EXPECT_NE(html.find("\"material 0: name\":\"\\u003c/script>\\u003cb>\""), std::string::npos);
  const size_t frames3d = html.find("id=\"gltf-data\" data-frames=\"1\"");
  ASSERT_NE(frames3d, std::string::npos);
  EXPECT_NE(html.find("\"name\":\"\\u003c/script>\\u003cb>\"", frames3d), std::string::npos);
  EXPECT_NE(html.find("<title>Play of tags.scene</title>"), std::string::npos);
}

// A play where only transforms move keeps each buffer of its frames in 3D once: every
// frame after the first adds its own document alone. Of a play longer than 300 frames,
// the report keeps the first 300.
TEST_F(PlayerCommandLine, AReportKeepsEachBufferOnceWhereOnlyTransformsMove) {
  const std::string scene = write("spin.scene", std::string("engine scene\n") + kCubeInSight +
                                                    "every frame:\n"
                                                    "    cube: Set Y Angle to frame * 15\n"
                                                    "    cube: Set X Coordinate to frame\n");
  const std::string bundle = write("scene3d.js", "/* the 3D view */"), page = (dir_ / "spin.html").string();
  std::vector<size_t> buffers;
  for (int frames : {2, 60, 320}) {
    const Outcome r = run({"-q", "--frames", std::to_string(frames), "--report", page, scene}, "", "", bundle);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json block = gltfBlock(page);
    EXPECT_EQ(block["documents"].size(), size_t(std::min(frames, 300)));
    EXPECT_EQ(block["frames"].size(), size_t(std::min(frames, 300)));
    EXPECT_EQ(block["notes"].size(), frames > 300 ? 1u : 0u);
    buffers.push_back(block["buffers"].size());
  }
  EXPECT_GT(buffers[0], 0u);
  EXPECT_EQ(buffers[1], buffers[0]);
  EXPECT_EQ(buffers[2], buffers[0]);
}

// What the export cannot hold is said where its frames go: in the trace with
// --export-gltf, on the 3D panel with --report alone, which leaves the trace as it is.
TEST_F(PlayerCommandLine, WhatTheExportCannotHoldIsSaidWhereItsFramesGo) {
  const std::string scene = write("unseen.scene", "engine scene\nprimitive cube\n    Auto Add to Engine = on\n");
  const std::string bundle = write("scene3d.js", "/* the 3D view */"), page = (dir_ / "unseen.html").string();
  const std::string unseen = "no camera in the stack: only the background is drawn";
  struct Case {
    std::vector<std::string> args;
    bool inTrace, onPanel;
  } cases[] = {
      {{"--report", page, scene}, false, true},
      {{"--report", page, "--export-gltf", (dir_ / "frames").string(), scene}, true, false},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args, "", "", bundle);
    SCOPED_TRACE(describe(c.args, r));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("scene: glTF: " + unseen) != std::string::npos, c.inTrace);
    const nlohmann::json notes = gltfBlock(page)["notes"];
    EXPECT_EQ(std::find(notes.begin(), notes.end(), "scene: " + unseen) != notes.end(), c.onPanel);
  }
}

TEST_F(PlayerCommandLine, AReportThatCannotBeWrittenIsStatusTwo) {
  const Outcome r = run({"-q", "--frames=2", "--report", (dir_ / "no" / "such" / "play.html").string(), scene_});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
  // A play that cannot run leaves no page, not even part of one.
  const std::string page = (dir_ / "play.html").string();
  const Outcome unplayed = run({"-q", "--plugins", "/nonexistent", "--report", page, scene_});
  EXPECT_EQ(unplayed.status, 2);
  EXPECT_FALSE(std::filesystem::exists(page));
}

// The trace goes to standard output; errors, warnings, failed expects and the summary
// to the error output.
TEST_F(PlayerCommandLine, TheTraceGoesToStandardOutputAndTheDiagnosticsToTheErrorOutput) {
  const Outcome full = run({scene_});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.out.find("expect cube: XPosition() = 2  FAILED: got 1"), std::string::npos) << full.out;
  EXPECT_EQ(full.out.find("expects held"), std::string::npos) << full.out;
  EXPECT_EQ(full.err, scene_ + ":5:5: error: expect cube: XPosition() = 2 does not hold: got 1 (frame 1)\n" + scene_ +
                          ": 2 calls, 0 of 1 expects held, 1 failed\n");
  const Outcome quiet = run({"-q", scene_});
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, full.err);
}

// Whatever was asked, output that could not be written ends the run with status 2.
TEST_F(PlayerCommandLine, AnOutputThatCannotBeWrittenIsAnError) {
  const std::vector<std::string> asks[] = {
      {"--frames=2", scene_}, {"--json", "--frames=2", scene_}, {"--help"}, {"--list"}};
  for (const auto& args : asks) {
    const Outcome out = run(args, "", "out");
    SCOPED_TRACE(describe(args, out));
    EXPECT_EQ(out.status, 2);
    EXPECT_NE(out.err.find("cannot write to the standard output"), std::string::npos);
  }
  // A play writes its summary to the error output.
  EXPECT_EQ(run({"--frames=2", scene_}, "", "err").status, 2);
  EXPECT_EQ(run({"--frames=2", "--json", scene_}, "", "err").status, 2);
}

using Json = nlohmann::json;

// --json: one document, numbers as numbers, failed expects and warnings as objects
// with their file, line and column.
TEST_F(PlayerCommandLine, TheJsonDocumentGivesNumbersAsNumbersAndDiagnosticsWithTheirPlace) {
  const std::string path = write("late.scene", std::string(kScene) + "on frame 9:\n    cube: Set X Coordinate to 5\n");
  const Outcome r = run({"--json", "--frames", "1", path});
  ASSERT_EQ(r.status, 1) << r.err;
  const Json doc = Json::parse(r.out);
  EXPECT_EQ(doc["frames"], 1);
  EXPECT_EQ(doc["status"], 1);
  const Json warning = {
      {"file", path},
      {"line", 6},
      {"column", 1},
      {"message", "'on frame 9:' never runs: the play ends after frame 1 (set 'frames' or --frames to play further)"}};
  EXPECT_EQ(doc["warnings"], Json::array({warning}));
  const Json failure = {{"file", path},
                        {"line", 5},
                        {"column", 5},
                        {"message", "expect cube: XPosition() = 2 does not hold: got 1 (frame 1)"}};
  EXPECT_EQ(doc["failures"], Json::array({failure}));
  // "Set X Coordinate to frame" on frame 1: the field goes from 0 to 1, and the
  // expression's result is a number.
  const Json& frame1 = doc["phases"][1];
  ASSERT_EQ(frame1["title"], "frame 1");
  bool sawChange = false;
  for (const Json& step : frame1["steps"])
    for (const Json& change : step["changes"])
      if (change["field"] == "position.x") {
        sawChange = true;
        EXPECT_EQ(change["before"], 0);
        EXPECT_EQ(change["after"], 1);
      }
  EXPECT_TRUE(sawChange) << r.out;
  const Json& atEnd = doc["phases"][2]["steps"][0];
  EXPECT_EQ(atEnd["kind"], "expect");
  EXPECT_TRUE(atEnd["result"].is_number()) << atEnd;
  EXPECT_EQ(doc["final"][0]["fields"]["position"], Json::parse("[1, 0, 0]"));
  // The diagnostics go to the error output as well.
  EXPECT_NE(r.err.find(path + ":5:5: error: expect cube"), std::string::npos) << r.err;
}

// A scene that has errors, cannot be read or cannot be played, and a check, each
// give one document with the errors and warnings and the exit status.
TEST_F(PlayerCommandLine, EveryRunWithJsonGivesOneDocument) {
  const std::string broken = write("broken.scene", "primitive cube\n    Sise = 2\nframes 0\n");
  const std::string late = write("late.scene", "primitive cube\nframes 1\non frame 2:\n    cube: Show\n");
  // The first frame's picture and glTF file cannot be written: a folder stands there.
  const std::string engine = write("engine.scene", "engine scene\nframes 2\n");
  std::filesystem::create_directories(dir_ / "pictures" / "scene-0001.png");
  std::filesystem::create_directories(dir_ / "frames" / "scene-0001.glb");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* errors;  // the errors' messages, then the warnings', one a line
  } cases[] = {
      // clang-format off
      {{"--json", broken}, 2,
       "unknown setting 'Sise' of primitive; did you mean 'Size'?\nthe frame count must be 1 to 100000\n"},
      {{"--json", "--check", late}, 0,
       "'on frame 2:' never runs: the play ends after frame 1 (set 'frames' or --frames to play further)\n"},
      // clang-format on
      {{"--json", "--plugins", "/nonexistent", scene_}, 2, "cannot load the plug-ins: no folder /nonexistent\n"},
      {{"--json", (dir_ / "missing.scene").string()}, 2, "cannot read "},
      {{"--json", "--report", (dir_ / "no" / "such" / "play.html").string(), scene_}, 2, "cannot write "},
      {{"--json", "--render", (dir_ / "pictures").string(), engine}, 2, "pictures: "},
      {{"--json", "--export-gltf", (dir_ / "frames").string(), engine}, 2, "glTF: cannot write "},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    SCOPED_TRACE(describe(c.args, r));
    EXPECT_EQ(r.status, c.status);
    const Json doc = Json::parse(r.out);
    EXPECT_EQ(doc["status"], c.status);
    std::string messages;
    for (const char* list : {"errors", "warnings"})
      for (const Json& d : doc[list]) {
        EXPECT_TRUE(d["file"].is_string());
        messages += d["message"].get<std::string>() + "\n";
      }
    EXPECT_EQ(messages.substr(0, std::string(c.errors).size()), c.errors);
  }
}

// The reader's hints on the plug-ins' own tables, as --check gives them.
TEST_F(PlayerCommandLine, CheckNamesTheLikelyMistake) {
  struct Case {
    const char* scene;
    const char* error;
  } cases[] = {
      {"primitve ball\n", ":1:1: error: unknown object type 'primitve' (did you mean 'primitive'?)"},
      // Of the sky's two "Load Back Image from" rows, the Surface one reads further.
      {"sky heavens\nsurface pictures\nat start:\n    heavens: Load Back Image from Surface object pictures (image: 0)\n",
       ":4:50: error: 'Enter Fixed Value of Surface object' takes a number, found an object 'pictures': a number that names an "
       "object is its fixed value, written fixed(pictures)"},
      // Only what is taken where it is typed is offered: a label of several headings
      // under its heading, and a word off is near too.
      {"materials cache\n    material \"m\"\n        2nd Texture / Wrap = Clamp\n",
       ":3:9: error: unknown setting '2nd Texture / Wrap' of materials; did you mean '2nd Texture / Texture Wrap'?"},
      {"materials cache\n    material \"m\"\n        Texture Wrapp = Clamp\n",
       ":3:9: error: unknown setting 'Texture Wrapp' of materials; did you mean '1st Texture / Texture Wrap', "
       "'2nd Texture / Texture Wrap', '3rd Texture / Texture Wrap' or '4th Texture / Texture Wrap'?"},
      {"sky heavens\n    Front Image = 3\n",
       ":2:5: error: unknown setting 'Front Image' of sky; did you mean 'Front'?"},
      {"primitive cube\nat start:\n    cube: Set Y Rotation to 5\n",
       ":3:11: error: primitive 'cube' has no action, condition or expression that reads 'Set Y Rotation to 5'; closest: "
       "'Set Y Angle to %0' (action 7)"},
      {"primitive cube\nwhen cube : Is visble:\n    cube: Show\n",
       ":2:13: error: primitive 'cube' has no triggered condition that reads 'Is visble'"},
  };
  for (const Case& c : cases) {
    const std::string path = write("mistake.scene", c.scene);
    SCOPED_TRACE(c.scene);
    const Outcome r = run({"--check", path});
    SCOPED_TRACE(describe({"--check", path}, r));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, path + c.error + "\n");
  }
}

// A missing file does not hide an unreadable one: --check names every image file the
// play could not read, textures and sky images, in the order of the file.
TEST_F(PlayerCommandLine, CheckReportsEveryImageFileItCannotRead) {
  write("words.png", "not an image\n");
  for (const char* order : {"missing first", "text first"}) {
    SCOPED_TRACE(order);
    const bool missingFirst = order[0] == 'm';
    const std::string first = missingFirst ? "gone.png" : "words.png", second = missingFirst ? "words.png" : "gone.png";
    const std::string path =
        write("files.scene", "materials cache\n    material \"m\"\n        1st Texture = \"" + first +
                                 "\"\n        2nd Texture = \"" + second + "\"\nsky heaven\n    Top = \"words.png\"\n");
    const Outcome r = run({"--check", path});
    EXPECT_EQ(r.status, 2);
    const std::string missing =
        "error: cannot read image file 'gone.png' (looked for '" + (dir_ / "gone.png").string() + "')";
    const std::string text = "error: cannot read 'words.png' as an image: it holds text, not an image";
    EXPECT_EQ(r.err, path + ":3:23: " + (missingFirst ? missing : text) + "\n" + path +
                         ":4:23: " + (missingFirst ? text : missing) + "\n" + path + ":6:11: " + text + "\n");
  }
}

// --check loads the plug-ins the scene uses as the play does, and stops where the play
// would: a missing folder, a plug-in missing from it, a damaged one; every plug-in
// that cannot be loaded is named, once.
TEST_F(PlayerCommandLine, CheckLoadsThePluginsAsThePlayDoes) {
  const std::filesystem::path plugins = dir_ / "plugins";
  std::filesystem::create_directory(plugins);
  std::filesystem::copy_file(std::filesystem::path(OMBRIX_TEST_PLUGINS) / "ombrix_primitive.so",
                             plugins / "ombrix_primitive.so");
  std::ofstream(plugins / "ombrix_camera.so") << "not a library\n";
  const std::string scene = write("three.scene", "primitive cube\nprimitive ball\nwater pond\ncamera eye\nframes 1\n");
  const std::string folder = plugins.string();
  const struct Case {
    std::string plugins;
    std::vector<std::string> errors;  // how each error line goes on after "three.scene: error: "
  } cases[] = {
      {(dir_ / "none").string(), {"cannot load the plug-ins: no folder " + (dir_ / "none").string() + "\n"}},
      {folder,
       {"cannot load " + folder + "/ombrix_water.so: no such file\n", "cannot load " + folder + "/ombrix_camera.so: "}},
      {OMBRIX_TEST_PLUGINS, {}},
  };
  for (const Case& c : cases)
    for (const bool check : {true, false}) {
      std::vector<std::string> args = {"--quiet", "--plugins", c.plugins, scene};
      if (check) args.insert(args.begin(), "--check");
      const Outcome r = run(args);
      SCOPED_TRACE(describe(args, r));
      EXPECT_EQ(r.status, c.errors.empty() ? 0 : 2);
      std::vector<std::string> errors;  // the error lines, warnings aside
      std::istringstream lines(r.err);
      for (std::string line; std::getline(lines, line);)
        if (line.starts_with(scene + ": error: ")) errors.push_back(line.substr(scene.size() + 9) + "\n");
      ASSERT_EQ(errors.size(), c.errors.size());
      for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i].substr(0, c.errors[i].size()), c.errors[i]);
      if (check && c.errors.empty()) {
        EXPECT_EQ(r.out, scene + ": no errors, 3 warnings\n");
      }
    }
}

}  // namespace
}  // namespace ombrix::player

namespace ombrix::player {
namespace {

// --check compiles the shaders a scene names, a material's file and a text an action
// loads, and warns of what does not compile at the line that names it, with the
// shader's own file or text and line.
TEST_F(PlayerCommandLine, CheckCompilesTheScenesShaders) {
  write("good.psh", "float4 tint;\nfloat4 main() : COLOR0 { return tint; }\n");
  write("bad.psh", "float4 tint;\nfloat4 main() : COLOR0\n{\n  return tint * colour;\n}\n");
  const std::string path = write(
      "shaders.scene",
      "materials cache\n"
      "    material \"good\"\n"
      "        Pixel Shader File = \"good.psh\"\n"
      "    material \"bad\"\n"
      "        Pixel Shader File = \"bad.psh\"\n"
      "        Pixel Shader Compile Target = 2.0\n"
      "at start:\n"
      "    cache: Load Material 0's Shader from string (Vertex: \"float4 main() : POSITION { return p; }\", Pixel: \"\")\n");
  const Outcome r = run({"--check", path});
  SCOPED_TRACE(describe({"--check", path}, r));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, path + ":5:9: warning: ps_2_0 pixel shader " + (dir_ / "bad.psh").string() +
                       ":4: 'colour' : unknown variable\n" + path +
                       ":8:58: warning: vs_1_1 vertex shader loaded text of material 0:1: 'p' : unknown variable\n");
}

}  // namespace
}  // namespace ombrix::player
