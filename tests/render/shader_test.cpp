// The materials' shaders drawn by the engine: a table of small shaders, each on a cube
// of its own scene, its picture compared with its golden by tolerance and its notes
// with what the engine must say; and a pixel constant sent with command 41 showing in
// the picture as sent.
//
// Regenerate the goldens with `render_shader_tests --regenerate` and look at them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/picture.h"
#include "tools/player/cli.h"

namespace ombrix::render {
namespace {

namespace fs = std::filesystem;

struct ShaderCase {
  const char* name;
  const char* vertex;     // the vertex shader file's text; null: none
  const char* pixel;      // the pixel shader file's text; null: none
  const char* settings;   // more settings of the material
  const char* constants;  // the lines of the constants event
  const char* note;       // what the trace must say; null: no note of the shaders
};

// The view and projection a vertex shader needs, from the camera, as the platform's
// matrices (row vectors): mul(mul(p, View), Projection).
#define OMBRIX_CAMERA_MATRICES                                                                      \
  "    cache: Set Vertex Shader Constant using a String (Matrix) (\"View\": main: ViewMatrix$())\n" \
  "    cache: Set Vertex Shader Constant using a String (Matrix) (\"Projection\": main: ProjectionMatrix$())\n"

const ShaderCase kCases[] = {
    {"constant_colour", nullptr,
     "float4 main() : COLOR0\n"
     "{\n"
     "  return float4(0.2, 0.7, 0.3, 1.0);\n"
     "}\n",
     "", "", nullptr},
    // The engine's vertex stage feeds the lit colour and the texture coordinates.
    {"texture_sample", nullptr,
     "sampler2D picture;\n"
     "float4 main(float2 uv : TEXCOORD0, float4 lit : COLOR0) : COLOR0\n"
     "{\n"
     "  return tex2D(picture, uv) * lit;\n"
     "}\n",
     "        1st Texture = \"" OMBRIX_EXAMPLES "/images/checker.png\"\n", "", nullptr},
    // Moved right and up by the translation in elements 12 to 14 of a constant matrix;
    // the engine's pixel stage shows its COLOR0.
    {"matrix_displacement",
     "float4x4 Offset, View, Projection;\n"
     "struct Out { float4 position : POSITION; float4 colour : COLOR0; };\n"
     "Out main(float3 p : POSITION, float3 n : NORMAL)\n"
     "{\n"
     "  Out o;\n"
     "  o.position = mul(mul(mul(float4(p, 1), Offset), View), Projection);\n"
     "  o.colour = float4(n * 0.5 + 0.5, 1);\n"
     "  return o;\n"
     "}\n",
     nullptr, "",
     "    cache: Set Vertex Shader Constant using a String (Matrix) (\"Offset\": \"1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0.5,0,1\")\n" OMBRIX_CAMERA_MATRICES,
     nullptr},
    // The vertex output's members in another order than the pixel input's.
    {"reordered_struct",
     "float4x4 View, Projection;\n"
     "struct Out { float4 colour : COLOR0; float2 uv : TEXCOORD0; float4 position : POSITION; };\n"
     "Out main(float3 p : POSITION, float2 uv : TEXCOORD0)\n"
     "{\n"
     "  Out o;\n"
     "  o.position = mul(mul(float4(p, 1), View), Projection);\n"
     "  o.uv = uv;\n"
     "  o.colour = float4(0.9, 0.6, 0.1, 1);\n"
     "  return o;\n"
     "}\n",
     "struct In { float2 uv : TEXCOORD0; float4 colour : COLOR0; };\n"
     "float4 main(In i) : COLOR0\n"
     "{\n"
     "  return float4(i.colour.rgb * i.uv.x, 1);\n"
     "}\n",
     "", OMBRIX_CAMERA_MATRICES, nullptr},
    {"compile_error", nullptr,
     "float4 tint;\n"
     "float4 main() : COLOR0\n"
     "{\n"
     "  return tint * colour;\n"
     "}\n",
     // The engine still asks for the constants of a material it draws in magenta.
     "", "    cache: Set Pixel Shader Constant (One Float) (\"tint\": 1)\n",
     "ps_1_1 pixel shader %DIR%/case.psh:4: 'colour' : unknown variable; drawn in magenta"},
    {"missing_entry", nullptr,
     "float4 main() : COLOR0\n"
     "{\n"
     "  return float4(1, 1, 1, 1);\n"
     "}\n",
     "        Pixel Shader Entry Point = \"shade\"\n", "",
     "ps_1_1 pixel shader %DIR%/case.psh: entry point \"shade\" not found; drawn in magenta"},
};

constexpr int kTolerance = 4;
constexpr double kShare = 0.0025;

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Writes the case's scene and shader files into `dir`: a cube seen by one camera,
// drawn with the case's material from frame 1 on.
std::string writeScene(const ShaderCase& c, const std::string& dir) {
  fs::create_directories(dir);
  std::ostringstream scene;
  scene << "frames 3\nwindow 160 x 120\n\nengine scene\n\nmaterials cache\n    material \"case\"\n"
        << "        Use A Shader = on\n";
  if (c.vertex) {
    std::ofstream(dir + "/case.vsh") << c.vertex;
    scene << "        Vertex Shader File = \"case.vsh\"\n";
  }
  if (c.pixel) {
    std::ofstream(dir + "/case.psh") << c.pixel;
    scene << "        Pixel Shader File = \"case.psh\"\n";
  }
  scene << c.settings
        << "\ncamera main at 0, 0 size 160 x 120\n    Auto Add to Engine = on\n    Position Z = -5\n"
           "    Up Vector Position Y = 1\n    Visible/Render = on\n"
           "\nprimitive box\n    Primitive Type = Cube\n    Size = 2\n    Rotation X = 20\n    Rotation Y = 30\n"
           "    Visible = on\n    Auto Add to Engine = on\n"
           "\non frame 1:\n    box: Load Material cache: GetMaterial(0) into index 0\n";
  if (*c.constants) scene << "\nwhen cache : On Set Shader Constants for Material 0:\n" << c.constants;
  const std::string path = dir + "/case.scene";
  std::ofstream(path) << scene.str();
  return path;
}

// Plays the scene with the picture of frame 3 into `dir`; the trace and the status.
int play(const std::string& scene, const std::string& dir, std::string& trace) {
  const std::vector<std::string> args = {"ombrix-player",   "--plugins", OMBRIX_PLUGINS, "--render", dir,
                                         "--render-frames", "3",         scene};
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  player::PlayerDefaults defaults;
  defaults.pluginsDir = OMBRIX_PLUGINS;
  defaults.scene = scene;
  const int status = player::runPlayer(int(argv.size()), argv.data(), in, out, err, defaults);
  trace = out.str() + err.str();
  return status;
}

std::string tempDir(const std::string& name) {
  const std::string dir = ::testing::TempDir() + "shaders_" + std::to_string(getpid()) + "_" + name;
  fs::remove_all(dir);
  return dir;
}

std::string goldenPath(const ShaderCase& c) { return std::string(OMBRIX_GOLDENS) + "/shader-" + c.name + ".png"; }

// The notes the engine gives of the materials' shaders ("scene: material 0 ...").
std::vector<std::string> shaderNotes(const std::string& trace) {
  std::vector<std::string> notes;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);)
    if (const size_t at = line.find("note: scene: material 0 \"case\""); at != std::string::npos)
      notes.push_back(line.substr(at));
  return notes;
}

