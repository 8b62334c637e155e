// The engine's shader compiler and programs without a context: what a stage that does
// not compile says (file, line, message), how constants sent by name land in their
// stage's block, which texture slots samplers read, and that a shared stage is compiled
// once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/shaders/programs.h"

namespace ombrix::shaders {
namespace {

// Each test source carries a made-up file name, "tint.psh" here, which has to come back at the
// start of every problem the compiler reports for it.
Source pixel(const char* text, const char* entry = "main") { return {Stage::Pixel, text, entry, "tint.psh"}; }
Source vertex(const char* text) { return {Stage::Vertex, text, "main", "wave.vsh"}; }

TEST(ShaderCompiler, ProblemsNameTheSourceAndLine) {
  struct Case {
    Source source;
    std::string first;  // the first problem's text
  };
  const Case cases[] = {
      {pixel("float4 tint;\nfloat4 main() : COLOR0\n{\n  return tint * colour;\n}\n"),
       "tint.psh:4: 'colour' : unknown variable"},
      {pixel("float4 main() : COLOR0 { return 1; }\n", "shade"), "tint.psh: entry point \"shade\" not found"},
      {vertex("float4 main(float3 p : POSITION) : TEXCOORD0 { return float4(p, 1); }\n"),
       "wave.vsh: the vertex shader writes no POSITION"},
      {vertex("float4 main(float4 p : POSITION, float4 w : FLUX) : POSITION { return p + w; }\n"),
       "wave.vsh: vertex input \"w\": semantic FLUX0 is not one the engine feeds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.text);
    const CompiledStage s = compile(c.source);
    ASSERT_FALSE(s.ok());
    // A problem with a known line reads file:line: message, as the unknown 'colour' on the fourth
    // line does; one about the whole stage leaves the number out. Further problems are not
    // compared.
    EXPECT_EQ(s.problems.front().text(), c.first);
    // A stage that fails must hand out no GLSL at all, not a half-translated text.
    EXPECT_TRUE(s.glsl.empty());
  }
}

TEST(ShaderCompiler, SamplersWithoutARegisterTakeTheFreeSlotsInOrder) {
  const CompiledStage s = compile(pixel(
      "sampler2D first;\nsampler2D fixed : register(s0);\nsampler2D second;\n"
      "float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(first, uv) + tex2D(fixed, uv) + tex2D(second, uv); }\n"));
  ASSERT_TRUE(s.ok()) << s.problems.front().text();
  std::vector<std::pair<std::string, int>> slots;
  // The explicit register wins although it is declared second: "fixed" holds slot 0, so "first"
  // moves on to 1 and "second" to 2. The list itself stays in declaration order.
  for (const Sampler& sampler : s.samplers) slots.emplace_back(sampler.name, sampler.slot);
  EXPECT_EQ(slots, (std::vector<std::pair<std::string, int>>{{"first", 1}, {"fixed", 0}, {"second", 2}}));
}

// A program of one pixel stage with these constants.
Program& programOf(ProgramLibrary& library, const char* constants) {
  static std::vector<std::string> texts;  // the sources outlive the requests
  // The body reads colour, weights, spin and count, so the caller's declarations must name all
  // four or the stage does not compile.
  texts.push_back(std::string(constants) +
                  "\nfloat4 main() : COLOR0 { return colour + weights[0].x + spin[0].x + count; }\n");
  StageRequest request{pixel(texts.back().c_str()), 4};
  return library.program(std::nullopt, request);
}

float floatAt(const Program& p, uint32_t offset) {
  float f = 0;
  // The offset counts bytes, not floats, and the four bytes from there must lie inside the block.
  std::memcpy(&f, &p.pixelConstants[offset], 4);
  return f;
}

TEST(ShaderConstants, ByNameIntoTheirBlockWhereTheyFit) {
  ProgramLibrary library;
  Program& p = programOf(library, "float4 colour;\nfloat4 weights[3];\nfloat4x4 spin;\nint count;");
  ASSERT_TRUE(p.ok()) << p.problems.front().text();
  // Each value is its index plus one, so a float read back from the block tells which element was
  // sent there.
  const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Case {
    const char* name;
    int count;
    std::string why;  // empty: written
  };
  const Case cases[] = {
      {"colour", 4, ""},
      {"colour", 2, ""},  // leaves z and w as they were
      {"colour", 5, "\"colour\" is a float4: 5 floats do not fit"},
      {"weights", 12, ""},
      {"weights", 13, "\"weights\" is a float4[3]: 13 floats do not fit"},
      {"spin", 16, ""},
      {"spin", 4, "\"spin\" is a float4x4: 4 floats do not fit"},
      {"count", 1, ""},
      {"colur", 1, "the pixel shader has no constant \"colur\""},
  };
  // The cases share one program and run in order, so the two-float write to "colour" lands on the
  // four floats of the case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.count));
    const uint64_t before = p.revision;
    EXPECT_EQ(ProgramLibrary::write(p, Stage::Pixel, c.name, values, c.count), c.why);
    // The revision counts accepted writes, not changed values: the second "colour" case stores the
    // 1 and 2 already there and still adds one. A refused write leaves it alone.
    EXPECT_EQ(p.revision, before + (c.why.empty() ? 1 : 0));
  }
  EXPECT_EQ(ProgramLibrary::write(p, Stage::Vertex, "colour", values, 4), "the material has no vertex shader");
  // colour: (1, 2) over (1, 2, 3, 4); weights[2] holds floats 9 to 12.
  EXPECT_EQ(std::vector<float>({floatAt(p, 0), floatAt(p, 4), floatAt(p, 8), floatAt(p, 12)}),
            std::vector<float>({1, 2, 3, 4}));
  // "colour" fills bytes 0 to 15, so weights[2] starts at 16 + 32 = 48 and its z lies at 56. That
  // is the eleventh float sent, index 2 * 4 + 2 = 10, whose value is 11.
  EXPECT_EQ(floatAt(p, 16 + 2 * 16 + 8), 11);
  int32_t count = 0;
  // An int constant is stored as an integer: the float 1 that was sent must read back as the
  // integer 1, not as the float's bit pattern. An unfound name would leave count at 0 and fail.
  for (const Constant& k : p.pixel->constants)
    if (k.name == "count") std::memcpy(&count, &p.pixelConstants[k.offset], 4);
  EXPECT_EQ(count, 1);
}

TEST(ShaderPrograms, AStageSharedByManyMaterialsIsCompiledOnce) {
  ProgramLibrary library;
  const char* text = "float4 tint;\nfloat4 main() : COLOR0 { return tint; }\n";
  Program* first = nullptr;
  for (int node = 0; node < 500; ++node) {
    Program& p = library.program(std::nullopt, StageRequest{pixel(text), 4});
    if (first == nullptr) first = &p;
    // Comparing addresses shows that repeated requests give back the same program, not an equal
    // copy.
    EXPECT_EQ(&p, first);
  }
  // Another target is another compile, and so another program.
  library.program(std::nullopt, StageRequest{pixel(text), 7});
  EXPECT_EQ(library.compiles(), 2u);
  EXPECT_EQ(library.programs(), 2u);
}

}  // namespace
}  // namespace ombrix::shaders
