// The player's command line as an author types it: options before or after the scene,
// --option=value, --, - for standard input, help and version, and misuse that ends
// with the usage and status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "tools/player/cli.h"

namespace ombrix::player {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome run(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), "ombrix-player");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  Outcome r;
  r.status = runPlayer(int(argv.size()), argv.data(), in, out, err, {OMBRIX_TEST_PLUGINS, "/nonexistent/default.scene", false, OMBRIX_TEST_CHART, OMBRIX_TEST_VIEWER});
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
      {{"--bogus", scene_}, "--bogus"},
      {{scene_, "other.scene"}, "other.scene"},
      {{"--frames", "0", scene_}, "--frames"},
      {{scene_, "--frames"}, "--frames"},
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

// The report is one page whose data blocks hold the scene's texts as they are: a text
// that reads like a closing tag stays inside its block.
TEST_F(PlayerCommandLine, ReportKeepsEveryTextOfThePlayInsideItsDataBlocks) {
  const std::string scene = (dir_ / "tags.scene").string();
  std::ofstream(scene) << "# </script><script>alert(1)</script>\n"
                          "materials cache\n"
                          "at start:\n"
                          "    cache: Add New Material (\"</script><b>\")\n"
                          "    expect cache: MaterialsName$(0) = \"</script><b>\"\n";
  const std::string page = (dir_ / "play.html").string();
  const Outcome r = run({"-q", "--report", page, scene});
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(page);
  const std::string html{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto count = [&](std::string_view what) {
    size_t n = 0;
    for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  // The scene data, the play data, the chart library and the page's script.
  EXPECT_EQ(count("<script"), 4u);
  EXPECT_EQ(count("</script>"), 4u);
  EXPECT_EQ(count("<b>"), 0u);
  EXPECT_NE(html.find("# \\u003c/script>\\u003cscript>alert(1)"), std::string::npos);
  EXPECT_NE(html.find("Add New Material (\\\"\\u003c/script>\\u003cb>\\\")"), std::string::npos);
  EXPECT_NE(html.find("<title>Play of tags.scene</title>"), std::string::npos);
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

}  // namespace
}  // namespace ombrix::player
