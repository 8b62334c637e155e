// Shader sources and settings, the shader-constants callback and the constant actions.
#include "fixture.h"

namespace materials_test {
namespace {

// The loaded texts and the file paths are separate state. Setting texts replaces both of them and
// leaves the paths alone, while setting either path drops both texts. The order of the steps
// matters: each path is set while texts are loaded, which makes the drop visible.
TEST_F(MaterialsTest, ShaderStringsAndFiles) {
  HostHeader* cache = cacheWith(2);
  act(cache, ace::kShaderStrings, {0, "vertex", ""});
  EXPECT_EQ(exprText(cache, ace::kLoadedVertex, {0}), "vertex");
  EXPECT_EQ(material(cache, 0).pixelShaderText, nullptr);
  EXPECT_EQ(exprText(cache, ace::kLoadedPixel, {0}), "");
  act(cache, ace::kShaderStrings, {0, "v2", "p2"});
  EXPECT_EQ(exprText(cache, ace::kLoadedPixel, {0}), "p2");
  act(cache, ace::kVertexFile, {0, "shaders/water.vs"});
  EXPECT_EQ(material(cache, 0).vertexShaderText, nullptr);
  EXPECT_EQ(material(cache, 0).pixelShaderText, nullptr);
  EXPECT_EQ(exprText(cache, ace::kLoadedVertex, {0}), "");
  EXPECT_EQ(exprText(cache, ace::kLoadedPixel, {0}), "");
  EXPECT_STREQ(material(cache, 0).vertexShaderFile, "shaders/water.vs");
  act(cache, ace::kShaderStrings, {0, "v3", "p3"});
  EXPECT_STREQ(material(cache, 0).vertexShaderFile, "shaders/water.vs");  // strings leave the paths
  act(cache, ace::kPixelFile, {0, "water.ps"});
  EXPECT_STREQ(material(cache, 0).pixelShaderFile, "water.ps");
  EXPECT_EQ(material(cache, 0).vertexShaderText, nullptr);
  act(cache, ace::kVertexEntry, {0, "vmain"});
  act(cache, ace::kPixelEntry, {1, "pmain"});
  EXPECT_EQ(exprText(cache, ace::kVertexEntryPoint, {0}), "vmain");
  EXPECT_EQ(exprText(cache, ace::kPixelEntryPoint, {1}), "pmain");
  EXPECT_EQ(exprText(cache, ace::kPixelEntryPoint, {0}), "main");
  // Index 2 is one past the two materials: the entry points then read "" and not the default
  // "main".
  const int textExpressions[] = {ace::kLoadedVertex, ace::kLoadedPixel, ace::kVertexEntryPoint, ace::kPixelEntryPoint};
  for (int e : textExpressions) EXPECT_EQ(exprText(cache, e, {2}), "") << e;
}

// Paths and entry points: the longest text a field holds is stored whole; a longer one
// is refused and nothing changes, the loaded shader texts included. (Names are cut
// instead: the list tests.)
TEST_F(MaterialsTest, TooLongPathsAndEntryPointsAreRefused) {
  HostHeader* cache = cacheWith(1);
  for (const TextField& f : kTextFields) {
    if (f.setAction == ace::kSetName) continue;
    SCOPED_TRACE(f.name);
    // One character of the field is kept for the terminator, so a field of N characters takes a
    // text of N - 1.
    const size_t longest = f.in(material(cache, 0)).size() - 1;
    act(cache, f.setAction, {0, std::string(longest, 'e')});
    EXPECT_EQ(readText(cache, 0, f), std::string(longest, 'e'));
    // Loaded only now, because the accepted path just above drops any loaded texts. They must be
    // there for the refused paths to leave alone.
    act(cache, ace::kShaderStrings, {0, "v", "p"});
    const MaterialRecord before = material(cache, 0);
    for (size_t length : {longest + 1, size_t{1000}}) act(cache, f.setAction, {0, std::string(length, 'x')});
    // The comparison covers the text pointers but not the characters they point to, so the vertex
    // text is read back as well.
    EXPECT_EQ(std::memcmp(&before, &material(cache, 0), sizeof before), 0);
    EXPECT_EQ(exprText(cache, ace::kLoadedVertex, {0}), "v");
  }
}

// Records the shader constant commands the engine receives, in order of arrival. A test uses
// callback() to make the engine and its context known to the cache, then compares `sent` with what
// its actions should have produced.
class ConstantsTest : public MaterialsTest {
 protected:
  // One command, copied by value. The message just refers to the name and the floats, so the
  // copies keep the record valid after the sender's memory is gone.
  struct Sent {
    int32_t code;
    std::string name;
    int32_t context;
    std::vector<float> values;
    bool operator==(const Sent&) const = default;
  };
  ConstantsTest() {
    for (EngineCommand code : {EngineCommand::SetVertexShaderConstant, EngineCommand::SetPixelShaderConstant}) {
      engine.onCommand(code, [this, code](const EngineMessage& m, EngineReply* reply) {
        EXPECT_EQ(reply, nullptr);
        // ref92 is the address of the floats and argument56 their count; a count of 0 gives an
        // empty vector and still adds a record.
        const float* values = fromRef<const float>(m.ref92);
        sent.push_back(
            {int32_t(code), fromRef<const char>(m.ref88), m.ref84, std::vector<float>(values, values + m.argument56)});
      });
    }
  }
  // A callback for material `index` of the cache, with the test's context.
  void callback(HostHeader* cache, int32_t index = 0, int32_t context = kContext) {
    engine.callShaderConstants(cache, index, nodeFv, context);
  }
  // Must not be zero: with a zero context the actions send nothing.
  static constexpr int32_t kContext = 0x5150;
  static constexpr int32_t nodeFv = 0x00070003;
  std::vector<Sent> sent;
};

TEST_F(ConstantsTest, CallbackRaisesConditionZeroWhileRecorded) {
  HostHeader* cache = cacheWith(4);
  std::vector<std::string> seen;
  // The flag and the conditions have to be sampled inside the handler, since condition 0 is false
  // again once the callback returns. The strings are compared afterwards.
  host.onEvent(cache, 0, [&] {
    seen.push_back(std::string("raising ") + ((cache->flags & kRaisingEvent) ? "yes" : "no"));
    seen.push_back(std::string("for 3 ") + (cond(cache, 0, {3}) ? "true" : "false"));
    seen.push_back(std::string("for 2 ") + (cond(cache, 0, {2}) ? "true" : "false"));
    seen.push_back("index " + std::to_string(exprInt(cache, ace::kCallbackIndex)));
    seen.push_back("node " + std::to_string(exprInt(cache, ace::kCallbackNode)));
  });
  EXPECT_EQ(exprInt(cache, ace::kCallbackIndex), 0);
  callback(cache, 3);
  const std::vector<std::string> expected = {"raising yes", "for 3 true", "for 2 false", "index 3",
                                             "node " + std::to_string(nodeFv)};
  EXPECT_EQ(seen, expected);
  ASSERT_EQ(host.events().size(), 1u);
  EXPECT_EQ(host.events()[0].condition, 0);
  EXPECT_EQ(host.events()[0].zero, 0);
  MaterialsRunData& c = rd(cache);
  EXPECT_EQ(c.callbackEngine, engine.runData());
  EXPECT_EQ(c.constantContext, kContext);
  // Outside the event the condition is false; the recorded values stay.
  EXPECT_FALSE(cond(cache, 0, {3}));
  EXPECT_EQ(exprInt(cache, ace::kCallbackIndex), 3);
  EXPECT_EQ(exprInt(cache, ace::kCallbackNode), nodeFv);
  EXPECT_NE(c.shaderCallback, nullptr);  // the engine calls it: see the callback tests
}

TEST_F(ConstantsTest, TheFixedFormsSendTheirFloats) {
  HostHeader* cache = cacheWith(1);
  float matrix[16];
  // Quarter steps from 0 to 3.75 are exact in binary, so the floats can be compared with ==.
  for (int i = 0; i < 16; ++i) matrix[i] = float(i) / 4;
  host.onEvent(cache, 0, [&] {
    act(cache, 218, {"one", 1.5});
    act(cache, 219, {"two", 1.0, 2.0});
    act(cache, 220, {"three", 1.0, 2.0, 3.0});
    act(cache, 221, {"four", 1.0, 2.0, 3.0, -4.5});
    act(cache, 223, {"address", int32_t(ref(matrix))});
    act(cache, 225, {"pixel", 0.5});
    act(cache, 228, {"pixel4", 4.0, 3.0, 2.0, 1.0});
    act(cache, 230, {"paddress", int32_t(ref(matrix))});
  });
  callback(cache);
  const int32_t v = int32_t(EngineCommand::SetVertexShaderConstant), p = int32_t(EngineCommand::SetPixelShaderConstant);
  const std::vector<float> m(matrix, matrix + 16);
  // clang-format off
  const std::vector<Sent> expected = {
    {v, "one", kContext, {1.5f}},          {v, "two", kContext, {1, 2}},        {v, "three", kContext, {1, 2, 3}},
    {v, "four", kContext, {1, 2, 3, -4.5f}}, {v, "address", kContext, m},         {p, "pixel", kContext, {0.5f}},
    {p, "pixel4", kContext, {4, 3, 2, 1}}, {p, "paddress", kContext, m},
  };
  // clang-format on
  EXPECT_EQ(sent, expected);
  // The address form passes on the caller's own matrix without copying it. It is the last vertex
  // form run above, so the last vertex command is the one it sent.
  EXPECT_EQ(engine.last(EngineCommand::SetVertexShaderConstant)->message.ref92, ref(matrix));
}

TEST_F(ConstantsTest, TheTextFormsReadTheirValues) {
  HostHeader* cache = cacheWith(1);
  std::string sixteen, fifteen;
  std::vector<float> first16;
  for (int i = 1; i <= 17; ++i) {
    if (i <= 16) sixteen += (i > 1 ? "," : "") + std::to_string(i) + ".5";
    if (i <= 15) fifteen += (i > 1 ? "," : "") + std::to_string(i) + ".5";
    if (i <= 16) first16.push_back(float(i) + 0.5f);
  }
  // clang-format off
  struct Case { int action; std::string text; std::optional<std::vector<float>> sent; } cases[] = {
    {222, sixteen, first16},
    {222, sixteen + ",", first16},
    {222, fifteen, std::nullopt},
    {222, sixteen + ",17.5", first16},
    {222, "", std::nullopt},
    {224, "1.5,2,,3", std::vector<float>{1.5f, 2, 0, 3}},
    {224, "4,", std::vector<float>{4}},
    {224, "", std::vector<float>{}},
    {229, sixteen + ",99", first16},
    {231, "8,9", std::vector<float>{8, 9}},
      // clang-format on
  };
  callback(cache);  // outside the event, the constants go to the last caller
  // A case with nullopt expects no command; an empty vector expects one command with no floats.
  // Matrix form 222 needs 16 values: 15 send nothing, and of 17 the first 16 are sent. List form
  // 224 sends what it finds: "1.5,2,,3" gives 1.5, 2, 0, 3, and the trailing comma of "4," adds no
  // value.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.action) + " \"" + c.text + "\"");
    sent.clear();
    act(cache, c.action, {"name", c.text});
    if (!c.sent) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, *c.sent);
    // Rows 218 to 224 are the vertex forms and 225 to 231 the pixel forms.
    EXPECT_EQ(sent[0].code,
              int32_t(c.action < 225 ? EngineCommand::SetVertexShaderConstant : EngineCommand::SetPixelShaderConstant));
    EXPECT_EQ(sent[0].context, kContext);
    EXPECT_EQ(sent[0].name, "name");
  }
}

