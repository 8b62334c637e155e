// The host simulator: loads plug-in libraries and drives their objects the way the
// host run-time does, for tests and tools.
//
// It owns the run header (with its five routines), the object list, the services
// and settings records with the image bank, and every RunData; it sets the window's
// client size and the display size that the platform libraries answer. ACEs run with
// caller-supplied parameter values that the plug-in fetches one by one; every fetch is
// recorded, and any misuse of the host's routines is reported as an error (errors()),
// never a crash.
//
//   ombrix::host::Host host;
//   ombrix::host::Plugin& lib = host.load("build/plugins/ombrix_primitive.so");
//   HostHeader* node = host.create(lib, editData, {.x = 10, .y = 20});
//   host.frame();
//   host.action(node, 3, {5.5});
//   ombrix::host::Call x = host.expression(node, 7, {Param::expression(node, 2, {1})});
//   float value = x.asFloat();
//   host.destroy(node);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "framework/exports.h"
#include "framework/host_abi.h"
#include "framework/layout.h"

namespace ombrix::host {

// The three routine tables of an object type with their counts.
struct RoutineTables {
  const ConditionRoutine* conditions = nullptr;
  const ActionRoutine* actions = nullptr;
  const ExpressionRoutine* expressions = nullptr;
  int conditionCount = 0;
  int actionCount = 0;
  int expressionCount = 0;
};

// One type of object the host can create: a loaded plug-in, one of the host's own
// objects, or a stand-in such as the recording engine. A kind must outlive its objects.
class ObjectKind {
 public:
  virtual ~ObjectKind() = default;
  virtual std::string name() const = 0;
  // The plug-in's identifier (four ASCII letters); 0 for objects of the host.
  virtual uint32_t identifier() const { return 0; }
  // The EditData size the type declares; a shorter EditData is padded with zeros.
  virtual size_t editDataSize() const { return 0; }
  virtual int32_t runDataSize(const void* editData) = 0;
  virtual int32_t createRunObject(void* runData, void* editData, void* createInfo) = 0;
  // 1: the handler has work only on its first call and is not called again.
  virtual int32_t handleRunObject(void* runData) = 0;
  // The display step of a frame, after the handlers and the events; objects that do not
  // draw leave it alone.
  virtual void displayRunObject(void* runData) { (void)runData; }
  virtual int32_t destroyRunObject(void* runData, int32_t fast) = 0;
  virtual RoutineTables routines() const { return {}; }
  // True for the types whose CreateRunObject sets the header's X and Y (and width and
  // height where it has them) as a plug-in's does: the host then leaves those fields at
  // Host::kUnplaced. The host places its own objects and stand-ins itself.
  virtual bool placesItself() const { return false; }
};

// A plug-in library, loaded by Host::load and owned by the host.
class Plugin final : public ObjectKind {
 public:
  // GetRunObjectInfos gets a 34-byte record filled with this byte, so that bytes the
  // plug-in must leave alone can be checked.
  static constexpr uint8_t kRunInfosPoison = 0xA5;

  Plugin(const std::string& path, void* hostContext);  // loads; throws std::runtime_error
  // clang-format off
  ~Plugin() override;                                   // unloads if still loaded
  // clang-format on
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  const std::string& path() const { return path_; }
  // The raw address of an export; null when the library does not export it.
  void* symbol(const char* name) const;
  // The record as GetRunObjectInfos left it at load, and its 34 raw bytes.
  const RunInfos& runInfos() const { return runInfos_; }
  const std::array<uint8_t, sizeof(RunInfos)>& runInfosBytes() const { return runInfosBytes_; }
  int32_t dllMainResult() const { return dllMainResult_; }
  int32_t runInfosResult() const { return runInfosResult_; }
  // DllMain(module, 0, 0), then the library is unloaded.
  void unload();

  std::string name() const override { return path_; }
  uint32_t identifier() const override { return runInfos_.identifier; }
  size_t editDataSize() const override { return runInfos_.editDataSize; }
  int32_t runDataSize(const void* editData) override;
  int32_t createRunObject(void* runData, void* editData, void* createInfo) override;
  int32_t handleRunObject(void* runData) override;
  int32_t destroyRunObject(void* runData, int32_t fast) override;
  RoutineTables routines() const override;
  bool placesItself() const override { return true; }

 private:
  using DataSizeFn = GetRunObjectDataSizeEntry*;
  using CreateFn = CreateRunObjectEntry*;
  using HandleFn = HandleRunObjectEntry*;
  using DestroyFn = DestroyRunObjectEntry*;
  template <class Fn>
  Fn required(const char* name) const;

