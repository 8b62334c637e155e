// The authors' reference: what a page shows of a type's rows, and the rows it refuses
// to leave blank.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "framework/ace.h"
#include "framework/properties.h"
#include "tests/tools/player_test_type.h"
#include "tools/player/setting_facts.h"
#include "tools/reference/reference.h"

namespace ombrix::reference {
namespace {

using player::ObjectType;
using player::testing::WidgetEdit;

// The bar in the second choice would end a Markdown table cell, so the Markdown page has to escape
// it.
constexpr const char* kChoices[] = {"Off", "On | Bright"};
// One heading and four settings, which is why the index is expected to count 4. The notes refer to
// these rows by id, the meanings by label, so a change to either must be made in both places.
constexpr PropertyRow kRows[] = {
    OMBRIX_GROUP(0x80001, "Gizmo Settings"),
    OMBRIX_PROPERTY(0x80002, "Size", Decimal, WidgetEdit, size),
    OMBRIX_PROPERTY(0x80003, "Count", Whole, WidgetEdit, count),
    OMBRIX_LIST_PROPERTY(0x80005, "Mode", WidgetEdit, mode, kChoices),
    OMBRIX_PROPERTY(0x80007, "Angle", Decimal, WidgetEdit, position.x),
};
// The id is that of "Count". The 0 and 16 reappear on the page as "from 0 to 16", beside the
// engine's own limits, which come from kAbout.
constexpr player::SettingNote kNotes[] = {{0x80003, "How many.", 0, 16}};
// The middle form is the singular: a quantity of 1 reads "1 span", while 0 reads "0 spans".
constexpr player::Unit kSpans{"spans", "span", "spans"};
// clang-format off
constexpr player::SettingAbout kAbout[] = {
  {"Size", "How big | wide.", &kSpans, "more than 0"},
  {"Count", "How many there are.", nullptr, "the engine takes 1 to 8"},
  {"Mode", "How it shines."},
  {"Angle", "Its turn.", &player::units::kRadians},
};
// The editor documents the size; the player picks the angle.
constexpr player::InitialValue kInitial[] = {
  {offsetof(WidgetEdit, size), FieldType::F32, 2.5, "Size", "2.5 spans", player::StartedBy::Editor},
  {offsetof(WidgetEdit, position.x), FieldType::F32, 1, "Angle", "1 radian"},
};

// Each sentence opens in the way its flag demands, "Raised" for Triggered and "True when" for
// Evaluated; otherwise missingSentences would name more gizmo rows than the test expects.
constexpr ConditionRow kConditions[] = {
  {0, ConditionFlags::Triggered, "%o : Has collided with a node", {}, nullptr, "Raised on a collision."},
  {1, ConditionFlags::Evaluated, "%o : Is visible", {}, nullptr, "True when visible."},
};
// Row 0 puts bars and angle brackets in the title, a parameter and the sentence, since each place
// is escaped in its own way. Row 1 has no sentence on purpose: it is the one gizmo row that
// missingSentences must name.
constexpr ActionRow kActions[] = {
  {0, "Set Size to %0 (a|b)", {Float("Enter <size>"), Object("Select engine")}, nullptr, "Stores the size; a < b | c."},
  {1, "Blank", {}, nullptr},
};
// The two result kinds show on the page as "text" and "decimal".
constexpr ExpressionRow kExpressions[] = {
  {0, ResultKind::String, "Name$(", {ExpInt("Index")}, nullptr, "The name; empty for a bad index."},
  {1, ResultKind::Float, "Size(", {}, nullptr, "The size as stored."},
};
// clang-format on
AceRegistry gRegistry(kConditions, kActions, kExpressions);

// The name gives the page its file name, gizmo.md, and the index shows the plug-in file without
// its ending, as ombrix_gizmo.
const ObjectType kGizmo{.name = "gizmo",
                        .pluginFile = "ombrix_gizmo.so",
                        .editDataSize = sizeof(WidgetEdit),
                        .properties = kRows,
                        .aces = &gRegistry,
                        .notes = kNotes,
                        .initial = kInitial,
                        .about = kAbout};
// A setting without a meaning, and a meaning for a label no setting has.
constexpr player::SettingAbout kStaleAbout[] = {{"Sise", "How big."}};
// Shares the gizmo's rows, so all four settings lack a meaning and the misspelt label matches none
// of them: five messages in all.
const ObjectType kBlank{.name = "blank",
                        .pluginFile = "ombrix_blank.so",
                        .editDataSize = sizeof(WidgetEdit),
                        .properties = kRows,
                        .about = kStaleAbout};
// Types that are no plug-in get no page.
const ObjectType kEngineLike{.name = "engine", .origin = player::TypeOrigin::Engine};
// The engine comes first, so a page wrongly made for it would show up ahead of the gizmo's.
const ObjectType* const kTypes[] = {&kEngineLike, &kGizmo};

// Builds the pages afresh on each call and returns the text of the one with this file name. When
// there is none it records a failure and returns an empty string, so the test goes on but cannot
// pass, even where it only checks that some text is absent.
std::string pageText(const std::string& name) {
  for (const Page& p : referencePages(kTypes))
    if (p.fileName == name) return p.text;
  ADD_FAILURE() << "no page " << name;
  return {};
}

// Comparing the whole vector checks the order too, and an extra page fails as surely as a missing
// one.
TEST(Reference, PagesForPluginsOnlyWithIndexAndHtml) {
  std::vector<std::string> names;
  for (const Page& p : referencePages(kTypes)) names.push_back(p.fileName);
  EXPECT_EQ(names, (std::vector<std::string>{"gizmo.md", "README.md", "reference.html"}));
}

// Bars and opening angle brackets take a backslash in plain cells, but the bar in `Set Size to %0
// (a|b)` stays bare inside its code span. The Count row joins three sources: its kind from the
// rows, the range and note from kNotes, and the meaning and engine limits from kAbout.
TEST(Reference, MarkdownRowsCarryEverythingEscaped) {
  const std::string md = pageText("gizmo.md");
  const char* const lines[] = {
      "| setting | kind | unit | choices or range | starts at | what it means | the editor's note |",
      "| **Gizmo Settings** | heading |  |  |  |  |  |",
      // A start value the editor documents, one of the player's, and the 0 of every other.
      "| Size | decimal | spans | more than 0 | 2.5 spans (the editor's) | How big \\| wide. |  |",
      "| Angle | decimal | radians |  | 1 radian (the player's) | Its turn. |  |",
      "| Count | whole number |  | from 0 to 16 (the engine takes 1 to 8) | 0 (the player's) | How many there are. | How many. |",
      "| Mode | list |  | Off; On \\| Bright | Off (the player's) | How it shines. |  |",
      "| 0 | `%o : Has collided with a node` |  | raised by the object | Raised on a collision. |",
      "| 1 | `%o : Is visible` |  | tested | True when visible. |",
      "| 0 | `Set Size to %0 (a|b)` | %0 number: Enter \\<size><br>%1 object: Select engine | Stores the size; a \\< b \\| c. |",
      "| 0 | `Name$(` | %0 number: Index | text | The name; empty for a bad index. |",
      "| 1 | `Size(` |  | decimal | The size as stored. |",
  };
  // The added line break ties each expected row to the end of its line, so an extra column after
  // it fails. The order of the rows is not checked.
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    EXPECT_NE(md.find(std::string(line) + "\n"), std::string::npos) << md;
  }
  // The index counts the settings (not the headings) and each family.
  EXPECT_NE(pageText("README.md").find("| [gizmo](gizmo.md) (ombrix_gizmo) | 4 | 2 | 2 | 2 |"), std::string::npos);
}

// HTML needs the opposite care from Markdown: bars stay as they are, while angle brackets become
// entities.
TEST(Reference, HtmlEscapesTextsAndHasTheSearchBox) {
  const std::string html = pageText("reference.html");
  EXPECT_NE(html.find("<input id=\"search\""), std::string::npos);
  EXPECT_NE(html.find("<td>Size</td><td>decimal</td><td>spans</td><td>more than 0</td><td>2.5 spans (the editor's)</td>"
                      "<td>How big | wide.</td><td></td></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("<code>Set Size to %0 (a|b)</code>"), std::string::npos);
  EXPECT_NE(html.find("%0 number: Enter &lt;size&gt;"), std::string::npos);
  EXPECT_NE(html.find("Stores the size; a &lt; b | c."), std::string::npos);
  // Searches the whole page, so an unescaped copy of the parameter's name anywhere fails, not just
  // one in the action's row.
  EXPECT_EQ(html.find("<size>"), std::string::npos);
  // The engine type must have no section here either, just as it has no Markdown page.
  EXPECT_EQ(html.find("id=\"engine\""), std::string::npos);
}

// The messages come in a fixed order: settings in row order, then the meanings that match no
// setting.
TEST(Reference, RowsWithoutASentenceAreNamed) {
  EXPECT_EQ(missingSentences(kTypes), (std::vector<std::string>{"gizmo action 1 'Blank' has no sentence"}));
  const ObjectType* const blank[] = {&kBlank};
  EXPECT_EQ(missingSentences(blank),
            (std::vector<std::string>{"blank setting 'Size' has no meaning", "blank setting 'Count' has no meaning",
                                      "blank setting 'Mode' has no meaning", "blank setting 'Angle' has no meaning",
                                      "blank: the meaning of 'Sise' names no setting"}));
}

// A condition's sentence opens with how it runs: "Raised " for one the object raises,
// "True when", "True while" or "Compares" for one the host tests; the other way round is
// refused, in the plug-ins' own tables too.
TEST(Reference, AConditionsSentenceTellsHowItRuns) {
  // clang-format off
  static constexpr ConditionRow kConditions[] = {
    {0, ConditionFlags::Triggered, "%o : Has collided with node: %0", {}, nullptr, "True while a collision names the node."},
    {1, ConditionFlags::Evaluated, "%o : Has collided with node: %0", {}, nullptr, "Raised when a collision names the node."},
    {2, ConditionFlags::Evaluated, "X position of %o %0",             {}, nullptr, "Compares the X position with the value."},
    {3, ConditionFlags::Evaluated, "%o : Is visible",                 {}, nullptr, "True while visible."},
    {4, ConditionFlags::Triggered, "%o : On frame",                   {}, nullptr, "Raised at every frame."},
    {5, ConditionFlags::Evaluated, "%o : Is big",                     {}, nullptr, "Whether it is big."},
  };
  // clang-format on
  static AceRegistry registry(kConditions, {}, {});
  // Has a registry but no settings, so only the conditions can give messages.
  const ObjectType kinds{.name = "kinds", .pluginFile = "ombrix_kinds.so", .aces = &registry};
  const ObjectType* const types[] = {&kinds};
  // Rows 0 and 1 have each other's openings and row 5 uses none of the accepted ones. Rows 2, 3
  // and 4 must give no message, which covers "Compares", "True while" and "Raised".
  EXPECT_EQ(
      missingSentences(types),
      (std::vector<std::string>{
          "kinds condition 0 '%o : Has collided with node: %0' is raised by the object, but its sentence does not open \"Raised \"",
          "kinds condition 1 '%o : Has collided with node: %0' is tested, but its sentence does not open \"True when\", \"True while\" or \"Compares\"",
          "kinds condition 5 '%o : Is big' is tested, but its sentence does not open \"True when\", \"True while\" or \"Compares\""}));
  // Checks the tables of the player's known types, so a row added there without a fitting sentence
  // fails this test.
  EXPECT_EQ(missingSentences(player::knownTypes()), std::vector<std::string>{});
}

// A warning quotes a value with the unit of the setting's table, singular after 1.
TEST(Reference, QuantitiesTakeTheirUnitFromTheSettingTable) {
  // Zero takes the plural; only the 1 on the next line takes the singular.
  EXPECT_EQ(player::quantity(kGizmo, "Size", 0), "0 spans");
  EXPECT_EQ(player::quantity(kGizmo, "Size", 1), "1 span");
  // The fraction is kept as given and takes the plural.
  EXPECT_EQ(player::quantity(kGizmo, "Angle", 3.25), "3.25 radians");
  // clang-format off
  EXPECT_EQ(player::quantity(kGizmo, "Count", 3), "3");    // no unit
  // An unknown label gives the bare number, the same as a setting without a unit, so a mistyped
  // label goes unreported here.
  EXPECT_EQ(player::quantity(kGizmo, "Colour", 3), "3");   // no such setting
  // clang-format on
}

}  // namespace
}  // namespace ombrix::reference
