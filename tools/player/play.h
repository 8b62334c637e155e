// The player while it plays one scene: the objects it created, the engines it answers
// for, the steps under way, and the helpers its files share. Each division of the class
// is defined in its own file:
//   runner.cpp       the play: start, the frames and their events, the end
//   objects.cpp      creating and destroying the scene's objects
//   call_step.cpp    a call as a step: its parameters computed, the routine run, what it fetched
//   notes.cpp        explaining a step: why an action changed nothing or sent nothing
//   answers.cpp      the engines' answers, and each command as the trace shows it
//   changes.cpp      records read in the author's terms, and the changes a step made
//   scene_files.cpp  the image and shader files a scene names
// Only those files include this header; the rest of the tool sees runner.h.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/recording_engine.h"
#include "host/host.h"
#include "images/images.h"
#include "tools/player/commands.h"
#include "tools/player/gltf_frames.h"
#include "tools/player/pictures.h"
#include "tools/player/runner.h"
#include "tools/player/text.h"

namespace ombrix::player {

// The host header is the host's: the plug-ins' own fields start after it.
constexpr size_t kHostHeaderSize = sizeof(HostHeader);

// "0x0000002a".
std::string hex(uint32_t v);
// The display text with the object's name and the parameters put in.
std::string fillText(const ObjectType& type, AceKind kind, int number, const std::string& name,
                     const std::vector<std::string>& values);
// A file that can be opened for reading, or why not ("there is no such file", "it is not
// a regular file"); found without opening anything but a regular file.
Result<> readable(const std::string& path);
// Whether image load number `load` of the host's filters decoded, or why not, as the
// load itself said (a text file told as such).
Result<> loadOutcome(const std::string& path, int32_t load);
// An image file decoded by the host's image filters into `surface`, or why they cannot
// read it: the load's own reason.
Result<> decodeImage(const HostServices& services, const std::string& path, images::HostSurface& surface);
// An image the editor stores that the play cannot start without.
Diagnostic imageFileError(const ImageFile& f, const std::string& why);
// Makes `made` (a host, or what holds one) in place from `args`, or says why the
// platform cannot give the host what it needs (its window).
template <typename T, typename... Args>
Result<> startHost(std::optional<T>& made, Args&&... args) {
  try {
    made.emplace(std::forward<Args>(args)...);
  } catch (const std::exception& e) {
    return fail({}, {}, e.what());
  }
  return {};
}
// Loads the plug-in of every plug-in type the scene declares, once each, from `folder`
// as a play does (a check too): the failure names every one that cannot be loaded.
Result<> loadScenePlugins(host::Host& host, const Scene& scene, const std::string& folder,
                          std::map<const ObjectType*, host::Plugin*>& loaded);
// Whether a load can read the image or shader file an action is given, or why not (a
// parameter that names no file, or one the scene computes, is loadable).
Result<> loadableFile(const HostServices& services, const Arg& a);
// " (looked for 'scenes/images/top.png')" when the file an action's file parameter names
// is not there and was looked for under another name than the scene writes (the
// scene's folder before it), or nothing.
std::string lookedFor(const Arg& a);

// A record's bytes as of one moment, for the records an object keeps outside its RunData.
struct OwnedSnapshot {
  std::string label;
  std::span<const FieldInfo> fields;
  std::vector<uint8_t> bytes;
};

struct Value {
  ValueType type = ValueType::Number;
  double number = 0;
  std::string text;
  int object = -1;
};

struct Live {
  const ObjectDecl* decl = nullptr;
  HostHeader* runData = nullptr;
  engine::RecordingEngine* engine = nullptr;  // engines only
  int32_t fixed = 0;
  int32_t size = 0;  // of the RunData
  bool destroyed = false;
  std::string label;  // "cube#1"
};

// What the player's engines keep besides the recording engine's own scene state.
struct EngineSide {
  // clang-format off
  int object = -1;                                          // index into the scene's objects
  size_t noted = 0;                                         // commands already in the trace
  std::map<const void*, std::vector<uint8_t>> lastRead;     // node RunData as of its last update
  std::vector<const void*> stack;                           // the camera stack as the last stack command left it
  // clang-format on
};

// A call's parameters as the host gets them, and as the trace shows each.
struct CallParams {
  std::vector<host::Param> params;
  std::vector<std::string> display;
  const Arg* comparison = nullptr;  // the operand a comparison's host compares with
  host::Param operand{int32_t(0)};
  // clang-format off
  std::vector<int> paramIndex;                 // argument -> index among the fetched ones
  std::vector<std::optional<double>> given;    // numbers as the scene gave them
  // clang-format on
  host::Words words;
  const Arg* colour = nullptr;  // the colour the host hands over as the second word
};

// What the routine fetched of a call's parameters.
struct Fetched {
  std::vector<std::optional<int32_t>> integers;  // the ones fetched as integers
  std::vector<std::optional<double>> given;      // the numbers as the scene gave them
  int32_t loadsBefore = 0;                       // the image loads made before the call
  bool changedOnTheWay = false;                  // a value was saturated or clamped
};

class Player {
 public:
  Player(const Scene& scene, const PlayOptions& options, TraceSink& sink)
      : scene_(scene), options_(options), sink_(sink), host_(hostOptions(scene)) {}