  std::string path_;
  void* module_ = nullptr;
  void* hostContext_;
  DataSizeFn dataSize_ = nullptr;
  CreateFn create_ = nullptr;
  HandleFn handle_ = nullptr;
  DestroyFn destroy_ = nullptr;
  RunInfos runInfos_{};
  std::array<uint8_t, sizeof(RunInfos)> runInfosBytes_{};
  int32_t dllMainResult_ = 0;
  int32_t runInfosResult_ = 0;
};

// Where a new object starts (the CreateInfo and the header's X and Y).
struct Placement {
  int32_t x = 0;
  int32_t y = 0;
};

// The two parameter words the host passes to an action or condition routine (the
// routines fetch their parameters; a colour travels in the second word).
struct Words {
  int32_t param1 = 0;
  int32_t param2 = 0;
};

// One parameter value for an ACE call, served when the routine fetches it.
//   number: kind 0 gives it as an integer (a real number truncated toward zero),
//           kind 2 as a float's bit pattern;
//   text:   kind -1 (actions, conditions) or 1 (expressions) gives the address of a
//           host-owned copy, valid while the routine runs;
//   object: kind -1 gives that object's RunData address (or 0);
//   expression of any object: evaluated when fetched, its result then served as above.
class Param {
 public:
  // clang-format off
  Param(int32_t value) : Param(Number{value}) {}             // NOLINT: implicit on purpose
  // clang-format on
  // clang-format off
  Param(uint32_t value) : Param(Number{int32_t(value)}) {}    // NOLINT
  // clang-format on
  Param(double value) : Param(Number{value}) {}              // NOLINT
  Param(float value) : Param(Number{double(value)}) {}       // NOLINT
  Param(const char* text) : Param(Text{text}) {}             // NOLINT
  Param(std::string text) : Param(Text{std::move(text)}) {}  // NOLINT
  static Param object(const void* runData) { return Param(Object{runData}); }
  static Param expression(const void* object, int number, std::vector<Param> params = {}, int32_t word = 0) {
    return Param(Expression{object, number, std::make_shared<std::vector<Param>>(std::move(params)), word});
  }

  struct Number {
    std::variant<int32_t, double> value;
  };
  struct Text {
    std::string text;
  };
  struct Object {
    const void* runData = nullptr;
  };
  struct Expression {
    const void* object = nullptr;
    int number = 0;
    std::shared_ptr<const std::vector<Param>> params;
    int32_t word = 0;
  };
  using Value = std::variant<Number, Text, Object, Expression>;
  const Value& value() const { return *value_; }

 private:
  template <class Alternative>
  explicit Param(Alternative value) : value_(std::make_shared<const Value>(std::move(value))) {}
  std::shared_ptr<const Value> value_;  // shared: a Param is copied cheaply into nested lists
};

// Which host routine a parameter was fetched through.
enum class FetchRoutine { Action, FirstExpression, NextExpression };

// One call of a fetch routine, as the host saw it.
struct Fetch {
  FetchRoutine routine;
  // clang-format off
  int32_t kind;          // the ParamKind asked for
  int32_t word;          // third argument as received (expressions: the widened parameter word)
  const void* object;    // the RunData passed
  int depth;             // 0: the call's own routine; 1 and more: nested evaluations
  int index;             // the parameter served, -1 when the fetch was refused
  int32_t served;        // the value returned
  // clang-format on
};

// What one ACE call did.
struct Call {
  // clang-format off
  int32_t result = 0;          // the routine's 32-bit result
  uint16_t resultFlags = 0;    // expressions: ResultIsFloat / ResultIsString as the routine left them
  std::optional<std::string> text;  // copy of a text result
  bool isTrue = false;         // conditions: result != 0; comparisons: the comparison holds
  int fetched = 0;             // parameters served to the call's own routine
  std::vector<Fetch> fetches;  // every fetch while the call ran, nested evaluations included
  // clang-format on
  std::vector<std::string> errors;  // misuse detected while the call ran

