/*
 * Describes four object types for tests as static tables: rows of settings, rows of conditions,
 * actions and expressions, and one layout for stored records. Each public accessor hands out a
 * reference to its own function-local static, built on the first call. Building a type that has
 * ACEs first calls the accessor of its registry, so nothing here depends on the order in which
 * source files are initialised. The setting rows name fields of the records in the header, so a
 * table and its record have to change together.
 */
#include "tests/tools/player_test_type.h"

#include <cstddef>
#include <cstring>

#include "framework/ace.h"
#include "framework/properties.h"

namespace ombrix::player::testing {
namespace {

// The second label holds commas, arrows and a trailing space; all are part of the string, so an
// exact comparison has to include them.
constexpr const char* kModes[] = {"Off", "Transpose 2dx -> 3dx, 2dy -> 3dy ", "Frustum Box"};

// Ids are distinct within this table, headings included, but the shelf's table uses the same
// numbers again. Two rows reach into one Vec3, for x and y; z has no row.
constexpr PropertyRow kWidgetRows[] = {
    OMBRIX_GROUP(0x80001, "Widget Settings"),
    OMBRIX_PROPERTY(0x80002, "Size", Decimal, WidgetEdit, size),
    OMBRIX_PROPERTY(0x80003, "Tile Count X", Whole, WidgetEdit, count),
    OMBRIX_PROPERTY(0x80004, "Auto Add to Engine", CheckBox, WidgetEdit, autoAdd),
    OMBRIX_LIST_PROPERTY(0x80005, "Mode", WidgetEdit, mode, kModes),
    OMBRIX_PROPERTY(0x80006, "Title", Text, WidgetEdit, title),
    OMBRIX_PROPERTY(0x80007, "Position X", Decimal, WidgetEdit, position.x),
    OMBRIX_PROPERTY(0x80008, "Position Y", Decimal, WidgetEdit, position.y),
};

constexpr const char* kKinds[] = {"Small", "Large"};
constexpr const char* kWraps[] = {"Repeat", "Clamp"};
// The rows name fields of ShelfItem, not ShelfEdit, so their offsets count from the start of an
// item. Both "Wrap" rows share a label and a list; only the id, the field and the heading above
// tell front from back, so the order of the rows matters.
constexpr PropertyRow kShelfRows[] = {
    OMBRIX_GROUP(0x80001, "Item"),
    OMBRIX_PROPERTY(0x80002, "Name", Text, ShelfItem, name),
    OMBRIX_LIST_PROPERTY(0x80003, "Kind", ShelfItem, kind, kKinds),
    OMBRIX_PROPERTY(0x80004, "Picture", Image, ShelfItem, picture),
    OMBRIX_GROUP(0x80005, "Front"),
    OMBRIX_LIST_PROPERTY(0x80006, "Wrap", ShelfItem, wrap[0], kWraps),
    OMBRIX_GROUP(0x80007, "Back"),
    OMBRIX_LIST_PROPERTY(0x80008, "Wrap", ShelfItem, wrap[1], kWraps),
};
// The entry is tied to the kKinds array itself: "Small" is stored as 1 and "Large" as 2. kWraps
// has no entry.
constexpr ListBase kShelfListBases[] = {{kKinds, 1}};

// Writes the starting bytes of one item, so `record` must have room for the 24 bytes of a
// ShelfItem. The kind is set to 1 because its list starts there and 0 would name no choice. The
// other fields stay zero apart from the back wrap, which makes front and back differ. The integer
// argument is ignored.
void newItem(uint8_t* record, int32_t) {
  ShelfItem item{};
  item.kind = 1;
  item.wrap[1] = 1;
  std::memcpy(record, &item, sizeof item);
}
// The values are positional. With these offsets item n starts at 28 + 24 * n, so item 2 starts at
// byte 76 of the edit data.
const StoredRecords kShelfItems{"item",  offsetof(ShelfEdit, count), offsetof(ShelfEdit, items), sizeof(ShelfItem),
                                newItem, offsetof(ShelfItem, name)};

constexpr auto E = ConditionFlags::Evaluated;
constexpr auto T = ConditionFlags::Triggered;
// clang-format off
constexpr ConditionRow kWidgetConditions[] = {
  {0, E, "%o : Is visible",                   {},                                              nullptr},
  {1, E, "X position of %o %0",               {Compare("Compare X position to a value")},      nullptr},
  {2, T, "%o : Has collided with a node",     {},                                              nullptr},
  {3, E, "%o : Has loaded material: %0 at %1", {Int("Material"), Int("Index")},                nullptr},
  {4, T, "%o : Has collided with node: %0",   {Int("Fixed Value")},                            nullptr},
};
constexpr ActionRow kWidgetActions[] = {
  {0, "Add to Ombrix Engine (%0)",           {Object("Select Ombrix Engine object")},          nullptr},
  {1, "Set X Coordinate to %0",              {Float("Enter X Coordinate (decimal accepted)")}, nullptr},
  {2, "Set Position to %0, %1, %2",          {Float("X"), Float("Y"), Float("Z")},             nullptr},
  {3, "Show",                                {},                                               nullptr},
  {4, "Set Automatic Culling mode to Box",   {},                                               nullptr},
  {5, "Set Automatic Culling mode to %0",    {Int("Set Automatic Culling mode")},              nullptr},
  {6, "Keep text %0",                        {Text("Enter text")},                             nullptr},
  {7, "Draw Debug Data: On",                 {},                                               nullptr},
};
// Ids 3 and 4 share one name and result kind, so only the id separates them. The opening
// parenthesis belongs to the name.
constexpr ExpressionRow kWidgetExpressions[] = {
  {0, ResultKind::Float,   "XPosition(",   {},                                  nullptr},
  {1, ResultKind::Integer, "Sum(",         {ExpInt("First"), ExpInt("Second")}, nullptr},
  {2, ResultKind::String,  "Echo$(",       {ExpText("Text")},                   nullptr},
  {3, ResultKind::Float,   "CylDiameter(", {},                                  nullptr},
  {4, ResultKind::Float,   "CylDiameter(", {},                                  nullptr},
};
// "Show" is id 0 here and id 3 in the widget's table: an action id means something only together
// with its type.
constexpr ActionRow kGadgetActions[] = {
  {0, "Show",                                {},                                               nullptr},
};
constexpr ActionRow kShelfActions[] = {
  {0, "Load picture from %0",                {File("Enter filename")},                         nullptr},
  {1, "Set item %0's colour to %1",          {Int("Item"), Colour("Colour")},                  nullptr},
};
// clang-format on

AceRegistry& widgetAces() {
  static AceRegistry registry(kWidgetConditions, kWidgetActions, kWidgetExpressions);
  return registry;
}
AceRegistry& shelfAces() {
  // The empty braces stand for no conditions and no expressions.
  static AceRegistry registry({}, kShelfActions, {});
  return registry;
}
AceRegistry& gadgetAces() {
  static AceRegistry registry({}, kGadgetActions, {});
  return registry;
}

}  // namespace

const ObjectType& widgetType() {
  static const ObjectType type{.name = "widget",
                               .pluginFile = "widget.so",
                               .editDataSize = sizeof(WidgetEdit),
                               .properties = kWidgetRows,
                               .aces = &widgetAces()};
  return type;
}

const ObjectType& gadgetType() {
  static const ObjectType type{.name = "gadget", .origin = TypeOrigin::Plain, .aces = &gadgetAces()};
  return type;
}

const ObjectType& shelfType() {
  // The 52 bytes of ShelfEdit cover the header fields and one item; each further item adds 24. The
  // width and height offsets point at 16-bit fields, at 20 and 22.
  static const ObjectType type{.name = "shelf",
                               .pluginFile = "shelf.so",
                               .editDataSize = sizeof(ShelfEdit),
                               .properties = kShelfRows,
                               .aces = &shelfAces(),
                               .editWidthOffset = offsetof(ShelfEdit, width),
                               .editHeightOffset = offsetof(ShelfEdit, height),
                               .listBases = kShelfListBases,
                               .stored = &kShelfItems};
  return type;
}

const ObjectType& boardType() {
  // Has no rows, registry or edit data of its own, so code that walks the test types meets one
  // with those members left at their defaults.
  static const ObjectType type{.name = "board", .origin = TypeOrigin::Surface};
  return type;
}

std::span<const ObjectType* const> testTypes() {
  // The array is static because the returned span only refers to it. The first call also builds
  // all four types.
  static const ObjectType* const types[] = {&widgetType(), &gadgetType(), &shelfType(), &boardType()};
  return types;
}

}  // namespace ombrix::player::testing
