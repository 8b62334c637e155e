// The player on the built plug-ins: what the trace says an action did (changed fields
// named through the record's table, the commands it sent with readable fields, or no
// effect), nested events, and how failed expects end a play.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "tools/player/json_trace.h"
#include "tools/player/object_type.h"
#include "tools/player/parser.h"
#include "tools/player/runner.h"
#include "tools/player/text.h"

namespace ombrix::player {
namespace {

// Keeps every phase, and the play's text and JSON forms, for the test to read.
class Capture final : public TraceSink {
 public:
  // Both sinks receive the same calls as this class, so text() and diagnostics() describe one and
  // the same play. file_ has to be kept here because end() gets no scene and needs the name to
  // format the failures.
  void begin(const Scene& scene, int frames) override {
    text_->begin(scene, frames);
    diagnostics_->begin(scene, frames);
    frames_ = frames;
    file_ = scene.file;
  }
  // The steps are handed on at top level with the phase title; collect() then walks down into
  // raised events, so the nested steps carry the title of the phase they ran in.
  void phase(const Phase& p) override {
    text_->phase(p);
    diagnostics_->phase(p);
    for (const Step& s : p.steps) collect(p.title, s);
  }
  void final(const std::vector<FinalObject>& objects) override {
    text_->final(objects);
    diagnostics_->final(objects);
    final_ = objects;
  }
  void end(int calls, int passed, const std::vector<Diagnostic>& failures) override {
    text_->end(calls, passed, failures);
    diagnostics_->end(calls, passed, failures);
    // Stored as finished lines such as "t.scene:11:5: error: ...", so that a test compares place
    // and message in one string.
    for (const Diagnostic& f : failures) failures_.push_back(formatDiagnostic(file_, f));
  }

  // Steps in the order they ran, nested ones included, with their phase.
  struct Seen {
    std::string phase;
    // Points into a Step owned by kept_, so it stays valid as long as the Capture does and must
    // not outlive it.
    const Step* step;
  };
  std::vector<Seen> steps;
  std::vector<Phase> phases;
  std::vector<FinalObject> final_;
  std::vector<std::string> failures_;
  int frames_ = 0;
  std::string text() const { return out_.str(); }
  std::string diagnostics() const { return diagnosticsOut_.str(); }

  // The match is on the whole text and the first one wins. The text shows the values the routine
  // fetched, so "Set visibility to 0.9" is found as "Set visibility to 0". Null means no such step
  // ran, which is why callers assert on the result before they use it.
  const Step* find(const std::string& text) const {
    for (const Seen& s : steps)
      if (s.step->text == text) return s.step;
    return nullptr;
  }