  bool ok() const { return errors.empty(); }
  bool isFloat() const { return (resultFlags & kResultIsFloat) != 0; }
  bool isText() const { return (resultFlags & kResultIsString) != 0; }
  // Each throws std::logic_error when the result is of another kind.
  int32_t asInt() const;
  float asFloat() const;
  const std::string& asText() const;
};

// The user's comparison of a comparison condition (parameter type 23).
enum class Comparison { Equal, Different, Lower, LowerOrEqual, Greater, GreaterOrEqual };

// One RaiseEvent call.
struct RaisedEvent {
  const void* object;
  int32_t condition;
  // clang-format off
  int32_t zero;        // third argument as received
  // clang-format on
  int handlersRun;
  bool refused = false;  // raised past kMaxEventDepth: no handler ran
};

class Host {
 public:
  // A frame's maximum number of objects, unless the frame sets its own.
  static constexpr int kDefaultCapacity = 10000;
  struct Options {
    // Slots of the object list: the frame's maximum number of objects. The list is
    // allocated once at this size, as the host's is, so slot addresses never move.
    int capacity = kDefaultCapacity;
  };
  // The window the run header starts with on Linux. On Windows the host creates a
  // real window (never shown) and the run header starts with its handle.
  static constexpr int32_t kDefaultWindow = 0x2A0001;
  // What a plug-in's object finds in its header's X, Y, width and height when its
  // CreateRunObject is called.
  static constexpr int32_t kUnplaced = int32_t(0xA5A5A5A5);

  Host();
  explicit Host(Options options);
  ~Host();  // destroys every live object in list order, then unloads the plug-ins
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Plug-ins. load throws std::runtime_error when the library or an export is missing.
  Plugin& load(const std::string& path);
  void unload(Plugin& plugin);  // refused (error) while objects of it live

