// The whole tables and the property sheet against their golden listings, every row
// called once, and what the plug-in tells the host about itself.
#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include "fixture.h"
#include "materials/layout.h"
#include "materials/tables.h"
#include "tests/support/ace_listing.h"

namespace materials_test {
namespace {

TEST(MaterialsTables, MatchTheGoldenListing) {
  ASSERT_EQ(ombrix::testing::readListing(OMBRIX_MATERIALS_GOLDEN).size(), size_t(19 + 236 + 52));
  ombrix::testing::expectRegistryMatchesListing(registry, OMBRIX_MATERIALS_GOLDEN);
}

// The property sheet as listing lines: id, kind, label, information, field, choices,
// spin range, file dialog.
std::string sheetLine(const SheetRow& row) {
  static constexpr const char* kKinds[] = {"group",  "folder", "folder end", "button",    "picker",
                                           "text",   "float",  "check box",  "drop-down", "spin",
                                           "colour", "image",  "file name"};
  const auto quoted = [](const char* text) { return std::string("\"") + text + '"'; };
  char id[16];
  std::snprintf(id, sizeof id, "0x%05X", unsigned(row.property.id));
  std::string line = (row.property.id != 0 ? std::string(id) : "-") + ' ' + kKinds[size_t(row.kind)];
  if (row.property.label != nullptr) line += ' ' + quoted(row.property.label);
  if (row.information != nullptr) line += " info " + quoted(row.information);
  if (row.property.size != 0) {
    char at[32];
    std::snprintf(at, sizeof at, " at 0x%03X size %u", unsigned(row.property.offset), unsigned(row.property.size));
    line += at;
  }
  if (!row.property.choices.empty()) {
    line += " choices";
    for (const char* choice : row.property.choices) line += ' ' + quoted(choice);
    if (row.property.choices.data() == kTextureSizeLabels) line += " from " + std::to_string(kTextureSizeListBase);
  }
  if (row.kind == SheetKind::SpinEdit)
    line += " range " + std::to_string(row.extras.spinLow) + " to " + std::to_string(row.extras.spinHigh);
  if (row.extras.filter != nullptr) {
    char flags[16];
    std::snprintf(flags, sizeof flags, " flags 0x%X", unsigned(row.extras.openFlags));
    line += " filter " + quoted(row.extras.filter) + flags;
  }
  return line;
}

TEST(MaterialsSheet, MatchesTheGoldenListing) {
  const std::vector<std::string> golden = ombrix::testing::readListing(OMBRIX_MATERIALS_PROPERTIES);
  ASSERT_EQ(golden.size(), std::size(kSheet));
  for (size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(sheetLine(kSheet[i]), golden[i]) << "row " << i + 1;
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

// The kinds a row asks the host for, in parameter order: numbers typed "(decimal
// accepted)" and the constants' floats as floats, other numbers as integers, texts,
// file names and objects unconverted; a colour is not fetched. Expressions ask for
// numbers as integers and texts as texts. A wrong kind shows in no listing: a float's
// bits read as an integer, or an integer read as a float, give another value.
std::vector<int32_t> expectedKinds(const AceDescriptor& d, bool expression) {
  std::vector<int32_t> kinds;
  for (size_t i = 0; i < d.paramTypes.size(); ++i) {
    const int16_t type = d.paramTypes[i];
    const std::string_view title = d.paramTitles[i];
    if (expression) {
      kinds.push_back(int32_t(type == int16_t(ExpressionParamType::Text) ? ParamKind::Text : ParamKind::Integer));
    } else if (type == int16_t(ParamType::Number)) {
      const bool decimal = title.find("(decimal accepted)") != std::string_view::npos || title.ends_with("Float");
      kinds.push_back(int32_t(decimal ? ParamKind::Float : ParamKind::Integer));
    } else if (type != int16_t(ParamType::Colour)) {
      kinds.push_back(int32_t(ParamKind::Raw));
    }
  }
  return kinds;
}

std::vector<int32_t> fetchedKinds(const Call& call) {
  std::vector<int32_t> kinds;
  for (const host::Fetch& f : call.fetches) {
    if (f.depth == 0) kinds.push_back(f.kind);
  }
  return kinds;
}

bool isOverlayRow(size_t n) { return n >= 7 && n < 7 + 4 * 29 && (n - 7) % 29 == 16; }

// Every row once, with harmless parameters, on a cache holding one material: each asks
// for its parameters with the kinds above (the Overlay rows for none), and the
// expression results are of the kind the row registers.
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
    const Call call = host.condition(cache, int(n), paramsFor(registry.conditions()[n], false));
    EXPECT_TRUE(call.ok());
    EXPECT_EQ(fetchedKinds(call), expectedKinds(registry.conditions()[n], false));
  }
  for (size_t n = 0; n < registry.actions().size(); ++n) {
    SCOPED_TRACE("action " + std::to_string(n));
    if (n == ace::kRemove) continue;  // keeps the material for the rows after it
    const AceDescriptor& d = registry.actions()[n];
    const Call call = host.action(cache, int(n), paramsFor(d, false), {0, 0x123456});
    EXPECT_TRUE(call.ok());
    EXPECT_EQ(fetchedKinds(call), isOverlayRow(n) ? std::vector<int32_t>{} : expectedKinds(d, false));
  }
  for (size_t n = 0; n < registry.expressions().size(); ++n) {
    SCOPED_TRACE("expression " + std::to_string(n));
    const AceDescriptor& d = registry.expressions()[n];
    const Call call = host.expression(cache, int(n), paramsFor(d, true));
    EXPECT_TRUE(call.ok());
    EXPECT_EQ(fetchedKinds(call), expectedKinds(d, true));
    EXPECT_EQ(call.isFloat(), d.flags == uint16_t(ResultKind::Float));
    EXPECT_EQ(call.isText(), d.flags == uint16_t(ResultKind::String));
    if (d.flags != uint16_t(ResultKind::String)) continue;
    // A host out of memory gets the empty text, never a null one.
    host.failNextResultText();
    const Call failed = host.expression(cache, int(n), paramsFor(d, true));
    host.failNextResultText(false);
    EXPECT_TRUE(failed.ok());
    EXPECT_EQ(failed.text, std::optional<std::string>(""));
  }
  EXPECT_EQ(exprInt(cache, ace::kCount), 2);  // Add New Material ran once
  EXPECT_TRUE(act(cache, ace::kRemove, {0}).ok());
  EXPECT_EQ(exprInt(cache, ace::kCount), 1);
  EXPECT_TRUE(engine.commands().empty());  // no callback, no texture engine: nothing to tell
}

}  // namespace
}  // namespace materials_test