 private:
  // Walks depth first: a step is listed before the steps of the events it raised, and those come
  // before the next step of the phase. A nested step is copied twice, once inside its parent's
  // copy and once on its own, so its pointer in steps differs from the one reached through the
  // parent's items.
  void collect(const std::string& phase, const Step& s) {
    // Keep a copy: the phase goes away when phase() returns.
    kept_.push_back(std::make_unique<Step>(copy(s)));
    steps.push_back({phase, kept_.back().get()});
    // The recursion appends to kept_ while this loop runs. That works because kept_.back() is
    // evaluated once, before the first call, and the Step it leads to lives on the heap: when the
    // vector grows, the owning pointers move and the Step stays where it is.
    for (const Item& i : kept_.back()->items)
      if (i.raised)
        for (const Step& inner : i.raised->steps) collect(phase, inner);
  }
  // A deep copy by hand, since an item owns its command or raised event through a pointer. A field
  // that is added to Step but not here would keep its default value in the copies, and a test that
  // reads it would see that default rather than what the play reported.
  static Step copy(const Step& s) {
    Step c;
    c.kind = s.kind;
    c.at = s.at;
    c.object = s.object;
    c.ace = s.ace;
    c.number = s.number;
    c.text = s.text;
    c.params = s.params;
    c.result = s.result;
    c.expectation = s.expectation;
    c.passed = s.passed;
    c.failure = s.failure;
    c.changes = s.changes;
    c.notes = s.notes;
    c.skipped = s.skipped;
    // Items are copied in order, because the sequence of commands and raised events is itself
    // checked by the tests. The raised steps go through copy() again, so events nested to any
    // depth are kept.
    for (const Item& i : s.items) {
      Item item;
      if (i.command) item.command = std::make_unique<CommandLine>(*i.command);
      if (i.raised) {
        item.raised = std::make_unique<Raised>();
        item.raised->object = i.raised->object;
        item.raised->condition = i.raised->condition;
        item.raised->text = i.raised->text;
        for (const Step& inner : i.raised->steps) item.raised->steps.push_back(copy(inner));
      }
      c.items.push_back(std::move(item));
    }
    return c;
  }
  // The streams stand before the sinks on purpose: members are built in declaration order and
  // destroyed in reverse, so a sink gets a stream that exists already and is gone before the
  // stream is.
  std::ostringstream out_, diagnosticsOut_;
  std::unique_ptr<TraceSink> text_ = textTrace(out_);
  std::unique_ptr<TraceSink> diagnostics_ = diagnosticTrace(diagnosticsOut_);
  std::string file_;
  // Owns the steps that the entries of steps point to. Holding them by pointer keeps their
  // addresses fixed while the vector grows.
  std::vector<std::unique_ptr<Step>> kept_;
};

struct Played {
  // A value that differs from the results the tests expect of playScene (0, 1 and 2), so a play
  // that stopped at its parse check cannot pass for one that ran.
  int status = -1;
  std::string errors;
  Capture trace;
};

// A play's exit status as the command line gives it, and its errors as it prints them.
int statusOf(const Result<bool>& held) { return !held ? 2 : *held ? 0 : 1; }
template <class T>
std::string errorsOf(const Result<T>& r) {
  std::string out;
  if (!r)
    for (const Diagnostic& d : r.error().errors) out += formatDiagnostic(r.error().scene, d) + "\n";
  return out;
}

void play(const std::string& text, Played& p, const std::string& file = "t.scene") {
  const Result<Scene> parsed = parseScene(text, file, knownTypes());
  ASSERT_TRUE(parsed) << errorsOf(parsed);
  PlayOptions options;
  options.pluginsDir = OMBRIX_TEST_PLUGINS;
  const Result<bool> held = playScene(*parsed, options, p.trace);
  p.status = statusOf(held);
  p.errors = errorsOf(held);
}

// One line for each change, in the order of the trace, such as "culling 0 -> 3". An empty string
// therefore means that the step changed nothing.
std::string changesOf(const Step& s) {
  std::string out;
  for (const FieldChange& c : s.changes) out += c.name + " " + c.before + " -> " + c.after + "\n";
  return out;
}

// Writes name, subject, fields and, if there is one, the reply: "SetParentNode cube#1
// parent=lake#3 -> yes". Raised items are passed over, so commands sent inside an event do not
// show up under the step that raised it.
std::string commandsOf(const Step& s) {
  std::string out;
  for (const Item& i : s.items) {
    if (!i.command) continue;
    out += i.command->name + " " + i.command->subject;
    for (const FieldValue& f : i.command->fields) out += " " + f.name + "=" + f.value;
    if (!i.command->reply.empty()) out += " -> " + i.command->reply;
    out += "\n";
  }
  return out;
}

// Objects are numbered from 0 in the order they are declared, which gives scene#0, cube#1, loose#2
// and lake#3 in the expected texts. The block is seven lines long, and expected line numbers build
// on that. An object added in the middle would shift both. The primitive loose has no auto-add, so
// it stands for a node outside any engine.
constexpr const char* kObjects =
    "engine scene\n"
    "primitive cube\n"
    "    Auto Add to Engine = on\n"
    "    Size = 2\n"
    "primitive loose\n"
    "water lake\n"
    "    Auto Add to Engine = on\n";

// One action run on frame 1 after the objects (the first frame's handlers have attached
// the nodes with auto-add): what the trace says it changed and sent.
struct EffectCase {
  // Played as written, while its first 12 characters are also looked for in the text trace.
  const char* line;
  const char* changes;  // as the trace names them
  const char* commands;
  // True when the step has neither a change nor a command. Either one alone is enough to count as
  // an effect.
  bool noEffect;
};

// Plays the one action in a scene of its own, then compares the step as data and as text: changes,
// commands and hasEffect() from the captured step, and the words "no effect" from the text trace.
void expectEffect(const std::string& objects, const EffectCase& c) {
  SCOPED_TRACE(c.line);
  Played p;
  play(objects + "on frame 1:\n    " + c.line + "\n", p);
  ASSERT_EQ(p.status, 0) << p.errors;
  const Step* step = nullptr;
  // Takes the last call of the phase titled "frame 1". These scenes have one action and no events,
  // so that is the action under test; steps of other kinds and phases are passed over.
  for (const Capture::Seen& s : p.trace.steps)
    if (s.phase == "frame 1" && s.step->kind == Step::Kind::Call) step = s.step;
  ASSERT_NE(step, nullptr) << p.trace.text();
  EXPECT_EQ(changesOf(*step), c.changes);
  EXPECT_EQ(commandsOf(*step), c.commands);
  EXPECT_EQ(!step->hasEffect(), c.noEffect);
  // Just a prefix is searched, because the trace may show a fetched value in another form than the
  // line does: 0xFF appears as #FF0000. With "cube: Set Automatic Culling mode to 7" the prefix is
  // "cube: Set Au". The words "no effect" may stand anywhere in the text, which is enough as a
  // single action runs.
  const bool saysNoEffect = p.trace.text().find(std::string(c.line).substr(0, 12)) != std::string::npos &&
                            p.trace.text().find("no effect") != std::string::npos;
  EXPECT_EQ(saysNoEffect, c.noEffect) << p.trace.text();
}

TEST(PlayerPlay, EachActionShowsItsChangedFieldsItsCommandsOrNoEffect) {
  // A field change or a command alone makes an effect. Material 5 into index 1 changes no field
  // but sends SetNodeMaterial, and loose stores its X coordinate but sends nothing; both have
  // noEffect false. Set Cube Size: 2 shows no cubeSize change because the cube starts with Size =
  // 2, yet shapeChanged is set and sent. A parent the engine refuses, with the reply "no", leaves
  // the parent field as it was.
  const EffectCase cases[] = {
      // clang-format off
    {"cube: Set Automatic Culling mode to 7",   "culling 0 -> 3\n",         "UpdatePrimitive cube#1 culling=3\n",      false},
    {"cube: Set Cube Size: 2",                  "shapeChanged 0 -> 1\n",    "UpdatePrimitive cube#1 shapeChanged=1\n", false},
    {"cube: Set Primitive Type: 0",             "",                         "",                                        true},
    {"cube: Set Primitive Type: 9",             "primitiveType 0 -> 4\nshapeChanged 0 -> 1\n",
                                                "UpdatePrimitive cube#1 primitiveType=4 shapeChanged=1\n",                 false},
    {"cube: Set Position to 1, 2.5, -3",        "position.x 0 -> 1\nposition.y 0 -> 2.5\nposition.z 0 -> -3\n",
                                                "UpdatePrimitive cube#1 position.x=1 position.y=2.5 position.z=-3\n",      false},
    {"cube: Load Material -1 into index 0",     "",                         "",                                        true},
    {"cube: Load Material 5 into index 1",      "",                         "SetNodeMaterial cube#1 slot=1 material=5\n", false},
    {"cube: Remove from Ombrix Engine (loose)", "",                         "",                                        true},
    {"cube: Add to Ombrix Engine (loose)",      "",                         "",                                        true},
    {"loose: Set X Coordinate to 4",            "position.x 0 -> 4\n",      "",                                        false},
    {"loose: Load Material 5 into index 0",     "",                         "",                                        true},
    {"lake: Set Wave Height: 0.5",              "waveHeight 0 -> 0.5\n",    "UpdateWater lake#3 waveHeight=0.5\n",     false},
    {"cube: Set Parent Node to fixed(lake)",    "parent none -> lake\n",     "SetParentNode cube#1 parent=lake#3 -> yes\n", false},
    {"cube: Set Parent Node to fixed(loose)",   "",                         "SetParentNode cube#1 parent=loose#2 -> no\n", false},
      // clang-format on
  };
  // A new play for each case, so an earlier change cannot alter the "before" value of a later one.
  for (const EffectCase& c : cases) expectEffect(kObjects, c);
}

// The camera, the sky and the material cache: the fields of the RunData, or of the
// material records the cache keeps for the engine, named through their tables.
TEST(PlayerPlay, CamerasSkiesAndMaterialCachesShowTheirChanges) {
  // Angles of the camera are given in degrees and stored in radians: 90 becomes 90 * pi / 180 =
  // 1.5707964, and the starting value 1.2566371 is 72 degrees. Changes to materials are expected
  // without a command. An UpdateCamera or UpdateSky with no field after it was sent although no
  // setting differed, and it still counts as an effect.
  const EffectCase cases[] = {
      // clang-format off
    {"cache: Set Material 0's Type to 3",            "material 0: materialType 0 -> 3\n",           "",            false},
    {"cache: Set Material 1's Type to 3",            "",                                             "",            true},
    {"cache: Set Material 0's Diffuse Colour to 0xFF", "material 0: diffuseColour #FFFFFF -> #FF0000\n", "",           false},
    {"cache: Set Material 0's First Texture's Texture Wrap: Clamp", "material 0: textureWrap[0] 0 -> 1\n", "",   false},
    {"cache: Add New Material (\"b\")",              "material 1 none -> added\n",                  "",            false},
    {"cache: Remove Material 0",                     "material 0 held -> gone\n",                   "",            false},
    {"cam: Set Field of View to 90",                 "fieldOfView 1.2566371 -> 1.5707964\n",                "UpdateCamera cam#2 fieldOfView=1.5707964\n", false},
    {"cam: Insert in Ombrix Engine (scene) stack at 0", "",                                          "UpdateCamera cam#2\nInsertInCameraStack cam#2 index=0\n", false},
    {"cam: Set Object's Width 50",                   "width 0 -> 50\nbaseWidth 0 -> 50\n",          "",            false},
    {"heaven: Set Y Angle to 45",                    "rotation.y 0 -> 45\n",                        "UpdateSky heaven#3 rotation.y=45\n", false},
    {"heaven: Load Top Image from \"missing.png\"",  "",                                             "UpdateSky heaven#3\n", false},
    {"heaven: (Deprecated) Load Top Image from Overlay 1", "",                                       "",            true},
      // clang-format on
  };
  // The order gives cam#2 and heaven#3, the names used in the expected commands. The cache starts
  // with the single material "a" at index 0, so index 1 is the first one that does not exist and
  // the place where Add New Material puts "b".
  const std::string objects =
      "engine scene\n"
      "materials cache\n"
      "    material \"a\"\n"
      "camera cam\n"
      "    Auto Add to Engine = on\n"
      "sky heaven\n"
      "    Auto Add to Engine = on\n";
  for (const EffectCase& c : cases) expectEffect(objects, c);
}

// The engine keeps its camera stack and writes a camera's positions into the camera's
// text record: inline while short, on the heap (freed by the camera) once long.
TEST(PlayerPlay, TheEngineAnswersCameraStackQueriesFromTheStackItKeeps) {
  std::string scene =
      "engine scene\ncamera cam\ncamera other\nat start:\n    other: Add to Ombrix Engine (scene) stack\n";
  for (int i = 0; i < 9; ++i) scene += "    cam: Add to Ombrix Engine (scene) stack\n";
  scene +=
      "    other: Remove from Ombrix Engine (scene) stack at 0\n"
      "    cam: Insert in Ombrix Engine (scene) stack at 4\n"
      "    expect cam: CameraEngineStackIndicies$(fixed(scene)) = \"0,1,2,3,4,5,6,7,8,9\"\n"
      "    expect not other : Added to Ombrix Engine (fixed(scene)) stack\n"
      "    cam: Remove all from Ombrix Engine (scene) stack\n"
      "    expect not cam : Added to Ombrix Engine (fixed(scene)) stack\n";
  Played p;
  play(scene, p);
  EXPECT_EQ(p.status, 0) << p.errors << p.trace.text();
}

// Editor images come from files through the host's image filters; a file they cannot
// read stops the play before it starts, pointing at the setting.
TEST(PlayerPlay, ImageFilesBecomeEditorImagesOrStopThePlay) {
  char folder[] = "/tmp/ombrix-player-play-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string dir = folder;
  std::filesystem::copy_file(std::string(OMBRIX_TEST_EXAMPLES) + "/images/sky_side.bmp", dir + "/side.bmp");
  std::ofstream(dir + "/bad.png") << "no image";
  Played good;
  play(
      "sky heaven\n"
      "    Front = \"side.bmp\"\n"
      "surface pictures\n"
      "    image \"side.bmp\"\n"
      "at start:\n"
      "    heaven: Load Back Image from Surface object fixed(pictures) (image: 0)\n",
      good, dir + "/t.scene");
  EXPECT_EQ(good.status, 0) << good.errors;
  const Step* load = good.trace.find("heaven: Load Back Image from Surface object fixed(pictures) (image: 0)");
  ASSERT_NE(load, nullptr) << good.trace.text();
  EXPECT_EQ(changesOf(*load), "back 0 -> 2\n");  // image 1 is the editor's front image
  ASSERT_GE(good.trace.final_.size(), 1u);
  bool front = false;
  for (const FieldValue& f : good.trace.final_[0].fields) front = front || (f.name == "front" && f.value == "1");
  EXPECT_TRUE(front) << good.trace.text();
  EXPECT_NE(good.trace.text().find("Front = \"side.bmp\" -> image 1 (16 x 8)"), std::string::npos) << good.trace.text();

  // Every file the play cannot read, not only the first; --check finds the same ones, and
  // the files given to actions that a load cannot read.
  std::ofstream(dir + "/noise.png") << std::string("\x89\x01\x02\xff\x00\x10", 6);
  const Result<Scene> parsed = parseScene(
      "sky heaven\n    Top = \"side.bmp\"\n    Back = \"bad.png\"\n"
      "    Right = \"noise.png\"\n"
      "materials cache\n    material \"m\"\n"
      "at start:\n    heaven: Load Top Image from \"bad.png\"\n    heaven: Load Left Image from \"gone.png\"\n"
      "    cache: Load Material 0's Vertex Shader from file: \"gone.vs\"\n"
      "    cache: Set Material 0's Vertex Shader Entry Point to \"vsmain\"\n",
      dir + "/t.scene", knownTypes());
  ASSERT_TRUE(parsed) << errorsOf(parsed);
  const std::string unreadable =
      dir + "/t.scene:3:12: error: cannot read 'bad.png' as an image: it holds text, not an image\n" + dir +
      "/t.scene:4:13: error: cannot read 'noise.png' as an image: it is no image the host's image filters read (PNG, JPEG, BMP, TGA or GIF)\n";
  std::ostringstream out;
  PlayOptions options;
  options.pluginsDir = OMBRIX_TEST_PLUGINS;
  auto sink = textTrace(out);
  const Result<bool> held = playScene(*parsed, options, *sink);
  EXPECT_EQ(statusOf(held), 2);
  EXPECT_EQ(errorsOf(held), unreadable);
  const Result<FileReport> found = checkSceneFiles(*parsed);
  ASSERT_TRUE(found) << errorsOf(found);
  const FileReport& report = *found;
  std::string checked;
  for (const Diagnostic& d : report.errors) checked += formatDiagnostic(dir + "/t.scene", d) + "\n";
  EXPECT_EQ(checked, unreadable);
  std::vector<std::string> warnings;
  for (const Diagnostic& d : report.warnings) warnings.push_back(formatDiagnostic("t.scene", d, "warning"));
  const std::vector<std::string> expected = {
      "t.scene:8:33: warning: cannot load \"bad.png\" (an image): it holds text, not an image; the action will do nothing with it",
      "t.scene:9:34: warning: cannot load \"gone.png\" (looked for '" + dir +
          "/gone.png') (an image): there is no such file; the action will do nothing with it",
      "t.scene:10:55: warning: cannot load \"gone.vs\" (looked for '" + dir +
          "/gone.vs') (a shader): there is no such file; the action will do nothing with it",
  };
  EXPECT_EQ(warnings, expected);

  // A FIFO is no regular file: refused at once, never waited on, named by the setting
  // or by the action's parameter.
  ASSERT_EQ(mkfifo((dir + "/fifo.png").c_str(), 0600), 0);
  const Result<Scene> fifoSetting = parseScene("sky heaven\n    Top = \"fifo.png\"\n", dir + "/t.scene", knownTypes());
  ASSERT_FALSE(fifoSetting);
  ASSERT_EQ(fifoSetting.error().errors.size(), 1u);
  EXPECT_EQ(fifoSetting.error().errors[0].message, "cannot load \"fifo.png\": it is not a regular file");
  Played fifo;
  play("sky heaven\nat start:\n    heaven: Load Top Image from \"fifo.png\"\n", fifo, dir + "/t.scene");
  EXPECT_EQ(fifo.status, 0) << fifo.errors;
  EXPECT_NE(fifo.trace.text().find("cannot load \"fifo.png\": it is not a regular file"), std::string::npos)
      << fifo.trace.text();

  // Past the play's image budget ('image budget 1', in MiB), an editor's image stops the
  // play and an action's load gets a note, each with the size and the budget. A BMP of
  // 640 x 480 takes 1.2 MiB decoded.
  {
    std::string bmp(54, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) bmp[at + size_t(i)] = char(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, 54 + 640 * 480 * 3), put32(10, 54), put32(14, 40), put32(18, 640), put32(22, 480);
    bmp[26] = 1, bmp[28] = 24;
    bmp += std::string(640 * 480 * 3, '\x40');
    std::ofstream(dir + "/wide.bmp", std::ios::binary) << bmp;
  }
  const std::string budgetError =
      ": error: cannot read 'wide.bmp' as an image: decoded, its 640 x 480 pixels would take 1.2 MiB, past the play's image "
      "budget of 1 MiB (0 bytes held)\n";
  Played overBudget;
  play("image budget 1\nsky heaven\n    Top = \"wide.bmp\"\n", overBudget, dir + "/t.scene");
  EXPECT_EQ(overBudget.status, 2);
  EXPECT_EQ(overBudget.errors, dir + "/t.scene:3:11" + budgetError);
  Played loadOverBudget;
  play("image budget 1\nsky heaven\nat start:\n    heaven: Load Top Image from \"wide.bmp\"\n", loadOverBudget,
       dir + "/t.scene");
  EXPECT_EQ(loadOverBudget.status, 0) << loadOverBudget.errors;
  EXPECT_NE(loadOverBudget.trace.text().find(
                "note: cannot load \"wide.bmp\": decoded, its 640 x 480 pixels would take 1.2 MiB, "
                "past the play's image budget of 1 MiB"),
            std::string::npos)
      << loadOverBudget.trace.text();
  // An editor's image counts once, in the image bank, not again in the player's copy.
  Played settingThenLoad;
  play(
      "image budget 2\nsky heaven\n    Top = \"wide.bmp\"\nat start:\n    heaven: Load Bottom Image from \"wide.bmp\"\n",
      settingThenLoad, dir + "/t.scene");
  EXPECT_EQ(settingThenLoad.status, 0) << settingThenLoad.errors;
  EXPECT_NE(settingThenLoad.trace.text().find("past the play's image budget of 2 MiB (1.2 MiB held)"),
            std::string::npos)
      << settingThenLoad.trace.text();
  std::filesystem::remove_all(dir);
}

// An event that makes its object raise it again (here a collision event that changes
// the radius, which reports the collisions again) ends at the host's depth bound: the
// play stops with status 2 and names the object, the condition and the event's line.
TEST(PlayerPlay, AnEventThatRaisesItselfWithoutEndStopsThePlay) {
  Played p;
  play(
      "engine scene\n"
      "primitive probe\n"
      "    Use Collisions = on\n"
      "    Auto Add to Engine = on\n"
      "primitive left\n"
      "    Auto Add to Engine = on\n"
      "at start:\n"
      "    collisions probe = left\n"
      "on frame 1:\n"
      "    probe: Set Collision X Radius to 2\n"
      "on frame 2:\n"
      "    probe: Set Y Coordinate to 1\n"
      "when probe : Has collided with a node:\n"
      "    probe: Set Collision X Radius to probe: CollisionXRadius() + 1\n",
      p);
  EXPECT_EQ(p.status, 2);
  EXPECT_NE(
      p.errors.find("t.scene:13:1: error: \"probe : Has collided with a node\" (condition 10 of probe) is raised again "
                    "inside its own events without end"),
      std::string::npos)
      << p.errors;
  EXPECT_EQ(p.trace.text().find("frame 2"), std::string::npos) << "the play went on";
}

TEST(PlayerPlay, ParametersShowHowTheRoutineFetchedThem) {
  Played p;
  play(std::string(kObjects) +
           "on frame 1:\n"
           "    cube: Set X Coordinate to 2.75\n"
           "    cube: Set visibility to 0.9\n"  // fetched as an integer: truncated to 0
           "    cube: Set Y Coordinate to lake: WaveHeight()\n"
           "    cube: Show\n",
       p);
  ASSERT_EQ(p.status, 0) << p.errors;
  const Step* x = p.trace.find("cube: Set X Coordinate to 2.75");
  ASSERT_NE(x, nullptr) << p.trace.text();
  EXPECT_EQ(x->params, std::vector<std::string>{"2.75 as float"});
  const Step* visibility = p.trace.find("cube: Set visibility to 0");
  ASSERT_NE(visibility, nullptr) << p.trace.text();
  EXPECT_EQ(visibility->params, std::vector<std::string>{"0.9 = 0 as integer"});
  // An expression on its own runs when the routine fetches it, inside the action.
  const Step* y = p.trace.find("cube: Set Y Coordinate to 0");
  ASSERT_NE(y, nullptr) << p.trace.text();
  EXPECT_EQ(y->params, std::vector<std::string>{"lake: WaveHeight() = 0 as float"});
}

TEST(PlayerPlay, ADestroyedEngineTurnsSettersIntoStoresAndTheTraceSaysNothingWasSent) {
  Played p;
  // Frame 2 is used so that the cube was attached to the engine on the first frame and really
  // loses it here. The two expects read the values back through the object's own expressions,
  // which shows that the setters still stored them.
  play(std::string(kObjects) +
           "on frame 2:\n"
           "    destroy scene\n"
           "    cube: Set Z Coordinate to 9\n"
           "    cube: Set Cube Size: 3\n"
           "    expect cube: ZPosition() = 9\n"
           "    expect cube: CubeSize() = 3\n",
       p);
  ASSERT_EQ(p.status, 0) << p.errors << p.trace.text();
  const Step* z = p.trace.find("cube: Set Z Coordinate to 9");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(changesOf(*z), "position.z 0 -> 9\n");
  EXPECT_EQ(commandsOf(*z), "");
  EXPECT_EQ(z->notes, std::vector<std::string>{"nothing sent to an engine: its engine scene#0 was destroyed"});
  const Step* size = p.trace.find("cube: Set Cube Size: 3");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(changesOf(*size), "cubeSize 2 -> 3\n");  // shapeChanged stays: nothing is rebuilt
}

// "Why did nothing happen?": an action that stored a setting and told no engine says
// why, one that changed nothing says what its parameters asked for that could not be
// (an index past its list, an object of the wrong kind, a file that cannot be loaded),
// and a value changed on its way into the routine gets a note.
TEST(PlayerPlay, TheTraceSaysWhyAnActionSentNothingOrChangedNothing) {
  struct Case {
    const char* event;
    std::string line;
    std::vector<std::string> notes;
    std::string shown = {};  // the step's text, when the routine fetched other values
  };
  const std::string examples = OMBRIX_TEST_EXAMPLES;
  const std::string text = "\"" + examples + "/showcase.scene\"";
  // A 2-byte binary file (a cut UTF-8 sequence at its end is no text), and a GIF of 27
  // bytes whose screen claims 8192 x 8192.
  char folder[] = "/tmp/ombrix-player-notes-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string binary = "\"" + std::string(folder) + "/two.png\"";
  std::ofstream(std::string(folder) + "/two.png", std::ios::binary) << std::string("\xE2\x82", 2);
  const std::string claims = "\"" + std::string(folder) + "/claims.gif\"";
  std::ofstream(std::string(folder) + "/claims.gif", std::ios::binary)
      << std::string("GIF89a\x00\x20\x00\x20\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01", 27);
  const Case cases[] = {
      // clang-format off
    {"at start:",   "cube: Set X Coordinate to 1",
     {"nothing sent to an engine: cube is in no engine yet (Auto Add to Engine adds it on the first frame)"}},
    {"on frame 1:", "loose: Set X Coordinate to 1",          {"nothing sent to an engine: loose is in no engine"}},
    {"on frame 1:", "cube: Set X Coordinate to 1",           {}},
    // the same value again
    {"on frame 1:", "cube: Set Automatic Culling mode to 0",
     {"no setting changed: cube already holds the value given; the engine re-reads the same values"}},
    {"on frame 1:", "cube: Show",                            {"no setting changed: cube is already so; the engine re-reads the same values"}},
    // indices past their lists, objects of the wrong kind
    {"on frame 1:", "cache: Set Material 12's Type to 3",    {"material index 12: cache holds 1 material"}},
    {"on frame 1:", "cube: Load Material 5 into index 100000", {"slot index 100000: a node's material slots are numbered 0 to 4095"}},
    {"on frame 1:", "cube: Load Material -1 into index 0",
     {"-1 is no material (a cache gives -1 for a material index it does not hold)"}},
    {"on frame 1:", "cube: Add to Ombrix Engine (thing)",    {"thing is not an engine"}},
    {"on frame 1:", "heaven: Load Back Image from Surface object fixed(pictures) (image: 3)",
     {"image 3 of pictures: it holds 1 image, numbered from 0; the engine only re-reads the same values"}},
    {"on frame 1:", "heaven: Load Back Image from Surface object fixed(cube) (image: 0)",
     {"131073 is the fixed value of cube, not of a Surface object; the engine only re-reads the same values"}},
    {"on frame 1:", "loose: Load Material 5 into index 0",
     {"nothing sent to an engine: loose is in no engine: the material load is lost (a node keeps a material only while it is in an engine)"}},
    // files that cannot be loaded
    {"on frame 1:", "heaven: Load Top Image from \"missing.png\"", {"cannot load \"missing.png\": there is no such file"}},
    {"on frame 1:", "heaven: Load Top Image from " + text,   {"cannot load " + text + ": it holds text, not an image"}},
    {"on frame 1:", "heaven: Load Top Image from " + binary, {"cannot load " + binary + ": it is no image the host's image filters read (PNG, JPEG, BMP, TGA or GIF)"}},
    {"on frame 1:", "heaven: Load Top Image from " + claims, {"cannot load " + claims + ": it is damaged: its header claims 8192 x 8192 pixels, more than its 27 bytes can hold"}},
    {"on frame 1:", "heaven: Load Top Image from \"" + examples + "/images/dome.png\"", {}},
    {"on frame 1:", "cache: Load Material 0's Vertex Shader from file: \"gone.vs\"", {"cannot load \"gone.vs\": there is no such file"}},
    // values changed on the way in
    // a choice past the row's prompt: what the routine stored, nothing when it kept it
    {"on frame 1:", "cube: Set Primitive Type: 9",           {"9: the routine stored 4"}},
    {"on frame 1:", "cube: Set Primitive Type: 6",           {"6: the routine stored 4"}},
    {"on frame 1:", "cube: Set Primitive Type: 4",           {}},
    {"on frame 1:", "cube: Set visibility to 7",
     {"no setting changed: cube already holds the value given; the engine re-reads the same values"}},
    {"on frame 1:", "cube: Hide",                            {}},
    {"on frame 1:", "cube: Set Automatic Culling mode to 4294967296",
     {"4294967296 does not fit in a 32-bit integer: the routine gets 2147483647"}, "cube: Set Automatic Culling mode to 2147483647"},
    {"on frame 1:", "cube: Set X Coordinate to 1e38 * 10",   {"1e+39 is past the largest float: the routine gets inf"},
     "cube: Set X Coordinate to inf"},
      // clang-format on
  };
  const std::string objects = std::string(kObjects) +
                              "materials cache\n    material \"m\"\n"
                              "sky heaven\n    Auto Add to Engine = on\n"
                              "surface pictures\n    image \"" +
                              examples +
                              "/images/dome.png\"\n"
                              "object thing\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Played p;
    play(objects + c.event + "\n    " + c.line + "\n", p);
    ASSERT_EQ(p.status, 0) << p.errors;
    const Step* step = p.trace.find(c.shown.empty() ? c.line : c.shown);
    ASSERT_NE(step, nullptr) << p.trace.text();
    EXPECT_EQ(step->notes, c.notes) << p.trace.text();
  }
  std::filesystem::remove_all(folder);
}

// Plays the scene, whose expects must hold, and compares the notes of its step `line`.
void expectNotes(const std::string& scene, const std::string& line, const std::vector<std::string>& notes,
                 const std::string& file = "t.scene") {
  Played p;
  play(scene, p, file);
  EXPECT_EQ(p.status, 0) << p.errors << p.trace.text();
  const Step* step = p.trace.find(line);
  ASSERT_NE(step, nullptr) << p.trace.text();
  EXPECT_EQ(step->notes, notes) << p.trace.text();
}

// What the contract makes true but nobody could guess, said where it happens: the stack
// index of "Remove from ... stack at" names a place, whoever's it is, while the camera
// that asks leaves the scene; its places left in the stack are not drawn. Each case
// checks what the engine really did with its own expects.
TEST(PlayerPlay, TheTraceSaysWhoseCameraStackPlaceARemovalTook) {
  struct Case {
    std::string before;  // the stack, as added at start
    const char* line;
    std::vector<std::string> notes;
    std::string after;  // expects of the stack the engine keeps
  };
  const std::string stack = "(fixed(scene)) stack\n";
  const std::string blank =
      "a's place at 0 is not drawn: a has no node since it was removed (any setter brings it back)";
  const Case cases[] = {
      // clang-format off
    {"a b", "a: Remove from Ombrix Engine (scene) stack at 1", {"index 1 is b's place, not a's: b leaves the stack", blank},
     "expect not b : Added to Ombrix Engine " + stack + "expect a : Added to Ombrix Engine " + stack +
         "expect a: CameraEngineStackIndicies$(fixed(scene)) = \"\"\n"
         "a: Set X Coordinate to 1\n"
         "expect a: CameraEngineStackIndicies$(fixed(scene)) = \"0\"\n"},
    {"a b b", "a: Remove from Ombrix Engine (scene) stack at 1",
     {"index 1 is b's place, not a's: b leaves that place and keeps its place at 1", blank},
     "expect b: CameraEngineStackIndicies$(fixed(scene)) = \"1\"\n"},
    {"a a", "a: Remove from Ombrix Engine (scene) stack at 1", {blank},
     "expect a : Added to Ombrix Engine " + stack + "expect a: CameraEngineStackIndicies$(fixed(scene)) = \"\"\n"},
    {"a", "a: Remove from Ombrix Engine (scene) stack at 5", {"index 5 is past the stack (1 place): no place leaves it", blank},
     "expect a : Added to Ombrix Engine " + stack},
    {"a b", "a: Remove from Ombrix Engine (scene) stack at 0", {},
     "expect not a : Added to Ombrix Engine " + stack + "expect b: CameraEngineStackIndicies$(fixed(scene)) = \"0\"\n"},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + ": " + c.line);
    std::string scene = "engine scene\ncamera a\ncamera b\nat start:\n";
    for (const char name : c.before)
      if (name != ' ') scene += std::string("    ") + name + ": Add to Ombrix Engine (scene) stack\n";
    std::string expects;
    std::istringstream lines(c.after);
    for (std::string l; std::getline(lines, l);) expects += "    " + l + "\n";
    expectNotes(scene + "on frame 1:\n    " + c.line + "\n" + expects, c.line, c.notes);
  }
}