class Shaders : public ::testing::TestWithParam<ShaderCase> {};

TEST_P(Shaders, DrawAsTheirGoldenAndSayWhatWentWrong) {
  const ShaderCase& c = GetParam();
  const std::string dir = tempDir(c.name);
  std::string trace;
  ASSERT_EQ(play(writeScene(c, dir), dir + "/pictures", trace), 0) << trace;
  if (*c.constants) {
    EXPECT_NE(trace.find("ShaderConstant floats="), std::string::npos) << trace;  // the callback ran
  }
  const std::vector<std::string> notes = shaderNotes(trace);
  if (c.note == nullptr) {
    EXPECT_TRUE(notes.empty()) << trace;
  } else {
    ASSERT_EQ(notes.size(), 1u) << trace;
    EXPECT_EQ(notes[0], "note: scene: material 0 \"case\": " + replaced(c.note, "%DIR%", dir));
  }
  Picture drawn, golden;
  std::string error;
  ASSERT_TRUE(readPng(dir + "/pictures/scene-0003.png", drawn, error)) << error;
  ASSERT_TRUE(readPng(goldenPath(c), golden, error)) << error << " (render_shader_tests --regenerate draws it)";
  if (drawn != golden) {
    const Difference d = compare(golden, drawn, kTolerance);
    ASSERT_TRUE(d.sameSize);
    EXPECT_LE(d.changedShare(), kShare) << c.name << ": " << d.changed << " of " << d.pixels << " pixels changed";
  }
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, Shaders, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShaderCase>& info) { return std::string(info.param.name); });

