// What a play produced, step by step, and the ways of printing it: a readable trace,
// the diagnostics an author reads on the error output, and JSON (json_trace.h).
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/player/fields.h"
#include "tools/player/parser.h"
#include "tools/player/scene.h"

namespace ombrix::player {

// One engine command as the trace shows it.
struct CommandLine {
  int32_t code = 0;
  // clang-format off
  std::string name;                 // "UpdatePrimitive"
  std::string engine;               // the engine object it went to
  std::string subject;              // the node it is about ("cube#1"), if any
  std::vector<FieldValue> fields;   // readable message fields, then the node's changed settings
  std::string reply;                // the answer, if the command has one
  std::string note;                 // "not answered: the engine object was destroyed"
  // clang-format on
};

struct Step;

// A triggered condition an object raised while a step ran, with the events it started.
struct Raised {
  std::string object;
  int condition = 0;
  std::string text;
  std::vector<Step> steps;
};

struct Item {
  std::unique_ptr<CommandLine> command;  // one of the two
  std::unique_ptr<Raised> raised;
};

struct Step {
  enum class Kind : uint8_t { Create, Handlers, Call, Expect, Move, Destroy, Collisions, Callback, Window, Mouse };
  Kind kind = Kind::Call;
  // clang-format off
  Loc at;                            // line 0: not from the scene file
  std::string object;                // "cube#1"
  AceKind ace = AceKind::Action;     // Call, Expect
  int number = 0;
  std::string text;                  // as the event editor shows it, parameters filled in
  std::vector<std::string> params;   // each parameter as served ("5.5 as float")
  std::string result;                // conditions and expressions
  bool expectation = false;          // Expect
  bool passed = true;
  std::string failure;
  std::vector<FieldChange> changes;  // the object's RunData, before and after
  std::vector<Item> items;           // commands and raised conditions, in order
  std::vector<std::string> notes;    // why nothing ran or nothing was sent
  std::vector<std::string> warnings; // misuse the host or the engine noticed
  // clang-format on
  bool skipped = false;

  bool hasEffect() const { return !changes.empty() || !items.empty(); }
};

struct Phase {
  std::string title;  // "start", "frame 3", "end", "teardown"
  int frame = 0;
  std::vector<Step> steps;
};

struct FinalObject {
  std::string name;  // "cube#1"
  std::string type;
  bool destroyed = false;
  std::vector<FieldValue> fields;
};

// Receives the play as it goes.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void begin(const Scene& scene, int frames) = 0;
  virtual void phase(const Phase& phase) = 0;
  virtual void final(const std::vector<FinalObject>& objects) = 0;
  // failures: the expect lines that did not hold, where they stand in the scene file.
  virtual void end(int calls, int expectsPassed, const std::vector<Diagnostic>& failures) = 0;
  // What failed the play after its last frame had played (pictures or glTF frames that
  // could not be written): the play ends with status 2. Called before end(), only when
  // something failed.
  virtual void stopped(const std::vector<Diagnostic>& errors) { (void)errors; }
};

// Hands the play to several sinks, in the order they were added.
class TraceSinks final : public TraceSink {
 public:
  void add(TraceSink& sink) { sinks_.push_back(&sink); }
  void begin(const Scene& scene, int frames) override;
  void phase(const Phase& phase) override;
  void final(const std::vector<FinalObject>& objects) override;
  void end(int calls, int expectsPassed, const std::vector<Diagnostic>& failures) override;
  void stopped(const std::vector<Diagnostic>& errors) override;

 private:
  std::vector<TraceSink*> sinks_;
};

// The readable trace: every phase with its steps, then the final state.
std::unique_ptr<TraceSink> textTrace(std::ostream& out);
// The diagnostics of a play, one a line as "file:line:column: warning: ...": the
// warnings of its steps, every failed expect, and the summary.
std::unique_ptr<TraceSink> diagnosticTrace(std::ostream& out);

}  // namespace ombrix::player
