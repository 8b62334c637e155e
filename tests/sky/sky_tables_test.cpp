// The sky's tables against the golden listing, and every row called once.
#include <cstdio>
#include <vector>

#include "sky/tables.h"
#include "tests/support/ace_listing.h"
#include "tests/sky/sky_fixture.h"

namespace ombrix::skytest {
namespace {

bool isOverlayRow(int number) {
  for (const sky::Face& f : sky::kFaces)
    if (f.overlayAction == number) return true;
  return false;
}

// The kinds a row asks the host for, in parameter order: objects and file names
// unconverted, the dome fractions, angles and scales (actions 31 to 40) as floats,
// every other number as an integer. A wrong kind shows in no listing.
std::vector<int32_t> expectedKinds(const AceDescriptor& d, bool decimals) {
  std::vector<int32_t> kinds;
  for (int16_t type : d.paramTypes) {
    if (type == int16_t(ParamType::Number)) kinds.push_back(int32_t(decimals ? ParamKind::Float : ParamKind::Integer));
    else kinds.push_back(int32_t(ParamKind::Raw));
  }
  return kinds;
}

std::vector<int32_t> fetchedKinds(const host::Call& call) {
  std::vector<int32_t> kinds;
  for (const host::Fetch& f : call.fetches) kinds.push_back(f.kind);
  return kinds;
}

TEST_F(SkyTest, TablesMatchTheGoldenListing) {
  ASSERT_EQ(testing::readListing(OMBRIX_SKY_TABLES).size(), 54u);
  testing::expectRegistryMatchesListing(sky::registry, OMBRIX_SKY_TABLES);

  // What the loaded library hands the host.
  const RunInfos& info = lib.runInfos();
  EXPECT_EQ(info.identifier, kSkyIdentifier);
  EXPECT_EQ(info.conditionCount, 3);
  EXPECT_EQ(info.actionCount, 41);
  EXPECT_EQ(info.expressionCount, 10);
  EXPECT_EQ(info.editDataSize, 84);
  EXPECT_EQ(info.objectFlags, 0x901u);
  EXPECT_EQ(lib.runDataSize(nullptr), 444);
  EXPECT_EQ(info.conditions[3], nullptr);
  EXPECT_EQ(info.actions[41], nullptr);
  EXPECT_EQ(info.expressions[10], nullptr);

  // The seven Overlay rows are one routine, which no other row uses.
  for (int i = 0; i < 41; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(info.actions[i] == info.actions[6], isOverlayRow(i));
  }
}

// The three property tables of the editor, line for line against the sheet as the
// editor shows it.
TEST(SkyProperties, TablesMatchTheEditorSheet) {
  auto line = [](const char* table, const sky::SkyProperty& p) {
    const PropertyRow& row = p.property;
    const sky::EditorKind* kind = nullptr;
    for (const sky::EditorKind& k : sky::kEditorKinds)
      if (k.kind == row.kind) kind = &k;
    char head[64];
    std::snprintf(head, sizeof head, "%s 0x%x ", table, unsigned(row.id));
    std::string out = std::string(head) + '"' + row.label + "\" \"" + p.information + "\" kind ";
    out += kind == nullptr ? "?" : std::to_string(kind->code) + "/" + std::to_string(kind->option);
    if (row.kind != PropertyKind::Group) {
      std::snprintf(head, sizeof head, " at 0x%x", unsigned(row.offset));
      out += head;
    }
    if (!row.choices.empty()) {
      out += " choices";
      for (const char* choice : row.choices) out += std::string(" \"") + choice + '"';
    }
    return out;
  };
  std::vector<std::string> sheet;
  for (const sky::SkyProperty& p : sky::kGeneralProperties) sheet.push_back(line("general", p));
  for (const sky::SkyProperty& p : sky::kSkyBoxProperties) sheet.push_back(line("box", p));
  for (const sky::SkyProperty& p : sky::kSkyDomeProperties) sheet.push_back(line("dome", p));
  EXPECT_EQ(sheet, testing::readListing(OMBRIX_SKY_PROPERTIES));
  // Tools read the three tables as one sheet, in this order.
  ASSERT_EQ(sky::kProperties.size(), sheet.size());
  EXPECT_EQ(sky::kProperties[4].id, 0x80004u);
  EXPECT_EQ(sky::kProperties[15].id, 0x8000Fu);
}

// Every row once, with harmless parameters of its declared types, on an attached sky:
// each routine fetches exactly its parameters with the kinds above (the host refuses
// any other count), the Overlay rows fetch and send nothing, every other action but
// Remove ends by telling the engine with one UpdateSky, and every expression marks its
// result as declared.
TEST_F(SkyTest, EveryRowRunsOnceWithItsParameters) {
  const std::string file = testimages::writePng("sweep.png", testimages::pattern(2, 2, false, 9));
  const testimages::Picture picture = testimages::pattern(2, 1, true, 4);
  alignas(8) unsigned char surface[16];
  ombrix_hsvc2_surface_make(surface, picture.width, picture.height, picture.rgba.data(), 1);
  HostHeader* surfaceObject = host.createSurface({surface});
  SkyRunData& s = createSky();
  RecordingEngine& e = addEngine();
  attach(s, e);

  // Objects by kind; numbers are the engine's fixed value for the condition, the
  // Surface object's and its image 0 for the Surface loads, else 0.
  auto paramsFor = [&](const AceDescriptor& d) {
    std::vector<Param> params;
    for (int16_t type : d.paramTypes) {
      if (type == int16_t(ParamType::Object)) params.push_back(Param::object(e.runData()));
      else if (type == int16_t(ParamType::File)) params.emplace_back(file);
      else params.emplace_back(0);
    }
    const std::string_view title = d.paramTitles.empty() ? "" : d.paramTitles[0];
    if (title == "Enter Ombrix Engine Fixed Value") params[0] = Param(e.fixedValue());
    if (title == "Enter Fixed Value of Surface object") params[0] = Param(host.fixedValue(surfaceObject));
    return params;
  };

  const AceRegistry& r = sky::registry;
  for (size_t i = 0; i < r.conditions().size(); ++i) {
    SCOPED_TRACE("condition " + std::to_string(i));
    e.clearRecords();
    const host::Call call = host.condition(&s, int(i), paramsFor(r.conditions()[i]));
    EXPECT_TRUE(call.ok());
    EXPECT_EQ(fetchedKinds(call), expectedKinds(r.conditions()[i], false));
    EXPECT_TRUE(e.commands().empty());
  }
  for (size_t i = 0; i < r.actions().size(); ++i) {
    SCOPED_TRACE("action " + std::to_string(i));
    e.clearRecords();
    if (isOverlayRow(int(i))) {
      const host::Call call = host.action(&s, int(i), {});
      EXPECT_TRUE(call.ok());
      EXPECT_EQ(call.fetched, 0);
      EXPECT_TRUE(e.commands().empty());
      continue;
    }
    const std::vector<Param> params = paramsFor(r.actions()[i]);
    const host::Call call = host.action(&s, int(i), params);
    EXPECT_TRUE(call.ok());
    EXPECT_EQ(call.fetched, int(params.size()));
    EXPECT_EQ(fetchedKinds(call), expectedKinds(r.actions()[i], i >= 31 && i <= 40));
    if (i == 1) {
      EXPECT_EQ(names(e), std::vector<std::string>{"RemoveNode"});
      attach(s, e);
      continue;
    }
    ASSERT_FALSE(e.commands().empty());
    EXPECT_EQ(e.count(EngineCommand::UpdateSky), 1u);
    EXPECT_EQ(e.commands().back().name(), "UpdateSky");
  }
  for (size_t i = 0; i < r.expressions().size(); ++i) {
    SCOPED_TRACE("expression " + std::to_string(i));
    const host::Call call = host.expression(&s, int(i), {});
    EXPECT_TRUE(call.ok());
    EXPECT_EQ(call.isFloat(), r.expressions()[i].flags == uint16_t(ResultKind::Float));
    EXPECT_FALSE(call.isText());
  }
  host.destroy(&s);
  HSVC2_286(surface);
}

}  // namespace
}  // namespace ombrix::skytest
