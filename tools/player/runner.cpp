// The play of a scene: the objects created, the start events, every frame (the objects'
// frame handlers, then the frame's events and the events their conditions raise), the
// end events and the teardown, each phase handed to the trace as it ends.
#include "tools/player/runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/hsvc2/hsvc2_control.h"
#include "tools/player/play.h"

namespace ombrix::player {
namespace {

// The initial display size the host has until a scene gives one.
constexpr int32_t kDefaultDisplayWidth = 640;
constexpr int32_t kDefaultDisplayHeight = 480;

bool compareValues(const Value& got, CompareOp op, const Value& want) {
  if (got.type == ValueType::Text || want.type == ValueType::Text) {
    const bool same = got.text == want.text;
    return op == CompareOp::Different ? !same : same;
  }
  const double a = got.number, b = want.number;
  switch (op) {
    case CompareOp::Equal: return a == b;
    case CompareOp::Different: return a != b;
    case CompareOp::Lower: return a < b;
    case CompareOp::LowerOrEqual: return a <= b;
    case CompareOp::Greater: return a > b;
    case CompareOp::GreaterOrEqual: return a >= b;
    case CompareOp::About: return std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(b));
  }
  return false;
}
// A line on a terminal that says which frame a long play has reached: nothing for the
// first two seconds, then the frame about four times a second, erased at the end.
class Progress {
 public:
  Progress(std::ostream* out, int frames) : out_(out), frames_(frames), start_(Clock::now()), last_(start_) {}

  void at(int frame) {
    if (out_ == nullptr) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(2) || now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    const std::string text = "playing frame " + std::to_string(frame) + " of " + std::to_string(frames_);
    *out_ << "\r" << text << std::flush;
    shown_ = std::max(shown_, text.size());
  }