// Auto-add puts a node into every engine, and the node follows the last: said once.
TEST(PlayerPlay, ANodeInTwoEnginesIsNotedOnceWithTheEngineItFollows) {
  Played p;
  play(
      "engine north\nengine south\nprimitive cube\n    Auto Add to Engine = on\n"
      "on frame 1:\n"
      "    cube: Set X Coordinate to 3\n"
      "    expect not cube : Added to Ombrix Engine (fixed(north))\n"
      "    expect cube : Added to Ombrix Engine (fixed(south))\n"
      "on frame 2:\n"
      "    cube: Set X Coordinate to 4\n",
      p);
  EXPECT_EQ(p.status, 0) << p.errors << p.trace.text();
  std::vector<std::string> notes;
  for (const Capture::Seen& s : p.trace.steps)
    for (const std::string& n : s.step->notes)
      if (n.find(" is in ") != std::string::npos) notes.push_back(s.phase + ": " + n);
  EXPECT_EQ(notes, std::vector<std::string>{"frame 1: cube is in north and south; only south follows its changes"});
  const Step* x = p.trace.find("cube: Set X Coordinate to 3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(commandsOf(*x), "UpdatePrimitive cube#2 position.x=3\n");  // to south only
}

// What an action did that its changes do not tell, each case with the engine's answer
// or the object's state after it: a parent that is no node, a field of view the engine
// does not draw with, a texture load into a render-target slot.
TEST(PlayerPlay, TheTraceSaysWhatAnActionDidThatItsChangesDoNotTell) {
  struct Case {
    const char* line;
    std::vector<std::string> notes;
    const char* expect;
  };
  const Case cases[] = {
      // clang-format off
    {"cube: Set Parent Node to 12345", {"12345 is the fixed value of no node: the engine takes no parent"},
     "expect not cube : Has Parent Node"},
    {"cube: Set Parent Node to fixed(heavens)",
     {"heavens is a sky, no node: it has no position to hang a node under, and the engine takes no parent"},
     "expect cube: ParentNode() = 0"},
    {"cube: Set Parent Node to fixed(cache)",
     {"cache is not a node (a camera, a primitive or a water): the engine takes no parent"}, "expect cube: ParentNode() = 0"},
    {"cube: Set Parent Node to fixed(ball)", {}, "expect cube: ParentNode() = fixed(ball)"},
    {"wide: Set Field of View to 180",
     {"a field of view of 180 degrees is no view the engine draws (it takes more than 0 and less than 180 degrees): it draws with 72 degrees"},
     "expect wide: ProjectionMatrix$() = cam: ProjectionMatrix$()"},
    {"wide: Set Field of View to -72",
     {"a field of view of -72 degrees is no view the engine draws (it takes more than 0 and less than 180 degrees): it draws with 72 degrees"},
     "expect wide: ProjectionMatrix$() = cam: ProjectionMatrix$()"},
    {"wide: Set Field of View to 0",
     {"a field of view of 0 degrees is no view the engine draws (it takes more than 0 and less than 180 degrees): it draws with 72 degrees"},
     "expect wide: ProjectionMatrix$() = cam: ProjectionMatrix$()"},
    {"wide: Set Field of View to 90", {}, "expect wide: ProjectionMatrix$() <> cam: ProjectionMatrix$()"},
    {"cache: Load Material 0's Second Texture from \"images/checker.png\" (using fixed(scene))",
     {"material 0's second texture is a render target: nothing was loaded (a render target takes no image)"},
     "expect cache: SecondTWidth(0) = 0"},
    {"cache: Load Material 0's First Texture from \"images/checker.png\" (using fixed(scene))", {},
     "expect cache: FirstTWidth(0) > 0"},
      // clang-format on
  };
  const std::string objects =
      "engine scene\n"
      "materials cache\n    material \"m\"\n        2nd Texture / Render Target = on\n"
      "sky heavens\n    Auto Add to Engine = on\n"
      "primitive cube\n    Auto Add to Engine = on\n"
      "primitive ball\n    Auto Add to Engine = on\n"
      "camera cam\n    Auto Add to Engine = on\n"
      "camera wide\n    Auto Add to Engine = on\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    expectNotes(objects + "on frame 1:\n    " + c.line + "\n    " + c.expect + "\n", c.line, c.notes,
                std::string(OMBRIX_TEST_EXAMPLES) + "/t.scene");
  }
}

