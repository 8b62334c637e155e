// The whole tables against the golden listing, every row called once, and what the
// plug-in tells the host about itself.
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "materials/tables.h"

namespace materials_test {
namespace {

std::string params(const AceDescriptor& d) {
  if (d.paramTypes.empty()) return "-";
  std::string out;
  for (size_t i = 0; i < d.paramTypes.size(); ++i) {
    if (i > 0) out += " | ";
    out += std::to_string(d.paramTypes[i]) + " \"" + d.paramTitles[i] + "\"";
  }
  return out;
}

std::vector<std::string> listing() {
  std::vector<std::string> lines;
  const auto add = [&](const char* kind, const std::vector<AceDescriptor>& list, const char* flagName, bool flags) {
    for (size_t n = 0; n < list.size(); ++n) {
      const AceDescriptor& d = list[n];
      lines.push_back(std::string(kind) + "\t" + std::to_string(n) + "\t" + d.text + "\t" + params(d) + "\t" +
                      (flags ? std::string(flagName) + " " + std::to_string(d.flags) : "-"));
    }
  };
  add("condition", registry.conditions(), "flags", true);
  add("action", registry.actions(), "", false);
  add("expression", registry.expressions(), "kind", true);
  return lines;
}

TEST(MaterialsTables, MatchTheGoldenListing) {
  std::ifstream file(OMBRIX_MATERIALS_GOLDEN);
  ASSERT_TRUE(file.good());
  std::vector<std::string> golden;
  for (std::string line; std::getline(file, line);) golden.push_back(line);
  const std::vector<std::string> actual = listing();
  ASSERT_EQ(actual.size(), golden.size());
  for (size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(actual[i], golden[i]) << "line " << i + 1;
}

TEST_F(MaterialsTest, TellsTheHostItsConstants) {
  const RunInfos& info = lib.runInfos();
  EXPECT_EQ(info.identifier, 0x49524D41u);
  EXPECT_EQ(info.editDataSize, 1072);
  EXPECT_EQ(info.objectFlags, 0x901u);
  EXPECT_EQ(info.conditionCount, 19);
  EXPECT_EQ(info.actionCount, 236);
  EXPECT_EQ(info.expressionCount, 52);
  HostHeader* cache = createCache();
  EXPECT_EQ(host.runDataSize(cache), 396);
  host.frame(3);
  EXPECT_EQ(host.handlerCalls(cache), 1);  // the handler answers 1: no further calls
  EXPECT_TRUE(host.handlerStopped(cache));
}

// Every row once, with harmless parameters, on a cache holding one material. The
// expression results must be of the kind the row registers.
TEST_F(MaterialsTest, EveryRowRunsWithHarmlessParameters) {
  HostHeader* cache = cacheWith(1);
  const Param zero(0), empty(""), one("1");
  const auto paramsFor = [&](const AceDescriptor& d, bool expression) {
    std::vector<Param> out;
    for (int16_t type : d.paramTypes) {
      if (expression) {
        out.push_back(type == int16_t(ExpressionParamType::Text) ? empty : zero);
      } else if (type == int16_t(ParamType::Text)) {
        out.push_back(one);
      } else if (type == int16_t(ParamType::File)) {
        out.push_back(empty);
      } else if (type != int16_t(ParamType::Colour)) {
        out.push_back(zero);
      }
    }
    return out;
  };
  for (size_t n = 0; n < registry.conditions().size(); ++n) {
    SCOPED_TRACE("condition " + std::to_string(n));
    EXPECT_TRUE(host.condition(cache, int(n), paramsFor(registry.conditions()[n], false)).ok());
  }
  for (size_t n = 0; n < registry.actions().size(); ++n) {
    SCOPED_TRACE("action " + std::to_string(n));
    if (n == ace::kRemove) continue;  // keeps the material for the rows after it
    EXPECT_TRUE(host.action(cache, int(n), paramsFor(registry.actions()[n], false), {0, 0x123456}).ok());
  }
  for (size_t n = 0; n < registry.expressions().size(); ++n) {
    SCOPED_TRACE("expression " + std::to_string(n));
    const AceDescriptor& d = registry.expressions()[n];
    const Call call = host.expression(cache, int(n), paramsFor(d, true));
    EXPECT_TRUE(call.ok());
    EXPECT_EQ(call.isFloat(), d.flags == uint16_t(ResultKind::Float));
    EXPECT_EQ(call.isText(), d.flags == uint16_t(ResultKind::String));
  }
  EXPECT_EQ(exprInt(cache, ace::kCount), 2);  // Add New Material ran once
  EXPECT_TRUE(act(cache, ace::kRemove, {0}).ok());
  EXPECT_EQ(exprInt(cache, ace::kCount), 1);
  EXPECT_TRUE(engine.commands().empty());  // no callback, no texture engine: nothing to tell
}

}  // namespace
}  // namespace materials_test