  void done() {
    if (out_ != nullptr && shown_ > 0) *out_ << "\r" << std::string(shown_, ' ') << "\r" << std::flush;
    shown_ = 0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream* out_;
  int frames_;
  Clock::time_point start_, last_;
  size_t shown_ = 0;
};
}  // namespace

Result<bool> Player::run() {
  if (Result<> ready = prepare(); !ready) return std::unexpected(std::move(ready.error()));
  const int frames = options_.frames > 0 ? options_.frames : scene_.framesToPlay();
  sink_.begin(scene_, frames);
  if (Result<> started = startPhase(); !started) return std::unexpected(std::move(started.error()));
  if (Result<> played = playFrames(frames); !played) return std::unexpected(std::move(played.error()));
  if (Result<> finished = finish(frames); !finished) return std::unexpected(std::move(finished.error()));
  if (!stopped_.empty()) return fail(scene_.file, std::move(stopped_));
  return failures_.empty();
}

// What the play needs before its first object: the plug-ins, the scene's image files,
// the pictures' folder, the host's display and window.
Result<> Player::prepare() {
  host_.setErrorHandler([this](const std::string& message) { warn(message); });
  // What a step changed is looked for among the objects whose routines ran.
  if (options_.fieldChanges) host_.onRoutine([this](const void* object) { touch(object); });
  if (Result<> loaded = loadPlugins(); !loaded) return loaded;
  // The image budget is the process's, as the display size is: every play sets it.
  const int budget = options_.imageBudget > 0 ? options_.imageBudget
                     : scene_.imageBudget > 0 ? scene_.imageBudget
                                              : kDefaultImageBudget;
  ombrix_hsvc2_set_image_budget(uint64_t(budget) << 20);
  if (Result<> decoded = loadImageFiles(); !decoded) return decoded;
  if (!options_.renderDir.empty()) {
    const bool window = scene_.window.at.line != 0;
    const int lastFrame = options_.frames > 0 ? options_.frames : scene_.framesToPlay();
    Result<std::unique_ptr<Pictures>> opened = Pictures::open(options_.renderDir, options_.renderFrames, lastFrame,
                                                              window ? scene_.window.width : kDefaultDisplayWidth,
                                                              window ? scene_.window.height : kDefaultDisplayHeight);
    if (!opened) return fail(scene_.file, std::move(opened.error().errors));
    pictures_ = std::move(*opened);
  }
  if (!options_.gltfDir.empty() || options_.gltfPage != nullptr) {
    // The report's own frames, with no folder to keep the others in: a short play's.
    GltfFrames::Limit limit;
    if (options_.gltfDir.empty() && options_.renderFrames.empty())
      limit = {kShortPlayFrames, kShortPlayNodes, options_.frames > 0 ? options_.frames : scene_.framesToPlay()};
    const GltfFrames::ObjectName names = [this](int32_t fixedValue) {
      for (const Live& l : live_)
        if (l.fixed == fixedValue && l.runData != nullptr) return l.decl->name;
      return std::string();
    };
    Result<std::unique_ptr<GltfFrames>> opened =
        GltfFrames::open(options_.gltfDir, options_.gltfPage, options_.renderFrames, names, limit);
    if (!opened) return fail(scene_.file, std::move(opened.error().errors));
    gltf_ = std::move(*opened);
  }
  // The display size is the process's: every play sets it.
  host_.setDisplaySize(scene_.display.at.line ? scene_.display.width : kDefaultDisplayWidth,
                       scene_.display.at.line ? scene_.display.height : kDefaultDisplayHeight);
  if (scene_.window.at.line) host_.setClientSize(scene_.window.width, scene_.window.height);
  host_.setWindowStretch(scene_.stretch);
  return {};
}

// The start phase: every object created, then the start events.
Result<> Player::startPhase() {
  Phase start{"start", 0, {}};
  for (size_t i = 0; i < scene_.objects.size(); ++i)
    if (Result<> created = create(int(i), start.steps); !created) {
      // No object goes missing from a play: one the host refuses ends it.
      sink_.phase(start);
      return created;
    }
  runEvents(Event::Trigger::Start, start.steps);
  sink_.phase(start);
  return endless();
}

// An event that raises itself again inside its own steps: the host stopped it at its
// depth bound, the step under way has returned, and the play ends there.
Result<> Player::endless() const {
  const std::optional<host::RaisedEvent>& deep = host_.tooDeepEvent();
  if (!deep) return {};
  Loc at;
  std::string object = "an object";
  std::string text;
  for (const Live& l : live_) {
    if (l.destroyed || l.runData != deep->object) continue;
    const int index = int(indexOf(l));
    object = l.decl->name;
    const AceDescriptor* ace = aceOf(*l.decl->type, AceKind::Condition, deep->condition);
    text = fillText(*l.decl->type, AceKind::Condition, deep->condition, l.decl->name,
                    std::vector<std::string>(ace != nullptr ? ace->paramTypes.size() : 0, "..."));
    for (const Event& e : scene_.events)
      if (e.trigger == Event::Trigger::Raised && e.condition.object == index && e.condition.number == deep->condition) {
        at = e.at;
        break;
      }
  }
  return fail(
      scene_.file, at,
      "\"" + text + "\" (condition " + std::to_string(deep->condition) + " of " + object +
          ") is raised again inside its own events without end: the host stops events raised inside events at " +
          std::to_string(host::Host::kMaxEventDepth) +
          " deep, and the play ends (let the event change nothing that makes the object raise it again)");
}

// Every frame: the objects' frame handlers, then the frame's events, then the engines
// draw it; the failure of an event that looped without end.
Result<> Player::playFrames(int frames) {
  Progress progress(options_.progress, frames);
  for (frame_ = 1; frame_ <= frames; ++frame_) {
    Phase phase{"frame " + std::to_string(frame_), frame_, {}};
    if (pictures_) pictures_->beforeFrame(frame_);
    handlers(phase.steps);
    runEvents(Event::Trigger::Frames, phase.steps);
    display(phase.steps);
    // A warning or a failed expect goes to the same terminal: not after the progress.
    if (std::any_of(phase.steps.begin(), phase.steps.end(), speaks)) progress.done();
    sink_.phase(phase);
    if (Result<> looped = endless(); !looped) return looped;
    // A picture that cannot be written stops the pictures, not the play.
    if (pictures_ && pictureError_.empty())
      if (Result<> written = pictures_->afterFrame(frame_); !written) {
        pictureError_ = written.error().errors.front().message;
        pictures_->beforeFrame(0);
      }
    // What the host keeps of a frame is in the trace now.
    host_.clearEvents();
    host_.clearErrors();
    progress.at(frame_);
  }
  progress.done();
  frame_ = frames;
  return {};
}

// The end events, the final state, and the teardown (the objects destroyed, last first).
Result<> Player::finish(int frames) {
  Phase end{"end", frames, {}};
  runEvents(Event::Trigger::End, end.steps);
  sink_.phase(end);
  if (Result<> looped = endless(); !looped) return looped;
  sink_.final(finalState());

  Phase teardown{"teardown", frames, {}};
  for (size_t i = live_.size(); i-- > 0;)
    if (!live_[i].destroyed) destroy(int(i), nullptr, teardown.steps);
  sink_.phase(teardown);
  // Pictures or glTF frames that could not be written fail the play: the sinks hear of
  // it before its end, so that a document's status is the exit status.
  if (!pictureError_.empty()) stopped_.push_back({{}, "pictures: " + pictureError_});
  if (!gltfError_.empty()) stopped_.push_back({{}, "glTF: " + gltfError_});
  if (!stopped_.empty()) sink_.stopped(stopped_);
  sink_.end(calls_, passed_, failures_);
  return {};
}

// ---- frames and events ------------------------------------------------------------------
void Player::handlers(std::vector<Step>& into) {
  frameStep(
      "objects' frame handlers", [&] { host_.handleFrame(); }, into);
}

// The engines draw the frame, and it is exported in 3D as its events left it, so that
// what the export could not hold is said in the frame it is about. A glTF file that
// cannot be written stops the export, not the play.
void Player::display(std::vector<Step>& into) {
  const auto drawAndExport = [&] {
    host_.displayFrame();
    if (gltf_)
      if (Result<> written = gltf_->afterFrame(frame_); !written) {
        gltfError_ = written.error().reason();
        gltf_.reset();
      }
  };
  frameStep("the engines draw the frame", drawAndExport, into);
}

// A step of the frame that is no event's: the host runs `run` over its objects.
void Player::frameStep(const char* text, const std::function<void()>& run, std::vector<Step>& into) {
  Step step;
  step.kind = Step::Kind::Handlers;
  step.text = text;
  std::vector<size_t> plugins;
  for (size_t i = 0; i < live_.size(); ++i)
    if (!live_[i].destroyed && live_[i].decl->type->origin == TypeOrigin::Plugin) plugins.push_back(i);
  open_.push_back(&step);
  step.changes = watching(std::move(plugins), true, [&] {
    run();
    unansweredCommands();
  });
  if (pictures_)
    for (std::string& note : pictures_->notes()) step.notes.push_back(std::move(note));
  if (gltf_)
    for (std::string& note : gltf_->notes()) step.notes.push_back(std::move(note));
  for (std::string& note : engineNotes()) step.notes.push_back(std::move(note));
  open_.pop_back();
  if (step.hasEffect() || !step.notes.empty() || !step.warnings.empty()) into.push_back(std::move(step));
}

std::vector<std::string> Player::engineNotes() {
  std::vector<std::string> notes;
  for (const Live& l : live_)
    if (l.engine != nullptr) {
      for (std::string& note : l.engine->takeNotes()) notes.push_back(l.label + ": " + note);
      // What it has to say of the materials' shaders it drew with, once each, under the
      // engine's name.
      for (std::string& note : l.engine->takeShaderNotes()) notes.push_back(l.decl->name + ": " + note);
    }
  return notes;
}

bool Player::onFrame(const Event& e) const {
  if (e.trigger != Event::Trigger::Frames) return false;
  if (e.open) return frame_ >= e.first && (frame_ - e.first) % e.every == 0;
  return frame_ >= e.first && frame_ <= e.last;
}

void Player::runEvents(Event::Trigger trigger, std::vector<Step>& into) {
  for (const Event& e : scene_.events) {
    if (e.trigger != trigger || (trigger == Event::Trigger::Frames && !onFrame(e))) continue;
    if (host_.tooDeepEvent()) return;
    runBody(e, into);
  }
}

// Statements run in order; a condition that is false ends the event, as the host
// runs an event's actions only when all its conditions hold.
void Player::runBody(const Event& e, std::vector<Step>& into) {
  for (const Statement& st : e.body) {
    const bool keepGoing = statement(st, into);
    if (!keepGoing || host_.tooDeepEvent()) break;
  }
}

void Player::raised(int index, int condition) {
  const Live& l = live_[size_t(index)];
  auto r = std::make_unique<Raised>();
  r->object = l.label;
  r->condition = condition;
  const AceDescriptor* ace = aceOf(*l.decl->type, AceKind::Condition, condition);
  r->text = fillText(*l.decl->type, AceKind::Condition, condition, l.decl->name,
                     std::vector<std::string>(ace != nullptr ? ace->paramTypes.size() : 0, "..."));
  // What the step under way changed up to here is its own; what changes from here to
  // the end of the events is theirs.
  if (!watches_.empty()) cut(*watches_.back());
  for (const Event& e : scene_.events) {
    if (e.trigger != Event::Trigger::Raised || e.condition.object != index || e.condition.number != condition) continue;
    Step test;
    test.at = e.at;
    const bool holds = callStep(e.condition, test).number != 0;
    r->steps.push_back(std::move(test));
    if (holds) runBody(e, r->steps);
  }
  if (!watches_.empty()) restart(*watches_.back());
  Item item;
  item.raised = std::move(r);
  addItem(std::move(item));
}

// ---- statements -------------------------------------------------------------------------
// Returns false when a condition of the event did not hold.
bool Player::statement(const Statement& st, std::vector<Step>& into) {
  Step step;
  step.at = st.at;
  bool keepGoing = true;
  switch (st.kind) {
    case Statement::Kind::Call: {
      const Value v = callStep(st.call, step);
      if (st.call.kind == AceKind::Condition && !step.skipped && v.number == 0) {
        keepGoing = false;
        step.notes.push_back("the condition is false: the rest of the event does not run");
      }
      break;
    }
    case Statement::Kind::Expect: expect(st, step); break;
    case Statement::Kind::Move: move(st, step); break;
    case Statement::Kind::Destroy: destroy(st.object, &st, into); return true;
    case Statement::Kind::Collisions: collisions(st, step); break;
    case Statement::Kind::Callback: callback(st, step); break;
    case Statement::Kind::Window:
      step.kind = Step::Kind::Window;
      step.text = "window " + std::to_string(st.width) + " x " + std::to_string(st.height);
      host_.setClientSize(st.width, st.height);
      step.notes.push_back("the host's window now has a client area of " + std::to_string(st.width) + " x " +
                           std::to_string(st.height));
      for (auto& e : engines_) e->scene().setWindowSize(st.width, st.height);
      break;
    case Statement::Kind::Mouse:
      step.kind = Step::Kind::Mouse;
      step.text = "mouse " + std::to_string(st.mouseX) + ", " + std::to_string(st.mouseY);
      mouse_ = {st.mouseX, st.mouseY};
      for (auto& e : engines_) e->setMousePosition(st.mouseX, st.mouseY);
      step.notes.push_back("the mouse is over window pixel " + std::to_string(st.mouseX) + ", " +
                           std::to_string(st.mouseY) + ": the engines' picks aim there");
      break;
  }
  into.push_back(std::move(step));
  return keepGoing;
}

void Player::expect(const Statement& st, Step& step) {
  Step call;
  call.at = st.at;
  const Value got = callStep(st.call, call);
  step = std::move(call);
  step.kind = Step::Kind::Expect;
  step.expectation = true;
  std::string text = (st.negate ? "not " : "") + step.text;
  if (step.skipped) {
    step.passed = false;
    step.failure = scene_.objects[size_t(st.call.object)].name + " was destroyed";
  } else if (st.compares) {
    const Value want = eval(*st.expected, step);
    text += " " + std::string(opText(st.op)) + " " + shown(want);
    step.passed = compareValues(got, st.op, want);
    if (!step.passed) step.failure = "got " + shown(got);
    // Two texts that look alike: where they part.
    if (!step.passed && got.type == ValueType::Text && want.type == ValueType::Text && got.text != want.text)
      step.failure += "; " + firstDifference(got.text, want.text);
  } else {
    step.passed = (got.number != 0) != st.negate;
    if (!step.passed) step.failure = std::string("the condition is ") + (got.number != 0 ? "true" : "false");
  }
  step.text = text;
  if (step.passed) {
    ++passed_;
  } else {
    failures_.push_back({st.at, st.source + " does not hold: " + step.failure +
                                    (frame_ > 0 ? " (frame " + std::to_string(frame_) + ")" : "")});
  }
}

void Player::move(const Statement& st, Step& step) {
  Live& l = live_[size_t(st.object)];
  step.kind = Step::Kind::Move;
  step.object = l.label;
  const double x = eval(*st.x, step).number, y = eval(*st.y, step).number;
  step.text = "move " + l.decl->name + (st.relative ? " by " : " to ") + formatNumber(x) + ", " + formatNumber(y);
  if (l.destroyed) {
    step.skipped = true;
    step.notes.push_back(l.decl->name + " was destroyed: not moved");
    return;
  }
  auto clamp = [](double v) {
    if (std::isnan(v)) return int32_t(0);
    return int32_t(std::max(-2147483648.0, std::min(2147483647.0, std::trunc(v))));
  };
  const int32_t nx = clamp(st.relative ? l.runData->x + x : x);
  const int32_t ny = clamp(st.relative ? l.runData->y + y : y);
  if (nx != l.runData->x) step.changes.push_back({"2D x", std::to_string(l.runData->x), std::to_string(nx)});
  if (ny != l.runData->y) step.changes.push_back({"2D y", std::to_string(l.runData->y), std::to_string(ny)});
  touch(l.runData);
  l.runData->x = nx;
  l.runData->y = ny;
}

void Player::collisions(const Statement& st, Step& step) {
  const Live& l = live_[size_t(st.object)];
  step.kind = Step::Kind::Collisions;
  step.object = l.label;
  std::vector<engine::Collision> list;
  std::string names;
  for (int other : st.others) {
    engine::Collision c;
    c.otherFixedValue = live_[size_t(other)].fixed;
    list.push_back(c);
    names += (names.empty() ? "" : ", ") + scene_.objects[size_t(other)].name;
  }
  step.text = "collisions " + l.decl->name + " = " + (names.empty() ? "none" : names);
  for (auto& e : engines_) e->setCollisions(l.runData, list);
}

void Player::callback(const Statement& st, Step& step) {
  const Live& l = live_[size_t(st.object)];
  step.kind = Step::Kind::Callback;
  step.object = l.label;
  step.text = "callback " + l.decl->name + " (the engine calls its UpdateCallback with 0)";
  if (l.destroyed) {
    step.skipped = true;
    step.notes.push_back(l.decl->name + " was destroyed");
    return;
  }
  engine::RecordingEngine* holder = nullptr;
  for (auto& e : engines_)
    if (e->alive() && e->scene().find(l.runData) != nullptr && e->scene().find(l.runData)->callback != nullptr)
      holder = e.get();
  if (holder == nullptr) {
    step.skipped = true;
    step.notes.push_back("no live engine holds " + l.label + " with an UpdateCallback: nothing to call");
    return;
  }
  open_.push_back(&step);
  step.changes = watching({indexOf(l)}, false, [&] {
    holder->callUpdate(l.runData, 0);
    unansweredCommands();
  });
  open_.pop_back();
  raisedLast(step);
}

// Whether a step, or a step of an event it raised, has a warning or a failed expect.
bool Player::speaks(const Step& s) {
  if (!s.warnings.empty() || !s.passed) return true;
  for (const Item& i : s.items)
    if (i.raised && std::any_of(i.raised->steps.begin(), i.raised->steps.end(), speaks)) return true;
  return false;
}

// A step's raised events after its own commands: each event's steps, with what they
// changed, come under the condition that started them.
void Player::raisedLast(Step& step) {
  std::stable_partition(step.items.begin(), step.items.end(), [](const Item& i) { return i.command != nullptr; });
}

// ---- the end ----------------------------------------------------------------------------
std::vector<FinalObject> Player::finalState() {
  std::vector<FinalObject> out;
  for (const Live& l : live_) {
    FinalObject f;
    f.name = l.label;
    f.type = std::string(l.decl->type->name);
    f.destroyed = l.destroyed;
    if (!l.destroyed && l.engine != nullptr) {
      std::string nodes;
      for (const engine::SceneState::Node* n : l.engine->scene().nodes())
        nodes += (nodes.empty() ? "" : ", ") + labelOf(n->runData) + " (" + std::to_string(n->updates) + " updates)";
      f.fields.push_back({"nodes", nodes.empty() ? "none" : nodes});
      f.fields.push_back({"commands received", std::to_string(l.engine->received())});
    } else if (!l.destroyed) {
      const std::vector<uint8_t> now = snapshot(l.runData);
      f.fields = readFields(shownRows(*l.decl->type), now.data(), now.size(), namer());
      for (const OwnedSnapshot& o : ownedSnapshot(l))
        for (FieldValue& v : readFields(o.fields, o.bytes.data(), o.bytes.size(), namer()))
          f.fields.push_back({o.label + ": " + v.name, std::move(v.value), v.zero});
    }
    out.push_back(std::move(f));
  }
  return out;
}

Result<bool> playScene(const Scene& scene, const PlayOptions& options, TraceSink& sink) {
  std::optional<Player> player;
  if (Result<> started = startHost(player, scene, options, sink); !started)
    return std::unexpected(std::move(started.error()));
  return player->run();
}

}  // namespace ombrix::player