TEST(PlayerPlay, RaisedConditionsRunTheirEventsInsideTheActionThatRaisedThem) {
  Played p;
  play(
      "engine scene\n"
      "primitive cube\n"
      "    Auto Add to Engine = on\n"
      "    Use Collisions = on\n"
      "primitive a\n"
      "    Auto Add to Engine = on\n"
      "primitive b\n"
      "    Auto Add to Engine = on\n"
      "on frame 1:\n"
      "    collisions cube = a, b\n"
      "    cube: Set Collision X Radius to 2\n"
      "when cube : Has collided with a node:\n"
      "    cube: Set Y Coordinate to cube: FVLastCollision()\n",
      p);
  ASSERT_EQ(p.status, 0) << p.errors;
  const Step* radius = p.trace.find("cube: Set Collision X Radius to 2");
  ASSERT_NE(radius, nullptr) << p.trace.text();
  std::vector<std::string> order;
  for (const Item& i : radius->items) {
    if (i.command) order.push_back(i.command->name);
    if (i.raised) {
      order.push_back("raised " + std::to_string(i.raised->condition));
      for (const Step& s : i.raised->steps)
        if (s.ace == AceKind::Action) order.push_back(s.params.at(0));
    }
  }
  // One pair of conditions per collision, each event naming the partner of its collision.
  const std::vector<std::string> expected = {
      "GetAbsolutePosition",
      "CheckCollisions",
      "raised 10",
      "cube: FVLastCollision() = 196610 as float",
      "raised 12",
      "raised 10",
      "cube: FVLastCollision() = 262147 as float",
      "raised 12",
  };
  EXPECT_EQ(order, expected) << p.trace.text();
}