  // Objects. Creation fills the header (object number = slot, run header, creation
  // number) of a zero-filled RunData, then calls CreateRunObject with a copy of the
  // EditData and a CreateInfo. The header's X, Y, width and height of a plug-in's object
  // are left at kUnplaced for its CreateRunObject to set, as the host relies on it to;
  // the host writes X and Y of its own objects and stand-ins. Null (and an error naming
  // the capacity) when every slot of the list is taken.
  HostHeader* create(ObjectKind& kind, Placement at = {});
  // clang-format off
  template <class EditData>
    requires std::is_trivially_copyable_v<EditData> && (!std::is_pointer_v<EditData>)
  HostHeader* create(ObjectKind& kind, const EditData& editData, Placement at = {}) {
    return createWithEditData(
        kind, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&editData), sizeof editData), at);
  }
  // clang-format on
  HostHeader* createWithEditData(ObjectKind& kind, std::span<const uint8_t> editData, Placement at = {});
  // The RunData size of the host's own objects: every one reaches past offset 180,
  // where a plug-in's engine scan reads the tag of every live object.
  static constexpr int32_t kPlainRunDataSize = 700;
  // An object with nothing special, of any RunData size (at least the header).
  HostHeader* createBlank(int32_t runDataSize = kPlainRunDataSize, Placement at = {});
  // The same, its RunData followed in the same heap block by these bytes: what a reader
  // that looks past the object's end finds there (the object's size stays runDataSize).
  HostHeader* createBlankFollowedBy(int32_t runDataSize, std::span<const uint8_t> after, Placement at = {});
  // A Surface object whose images are these opaque surface pointers (null allowed).
  HostHeader* createSurface(std::vector<void*> images, Placement at = {});
  void setSurfaceImages(const void* surface, std::vector<void*> images);
  // DestroyRunObject(runData, 0), slot freed, RunData freed, ObjectCount decremented.
  // Refused (error) while a routine of the object is running.
  void destroy(const void* object);
  // The creation number the next object gets (they count up from 1).
  void setNextCreationNumber(uint16_t number);

  // One frame: HandleRunObject of every live object, in list order, except objects
  // whose handler returned 1 once, then the display step. Result texts are released at
  // the end of a frame. A caller that runs the frame's events between the two (as the
  // host does) calls handleFrame() and displayFrame() itself.
  void frame(int frames = 1);
  void handleFrame();
  // The host redraws: every live object that draws (an engine) draws the frame, in list
  // order, after the frame's handlers and events.
  void displayFrame();

  // Lookups.
  int capacity() const;  // slots of the object list
  bool isLive(const void* object) const;
  ObjectKind* kindOf(const void* object) const;  // null for an unknown object
  int32_t runDataSize(const void* object) const;
  int32_t fixedValue(const void* object) const;
  HostHeader* findByFixedValue(int32_t fixedValue) const;
  std::vector<HostHeader*> liveObjects() const;  // in list order
  int handlerCalls(const void* object) const;
  // How many objects the host has destroyed since it was made: a caller that keeps
  // objects' addresses needs to look at them again only when this has changed.
  uint64_t destructions() const;
  // Runs with the object as the host enters one of the routines a plug-in exports for it
  // (CreateRunObject, HandleRunObject, DestroyRunObject, an action, a condition, an
  // expression, also one fetched as another call's parameter), before the routine runs:
  // a trace then compares only the records of the objects whose routines ran. The
  // display step is no routine of a plug-in. One observer; null removes it.
  void onRoutine(std::function<void(const void* object)> observer);
  // The objects whose routines are under way, outermost first (a routine's parameter or
  // event may run another's): they may still write into their records.
  std::span<const void* const> runningObjects() const;
  bool handlerStopped(const void* object) const;

  // ACEs, with parameters served in order through the host's fetch routines.
  Call action(const void* object, int number, std::vector<Param> params = {}, Words words = {});
  Call condition(const void* object, int number, std::vector<Param> params = {}, Words words = {});
  // The next AllocResultText call returns null, as a host out of memory does; the calls
  // after it succeed. failNextResultText(false) takes the failure back unused.
  void failNextResultText(bool fail = true);
  // Runs the comparison condition, then compares its result with the operand (a
  // number, or an expression evaluated after the routine returned).
  Call compare(const void* object, int number, Comparison comparison, Param operand, std::vector<Param> params = {},
               Words words = {});
  // The routine gets `word` as its parameter word. The result flags are cleared before
  // the call; afterwards the RunData flags word tells the result's kind.
  Call expression(const void* object, int number, std::vector<Param> params = {}, int32_t word = 0);

  // Events. RaiseEvent(runData, condition, 0) runs the handlers registered for that
  // object's condition, in registration order, with 0x0002 set in its flags word.
  void onEvent(const void* object, int32_t condition, std::function<void()> handler);
  // Evaluates the condition with these parameters and runs `then` when it is true.
  void onEventIfTrue(const void* object, int32_t condition, std::vector<Param> conditionParams,
                     std::function<void()> then);
  // Events raised inside the handlers of events nest; past this depth RaiseEvent runs
  // no handler and returns 0 (an error says so), so an event that raises itself again
  // ends instead of exhausting the stack.
  static constexpr int kMaxEventDepth = 64;
  void clearEventHandlers();
  const std::vector<RaisedEvent>& events() const;
  void clearEvents();
  // The first event refused for its depth, kept until the host goes.
  const std::optional<RaisedEvent>& tooDeepEvent() const;

  // The host's records, for tests to read and set.
  RunHeader& runHeader();
  HostServices& services();
  ApplicationSettings& settings();
  void setWindow(int32_t window);
  void setWindowStretch(bool on);
  void setApplication(int32_t application);

  // The platform the plug-ins import, set as this host's window and display would be.
  // The client size GetClientRect answers for the host's window (kDefaultWindow, or
  // what setWindow set at the time of the call); the host forgets its windows when it
  // goes. Until set, GetClientRect fails for the window. On Windows this sizes the
  // host's real window (an error for any other window), which GetClientRect reports
  // from its creation, at 0 x 0.
  void setClientSize(int32_t width, int32_t height);
  // The initial display size HSVC2_47 answers (one per process, 640 x 480 until set).
  void setDisplaySize(int32_t width, int32_t height);

  // The image bank. The host creates one with its image filter manager and installs
  // both in its services record at construction, and destroys the bank when it goes.
  // A test may install a bank of its own in services(); these calls then work on
  // whichever bank the services record holds, so they see the images the plug-ins
  // created there.
  // addImage stores a copy of width x height RGBA pixels (rows top to bottom) as the
  // editor would; the image has an alpha channel when an alpha byte is not 255.
  // Returns the new id, 0 when the bank refuses it (size outside 1..32767, no pixels).
  uint16_t addImage(int32_t width, int32_t height, const uint8_t* rgba);
  // False for an unknown id (width and height untouched).
  bool imageSize(uint16_t id, int32_t& width, int32_t& height) const;
  // The image's RGBA pixels, null for an unknown id; valid until the image changes.
  const uint8_t* imagePixels(uint16_t id) const;
  int32_t imageCount() const;

  // Files the services record's OpenFile opened and CloseFile has not closed yet
  // (all hosts of the process).
  static int openFileCount();

  // Misuse seen by the host (and by stand-ins that report to it), in order.
  const std::vector<std::string>& errors() const;
  void clearErrors();
  void reportError(std::string message);
  // Called for every error as it is reported (for instance ADD_FAILURE in a test).
  void setErrorHandler(std::function<void(const std::string&)> handler);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ombrix::host
