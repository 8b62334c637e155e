// The scene reader: what a well-formed scene becomes, and the error (file, line,
// column, what was expected) for each kind of malformed input.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tools/player_test_type.h"
#include "tools/player/parser.h"
#include "tools/player/text.h"

namespace ombrix::player {
namespace {

using testing::ShelfEdit;
using testing::ShelfItem;
using testing::testTypes;
using testing::WidgetEdit;

// The name given here is also printed by errorsOf and opens the expected messages below, so a
// change to it has to be made in all of them.
Result<Scene> parse(const std::string& text) { return parseScene(text, "t.scene", testTypes()); }

// Gives an empty string for a scene that read well, so it can be streamed into an assertion in
// either case; r.error() is touched only when there is one.
std::string errorsOf(const Result<Scene>& r) {
  std::string out;
  if (!r)
    for (const Diagnostic& d : r.error().errors) out += formatDiagnostic("t.scene", d) + "\n";
  return out;
}

// Copies the object's bytes into a typed struct so that tests can name its fields. The 0xCD fill
// makes a field that was not covered show up as garbage instead of a plausible zero. The size
// check does not stop the test, so std::min keeps the copy inside both buffers when the sizes
// differ.
WidgetEdit editOf(const ObjectDecl& o) {
  WidgetEdit e;
  std::memset(&e, 0xCD, sizeof e);
  EXPECT_EQ(o.editData.size(), sizeof e);
  std::memcpy(&e, o.editData.data(), std::min(sizeof e, o.editData.size()));
  return e;
}

TEST(PlayerParser, SettingsAreWrittenIntoEditDataThroughThePropertyRows) {
  // clang-format off
  const Result<Scene> r = parse(
      "widget w at 10, -20\n"
      "    Size = 2.5\n"
      "    tile count x = 7\n"                                   // labels ignore case and blanks
      "    Auto Add to Engine = on\n"
      "    Mode = Transpose 2dx -> 3dx, 2dy -> 3dy\n"            // the choice's trailing blank is optional
      "    Title = \"hello\"\n"
      "    Position Y = -1e-3\n"
      "widget v   # a comment after a line\n"
      "    Mode = 2\n"                                            // a choice by its index
      "    Title = \"a # b\"  # a '#' inside quotes is text\n"
      "widget u\n"
      "    Mode = 'Frustum Box'\n");                           // as --list shows it, in single quotes
  // clang-format on
  ASSERT_TRUE(r.has_value()) << errorsOf(r);
  // Fatal, because the lines below index objects 0 to 2. Objects keep the order of their lines: w,
  // v, u.
  ASSERT_EQ(r->objects.size(), 3u);
  // Choices are stored by index from 0: 'Off' is 0, the 'Transpose' choice 1 and 'Frustum Box' 2.
  // So u, which names the choice, ends with the same 2 as v, which writes the index.
  EXPECT_EQ(editOf(r->objects[2]).mode, 2);
  const ObjectDecl& w = r->objects[0];
  EXPECT_EQ(w.name, "w");
  EXPECT_EQ(w.x, 10);
  EXPECT_EQ(w.y, -20);
  const WidgetEdit e = editOf(w);
  // Exact float comparison is fine here: 2.5 has an exact binary form. For -1e-3 further down, the
  // value read must narrow to the same float as the literal -0.001f.
  EXPECT_EQ(e.size, 2.5f);
  EXPECT_EQ(e.count, 7);
  EXPECT_EQ(e.autoAdd, 1);
  EXPECT_EQ(e.mode, 1);
  EXPECT_STREQ(e.title, "hello");
  EXPECT_EQ(e.position.x, 0.0f);  // not given: zero, as a fresh EditData
  EXPECT_EQ(e.position.y, -0.001f);
  // No line of the scene sets the header, so it must still be zero. A byte left unset by the
  // reader would differ here.
  EXPECT_EQ(e.hostHeader[0], 0);
  EXPECT_EQ(editOf(r->objects[1]).mode, 2);
  // Two rules meet in this title: the '#' inside the quotes is kept, while the blanks and the
  // comment after the closing quote are dropped.
  EXPECT_STREQ(editOf(r->objects[1]).title, "a # b");
}

// Reads stored record i, which starts i whole records after the offset of items. Unlike editOf it
// copies only if the complete record lies inside editData; otherwise the caller gets the 0xCD fill
// along with the failed expectation.
ShelfItem itemOf(const ObjectDecl& o, int i) {
  ShelfItem item;
  std::memset(&item, 0xCD, sizeof item);
  const size_t at = offsetof(ShelfEdit, items) + size_t(i) * sizeof(ShelfItem);
  EXPECT_GE(o.editData.size(), at + sizeof item);
  if (o.editData.size() >= at + sizeof item) std::memcpy(&item, o.editData.data() + at, sizeof item);
  return item;
}

// Stored records are added as the editor's button adds them, and each setting goes into
// the record above it; image files and file names are taken from the scene's folder.
// A quoted text reads the same in a setting and in a parameter: \" and \\ are the only
// escapes, a backslash before anything else stays (a Windows path), and the trace's
// quoted form of every text reads back to that text.
TEST(PlayerParser, QuotedTextsReadTheSameInSettingsAndParameters) {
  // Here written is the text as it stands in the scene, with its outer quotes, and text is what
  // must come out. The raw literals keep backslashes as they are, so a row shows exactly what the
  // reader sees.
  struct Case {
    const char* written;
    const char* text;
  };
  // Each text also has to fit the Title setting, which holds at most 15 characters; a longer row
  // would fail there before its escapes were compared. The longest one now, C:\dir\x.png, has 12.
  const Case cases[] = {
      // clang-format off
    {R"("hello")",           "hello"},
    {R"("say \"hi\"")",      R"(say "hi")"},
    {R"("a\\b")",            R"(a\b)"},
    {R"("C:\dir\x.png")",    R"(C:\dir\x.png)"},
    {R"("end\\")",           R"(end\)"},
    {R"("\n\t\x")",         R"(\n\t\x)"},
    {R"("a # b")",           "a # b"},
    {"\"gr\xc3\xbcn\"",      "gr\xc3\xbcn"},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // One written form goes into both places of a single scene, so a difference between the
    // setting's and the parameter's way of unquoting fails the row that shows it.
    const Result<Scene> r =
        parse(std::string("widget w\n    Title = ") + c.written + "\nat start:\n  w: Keep text " + c.written + "\n");
    ASSERT_TRUE(r.has_value()) << errorsOf(r);
    EXPECT_STREQ(editOf(r->objects[0]).title, c.text);
    // at() throws on an empty list, which the test framework reports as a failure, where [0] would
    // be undefined behaviour.
    const Call& call = r->events.at(0).body.at(0).call;
    ASSERT_EQ(call.args.size(), 1u);
    EXPECT_EQ(call.args[0].value->text, c.text);
    const std::string shown = sceneQuoted(c.text);
    // sceneQuoted adds the outer quotes and unescapeQuoted wants only what is between them, so the
    // first and last characters are cut off. The view points into shown, which therefore has to be
    // a named variable that outlives the call.
    EXPECT_EQ(unescapeQuoted(std::string_view(shown).substr(1, shown.size() - 2)), c.text) << shown;
  }
  // Only what must be escaped is: a path reads as written.
  EXPECT_EQ(sceneQuoted(R"(C:\dir\x.png)"), R"("C:\dir\x.png")");
  // The last backslash is doubled because it would otherwise stand right before the closing quote
  // and read as an escaped quote, leaving the text open. The backslashes of the path above stand
  // before ordinary letters and need nothing.
  EXPECT_EQ(sceneQuoted(R"(say "hi" \)"), R"("say \"hi\" \\")");
}

TEST(PlayerParser, StoredRecordsImageFilesAndScreenSizes) {
  // mkdtemp writes the folder's real name over the six X characters, so this must be a writable
  // array and not a pointer to a literal.
  char folder[] = "/tmp/ombrix-player-parser-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  // The temporary stream is destroyed at the end of this statement, which writes and closes the
  // file before the scene is read. The content is no image: reading a scene needs the file to be
  // there but must not decode it.
  std::ofstream(dir + "/pic.png") << "not decoded while reading";
  const Result<Scene> r = parseScene(
      "window 800 x 600 stretch\n"
      "display 640 x 480\n"
      "max objects 2\n"
      "shelf s size 200 x 150 at 5, 6\n"
      "  item \"first\"\n"
      "  item\n"
      "    Name = \"second\"\n"
      "    Kind = Large\n"  // stored from 1
      "    Back / Wrap = Repeat\n"
      "    Picture = \"pic.png\"\n"
      "board b\n"
      "  image \"pic.png\"\n"
      "at start:\n"
      "  s: Load picture from \"pic.png\"\n"
      "  window 1024 x 768\n",
      dir + "/t.scene", testTypes());
  // Removed before the first assertion on the result, since a fatal one would return and leave the
  // folder behind. The checks below compare stored paths and bytes only, so they no longer need
  // the file.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(r.has_value()) << errorsOf(r);
  EXPECT_EQ(r->window.width, 800);
  EXPECT_EQ(r->window.height, 600);
  // The word after the size sets this flag. The two top-level lines fill separate fields: 'window'
  // gives window and stretch, 'display' gives display.
  EXPECT_TRUE(r->stretch);
  EXPECT_EQ(r->display.width, 640);
  EXPECT_EQ(r->maxObjects, 2);
  const ObjectDecl& shelf = r->objects[0];
  ShelfEdit head;
  // The data of a shelf grows with its items: the fields before items, then one ShelfItem for each
  // 'item' line. sizeof(ShelfEdit) is therefore not the size to expect.
  ASSERT_EQ(shelf.editData.size(), offsetof(ShelfEdit, items) + 2 * sizeof(ShelfItem));
  // Only the part before the records is copied. The items member of head stays uninitialised and
  // must not be read; itemOf fetches the records.
  std::memcpy(&head, shelf.editData.data(), offsetof(ShelfEdit, items));
  // The shelf line gives the size first and the position second, while the fuzz seeds write them
  // the other way round; both orders are accepted.
  EXPECT_EQ(shelf.x, 5);
  EXPECT_EQ(shelf.y, 6);
  EXPECT_EQ(head.width, 200);
  EXPECT_EQ(head.height, 150);
  // The reader has to keep this count in step with the records it appends: two 'item' lines, so 2.
  EXPECT_EQ(head.count, 2);
  EXPECT_STREQ(itemOf(shelf, 0).name, "first");
  // This item was given a name and nothing else. The 1 here and the 1 in wrap[1] below show that a
  // new record starts with the values of the button and not with zeros.
  EXPECT_EQ(itemOf(shelf, 0).kind, 1);  // as the button made it
  EXPECT_EQ(itemOf(shelf, 0).wrap[1], 1);
  EXPECT_STREQ(itemOf(shelf, 1).name, "second");
  // 'Large' is stored as 2, one more than its index in the choice list, because this row counts
  // its stored values from 1. The Mode setting of widget stores the plain index.
  EXPECT_EQ(itemOf(shelf, 1).kind, 2);
  EXPECT_EQ(itemOf(shelf, 1).wrap[0], 0);
  // The item above shows a starting value of 1 for this field, so the 0 can only come from 'Back /
  // Wrap = Repeat'. The heading before the slash picks the second of the two Wrap settings;
  // wrap[0], the front one, keeps its value.
  EXPECT_EQ(itemOf(shelf, 1).wrap[1], 0);
  EXPECT_EQ(itemOf(shelf, 1).picture, 0);  // the image's id comes when the play starts
  ASSERT_EQ(shelf.images.size(), 1u);
  // The scene says only "pic.png"; the folder of the scene file has been put in front, so the path
  // does not depend on the directory the test runs in.
  EXPECT_EQ(shelf.images[0].path, dir + "/pic.png");
  // The offset counts from the start of the whole editData, not from the record: the fields before
  // items, one full record for item 0, then the place of picture within item 1.
  EXPECT_EQ(shelf.images[0].offset,
            int32_t(offsetof(ShelfEdit, items) + sizeof(ShelfItem) + offsetof(ShelfItem, picture)));
  // Items are numbered from 0, so the one named "second" is item 1.
  EXPECT_EQ(shelf.images[0].label, "item 1: Picture");
  ASSERT_EQ(r->objects[1].images.size(), 1u);
  // An 'image' line of a board belongs to no field of the edit data, so there is no place to write
  // an id, and -1 says so.
  EXPECT_EQ(r->objects[1].images[0].offset, -1);
  const std::vector<Statement>& body = r->events.at(0).body;
  ASSERT_EQ(body.size(), 2u);
  // A parameter keeps both forms: source is the text as written, quotes included, and value holds
  // the file name after the folder was added.
  EXPECT_EQ(body[0].call.args.at(0).source, "\"pic.png\"");
  EXPECT_EQ(body[0].call.args.at(0).value->text, dir + "/pic.png");
  // Inside an event 'window' becomes a statement with its own size. The scene's starting window,
  // checked above as 800 x 600, is not changed by it.
  EXPECT_EQ(body[1].kind, Statement::Kind::Window);
  EXPECT_EQ(body[1].width, 1024);
  EXPECT_EQ(body[1].height, 768);
}

TEST(PlayerParser, CallsResolveToNumberedRowsWithTheirParameters) {
  // Here object is the index in the order of declaration and number counts within one kind, so
  // action 1 and expression 1 are different rows. args holds the source text of each parameter,
  // not its value.
  struct Case {
    const char* line;
    int object;
    AceKind kind;
    int number;
    std::vector<std::string> args;
  };
  // The rows pair up the ways to write a call: by text, or by kind and number as in 'action 2 (1,
  // 2, 3)'. Commas split parameters only outside parentheses and quotes: 'Set Position to 1, v:
  // Sum(2, 3), -4' gives three, and "a, b" stays one. A comparison is one parameter with its
  // operator, '>= 3'. 'X position of v' names its object within the text, so it needs no 'v:' in
  // front, and there V finds v.
  const Case cases[] = {
      // clang-format off
    {"w: Set X Coordinate to 5.5",                 0, AceKind::Action,     1, {"5.5"}},
    {"w: set x coordinate to frame * 2",           0, AceKind::Action,     1, {"frame * 2"}},
    {"w: Set Position to 1, v: Sum(2, 3), -4",     0, AceKind::Action,     2, {"1", "v: Sum(2, 3)", "-4"}},
    {"w: Set Automatic Culling mode to Box",       0, AceKind::Action,     4, {}},   // the literal row beats %0
    {"w: Set Automatic Culling mode to 3",         0, AceKind::Action,     5, {"3"}},
    {"w: Add to Ombrix Engine (v)",                0, AceKind::Action,     0, {"v"}},
    {"w: Keep text \"a, b\"",                      0, AceKind::Action,     6, {"\"a, b\""}},
    {"w: Draw Debug Data: On",                     0, AceKind::Action,     7, {}},
    {"w : Is visible",                             0, AceKind::Condition,  0, {}},
    {"v: Is visible",                              1, AceKind::Condition,  0, {}},
    {"X position of v >= 3",                       1, AceKind::Condition,  1, {">= 3"}},
    {"x POSITION of V >= 3",                       1, AceKind::Condition,  1, {">= 3"}},  // names too, without case
    {"w: X position of w <> 3",                    0, AceKind::Condition,  1, {"<> 3"}},
    {"w : Has loaded material: 5 at 0",            0, AceKind::Condition,  3, {"5", "0"}},
    {"w: XPosition()",                             0, AceKind::Expression, 0, {}},
    {"w: Sum( 1 , fixed(v) )",                     0, AceKind::Expression, 1, {"1", "fixed(v)"}},
    {"w: action 2 (1, 2, 3)",                      0, AceKind::Action,     2, {"1", "2", "3"}},
    {"w: condition 0",                             0, AceKind::Condition,  0, {}},
    {"w: expression 4",                            0, AceKind::Expression, 4, {}},
    {"g: Show",                                    2, AceKind::Action,     0, {}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The order of these three lines fixes the object numbers used in the table: w is 0, v is 1
    // and g is 2.
    const Result<Scene> r = parse(std::string("widget w\nwidget v\ngadget g\nat start:\n  ") + c.line + "\n");
    ASSERT_TRUE(r.has_value()) << errorsOf(r);
    ASSERT_EQ(r->events.size(), 1u);
    ASSERT_EQ(r->events[0].body.size(), 1u);
    const Call& call = r->events[0].body[0].call;
    EXPECT_EQ(call.object, c.object);
    EXPECT_EQ(call.kind, c.kind);
    EXPECT_EQ(call.number, c.number);
    // Fatal, because the loop below indexes call.args by the expected count.
    ASSERT_EQ(call.args.size(), c.args.size());
    for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(call.args[i].source, c.args[i]);
  }
}

TEST(PlayerParser, EventsAndStatements) {
  const Result<Scene> r = parse(
      "frames 12\n"
      "widget w\n"
      "widget v\n"
      "at start:\n"
      "  move w to 10, 20\n"
      "on frame 3:\n"
      "  expect w: XPosition() = 1.5\n"
      "  expect not w : Is visible\n"
      "on frames 2 to 4:\n"
      "  destroy v\n"
      "every 5 frames:\n"
      "  move w by frame, -1\n"
      "when w : Has collided with node: fixed(v):\n"
      "  w: Show\n"
      "at end:\n"
      "  expect w: Echo$(\"x\") = \"x\"\n");
  ASSERT_TRUE(r.has_value()) << errorsOf(r);
  const Scene& s = *r;
  // The 'frames' line wins over the events, whose highest named frame is 4.
  EXPECT_EQ(s.framesToPlay(), 12);
  ASSERT_EQ(s.events.size(), 6u);
  EXPECT_EQ(s.events[0].trigger, Event::Trigger::Start);
  EXPECT_EQ(s.events[0].body[0].kind, Statement::Kind::Move);
  // 'move w to' sets a position and 'move w by' adds to it; both are Move statements and only this
  // flag tells them apart.
  EXPECT_FALSE(s.events[0].body[0].relative);
  // A single frame is stored as a range whose ends are equal, so 'on frame' and 'on frames' share
  // one form.
  EXPECT_EQ(s.events[1].first, 3);
  EXPECT_EQ(s.events[1].last, 3);
  const Statement& expectValue = s.events[1].body[0];
  EXPECT_EQ(expectValue.kind, Statement::Kind::Expect);
  // Set when the statement has an operator and an expected value. The 'expect not' line next to it
  // checks a condition instead, and its negate flag turns the result round.
  EXPECT_TRUE(expectValue.compares);
  EXPECT_EQ(expectValue.op, CompareOp::Equal);
  EXPECT_EQ(expectValue.expected->number, 1.5);
  EXPECT_TRUE(s.events[1].body[1].negate);
  EXPECT_EQ(s.events[2].first, 2);
  EXPECT_EQ(s.events[2].last, 4);
  EXPECT_EQ(s.events[2].body[0].kind, Statement::Kind::Destroy);
  EXPECT_EQ(s.events[2].body[0].object, 1);
  // An 'every' event names no last frame, so it is marked open instead of getting an end. That is
  // also why it cannot decide how long a scene plays.
  EXPECT_TRUE(s.events[3].open);
  EXPECT_EQ(s.events[3].every, 5);
  EXPECT_TRUE(s.events[3].body[0].relative);
  EXPECT_EQ(s.events[4].trigger, Event::Trigger::Raised);
  // Two conditions start with 'Has collided': number 2 ends in 'with a node' and this one takes
  // the node as a parameter. The colon that ends the event line must not become part of that
  // parameter, which has to read as fixed(v).
  EXPECT_EQ(s.events[4].condition.number, 4);
  EXPECT_EQ(s.events[4].condition.args[0].value->op, Expr::Op::Fixed);
  EXPECT_EQ(s.events[5].trigger, Event::Trigger::End);

  // Without 'frames', the last frame an event names.
  EXPECT_EQ(parse("widget w\non frames 2 to 9:\n  w: Show\n")->framesToPlay(), 9);
  // With neither a 'frames' line nor an event, the scene still plays one frame; the count does not
  // fall to 0.
  EXPECT_EQ(parse("widget w\n")->framesToPlay(), 1);
}

TEST(PlayerParser, MalformedScenesGiveTheLineColumnAndWhatWasExpected) {
  // Only the first error of a scene is compared, so a row should contain one mistake, or have the
  // one it is about come first in the file.
  struct Case {
    const char* scene;
    const char* error;  // the first error, as printed, up to its end or cut short
  };
  // These lines are added behind a scene that begins with 'at start:', never in front, so the line
  // numbers in the table are those of the row's own text. Their order shows in messages that list
  // '(objects: w, v)'.
  const std::string objects = "widget w\nwidget v\n";
  // Columns count from 1, and a missing part is reported just behind the text: 'widget' has six
  // letters, so its missing name is at 1:7. In '  w: Set X Coordinate to abc' five characters and
  // the 20 of 'Set X Coordinate to ' come before the parameter, hence column 26. A tab counts as
  // one column and a byte order mark as none. The name before a colon must match in case, so
  // 'Cube:' does not find cube, although row texts ignore case.
  const Case cases[] = {
      // clang-format off
    // objects and settings
    {"widgte w\n",                               "t.scene:1:1: error: unknown object type 'widgte' (did you mean 'widget'?)"},
    {"Widget w\n",                               "t.scene:1:1: error: unknown object type 'Widget' (did you mean 'widget'?)"},
    {"sprocket w\n",                             "t.scene:1:1: error: unknown object type 'sprocket' (known types: widget, gadget, shelf, board)"},
    {"widget\n",                                 "t.scene:1:7: error: expected the object's name after 'widget'"},
    {"widget w\nwidget w\n",                     "t.scene:2:8: error: object 'w' is declared twice (first at line 1)"},
    {"widget frame\n",                           "t.scene:1:8: error: 'frame' is a word of the scene format"},
    {"widget w at 1\n",                          "t.scene:1:13: error: expected 'X, Y' (two whole numbers), found '1'"},
    {"widget w at 1, 2.5\n",                     "t.scene:1:16: error: expected a whole number of 32 bits, found '2.5'"},
    {"widget w near 1, 2\n",                     "t.scene:1:10: error: expected 'at X, Y', 'size W x H' or the end of the line"},
    {"widget sc\xc3\xa8ne\n",                     "t.scene:1:10: error: an object's name is a word of the letters A to Z, digits and _; found 'sc\xc3\xa8ne'"},
    {"widget w, v\n",                            "t.scene:1:9: error: an object's name is a word of the letters A to Z, digits and _; found 'w,'"},
    {"widget w size 2 x 3\n",                    "t.scene:1:10: error: a widget has no size in the frame editor"},
    {"shelf s at 1, 2 size 10\n",                "t.scene:1:22: error: expected 'W x H' (two whole numbers of pixels), found '10'"},
    {"shelf s size 10 x 40000\n",                "t.scene:1:19: error: a size runs from 0 to 32767 pixels, found '40000'"},
    {"shelf s size 1 x 2 at 3\n",                "t.scene:1:23: error: expected 'X, Y' (two whole numbers), found '3'"},
    {"shelf s\n  Name = \"a\"\n",                "t.scene:2:3: error: the settings of shelf 's' belong to one stored item: start one with 'item \"name\"' above them"},
    {"shelf s\n  item \"a\"\n  Wrap = Clamp\n",  "t.scene:3:3: error: setting 'Wrap' stands under 2 headings of the editor; write one of 'Front / Wrap', 'Back / Wrap'"},
    {"shelf s\n  item \"a\"\n  Side / Wrap = 1\n", "t.scene:3:3: error: unknown setting 'Side / Wrap' of shelf"},
    {"shelf s\n  item \"a\"\n  Frnt / Wrap = 1\n", "t.scene:3:3: error: unknown setting 'Frnt / Wrap' of shelf; did you mean 'Front / Wrap'?"},
    {"shelf s\n  item \"a\"\n  Wrapp = 1\n",    "t.scene:3:3: error: unknown setting 'Wrapp' of shelf; did you mean 'Front / Wrap' or 'Back / Wrap'?"},
    {"widget w\n  Tile Number X = 1\n",         "t.scene:2:3: error: unknown setting 'Tile Number X' of widget; did you mean 'Tile Count X'?"},
    {"shelf s\n  item \"0123456789abcdef\"\n",   "t.scene:2:8: error: 'Name' holds at most 15 characters"},
    {"shelf s\n  item\n  Picture = \"/\"\n",     "t.scene:3:13: error: '/' is a folder, not an image file"},
    // the frame's capacity: the first object past it is named
    {"max objects 2\nwidget a\nwidget b\nwidget c\nwidget d\n",
     "t.scene:4:1: error: object 'c' does not fit in the frame: it holds at most 2 objects ('max objects' at line 1), and the scene declares 4"},
    {"max objects 0\n",                          "t.scene:1:13: error: a frame holds 1 to 100000 objects, not '0'"},
    {"max object 5\n",                           "t.scene:1:5: error: expected 'max objects N'"},
    {"max objects 5\nmax objects 6\n",          "t.scene:2:1: error: 'max objects' is given twice (first at line 1)"},
    {"shelf s\n  item\n  Picture = \"nofile.png\"\n", "t.scene:3:13: error: cannot read image file 'nofile.png'"},
    {"shelf s\n  item\n  Picture = nofile\n",    "t.scene:3:13: error: 'Picture' takes an image file name in double quotes or an image id, found 'nofile'"},
    {"board b\n  picture \"a.png\"\n",           "t.scene:2:3: error: a board takes lines 'image \"file\"': its images, numbered from 0"},
    {"board b\n  image a.png\n",                 "t.scene:2:9: error: 'image' takes an image file name in double quotes, found 'a.png'"},
    {"window 640\n",                             "t.scene:1:8: error: expected 'W x H' (two whole numbers of pixels), found '640'"},
    {"window 640 x 480 stretch please\n",        "t.scene:1:25: error: unexpected 'please' after 'stretch'"},
    {"window 640 x 480\nwindow 1 x 1\n",         "t.scene:2:1: error: 'window' is given twice (first at line 1)"},
    {"display 0 x 480\n",                        "t.scene:1:9: error: a size runs from 1 to 32767 pixels, found '0'"},
    {"widget w\n  Sise = 2\n",                   "t.scene:2:3: error: unknown setting 'Sise' of widget; did you mean 'Size'?"},
    {"widget w\n  Size 2\n",                     "t.scene:2:3: error: expected 'Setting = value'"},
    {"widget w\n  Size =\n",                     "t.scene:2:9: error: expected a value after '='"},
    {"widget w\n  Size = 2.5.1\n",               "t.scene:2:10: error: 'Size': malformed number '2.5.1'"},
    {"widget w\n  Size = 1e99\n",                "t.scene:2:10: error: 'Size': number '1e99' is out of range"},
    {"widget w\n  Tile Count X = 2.5\n",         "t.scene:2:18: error: 'Tile Count X' takes a whole number, found '2.5'"},
    {"widget w\n  Tile Count X = 3000000000\n",  "t.scene:2:18: error: 'Tile Count X': 3000000000 does not fit"},
    {"widget w\n  Auto Add to Engine = maybe\n", "t.scene:2:24: error: 'Auto Add to Engine' is a check box: expected on or off, found 'maybe'"},
    {"widget w\n  Mode = Sideways\n",            "t.scene:2:10: error: unknown choice 'Sideways' for 'Mode'; choices: 'Off', 'Transpose 2dx -> 3dx, 2dy -> 3dy', 'Frustum Box'"},
    {"widget w\n  Mode = 3\n",                   "t.scene:2:10: error: unknown choice '3' for 'Mode'"},
    {"widget w\n  Mode = Frustum\n",             "t.scene:2:10: error: unknown choice 'Frustum' for 'Mode'; did you mean 'Frustum Box'? (choices: 'Off', "},
    {"widget w\n  Mode = Of\n",                  "t.scene:2:10: error: unknown choice 'Of' for 'Mode'; did you mean 'Off'?"},
    {"widget w\n  Title = hello\n",              "t.scene:2:11: error: 'Title' takes a text in double quotes"},
    {"widget w\n  Title = \"C:\\dir\\\"\n",     "t.scene:2:11: error: text is not closed: missing '\"' (inside quotes \\\" is a quote; a text that ends in a backslash ends in \\\\\")"},
    {"widget w\n  Title = \"a\" \"b\"\n",         "t.scene:2:11: error: unexpected '\"b\"' after the text \"a\""},
    {"widget w\n  Title = \xe2\x80\x9chi\xe2\x80\x9d\n", "t.scene:2:11: error: 'Title' takes a text in double quotes (\xe2\x80\x9c and \xe2\x80\x9d are typographic quotes"},
    {"widget w\n  Title = \"0123456789abcdef\"\n", "t.scene:2:11: error: 'Title' holds at most 15 characters"},
    {"widget w\n  Widget Settings = 1\n",        "t.scene:2:3: error: 'Widget Settings' is a heading of the editor, not a setting"},
    {"widget w\n  Size = 1\n  Size = 2\n",       "t.scene:3:3: error: setting 'Size' is given twice (first at line 2)"},
    {"  Size = 1\n",                             "t.scene:1:3: error: indented line before any object or event"},
    {"widget w\n\twidget v\n",                    "t.scene:2:2: error: an object line starts at the beginning of the line: indented, 'widget v' reads as a line of 'w'"},
    {"\xef\xbb\xbfwidgte w\n",                   "t.scene:1:1: error: unknown object type 'widgte'"},
    // events
    {"widget w\nat begin:\n",                    "t.scene:2:4: error: expected 'at start:' or 'at end:'"},
    {"widget w\nat start\n",                     "t.scene:2:9: error: expected ':' at the end of the event line"},
    {"widget w\non frame 0:\n",                  "t.scene:2:10: error: frame numbers run from 1 to 100000"},
    {"widget w\non frame two:\n",                "t.scene:2:10: error: malformed number 'two'"},
    {"widget w\non frames 5 to 2:\n",            "t.scene:2:11: error: the last frame comes before the first"},
    {"widget w\nevery 0 frames:\n",              "t.scene:2:7: error: frame numbers run from 1 to 100000"},
    {"widget w\nwhen w : Is visible:\n",         "t.scene:2:6: error: 'w : Is visible' (condition 0) is not a triggered condition"},
    {"widget w\nfrum start:\n",                  "t.scene:2:1: error: unknown event 'frum start:'"},
    {"widget w\nw: Show\n",                      "t.scene:2:1: error: unexpected 'w: Show' here: the lines of an event are indented"},
    {"widget w\non frame 1:\n  w: Show\n  on frame 2:\n", "t.scene:4:3: error: an event line starts at the beginning of the line: indented, 'on frame 2:' reads as a line of the event above"},
    {"widget w\nwhen w: Has collided:\n",        "t.scene:2:9: error: widget 'w' has no triggered condition that reads 'Has collided'; closest: 'Has collided with a node' (condition 2)"},
    {"frames 0\n",                               "t.scene:1:8: error: the frame count must be 1 to 100000"},
    // calls
    {"at start:\n  x: Show\n",                   "t.scene:2:3: error: unknown object 'x' (objects: w, v)"},
    {"widget cube\nat start:\n  Cube: Show\n",    "t.scene:3:3: error: unknown object 'Cube' (did you mean 'cube'?)"},
    {"widget cube\nat start:\n  cube: Add to Ombrix Engine (cub)\n", "t.scene:3:31: error: unknown name 'cub': not an object of the scene (did you mean 'cube'?)"},
    {"at start:\n  w: Set X Coordinat to 5\n",   "t.scene:2:6: error: widget 'w' has no action, condition or expression that reads 'Set X Coordinat to 5'; closest: 'Set X Coordinate to %0' (action 1)"},
    {"at start:\n  w: Set X Coordinate\n",       "t.scene:2:6: error: widget 'w' has no action, condition or expression that reads 'Set X Coordinate'; closest: 'Set X Coordinate to %0' (action 1)"},
    {"at start:\n  w: Set Automatic Culling mode to Bx\n", "t.scene:2:36: error: unknown name 'Bx': not an object of the scene (objects: w, v); or did you mean 'Set Automatic Culling mode to Box' (action 4)?"},
    {"at start:\n  w: Set X Coordinate to \xe2\x80\x9c" "5\xe2\x80\x9d\n", "t.scene:2:26: error: unexpected '\xe2\x80\x9c'; expected a number, a text in double quotes, an object or 'name: Expression()' (\xe2\x80\x9c and"},
    {"at start:\n  Show\n",                      "t.scene:2:3: error: no action, condition or expression reads 'Show'; write 'name: text', with the object's name first"},
    {"at start:\n  w: Set X Coordinate to abc\n","t.scene:2:26: error: unknown name 'abc': not an object of the scene (objects: w, v)"},
    {"at start:\n  w: Set X Coordinate to 1..2\n","t.scene:2:26: error: malformed number '1..2'"},
    {"at start:\n  w: Set X Coordinate to 5x\n", "t.scene:2:26: error: malformed number '5x'"},
    {"at start:\n  w: Set X Coordinate to \"5\"\n","t.scene:2:26: error: 'Enter X Coordinate (decimal accepted)' takes a number, found a text '\"5\"'"},
    {"at start:\n  w: Set X Coordinate to v\n",  "t.scene:2:26: error: 'Enter X Coordinate (decimal accepted)' takes a number, found an object 'v'"},
    {"at start:\n  w: Add to Ombrix Engine (3)\n","t.scene:2:28: error: 'Select Ombrix Engine object' takes an object, found a number '3' (objects: w, v)"},
    {"at start:\n  w: Keep text 5\n",            "t.scene:2:16: error: 'Enter text' takes a text, found a number '5' (texts are written in double quotes)"},
    {"at start:\n  w: Keep text \"abc\n",        "t.scene:2:16: error: text is not closed: missing '\"'"},
    {"at start:\n  w: Keep text \"C:\\dir\\\"\n", "t.scene:2:16: error: text is not closed: missing '\"' (inside quotes \\\" is a quote"},
    {"at start:\n  w: Set X Coordinate to (1\n", "t.scene:2:26: error: '(' is not closed: missing ')'"},
    {"at start:\n  w: Set X Coordinate to 1)\n", "t.scene:2:27: error: ')' without a matching '('"},
    {"at start:\n  w: action 9\n",               "t.scene:2:13: error: widget has no action 9 (its actions are numbered 0 to 7)"},
    {"at start:\n  w: action 1\n",               "t.scene:2:6: error: action 1 'Set X Coordinate to %0' takes 1 parameter ('Enter X Coordinate (decimal accepted)'), found 0"},
    {"at start:\n  w: action 2 (1, 2)\n",        "t.scene:2:16: error: action 2 'Set Position to %0, %1, %2' takes 3 parameters ('X', 'Y', 'Z'), found 2"},
    {"at start:\n  w: action 1 5\n",             "t.scene:2:15: error: expected the parameters in parentheses: 'action 1 (a, b)'"},
    {"at start:\n  w: action 1x\n",              "t.scene:2:13: error: malformed action number '1x'"},
    {"at start:\n  w: Sum(1)\n",                 "t.scene:2:10: error: expression 1 'Sum(' takes 2 parameters ('First', 'Second'), found 1"},
    {"at start:\n  w: Sum(1, \"a\")\n",          "t.scene:2:13: error: 'Second' takes a number, found a text"},
    {"at start:\n  w: CylDiameter()\n",          "t.scene:2:6: error: two expressions of widget are called 'CylDiameter(' (3 and 4): call one by number"},
    {"at start:\n  w: Set X Coordinate to w: Echo$(\"a\")\n", "t.scene:2:26: error: 'Enter X Coordinate (decimal accepted)' takes a number, found a text"},
    {"at start:\n  w: Set X Coordinate to q: XPosition()\n",  "t.scene:2:26: error: unknown object 'q' (objects: w, v)"},
    {"at start:\n  w: Set X Coordinate to fixed(q)\n",        "t.scene:2:32: error: fixed() takes the name of an object, found 'q'"},
    {"at start:\n  w: Set X Coordinate to 1 +\n","t.scene:2:29: error: expected a value at the end"},
    {"at start:\n  w: Set X Coordinate to \"a\" + 1\n", "t.scene:2:30: error: arithmetic takes numbers"},
    {"at start:\n  X position of w 3\n",         "t.scene:2:19: error: 'Compare X position to a value': expected a comparison (=, <>, <, <=, >, >=) and a value, found '3'"},
    {"at start:\n  w: Show please\n",            "t.scene:2:6: error: widget 'w' has no action, condition or expression that reads 'Show please'"},
    {"at start:\n  w:\n",                        "t.scene:2:5: error: expected an action, condition or expression of 'w' after ':'"},
    // built-ins and expect
    {"at start:\n  move w 1, 2\n",               "t.scene:2:10: error: expected 'move NAME to X, Y' or 'move NAME by DX, DY'"},
    {"at start:\n  move w to 1\n",               "t.scene:2:13: error: expected two numbers, X and Y, separated by a comma"},
    {"at start:\n  destroy w now\n",             "t.scene:2:13: error: unexpected 'now' after 'destroy NAME'"},
    {"at start:\n  window 10 x -1\n",            "t.scene:2:15: error: a size runs from 0 to 32767 pixels, found '-1'"},
    {"at start:\n  expect\n",                    "t.scene:2:9: error: expected a condition or an expression after 'expect'"},
    {"at start:\n  expect w: XPosition()\n",     "t.scene:2:24: error: expected a comparison and a value after the expression"},
    {"at start:\n  expect w: XPosition() 5\n",   "t.scene:2:25: error: expected a comparison (=, <>, <, <=, >, >=, ~) after the expression, found '5'"},
    {"at start:\n  expect w: XPosition() = \"a\"\n", "t.scene:2:27: error: the expected value takes a number, found a text"},
    {"at start:\n  expect not w: XPosition() = 1\n", "t.scene:2:14: error: 'expect not' takes a condition"},
    {"at start:\n  expect w: XPositon() = 1\n",  "t.scene:2:13: error: widget 'w' has no expression called 'XPositon()'; closest: 'XPosition()' (expression 0)"},
    {"at start:\n  expect w: XPos() = 1\n",      "t.scene:2:13: error: widget 'w' has no expression called 'XPos()'; closest: 'XPosition()' (expression 0)"},
    {"at start:\n  w: Set X Coordinate to XPosition()\n", "t.scene:2:26: error: an expression is called on its object: write 'w: XPosition(...)'"},
    {"at start:\n  w: Keep text Echo$(\"a\")\n",   "t.scene:2:16: error: an expression is called on its object: write 'w: Echo$(...)'"},
    {"at start:\n  w: Set X Coordinate to v\n",  "t.scene:2:26: error: 'Enter X Coordinate (decimal accepted)' takes a number, found an object 'v': a number that names an object is its fixed value, written fixed(v)"},
    {"gadget g\nat start:\n  g: expression 0 ()\n", "t.scene:3:17: error: a gadget has no expressions"},
    // Built-in lines name their object first.
    {"widget cube\nat start:\n  move cubee by 1, 0\n", "t.scene:3:8: error: unknown object 'cubee' (did you mean 'cube'?)"},
    {"at start:\n  destroy ghost\n",             "t.scene:2:11: error: unknown object 'ghost' (objects: w, v)"},
    {"at start:\n  callback ww\n",               "t.scene:2:12: error: unknown object 'ww' (did you mean 'w'?)"},
    {"at start:\n  collisions w = ghost\n",      "t.scene:2:18: error: unknown object 'ghost' (objects: w, v)"},
    {"at start:\n  w: Set X Coordinate to v: Summ(1, 2)\n", "t.scene:2:29: error: widget 'v' has no expression called 'Summ()'; closest: 'Sum()' (expression 1)"},
    {"at start:\n  expect w: Show\n",            "t.scene:2:10: error: 'w: Show' is an action of 'w' (action 3 'Show'): 'expect' checks a condition or an expression's value"},
    {"at start:\n  expect w: Shw\n",             "t.scene:2:13: error: widget 'w' has no condition or expression that reads 'Shw'"},
    {"widget w\nwhen w: Show:\n",                "t.scene:2:6: error: 'w: Show' is an action of 'w' (action 3 'Show'): 'when' takes a triggered condition"},
    {"at start:\n  expect w : Is visible now\n", "t.scene:2:14: error: widget 'w' has no condition or expression that reads 'Is visible now'"},
    {"at start:\n  w: Set X Coordinate to ((((((((((((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))))))))))))))))\n",
                                                 "error: the value is nested too deeply"},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // Objects may be declared after the events that use them.
    const std::string text = std::string(c.scene).rfind("at start:", 0) == 0 ? c.scene + objects : c.scene;
    // The scene is parsed under the name that opens the expected messages; formatDiagnostic below
    // is given the same one.
    const Result<Scene> r = parse(text);
    ASSERT_FALSE(r.has_value()) << "no error";
    // Index 0 is the first error in the order of the file. A failed read has to carry at least one
    // error for this access to be valid, and the ASSERT above makes sure that the read did fail.
    const std::string first = formatDiagnostic("t.scene", r.error().errors[0]);
    const std::string expected = c.error;
    // A row that starts with the scene name is compared as a prefix, so long messages may be cut
    // short in the table but their line and column must match. A row without it, as for the deeply
    // nested value, is searched for anywhere in the message and leaves the position open.
    if (expected.rfind("t.scene:", 0) == 0) EXPECT_EQ(first.substr(0, expected.size()), expected) << errorsOf(r);
    else EXPECT_NE(first.find(expected), std::string::npos) << errorsOf(r);
  }
}

// A scene that reads well may still ask for what its play never does; the player warns
// (an event past the last frame would leave its expect lines unchecked).
TEST(PlayerParser, WarningsNameEventsPastTheLastFrameAndAnEmptyScene) {
  // Here warnings holds the complete list in order. An empty list states that the scene must give
  // none.
  struct Case {
    const char* scene;
    int frames;  // 0: as the scene gives them
    std::vector<std::string> warnings;
  };
  // The tail names frame 2, so it fits only rows that play two frames, either by 'frames 2' or by
  // the frames field.
  const std::string never = " never runs: the play ends after frame 2 (set 'frames' or --frames to play further)";
  // An event gets a warning only if no turn of it falls within the play. In the first row 'on
  // frames 2 to 5' still runs on frame 2 and stays silent, while 'on frame 3' and 'every 4 frames'
  // are named. In the second row the play lasts until frame 3, the last one named, so nothing is
  // lost; the third cuts such a play to 2 frames from outside. An empty text reads without error
  // and is warned about at 1:1.
  const Case cases[] = {
      // clang-format off
    {"widget w\nframes 2\non frame 3:\n  w: Show\non frames 2 to 5:\n  w: Show\nevery 4 frames:\n  w: Show\n", 0,
     {"t.scene:3:1: warning: 'on frame 3:'" + never, "t.scene:7:1: warning: 'every 4 frames:'" + never}},
    {"widget w\non frame 3:\n  w: Show\nevery frame:\n  w: Show\nat end:\n  w: Show\n", 0, {}},
    {"widget w\non frame 3:\n  w: Show\n", 2, {"t.scene:2:1: warning: 'on frame 3:'" + never}},
    {"", 0, {"t.scene:1:1: warning: the scene declares no objects: nothing to play"}},
    {"# a comment\nframes 3\n", 0, {"t.scene:1:1: warning: the scene declares no objects: nothing to play"}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const Result<Scene> r = parse(c.scene);
    // These scenes must read without an error: a warning is found afterwards, from the finished
    // scene and a frame count, and does not make the read fail.
    ASSERT_TRUE(r.has_value()) << errorsOf(r);
    std::vector<std::string> got;
    // A frame count in the row replaces the scene's own, which is how a play shortened from
    // outside gets warnings that the scene alone would not.
    for (const Diagnostic& d : sceneWarnings(*r, c.frames > 0 ? c.frames : r->framesToPlay()))
      got.push_back(formatDiagnostic("t.scene", d, "warning"));
    // Comparing the whole vectors also catches a surplus warning or a changed order, which a
    // search for each text would miss.
    EXPECT_EQ(got, c.warnings);
  }
}

TEST(PlayerParser, EveryErrorIsReportedNotOnlyTheFirst) {
  const Result<Scene> r = parse("widget w\n  Sise = 1\n  Size = x\nat start:\n  w: Shw\n  w: Show\n");
  ASSERT_FALSE(r);
  // Three of the six lines are wrong: the setting 'Sise', the value 'x' and the call 'Shw'. A bad
  // setting must stop neither the next setting nor the event below from being read.
  ASSERT_EQ(r.error().errors.size(), 3u) << errorsOf(r);
  EXPECT_EQ(r.error().errors[0].at.line, 2);
  EXPECT_EQ(r.error().errors[1].at.line, 3);
  EXPECT_EQ(r.error().errors[2].at.line, 5);
  // The error list carries the scene name once, since a Diagnostic is formatted with a name
  // supplied by the caller.
  EXPECT_EQ(r.error().scene, "t.scene");
  EXPECT_EQ(errorsOf(r).find("t.scene:6:"), std::string::npos);  // the good line reads
  // Object lines are read before the events, yet the errors come in the order of the file.
  const Result<Scene> mixed = parse("at start:\n  w: Shw\nwidgte x\nwidget w\n  Sise = 1\non frame 0:\n");
  // Collects only the line numbers, since the order is what counts here.
  std::vector<int> lines;
  ASSERT_FALSE(mixed);
  for (const Diagnostic& d : mixed.error().errors) lines.push_back(d.at.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 5, 6})) << errorsOf(mixed);
}

// A file saved as UTF-16 (with or without its byte order mark) gets one error that
// says so, not one for every line.
TEST(PlayerParser, AUtf16FileGetsOneErrorThatSaysSo) {
  // Widens each character to two bytes by adding a zero byte, before it for big endian and after
  // it for little endian. That is correct for ASCII only, so the scene passed in must not contain
  // other characters.
  auto utf16 = [](std::string_view text, bool bigEndian, bool mark) {
    std::string out = mark ? (bigEndian ? "\xfe\xff" : "\xff\xfe") : "";
    // The braces build a string of exactly two characters. A literal holding a zero byte would end
    // at that byte when turned into a std::string, and the result would no longer be UTF-16.
    for (char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  const std::string scene = "widget w\nat start:\n  w: Show\n";
  // All four combinations are needed: without the mark, the zero bytes are the only sign of the
  // encoding, and they stand on the other side of each letter when the byte order changes.
  for (const bool bigEndian : {false, true})
    for (const bool mark : {true, false}) {
      SCOPED_TRACE(std::string(bigEndian ? "big" : "little") + (mark ? " endian, with mark" : " endian, no mark"));
      const Result<Scene> r = parse(utf16(scene, bigEndian, mark));
      ASSERT_FALSE(r);
      // Exactly one error, although the text has three lines that cannot be read as they are: the
      // encoding has to be noticed before the lines are read one by one.
      ASSERT_EQ(r.error().errors.size(), 1u) << errorsOf(r);
      EXPECT_EQ(formatDiagnostic("t.scene", r.error().errors[0]),
                "t.scene:1:1: error: the scene file is UTF-16 text: save it as UTF-8 (plain text)");
    }
  // A UTF-8 scene with a text of another script still reads.
  EXPECT_TRUE(parse("widget w\nat start:\n  w: Keep text \"gr\xc3\xbcn\"\n").has_value());
}

}  // namespace
}  // namespace ombrix::player