// A step lists what changed outside the events it raised: what the routine or the
// engine's callback that raised them writes between two raised conditions is the step's,
// what the events' own steps change is theirs only. The action reports scripted
// collisions; the engine calls s0 back in the second frame's handlers for the two
// spheres it touches.
TEST(PlayerPlay, WhatARoutineWritesBetweenItsRaisedConditionsIsItsStepsAlone) {
  Played p;
  play(
      "frames 2\n"
      "engine scene\n"
      "primitive cube\n    Auto Add to Engine = on\n    Use Collisions = on\n"
      "primitive a\n    Auto Add to Engine = on\n"
      "primitive b\n    Auto Add to Engine = on\n"
      "primitive s0\n    Primitive Type = Sphere\n    Radius = 0.5\n    Use Collisions = on\n"
      "    Radius X = 1\n    Radius Y = 1\n    Radius Z = 1\n    Auto Add to Engine = on\n    Position X = 100\n"
      "primitive s1\n    Primitive Type = Sphere\n    Radius = 0.5\n    Auto Add to Engine = on\n    Position X = 100.5\n"
      "primitive s2\n    Primitive Type = Sphere\n    Radius = 0.5\n    Auto Add to Engine = on\n    Position X = 99.5\n"
      "on frame 1:\n"
      "    collisions cube = a, b\n"
      "    cube: Set Collision X Radius to 2\n"
      "when cube : Has collided with a node:\n"
      "    cube: Set Y Coordinate to 1\n"
      "when s0 : Has collided with a node:\n"
      "    s0: Set Z Coordinate to s0: FVLastCollision()\n",
      p);
  ASSERT_EQ(p.status, 0) << p.errors;
  std::vector<const Step*> handlers;
  for (const Capture::Seen& s : p.trace.steps)
    if (s.step->kind == Step::Kind::Handlers && s.phase == "frame 2") handlers.push_back(s.step);
  ASSERT_FALSE(handlers.empty()) << p.trace.text();
  const Step* radius = p.trace.find("cube: Set Collision X Radius to 2");
  ASSERT_NE(radius, nullptr) << p.trace.text();
  auto withoutAddresses = [](std::string text) {
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 1))
      text.replace(at, 10, "ADDRESS");
    return text;
  };
  struct Case {
    const Step* step;
    std::string changes;
  } cases[] = {
      {radius,
       "chainEngine 0 -> 1\ncollisionRadius.x 0 -> 2\notherNode 0 -> the node of a#2\nnext 0 -> ADDRESS\n"
       "collisionIndex 0 -> 1\n"},
      {handlers[0],
       "s0#4: chainEngine 0 -> 1\ns0#4: location.x 0 -> 100\ns0#4: intersection.x 0 -> 99.42265\n"
       "s0#4: intersection.y 0 -> -0.57735026\ns0#4: intersection.z 0 -> -0.57735026\n"
       "s0#4: targetLocation.x 0 -> 100.57735\ns0#4: targetLocation.y 0 -> 0.57735026\n"
       "s0#4: targetLocation.z 0 -> 0.57735026\ns0#4: otherNode 0 -> the node of s2#6\n"
       "s0#4: next 0 -> ADDRESS\ns0#4: collisionIndex 0 -> 1\n"},
      {p.trace.find("cube: Set Y Coordinate to 1"), "position.y 0 -> 1\n"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.step, nullptr) << p.trace.text();
    SCOPED_TRACE(c.step->text);
    EXPECT_EQ(withoutAddresses(changesOf(*c.step)), c.changes) << p.trace.text();
  }
}

TEST(PlayerPlay, FailedExpectsEndThePlayWithStatusOneAndSayWhereAndWhat) {
  Played p;
  play(std::string(kObjects) +
           "at start:\n"
           "    cube: Set X Coordinate to 1\n"
           "on frame 2:\n"
           "    expect cube: XPosition() = 2\n"
           "    expect not cube : Is visible\n"
           "    expect cube : Is visible\n",
       p);
  EXPECT_EQ(p.status, 1);
  ASSERT_EQ(p.trace.failures_.size(), 2u);
  EXPECT_EQ(p.trace.failures_[0], "t.scene:11:5: error: expect cube: XPosition() = 2 does not hold: got 1 (frame 2)");
  EXPECT_EQ(p.trace.failures_[1],
            "t.scene:12:5: error: expect not cube : Is visible does not hold: the condition is true (frame 2)");
  EXPECT_NE(p.trace.diagnostics().find("t.scene:11:5: error: expect cube: XPosition() = 2 does not hold"),
            std::string::npos)
      << p.trace.diagnostics();
  EXPECT_NE(p.trace.diagnostics().find("1 of 3 expects held, 2 failed"), std::string::npos) << p.trace.diagnostics();
}