// No callback yet, a zero context or a gone engine: the constant actions send nothing.
TEST_F(ConstantsTest, NothingIsSentWithoutALiveCaller) {
  HostHeader* cache = cacheWith(1);
  const auto everyForm = [&] {
    // The pixel forms repeat the vertex ones seven rows on, so one offset picks the same form in
    // both: + 4 is the matrix as text, rows 222 and 229.
    for (int base : {218, 225}) {
      act(cache, base, {"a", 1.0});
      act(cache, base + 3, {"d", 1.0, 2.0, 3.0, 4.0});
      act(cache, base + 4, {"m", "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"});
      act(cache, base + 5, {"m", 0});
      act(cache, base + 6, {"c", ""});
    }
  };
  everyForm();
  EXPECT_TRUE(engine.commands().empty());
  // The engine is alive here; the zero context alone stops the sending.
  callback(cache, 0, 0);
  everyForm();
  EXPECT_TRUE(sent.empty());
  callback(cache);
  // Shows that the silence above came from the caller, and leaves one record that the later counts
  // are measured against.
  act(cache, 224, {"c", "1"});
  EXPECT_EQ(sent.size(), 1u);
  // A live caller that is no engine (no tag, no command routine) is sent nothing.
  HostHeader* blank = host.createBlank(700);
  rd(cache).callbackEngine = blank;
  everyForm();
  // The real engine goes back in before it is destroyed, so the next round meets a recorded caller
  // that is gone, not the blank object.
  rd(cache).callbackEngine = engine.runData();
  engine.destroy();
  everyForm();
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(engine::RecordingEngine::strayCommands(), 0);
  // Parameters are fetched all the same.
  EXPECT_EQ(host.action(cache, 221, {"d", 1.0, 2.0, 3.0, 4.0}).fetched, 5);
}

}  // namespace
}  // namespace materials_test