// The colour a pixel shader returns is the constant the game sent with command 41, and
// a new value sent later is drawn; a name the shader lacks is said once, not every draw.
TEST(ShaderConstants, APixelConstantSentWithCommand41IsDrawn) {
  const ShaderCase tinted = {"tint",
                             nullptr,
                             "float4 tint;\nfloat4 main() : COLOR0\n{\n  return tint;\n}\n",
                             "",
                             "    cache: Set Pixel Shader Constant (Three Floats) (\"tint\": 1, 0.5, 0)\n"
                             "    cache: Set Pixel Shader Constant (One Float) (\"tint\": frame / 4)\n"
                             "    cache: Set Pixel Shader Constant (One Float) (\"tnt\": 1)\n",
                             nullptr};
  const std::string dir = tempDir("tint");
  std::string trace;
  ASSERT_EQ(play(writeScene(tinted, dir), dir + "/pictures", trace), 0) << trace;
  EXPECT_EQ(shaderNotes(trace),
            std::vector<std::string>{"note: scene: material 0 \"case\": the pixel shader has no constant \"tnt\""});
  Picture picture;
  std::string error;
  ASSERT_TRUE(readPng(dir + "/pictures/scene-0003.png", picture, error)) << error;
  // The middle of the cube: red is the last value sent (3 / 4), green and blue those
  // sent before it, alpha as it was (0: the constant started at zero).
  const size_t middle = (size_t(picture.height / 2) * size_t(picture.width) + size_t(picture.width / 2)) * 4;
  EXPECT_NEAR(picture.rgba[middle + 0], 191, 1);
  EXPECT_NEAR(picture.rgba[middle + 1], 128, 1);
  EXPECT_EQ(picture.rgba[middle + 2], 0);
  if (!HasFailure()) fs::remove_all(dir);
}

int regenerate() {
  int failures = 0;
  for (const ShaderCase& c : kCases) {
    const std::string dir = fs::temp_directory_path().string() + "/ombrix_shader_goldens_" + std::to_string(getpid());
    fs::remove_all(dir);
    std::string trace;
    std::error_code error;
    if (play(writeScene(c, dir), dir + "/pictures", trace) != 0 ||
        !fs::copy_file(dir + "/pictures/scene-0003.png", goldenPath(c), fs::copy_options::overwrite_existing, error)) {
      std::fprintf(stderr, "%s: not drawn\n%s", c.name, trace.c_str());
      ++failures;
    } else {
      std::printf("%s\n", goldenPath(c).c_str());
    }
    fs::remove_all(dir);
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace ombrix::render

int main(int argc, char** argv) {
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  setenv("LP_NUM_THREADS", "2", 1);
  if (argc == 2 && std::strcmp(argv[1], "--regenerate") == 0) return ombrix::render::regenerate();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