TEST(PlayerPlay, TheFinalStateNamesEveryFieldOfTheRunDataTable) {
  Played p;
  play(std::string(kObjects) + "at start:\n    cube: Set Automatic Culling mode to 2\n", p);
  ASSERT_EQ(p.status, 0);
  // One entry for each declared object, in the order of declaration, so index 1 is the cube and
  // index 0 the engine.
  ASSERT_EQ(p.trace.final_.size(), 4u);
  const FinalObject& cube = p.trace.final_[1];
  EXPECT_EQ(cube.name, "cube#1");
  // Gives "missing" for an unknown name, so a field absent from the table fails the comparison
  // with a readable text.
  auto value = [&](const std::string& name) {
    for (const FieldValue& f : cube.fields)
      if (f.name == name) return f.value;
    return std::string("missing");
  };
  EXPECT_EQ(value("culling"), "2");
  EXPECT_EQ(value("cubeSize"), "2");
  EXPECT_EQ(value("engine"), "scene#0");
  EXPECT_EQ(value("scale"), "(1, 1, 1)");  // a node starts at scale 1
  // The engine's first field lists its nodes with the number of updates they got. The primitive
  // loose is not in it, and the culling set at start adds no update, since the cube was not in the
  // engine yet.
  EXPECT_EQ(p.trace.final_[0].fields.at(0).value, "cube#1 (1 updates), lake#3 (1 updates)");
  // The text lists the fields that are not zero: an array of zeros is counted, not shown.
  const std::string text = p.trace.text();
  // Cut down to the part after the heading, so that a change printed earlier in the trace cannot
  // be mistaken for a field of the final state.
  const std::string finalPart = text.substr(text.find("final state"));
  int zeroArrays = 0;
  // An array is told by the "[" its value starts with. The search text includes the indent and " =
  // ", so it matches a whole field name and not the tail of a longer one.
  for (const FieldValue& f : cube.fields)
    if (f.zero && f.value.rfind("[", 0) == 0) {
      ++zeroArrays;
      EXPECT_EQ(finalPart.find("      " + f.name + " = "), std::string::npos) << f.name;
    }
  // Without this the loop above would also pass if the cube had no array of zeros at all, and
  // nothing would have been checked.
  EXPECT_GT(zeroArrays, 0);
}

// The JSON trace is UTF-8: texts of any script go in as written, a byte that is no
// UTF-8 as the replacement character U+FFFD.
// The play's --json document and its exit status.
std::string jsonOf(const std::string& scene, int& status) {
  const Result<Scene> parsed = parseScene(scene, "t.scene", knownTypes());
  EXPECT_TRUE(parsed) << errorsOf(parsed);
  if (!parsed) return {};
  std::ostringstream out;
  PlayOptions options;
  options.pluginsDir = OMBRIX_TEST_PLUGINS;
  JsonTrace sink(out, "t.scene", {});
  status = statusOf(playScene(*parsed, options, sink));
  return out.str();
}