  // Every expect held, or not; a failure when the play cannot start or its pictures
  // cannot be written.
  Result<bool> run();

 private:
  static host::Host::Options hostOptions(const Scene& scene) {
    return {.capacity = scene.maxObjects > 0 ? scene.maxObjects : host::Host::kDefaultCapacity};
  }

  // ---- objects (objects.cpp) ----------------------------------------------------------
  Result<> loadPlugins();
  Result<> loadImageFiles();
  Result<> create(int index, std::vector<Step>& into);
  Step createStep(const ObjectDecl& o);
  void handImages(int index, std::vector<uint8_t>& editData, std::vector<void*>& surfaceImages, Step& step);
  void createEngine(int index, host::Placement at, Live& l);
  // The engines' clock: the scene's 'frame rate', else 60.
  int32_t frameRate() const { return scene_.frameRate > 0 ? scene_.frameRate : 60; }
  // What the engines found (picks, contacts) since they were last asked, for the trace.
  std::vector<std::string> engineNotes();
  // The frame's display step: every engine draws, after the frame's events.
  void display(std::vector<Step>& into);
  void frameStep(const char* text, const std::function<void()>& run, std::vector<Step>& into);
  void created(int index, const Live& l, Step& step);
  void locateHandles(engine::RecordingEngine& e);
  void scriptEngine(size_t sideIndex);
  void destroy(int index, const Statement* st, std::vector<Step>& into);

  // ---- records in the author's terms (changes.cpp) ------------------------------------
  std::span<const FieldInfo> shownRows(const ObjectType& type);
  std::span<const FieldInfo> ownRows(const ObjectType& type);
  std::vector<OwnedSnapshot> ownedSnapshot(const Live& l);
  std::vector<FieldChange> ownedChanges(const std::vector<OwnedSnapshot>& before,
                                        const std::vector<OwnedSnapshot>& after) const;
  const ObjectType* typeOfRunData(const void* runData) const;
  // The live object whose RunData lies at that address, or null.
  const Live* liveAt(uint32_t address) const;
  std::string nameOfAddress(uint32_t address) const;
  std::string shownValue(const FieldInfo& f, const uint8_t* p) const;
  AddressNamer namer() const;
  void keepTexts(std::span<const FieldInfo> fields, const uint8_t* data, size_t size);
  std::string labelOf(const void* runData) const;
  std::vector<uint8_t> snapshot(const void* runData) const;
  std::vector<FieldChange> changesSince(const Live& l, const std::vector<uint8_t>& before);

  // ---- the engine's answers (answers.cpp) ---------------------------------------------
  void command(size_t sideIndex, int32_t code, const EngineMessage& m, EngineReply* r);
  CommandLine describe(EngineSide& side, int32_t code, const EngineMessage& m, const EngineReply* r);
  const void* messageFields(engine::RecordingEngine& e, const CommandLayout& layout, const EngineMessage& m,
                            CommandLine& c) const;
  void rereadSettings(EngineSide& side, const void* nodeRunData, CommandLine& c);
  void keptConstant(engine::RecordingEngine& e, CommandLine& c);
  void replyText(const CommandLayout& layout, const EngineMessage& m, const EngineReply* r, CommandLine& c);
  std::string nodeByHandle(engine::RecordingEngine& e, int32_t handle) const;
  void unansweredCommands();

  void addItem(Item item) {
    if (!open_.empty()) open_.back()->items.push_back(std::move(item));
  }

  void warn(std::string text) {
    if (!open_.empty()) open_.back()->warnings.push_back(std::move(text));
  }

  void note(std::string text) {
    if (!open_.empty()) open_.back()->notes.push_back(std::move(text));
  }

  // ---- changes, step by step (changes.cpp) --------------------------------------------
  // The objects a step watches, as of the start of its latest stretch: a raised event cuts
  // the stretch, so what the event's own steps change is listed under them, not again
  // under the call that raised it.
  struct Watch {
    std::vector<size_t> objects;  // indices into live_, ascending
    bool named = false;           // changes carry the object's label ("cube#1: ...")
    size_t mark = 0;              // touched_ from here on: touched since the stretch began
    std::vector<std::vector<uint8_t>> start;
    std::vector<std::vector<OwnedSnapshot>> ownedStart;
    std::vector<FieldChange> changes;
  };

  void restart(Watch& w);
  void cut(Watch& w);
  // An object's routine is about to run, or the engine to write into it or call it back:
  // while a step watches, it may change.
  void touch(const void* runData);
  // The positions in w.objects of the objects touched since the watch's mark, in order.
  std::vector<size_t> touchedSince(const Watch& w) const;

  // Watches objects while `run` runs; their changes outside raised events.
  template <class Run>
  std::vector<FieldChange> watching(std::vector<size_t> objects, bool named, Run&& run) {
    if (!options_.fieldChanges) {
      run();
      return {};
    }
    Watch w;
    w.objects = std::move(objects);
    w.named = named;
    restart(w);
    watches_.push_back(&w);
    run();
    watches_.pop_back();
    cut(w);
    if (watches_.empty()) {
      touched_.clear();
      fence_ = 0;
    }
    return std::move(w.changes);
  }