TEST(PlayerPlay, TheJsonTraceKeepsTextsAsWritten) {
  int status = -1;
  const std::string json =
      jsonOf("materials cache\nat start:\n    cache: Add New Material (\"gr\xc3\xbcn \xff\")\n", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(json.find("\"cache: Add New Material (\\\"gr\xc3\xbcn \xef\xbf\xbd\\\")\""), std::string::npos) << json;
}

// Texts show as a scene writes them: in double quotes with \" and \\ where needed, any
// script as written (in the changes, the final state and --json alike), and a failed
// expect between two texts that look alike says where they part.
TEST(PlayerPlay, TextsShowAsTheSceneWritesThemAndAFailedExpectSaysWhereTheyDiffer) {
  const std::string scene =
      "materials cache\n"
      "    material \"say \\\"hi\\\"\"\n"
      "    material \"b\"\n"
      "at start:\n"
      "    expect cache: MaterialsIndex(\"say \\\"hi\\\"\") = 0\n"
      "    cache: Set Material 1's Name to \"gr\xc3\xbcn\"\n"
      "    expect cache: MaterialsName$(0) = \"say \\\"hi\\\" \"\n"
      "    expect cache: MaterialsName$(1) = \"gru\xcc\x88n\"\n";
  Played p;
  play(scene, p);
  EXPECT_EQ(p.status, 1) << p.errors << p.trace.text();
  const std::vector<std::string> failures = {
      "t.scene:7:5: error: expect cache: MaterialsName$(0) = \"say \\\"hi\\\" \" does not hold: got \"say \\\"hi\\\"\"; "
      "they differ at character 9: the text ends where ' ' (U+0020) is expected",
      "t.scene:8:5: error: expect cache: MaterialsName$(1) = \"gru\xcc\x88n\" does not hold: got \"gr\xc3\xbcn\"; "
      "they differ at character 3: '\xc3\xbc' (U+00FC) where 'u' (U+0075) is expected",
  };
  EXPECT_EQ(p.trace.failures_, failures);
  const Step* rename = p.trace.find("cache: Set Material 1's Name to \"gr\xc3\xbcn\"");
  ASSERT_NE(rename, nullptr) << p.trace.text();
  EXPECT_EQ(changesOf(*rename), "material 1: name \"b\" -> \"gr\xc3\xbcn\"\n");
  const std::string text = p.trace.text();
  EXPECT_NE(text.find("material 0: name = \"say \\\"hi\\\"\"\n"), std::string::npos) << text;

  // In --json a text is the text itself.
  int status = -1;
  const std::string json = jsonOf(scene, status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(json.find(R"("material 0: name":"say \"hi\"")"), std::string::npos) << json;
  EXPECT_NE(json.find("{\"field\":\"material 1: name\",\"before\":\"b\",\"after\":\"gr\xc3\xbcn\"}"), std::string::npos)
      << json;
  // A file an action cannot load is named as the scene writes it and as it was looked for.
  char folder[] = "/tmp/ombrix-player-texts-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/t.scene";
  const std::string load =
      "engine scene\nsky heaven\n    Auto Add to Engine = on\non frame 1:\n"
      "    heaven: Load Top Image from \"images\\top.png\"\n";
  const Result<Scene> loading = parseScene(load, file, knownTypes());
  ASSERT_TRUE(loading) << errorsOf(loading);
  Played l;
  play(load, l, file);
  std::filesystem::remove_all(folder);
  const Step* step = l.trace.find("heaven: Load Top Image from \"images\\top.png\"");
  ASSERT_NE(step, nullptr) << l.trace.text();
  const std::string lookedFor = loading->events.at(0).body.at(0).call.args.at(0).value->text;
  EXPECT_NE(lookedFor.find("images\\top.png"), std::string::npos) << lookedFor;  // the backslash is no escape
  EXPECT_EQ(step->notes, std::vector<std::string>{"cannot load \"images\\top.png\" (looked for " +
                                                  player::quoted(lookedFor) + "): there is no such file"});
}

// No object goes missing: a scene of 200 objects has 200 in its play, each created,
// each attached by the first frame and each in the final state.
TEST(PlayerPlay, EveryObjectOfALargeScenePlays) {
  std::string scene = "engine scene\n";
  for (int i = 1; i < 200; ++i)
    scene += "primitive p" + std::to_string(i) + "\n    Auto Add to Engine = on\n    Visible = on\n";
  scene += "on frame 1:\n    expect p199 : Is visible\n";
  Played p;
  play(scene, p);
  EXPECT_EQ(p.status, 0) << p.errors;
  ASSERT_EQ(p.trace.final_.size(), 200u);
  EXPECT_EQ(p.trace.final_[199].name, "p199#199");
  EXPECT_FALSE(p.trace.final_[199].destroyed);
  EXPECT_NE(p.trace.final_[0].fields.at(0).value.find("p199#199 (1 updates)"), std::string::npos);
}

// A setting a scene leaves out starts where the editor starts it (documented values),
// and a node starts visible at scale 1; everything else starts at 0.
TEST(PlayerPlay, ObjectsStartFromTheEditorsInitialValues) {
  Played p;
  // The scene has no engine and sets nothing but the sky's type, so the values in the final state
  // are the starting ones.
  play("primitive ball\nwater lake\ncamera eye\nsky heavens\n    Type = Skydome\n", p);
  ASSERT_EQ(p.status, 0) << p.errors;
  // The object is an index in order of declaration: 0 ball, 1 lake, 2 eye, 3 heavens. The camera's
  // 1.2566371 is 72 degrees in radians and 1.3333334 is 4 / 3 as a float.
  struct Case {
    size_t object;
    const char* field;
    const char* value;
  } cases[] = {
      // clang-format off
    {0, "scale", "(1, 1, 1)"},       {0, "visible", "1"},           {0, "sphereRadius", "0"},
    {1, "scale", "(1, 1, 1)"},       {1, "visible", "1"},
    {2, "fieldOfView", "1.2566371"}, {2, "aspectRatio", "1.3333334"}, {2, "nearPlane", "1"}, {2, "farPlane", "2000"},
    {2, "visible", "1"},             {2, "scale", "(1, 1, 1)"},
    {3, "horizontalResolution", "16"}, {3, "verticalResolution", "8"}, {3, "textureHeight", "0.9"},
    {3, "spherePart", "1"},          {3, "visible", "1"},           {3, "scale", "(1, 1, 1)"}, {3, "radius", "0"},
      // clang-format on
  };
  ASSERT_EQ(p.trace.final_.size(), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Stays "missing" if the table has no such field, so a renamed field fails here instead of
    // passing as zero.
    std::string value = "missing";
    for (const FieldValue& f : p.trace.final_[c.object].fields)
      if (f.name == c.field) value = f.value;
    EXPECT_EQ(value, c.value) << p.trace.final_[c.object].name;
  }
}

// Settings that leave an object nothing to draw are warned of, at the line that set them
// (or at the declaration when the object starts so), also by --check.
// Each warning names the setting, its line and value, why it is suspicious and what was
// probably meant; a 'quiet KIND' line silences its kind (listed apart).
TEST(PlayerPlay, SettingsThatMakeAnObjectUndrawableOrAreMistypedAreWarnedOf) {
  constexpr const char* kUp = "    Up Vector Position Y = 1\n";
  constexpr const char* kLake = "water lake\n    Tile Count X = 4\n    Tile Count Y = 4\n";
  // Material 0 has a texture stored in the editor, material 1 none.
  const std::string kTextured = "materials cache\n    material \"stone\"\n        1st Texture = \"" +
                                std::string(OMBRIX_TEST_EXAMPLES) + "/images/checker.png\"\n    material \"plain\"\n";
  struct Case {
    std::string scene;
    std::vector<std::string> warnings;
    std::vector<std::string> silenced = {};
  } cases[] = {
      {"primitive ball\n    Visible = off\n",
       {"t.scene:2:5: warning: 'ball' is not visible (Visible = off): nothing of it is drawn"}},
      {"water lake\n    Scale Y = 0\n    Tile Count X = 2\n    Tile Count Y = 2\n",
       {"t.scene:2:5: warning: 'lake' has scale 0 (Scale Y = 0): it has no size to draw"}},
      {"primitive ball\n    Primitive Type = Sphere\n",
       {"t.scene:1:1: warning: 'ball' is a sphere of radius 0 (Radius = 0 world units): it has no size to draw"}},
      {std::string("camera eye\n    Near Clipping Plane = 2000\n") + kUp,
       {"t.scene:2:5: warning: 'eye' has Near Clipping Plane 2000 world units and Far Clipping Plane 2000 world units: nothing lies between them to draw"}},
      // The unit after 1 is the singular one.
      {std::string("camera eye\n    Far Clipping Plane = 0.5\n") + kUp,
       {"t.scene:1:1: warning: 'eye' has Near Clipping Plane 1 world unit and Far Clipping Plane 0.5 world units: nothing lies between them to draw"}},
      {std::string("camera eye\n    Visible/Render = off\n") + kUp + "sky s\n    Visible = off\n",
       {"t.scene:2:5: warning: 'eye' is not visible (Visible/Render = off): nothing of it is drawn",
        "t.scene:5:5: warning: 's' is not visible (Visible = off): nothing of it is drawn"}},
      // degrees typed into the radians field, and a view of nothing
      {std::string("camera eye\n") + kUp + "    Field of View = 60\n",
       {"t.scene:3:5: warning: 'eye' has a Field of View of 60 radians (Field of View = 60), half a turn or more, which no "
        "camera sees: did you mean 60 degrees = 1.0471976?"}},
      {std::string("camera eye\n") + kUp + "    Field of View = -1\n",
       {"t.scene:3:5: warning: 'eye' has a Field of View of -1 radians (Field of View = -1): a camera sees nothing through a "
        "view of 0 or less; did you mean 72 degrees = 1.2566371, the editor's?"}},
      // an up vector the camera cannot use: none (the player starts it at 0, 0, 0), or along the view
      {"camera eye\n",
       {"t.scene:1:1: warning: 'eye' has the up vector 0, 0, 0 (Up Vector Position X, Y, Z): a camera needs a direction that "
        "is up in its picture; did you mean 0, 1, 0?"}},
      {"camera eye\n    Target Z = 5\n    Up Vector Position Z = -2\n",
       {"t.scene:3:5: warning: 'eye' has the up vector 0, 0, -2, which lies along its view (from 0, 0, 0 to its target 0, 0, 5): "
        "its picture has no up; did you mean 0, 1, 0?"}},
      {std::string("camera eye size 320 x 320\n") + kUp,
       {"t.scene:1:1: warning: 'eye' has Aspect Ratio = 1.3333334, which differs from its 320 x 320 rectangle's 1: its picture "
        "is stretched; did you mean 1?"}},
      {std::string("camera eye size 320 x 240\n") + kUp, {}},
      {std::string("camera eye\n") + kUp + "    Near Clipping Plane = 0\n",
       {"t.scene:3:5: warning: 'eye' has Near Clipping Plane = 0 world units: the near plane must lie before the camera; did "
        "you mean 1 world unit, the editor's?"}},
      // a colour the vertex colours replace
      {"materials cache\n    material \"m\"\n        Diffuse Colour = 0x808080\n",
       {"t.scene:3:9: warning: 'cache' material 0 has a Diffuse Colour, but its vertex colours replace the diffuse colour "
        "(Vertex Colour Material = Diffuse), so the colour never shows; did you mean Vertex Colour Material = None?"}},
      {"materials cache\n    material \"m\"\n        Diffuse Colour = 0x808080\n        Vertex Colour Material = None\n",
       {}},
      // objects that can never show
      {"water lake\n    Tile Count X = 4\n",
       {"t.scene:1:1: warning: 'lake' has Tile Count Y = 0 tiles: a water surface of no tiles has nothing to draw; did you mean "
        "Tile Count Y = 1 or more?"}},
      // a dome of no radius (only the editor sets it, and a new sky's is 0)
      {"sky s\n    Type = Skydome\n",
       {"t.scene:1:1: warning: 's' is a sky dome of radius 0 (Radius = 0 world units): the engine draws no dome of no size; "
        "did you mean Radius = 1000? (the engine draws the dome around the camera whatever its radius)"}},
      {"sky s\n    Type = Skydome\n    Radius = 500\n", {}},
      // a texture repeated 0 times, on a grid the scene gives a material that may carry one
      {std::string(kLake) + kTextured + "on frame 1:\n    lake: Load Material cache: GetMaterial(0)\n",
       {"t.scene:1:1: warning: 'lake' has Texture Repeat Count X and Y = 0 times and the scene gives it a material that may "
        "have a texture: a texture repeated 0 times shows one texel's colour all over; did you mean Texture Repeat Count X = 1 "
        "and Y = 1?"}},
      // a handle the player cannot follow; a plane, with one axis given
      {std::string(kLake) + "    Texture Repeat Count Y = 3\n" + kTextured +
           "on frame 1:\n    lake: Load Material frame\n",
       {"t.scene:1:1: warning: 'lake' has Texture Repeat Count X = 0 times and the scene gives it a material that may have a "
        "texture: a texture repeated 0 times shows one texel's colour all over; did you mean Texture Repeat Count X = 1?"}},
      {"primitive floor\n    Primitive Type = Plane\n    Tile Size X = 1\n    Tile Size Y = 1\n    Texture Repeat Count X = 2\n" +
           kTextured + "on frame 1:\n    floor: Load Material cache: GetMaterial(0) into index 0\n",
       {"t.scene:1:1: warning: 'floor' has Texture Repeat Count Y = 0 times and the scene gives it a material that may have a "
        "texture: a texture repeated 0 times shows one texel's colour all over; did you mean Texture Repeat Count Y = 1?"}},
      // no material, one without a texture, one the cache does not hold, or the repeat given
      {std::string(kLake) + kTextured, {}},
      {std::string(kLake) + kTextured + "on frame 1:\n    lake: Load Material cache: GetMaterial(1)\n", {}},
      {std::string(kLake) + kTextured + "on frame 1:\n    lake: Load Material cache: GetMaterial(7)\n", {}},
      {std::string(kLake) + kTextured +
           "on frame 1:\n    lake: Load Material cache: GetMaterial(1)\n"
           "    cache: Copy Material from 1 to 0\n",
       {}},
      // a textured material copied at run time onto the one the water takes
      {std::string(kLake) + kTextured +
           "on frame 1:\n    lake: Load Material cache: GetMaterial(1)\n"
           "    cache: Copy Material from 0 to 1\n",
       {"t.scene:1:1: warning: 'lake' has Texture Repeat Count X and Y = 0 times and the scene gives it a material that may "
        "have a texture: a texture repeated 0 times shows one texel's colour all over; did you mean Texture Repeat Count X = 1 "
        "and Y = 1?"}},
      {std::string(kLake) + "    Texture Repeat Count X = 2\n    Texture Repeat Count Y = 2\n" + kTextured +
           "on frame 1:\n    lake: Load Material cache: GetMaterial(0)\n",
       {}},
      {"engine scene\nprimitive ball\n",
       {"t.scene:2:1: warning: 'ball' is visible but never joins an engine: its Auto Add to Engine is off and no event line "
        "adds it; did you mean Auto Add to Engine = on?"}},
      {"engine scene\nprimitive ball\non frame 1:\n    ball: Add to Ombrix Engine (scene)\n", {}},
      // silenced, and told apart
      {std::string("quiet fov\ncamera eye\n") + kUp + "    Field of View = 60\n",
       {},
       {"t.scene:4:5: warning: 'eye' has a Field of View of 60 radians (Field of View = 60), half a turn or more, which no "
        "camera sees: did you mean 60 degrees = 1.0471976?"}},
      {std::string("primitive ball\n    Primitive Type = Sphere\n    Radius = 1\ncamera eye\n") + kUp +
           "sky s\nwater lake\n    Tile Count X = 1\n    Tile Count Y = 1\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const Result<Scene> parsed = parseScene(c.scene, "t.scene", knownTypes());
    ASSERT_TRUE(parsed) << errorsOf(parsed);
    std::vector<std::string> warnings, silenced;
    std::vector<Diagnostic> quiet;
    for (const Diagnostic& d : sceneWarnings(*parsed, 1, false, &quiet))
      warnings.push_back(formatDiagnostic("t.scene", d, "warning"));
    for (const Diagnostic& d : quiet) silenced.push_back(formatDiagnostic("t.scene", d, "warning"));
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(silenced, c.silenced);
  }
  // Pictures asked of an engine when the scene has no camera.
  const Result<Scene> blind =
      parseScene("engine scene\nprimitive ball\n    Auto Add to Engine = on\n", "t.scene", knownTypes());
  ASSERT_TRUE(blind) << errorsOf(blind);
  EXPECT_TRUE(sceneWarnings(*blind, 1).empty());
  const std::vector<Diagnostic> drawn = sceneWarnings(*blind, 1, true);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(
      formatDiagnostic("t.scene", drawn[0], "warning"),
      "t.scene:1:1: warning: 'scene' is asked for pictures, but the scene has no camera: an engine draws only through "
      "the cameras of its stack; did you mean to add a camera with Auto Add to Engine = on?");
  // A kind no warning has is an error that lists them.
  const Result<Scene> unknown = parseScene("quiet loud\n", "t.scene", knownTypes());
  ASSERT_FALSE(unknown);
  ASSERT_EQ(unknown.error().errors.size(), 1u);
  EXPECT_NE(unknown.error().errors[0].message.find("unknown kind of warning 'loud'; 'quiet' takes one of 'visible', "),
            std::string::npos);
}

// An event of a triggered condition that nothing in the scene can raise is warned of, as
// one after the last frame is: only an engine raises them, collisions only while a node's
// "Use Collisions" is on.
TEST(PlayerPlay, EventsOfConditionsNothingRaisesAreWarnedOf) {
  const std::string when = "when cube : Has collided with a node:\n    cube: Hide\n";
  struct Case {
    std::string scene;
    std::vector<std::string> warnings;
  } cases[] = {
      {"primitive cube\n" + when,
       {"t.scene:2:1: warning: 'when cube : Has collided with a node:' never runs: the scene has no engine, and only an engine makes cube raise it"}},
      {"engine scene\nprimitive cube\n" + when + "quiet engine\n",
       {"t.scene:3:1: warning: 'when cube : Has collided with a node:' never runs: cube's \"Use Collisions\" is never on, and only a node with collisions on raises it"}},
      {"materials cache\nwhen cache : On Set Shader Constants for Material 0:\n    cache: Remove Material 0\n",
       {"t.scene:2:1: warning: 'when cache : On Set Shader Constants for Material 0:' never runs: the scene has no engine, and only an engine makes cache raise it"}},
      {"engine scene\nprimitive cube\n    Use Collisions = on\n" + when + "quiet engine\n", {}},
      {"engine scene\nprimitive cube\non frame 2:\n    cube: Use Collisions: On\n" + when + "quiet engine\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const Result<Scene> parsed = parseScene(c.scene, "t.scene", knownTypes());
    ASSERT_TRUE(parsed) << errorsOf(parsed);
    std::vector<std::string> warnings;
    for (const Diagnostic& d : sceneWarnings(*parsed, 2)) warnings.push_back(formatDiagnostic("t.scene", d, "warning"));
    EXPECT_EQ(warnings, c.warnings);
  }
}

// The trace speaks of what the author wrote: materials by their position, name and
// cache, fixed values as objects, colours as #RRGGBB (the host keeps red in the low
// byte), texts as texts, no node handles; what a raised event changes is listed under
// the event's step, after the commands of the call that raised it.
TEST(PlayerPlay, TheTraceNamesValuesInTheAuthorsTerms) {
  Played p;
  play(
      "engine scene\n"
      "materials cache\n    material \"checker\"\n"
      "primitive cube\n    Auto Add to Engine = on\n    Use Collisions = on\n"
      "primitive other\n    Auto Add to Engine = on\n"
      "water lake\n    Auto Add to Engine = on\n"
      "on frame 1:\n"
      "    cube: Load Material cache: GetMaterial(0) into index 0\n"
      "    lake: Load Material cache: GetMaterial(0)\n"
      "    cube: Set Parent Node to fixed(lake)\n"
      "    cache: Set Material 0's Diffuse Colour to 0x0000FF\n"
      "    cache: Load Material 0's Shader from string (Vertex: \"float4 vs()\", Pixel: \"ps\")\n"
      "    collisions cube = other\n"
      "    cube: Set Collision X Radius to 2\n"
      "when cube : Has collided with a node:\n"
      "    cube: Set Y Coordinate to 7\n",
      p);
  ASSERT_EQ(p.status, 0) << p.errors;
  const std::string material = "material 0 \"checker\" of cache";
  struct Case {
    std::string step;
    std::string params, changes, commands;
  } cases[] = {
      {"cube: Load Material " + material + " into index 0", "cache: GetMaterial(0) = " + material + " as integer", "",
       "SetNodeMaterial cube#2 slot=0 material=" + material + "\n"},
      {"lake: Load Material " + material, "", "loadedMaterial none -> " + material + "\n", ""},
      {"cube: Set Parent Node to fixed(lake)", "fixed(lake) = 327684 as integer", "parent none -> lake\n",
       "SetParentNode cube#2 parent=lake#4 -> yes\n"},
      {"cache: Set Material 0's Diffuse Colour to #FF0000", "0x0000FF = #FF0000 as the colour word",
       "material 0: diffuseColour #FFFFFF -> #FF0000\n", ""},
      {"cache: Load Material 0's Shader from string (Vertex: \"float4 vs()\", Pixel: \"ps\")", "",
       "material 0: vertexShaderText none -> \"float4 vs()\"\nmaterial 0: pixelShaderText none -> \"ps\"\n", ""},
      {"cube: Set Collision X Radius to 2", "",
       "chainEngine 0 -> 1\ncollisionRadius.x 0 -> 2\notherNode 0 -> the node of other#3\n",
       "GetAbsolutePosition cube#2 -> (0, 0, 0)\nCheckCollisions cube#2 centre=(0, 0, 0) radii=(2, 0, 0) -> 1\n"},
      {"cube: Set Y Coordinate to 7", "", "position.y 0 -> 7\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const Step* step = p.trace.find(c.step);
    ASSERT_NE(step, nullptr) << p.trace.text();
    if (!c.params.empty()) {
      EXPECT_NE(std::find(step->params.begin(), step->params.end(), c.params), step->params.end());
    }
    EXPECT_EQ(changesOf(*step), c.changes);
    if (!c.commands.empty()) {
      EXPECT_EQ(commandsOf(*step), c.commands);
    }
  }
  // The raised events come after the call's own commands.
  const Step* radius = p.trace.find("cube: Set Collision X Radius to 2");
  ASSERT_EQ(radius->items.size(), 4u);
  EXPECT_TRUE(radius->items[1].command && radius->items[2].raised && radius->items[3].raised);
  for (const Capture::Seen& s : p.trace.steps)
    for (const FieldChange& c : s.step->changes) EXPECT_EQ(c.name.find("nodeHandle"), std::string::npos) << c.name;
}

TEST(PlayerPlay, APluginThatIsMissingStopsThePlayWithStatusTwo) {
  const Result<Scene> parsed = parseScene("primitive cube\n", "t.scene", knownTypes());
  ASSERT_TRUE(parsed);
  std::ostringstream out;
  PlayOptions options;
  options.pluginsDir = "/nonexistent";
  auto sink = textTrace(out);
  const Result<bool> held = playScene(*parsed, options, *sink);
  EXPECT_EQ(statusOf(held), 2);
  ASSERT_FALSE(held);
  const std::vector<Diagnostic>& errors = held.error().errors;
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].message, "cannot load the plug-ins: no folder /nonexistent");
}

// Mutated examples that still read as scenes must play without crashing, whatever
// numbers, objects and events the mutation left (a bounded, seeded loop).
TEST(PlayerPlay, MutatedScenesThatReadPlayWithoutCrashing) {
  // Named by its path, so that the image files it names are found.
  const std::string file = std::string(OMBRIX_TEST_EXAMPLES) + "/showcase.scene";
  std::ifstream in(file);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string seed = buffer.str();
  ASSERT_FALSE(seed.empty());
  std::mt19937 rng(1234);
  const char kBytes[] = "0123456789-.,:= \n()xyzabc";
  int played = 0;
  for (int round = 0; round < 400 && played < 120; ++round) {
    std::string text = seed;
    for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k) {
      const size_t at = rng() % text.size();
      if (rng() % 2) text[at] = kBytes[rng() % (sizeof kBytes - 1)];
      else text.erase(at, 1 + rng() % 3);
    }
    const Result<Scene> parsed = parseScene(text, file, knownTypes());
    if (!parsed) continue;
    ++played;
    std::ostringstream out;
    PlayOptions options;
    options.pluginsDir = OMBRIX_TEST_PLUGINS;
    options.frames = 3;
    std::unique_ptr<TraceSink> sink =
        round % 2 ? std::unique_ptr<TraceSink>(std::make_unique<JsonTrace>(out, file, std::vector<Diagnostic>{}))
                  : textTrace(out);
    const Result<bool> held = playScene(*parsed, options, *sink);
    ASSERT_TRUE(held) << text << errorsOf(held);
  }
  EXPECT_GT(played, 10);
}

}  // namespace
}  // namespace ombrix::player