  size_t indexOf(const Live& l) const { return size_t(&l - live_.data()); }

  // ---- the play, its frames and events (runner.cpp) -----------------------------------
  Result<> prepare();
  Result<> startPhase();
  Result<> playFrames(int frames);
  Result<> finish(int frames);
  Result<> endless() const;
  void handlers(std::vector<Step>& into);
  bool onFrame(const Event& e) const;
  void runEvents(Event::Trigger trigger, std::vector<Step>& into);
  void runBody(const Event& e, std::vector<Step>& into);
  void raised(int index, int condition);
  bool statement(const Statement& st, std::vector<Step>& into);
  void expect(const Statement& st, Step& step);
  void move(const Statement& st, Step& step);
  void collisions(const Statement& st, Step& step);
  void callback(const Statement& st, Step& step);
  static bool speaks(const Step& s);
  static void raisedLast(Step& step);
  std::vector<FinalObject> finalState();

  // ---- calls (call_step.cpp) ----------------------------------------------------------
  Value eval(const Expr& e, Step& step);
  std::string shown(const Value& v) const;
  host::Param toParam(const Expr& e, Step& step, std::string& display, std::optional<double>* number = nullptr);
  static std::vector<std::string> argSources(const Call& call);
  Value callStep(const Call& call, Step& step);
  CallParams callParams(const Call& call, Step& step);
  Fetched showFetched(const Call& call, const ObjectType& type, const host::Call& r, CallParams& p, Step& step);

  // ---- notes (notes.cpp) --------------------------------------------------------------
  void explainAction(const Call& call, const Live& l, const Fetched& fetched, Step& step);
  std::string whyNothingSent(const Live& l) const;
  static std::optional<std::string> valueNote(const char* title, const host::Fetch& fetch,
                                              const std::optional<double>& given,
                                              const std::vector<FieldChange>& changes);
  std::vector<std::string> fileNotes(const Call& call, int32_t loadsBefore);
  std::vector<std::string> effectNotes(const Call& call, const Live& l, const Fetched& fetched, const Step& step) const;
  const Live* byFixedValue(int32_t fixed) const;
  std::vector<std::string> whyUnchanged(const Call& call, const Live& l,
                                        const std::vector<std::optional<int32_t>>& integers);
  static bool onlyUpdates(const Step& step);
  // What a command did that nobody could guess from it, noted on the step that sent it.
  void stackNotes(const EngineSide& side, engine::RecordingEngine& e, const EngineMessage& m);
  void enginesNote(const EngineSide& side, const void* nodeRunData);
  std::string nameOf(const void* runData) const;

  const Scene& scene_;
  const PlayOptions& options_;
  TraceSink& sink_;
  // The host outlives the engines (their objects live in it), and both the live list.
  host::Host host_;
  std::vector<std::unique_ptr<engine::RecordingEngine>> engines_;
  // After the engines: the pictures let go of them first.
  std::unique_ptr<Pictures> pictures_;
  std::string pictureError_;
  std::unique_ptr<GltfFrames> gltf_;
  std::string gltfError_;
  std::vector<Diagnostic> stopped_;  // the two above, as the play's failure
  std::vector<EngineSide> sides_;
  std::map<const ObjectType*, host::Plugin*> plugins_;
  std::map<const ObjectType*, std::vector<FieldInfo>> shownRows_, ownRows_;
  // The scene's image files as decoded surfaces, per object in declaration order; an
  // editor setting's goes once the image bank holds its copy, a Surface object's stays
  // while it lives.
  std::vector<std::vector<std::unique_ptr<images::HostSurface>>> decoded_;
  std::vector<Live> live_;
  std::unordered_map<uint32_t, size_t> liveByAddress_;  // RunData address -> index into live_
  // (engine, node handle) -> the object last updated with it: each engine numbers its
  // nodes from the same first handle.
  std::map<std::pair<const engine::RecordingEngine*, int32_t>, size_t> handleOwners_;
  std::vector<size_t> owners_;  // the objects that keep records outside their RunData (ownedRecords)
  std::vector<Step*> open_;
  std::vector<Watch*> watches_;  // the steps under way that watch objects, innermost last
  // The objects whose routines ran, or that an engine wrote into or called back, since the
  // outermost watch began, in order (an object again right after itself is not repeated):
  // an object not among a watch's entries is as its snapshot left it, so a raised
  // condition costs what it touched, not the whole scene.
  std::vector<size_t> touched_;
  // The latest mark: an entry from there on is never left out as a repeat.
  size_t fence_ = 0;
  std::map<uint32_t, std::string> texts_;  // text fields' texts by address (keepTexts)
  std::vector<bool> inTwoEngines_;         // by index into live_: the node was noted as held by two engines
  int frame_ = 0;
  std::optional<std::pair<int32_t, int32_t>> mouse_;  // the last mouse line's position
  int calls_ = 0;
  int passed_ = 0;
  std::vector<Diagnostic> failures_;
};

}  // namespace ombrix::player
