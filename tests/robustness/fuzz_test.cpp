// The plug-ins under random use: seeded sequences of actions, conditions and
// expressions on objects of all five types, with hostile parameters (integer and float
// extremes, NaN, infinities, -0, long and odd texts, paths of every length, fixed values
// of missing, destroyed and foreign objects, objects of any type where an object is
// asked for), nested expressions, frames, engines destroyed and made anew, the engine's
// callbacks entered from event handlers that run further calls, and allocations that
// fail. Nothing may crash, no routine may misuse the host, and once everything is
// destroyed nothing may be left: no image, surface or open file (and, in the sanitizer
// build, no leak).
//
//   robustness_fuzz_tests                                    short: a few seeds, a few seconds
//   robustness_fuzz_tests --fuzz-calls=1000000 --fuzz-seed=7 --fuzz-seeds=1   long
// --fuzz-calls is the number of calls per plug-in, --fuzz-seed the first seed and
// --fuzz-seeds how many seeds follow it. A failing seed prints the calls that led to
// the failure, with the command line that plays the seed again.
#include <csignal>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/images/image_files.h"
#include "tests/robustness/failing_allocator.h"
#include "tests/robustness/frame.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace ombrix::robustness {

// The options of a run; main() reads them from the command line.
struct FuzzOptions {
  long callsPerPlugin = 1500;
  uint32_t firstSeed = 1;
  int seeds = 3;
};
FuzzOptions fuzzOptions;

namespace {

using host::Param;

// One row of a plug-in's tables as game files know it (the golden listings of the tests).
struct Row {
  int number = 0;
  std::string text;
  // clang-format off
  std::string resultKind;    // expressions: integer, float or string
  std::vector<int> params;   // type codes
  // clang-format on
};
struct Tables {
  std::vector<Row> conditions, actions, expressions;
};

Tables readTables(const std::string& path) {
  Tables t;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    Row row;
    words >> kind >> row.number;
    if (kind != "condition" && kind != "action" && kind != "expression") continue;
    if (kind != "action") words >> row.resultKind;
    const size_t open = line.find('"'), close = line.find('"', open + 1);
    row.text = line.substr(open + 1, close - open - 1);
    for (size_t p = line.find('[', close); p != std::string::npos && p + 1 < line.size();) {
      const size_t start = line.find_first_of("0123456789", p + 1);
      if (start == std::string::npos || line[start - 1] == '"') break;
      row.params.push_back(std::stoi(line.substr(start)));
      const size_t title = line.find('"', start);
      p = line.find('"', title + 1);
      if (p == std::string::npos) break;
      p = line.find_first_of(",]", p);
      if (p == std::string::npos || line[p] == ']') break;
    }
    (kind == "condition" ? t.conditions : kind == "action" ? t.actions : t.expressions).push_back(row);
  }
  return t;
}

// The calls of the running seed, the latest last, for the report of a failure.
std::deque<std::string> journal;
std::string replayLine;
constexpr size_t kJournalSize = 400;

void printJournal() {
  std::string out = "fuzz: failure; the calls that led to it, the last one last (" + replayLine + "):\n";
  for (const std::string& line : journal) out += "  " + line + "\n";
  if (::write(2, out.data(), out.size()) < 0) return;
}

void onFatalSignal(int signal) {
  printJournal();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// A game's events driving the five plug-ins, at random.
class Fuzzer : public Frame {
 public:
  explicit Fuzzer(uint32_t seed) : random_(seed) {
    host.setErrorHandler([this](const std::string& e) { ADD_FAILURE() << "host: " << e << " (" << replayLine << ")"; });
    const std::string tests = OMBRIX_TEST_SOURCES;
    types_ = {{"cache", &materialsLib, readTables(tests + "/materials/materials_tables.txt")},
              {"camera", &cameraLib, readTables(tests + "/camera/camera_tables.txt")},
              {"primitive", &primitiveLib, readTables(tests + "/primitive/aces.txt")},
              {"water", &waterLib, readTables(tests + "/water/aces.txt")},
              {"sky", &skyLib, readTables(tests + "/sky/sky_tables.txt")}};
    imageFile_ = testimages::writePng("fuzz.png", testimages::pattern(3, 2, true, 5));
    garbageFile_ = testimages::writeGarbage("fuzz.bin");
    plain_ = host.createBlank();
    // The smallest object a plug-in may meet: the engine scans read every object's tag.
    small_ = host.createBlank(int32_t(offsetof(EngineObject, tag) + sizeof(uint32_t)));
    surface_ = host.createSurface({first.storage, nullptr, second.storage});
    for (float& f : matrix_) f = 1.5f;
    addEngine();
  }

  void run(long callsPerPlugin) {
    const long total = callsPerPlugin * long(types_.size());
    for (long made = 0; made < total;) {
      const int roll = pick(100);
      if (roll < 84) {
        aceCall(0);
        ++made;
      } else if (roll < 88) {
        note("frame");
        host.frame();
      } else if (roll < 91) {
        createObject();
      } else if (roll < 93) {
        destroyObject();
      } else if (roll < 94) {
        destroyOrAddEngine();
      } else if (roll < 97) {
        engineCallback();
      } else {
        eventHandler();
      }
      if (::testing::Test::HasFailure()) return;
    }
  }

  // Everything destroyed: the plug-ins' objects (which free what they made), the engines.
  void finish() {
    note("destroy everything");
    host.clearEventHandlers();
    for (Object& o : objects_) host.destroy(o.runData);
    objects_.clear();
    engines_.clear();
    EXPECT_EQ(host.imageCount(), 0) << "images the plug-ins made and left";
    EXPECT_EQ(ombrix_hsvc2_live_surfaces(), 2) << "surfaces left besides the two of the Surface object";
    EXPECT_EQ(ombrix_hsvc2_live_input_files(), 0);
    EXPECT_EQ(host::Host::openFileCount(), 0);
    EXPECT_EQ(engine::RecordingEngine::strayCommands(), 0);
  }

 private:
  struct Type {
    const char* name;
    host::Plugin* lib;
    Tables tables;
  };
  struct Object {
    HostHeader* runData;
    size_t type;
  };

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  template <class T>
  const T& pickOf(const std::vector<T>& v) {
    return v[size_t(pick(int(v.size())))];
  }
  void note(std::string line) {
    if (journal.size() == kJournalSize) journal.pop_front();
    journal.push_back(std::move(line));
  }
  std::string describe(const void* object) {
    if (object == nullptr) return "null";
    for (const Object& o : objects_) {
      if (o.runData == object) return std::string(types_[o.type].name) + "@" + std::to_string(host.fixedValue(object));
    }
    for (auto& e : engines_) {
      if (e->runData() == object) return "engine@" + std::to_string(host.fixedValue(object));
    }
    if (object == plain_) return "plain";
    if (object == small_) return "small";
    if (object == surface_) return "surface";
    return "object";
  }

  void addEngine() {
    engines_.push_back(std::make_unique<engine::RecordingEngine>(host));
    note("new engine@" + std::to_string(engines_.back()->fixedValue()));
  }

  Object& someObject(size_t type) {
    std::vector<Object*> ofType;
    for (Object& o : objects_) {
      if (o.type == type) ofType.push_back(&o);
    }
    if (ofType.empty()) return createObjectOf(type);
    return *ofType[size_t(pick(int(ofType.size())))];
  }

  Object& createObjectOf(size_t type) {
    std::vector<uint8_t> editData(types_[type].lib->editDataSize());
    // Stored settings as an editor may have left them: zeros, or any bytes; a material
    // cache stores at most the one material its EditData holds.
    if (pick(2) == 0) {
      for (uint8_t& b : editData) b = uint8_t(pick(256));
    }
    if (types_[type].name == std::string("cache") && editData.size() >= 24) {
      const int32_t count = pick(2);
      std::memcpy(editData.data() + 20, &count, sizeof count);
    }
    HostHeader* object = host.createWithEditData(*types_[type].lib, editData, {pick(640), pick(480)});
    objects_.push_back({object, type});
    note("create " + describe(object));
    return objects_.back();
  }
  void createObject() {
    if (objects_.size() < 24) createObjectOf(size_t(pick(int(types_.size()))));
  }
  void destroyObject() {
    if (objects_.empty()) return;
    const size_t i = size_t(pick(int(objects_.size())));
    note("destroy " + describe(objects_[i].runData));
    destroyed_.push_back(host.fixedValue(objects_[i].runData));
    host.destroy(objects_[i].runData);
    objects_.erase(objects_.begin() + long(i));
  }
  void destroyOrAddEngine() {
    // One engine at a time. A node that joins two engines leaves only the one it keeps
    // when it is destroyed (the NodeHandle it holds is that engine's), so the other would
    // go on calling a node that no longer exists: that is the engine's to guard against.
    if (!engines_.empty()) {
      const size_t i = size_t(pick(int(engines_.size())));
      note("destroy " + describe(engines_[i]->runData()));
      destroyed_.push_back(engines_[i]->fixedValue());
      engines_[i]->destroy();
      engines_.erase(engines_.begin() + long(i));
    } else {
      addEngine();
    }
  }

  // The engine calls back into a node or a cache, as in the middle of its drawing.
  void engineCallback() {
    if (engines_.empty() || objects_.empty()) return;
    engine::RecordingEngine& e = *pickOf(engines_);
    const Object o = objects_[size_t(pick(int(objects_.size())))];
    if (types_[o.type].name == std::string("cache")) {
      const int32_t index = pick(4) - 1, node = someFixedValue(), context = pick(3);
      note("engine@" + std::to_string(e.fixedValue()) + " calls the shader constants of " + describe(o.runData) +
           " (material " + std::to_string(index) + ", context " + std::to_string(context) + ")");
      e.callShaderConstants(o.runData, index, node, context);
      return;
    }
    const engine::SceneState::Node* node = e.scene().find(o.runData);
    if (node == nullptr || node->callback == nullptr) return;
    note("engine@" + std::to_string(e.fixedValue()) + " calls the update of " + describe(o.runData));
    e.callUpdate(o.runData, pick(4) == 0 ? pick(3) : 0);
  }

  // A game event on a raised condition, which makes further calls while it runs.
  void eventHandler() {
    if (pick(8) == 0) {
      note("clear event handlers");
      host.clearEventHandlers();
      return;
    }
    if (objects_.empty()) return;
    const Object o = objects_[size_t(pick(int(objects_.size())))];
    const Tables& t = types_[o.type].tables;
    if (t.conditions.empty()) return;
    const int32_t condition = pickOf(t.conditions).number;
    note("on event " + std::to_string(condition) + " of " + describe(o.runData) + ": a call");
    host.onEvent(o.runData, condition, [this] { aceCall(1); });
  }

  int32_t someFixedValue() {
    switch (pick(6)) {
      case 0: return destroyed_.empty() ? 0x7FFF0000 : pickOf(destroyed_);
      // Not the smallest object: a Surface-object load looks past the end of an object it
      // cannot recognise, and there the host's own heap may hold code addresses.
      case 1: return host.fixedValue(pick(2) == 0 ? plain_ : surface_);
      case 2: return engines_.empty() ? 0 : pickOf(engines_)->fixedValue();
      case 3: return pick(2) == 0 ? 0 : 0x7FFF0000;
      default: return objects_.empty() ? 0 : host.fixedValue(objects_[size_t(pick(int(objects_.size())))].runData);
    }
  }

  Param number(std::string& shown) {
    static const int32_t kIntegers[] = {
        0,      1,      2, 3, -1, -2, 16, 255, 256, 65535, 65536, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1,
        0x7FFF, -0x8000};
    static const double kReals[] = {std::numeric_limits<double>::quiet_NaN(),
                                    -std::numeric_limits<double>::quiet_NaN(),
                                    HUGE_VAL,
                                    -HUGE_VAL,
                                    -0.0,
                                    0.5,
                                    -0.5,
                                    1.5,
                                    FLT_MAX,
                                    -FLT_MAX,
                                    1e39,
                                    -1e39,
                                    1e-45,
                                    FLT_MIN,
                                    2147483648.0,
                                    -2147483649.0,
                                    4294967296.0,
                                    1e300};
    switch (pick(6)) {
      case 0: {
        const int32_t v = kIntegers[pick(int(std::size(kIntegers)))];
        shown = std::to_string(v);
        return v;
      }
      case 1: {
        const double v = kReals[pick(int(std::size(kReals)))];
        shown = std::to_string(v);
        return v;
      }
      case 2: {
        const int32_t v = someFixedValue();
        shown = "fv " + std::to_string(v);
        return v;
      }
      case 3: {
        const auto v = int32_t(random_());
        shown = std::to_string(v);
        return v;
      }
      case 4: {
        const double v = std::uniform_real_distribution<double>(-1000, 1000)(random_);
        shown = std::to_string(v);
        return v;
      }
      default: {
        const int32_t v = pick(8);
        shown = std::to_string(v);
        return v;
      }
    }
  }

  std::string text() {
    switch (pick(10)) {
      case 0: return "";
      case 1: return imageFile_;
      case 2: return garbageFile_;
      case 3: return std::string(size_t(pick(300) + 1), 'p');  // paths of every length around the 260-byte buffer
      case 4: return std::string(size_t(pick(5000)), 'x');
      case 5: return "1,2,,3,";
      case 6: return "1e39,-1e39,nan,inf,-0,0x1p3, 7";
      case 7: return imageFile_ + std::string(size_t(pick(4)), '/');
      case 8: {
        std::string s(size_t(pick(64)), ' ');
        for (char& c : s) c = char(pick(255) + 1);
        return s;
      }
      default: return "main";
    }
  }

  // Parameters for a row, each with how the journal shows it.
  std::vector<Param> params(const std::vector<int>& types, bool expression, int depth, std::string& shown,
                            host::Words& words, bool addressOfFloats) {
    std::vector<Param> out;
    for (int type : types) {
      std::string one;
      if (expression) {
        if (depth < 2 && pick(10) == 0) {
          out.push_back(nestedExpression(type == 3 ? "string" : "", depth + 1, one));
        } else if (type == 3) {
          const std::string t = text();
          one = "\"" + t.substr(0, 40) + (t.size() > 40 ? "...(" + std::to_string(t.size()) + ")" : "") + "\"";
          out.emplace_back(t);
        } else {
          out.push_back(number(one));
        }
      } else if (type == 1) {
        const void* object = nullptr;
        switch (pick(4)) {
          case 0: break;
          case 1: object = engines_.empty() ? nullptr : pickOf(engines_)->runData(); break;
          case 2: object = pick(3) == 0 ? plain_ : pick(2) == 0 ? small_ : surface_; break;
          default: object = objects_.empty() ? nullptr : objects_[size_t(pick(int(objects_.size())))].runData;
        }
        one = describe(object);
        out.push_back(Param::object(object));
      } else if (type == 45 || type == 63) {
        const std::string t = text();
        one = "\"" + t.substr(0, 40) + (t.size() > 40 ? "...(" + std::to_string(t.size()) + ")" : "") + "\"";
        out.emplace_back(t);
      } else if (type == 24) {
        words.param2 = int32_t(random_());  // a colour: the second parameter word
        one = "colour word " + std::to_string(words.param2);
      } else if (type == 23) {
        continue;  // the host compares what the routine returns: nothing is fetched
      } else if (addressOfFloats && out.size() == 1) {
        // The game's own sixteen floats, which the engine reads: an address that a game
        // would hand over.
        one = "address of 16 floats";
        out.emplace_back(ref(matrix_));
      } else {
        out.push_back(number(one));
      }
      shown += (shown.empty() ? "" : ", ") + one;
    }
    return out;
  }

  Param nestedExpression(const std::string& wantKind, int depth, std::string& shown) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      const size_t type = size_t(pick(int(types_.size())));
      const Object o = someObject(type);
      const Row& row = pickOf(types_[type].tables.expressions);
      if ((row.resultKind == "string") != (wantKind == "string")) continue;
      std::string inner;
      host::Words ignored;
      std::vector<Param> p = params(row.params, true, depth, inner, ignored, false);
      shown = describe(o.runData) + "." + row.text + inner + ")";
      return Param::expression(o.runData, row.number, std::move(p));
    }
    if (wantKind == "string") {
      shown = "\"\"";
      return Param("");
    }
    shown = "0";
    return Param(0);
  }

  // One action, condition or expression of a random object, sometimes with one of the
  // plug-ins' allocations failing.
  void aceCall(int depth) {
    const size_t type = size_t(pick(int(types_.size())));
    const Object o = someObject(type);
    const Tables& t = types_[type].tables;
    const int kind = pick(10) < 5 ? 0 : pick(2) + 1;  // half actions
    const std::vector<Row>& rows = kind == 0 ? t.actions : kind == 1 ? t.conditions : t.expressions;
    if (rows.empty()) return;
    const Row& row = pickOf(rows);
    std::string shown;
    host::Words words;
    // The two Memory Address constants hand the engine the game's own floats.
    const bool address =
        types_[type].name == std::string("cache") && kind == 0 && row.text.find("Memory Address") != std::string::npos;
    std::vector<Param> p = params(row.params, kind == 2, depth, shown, words, address);
    const long failing = pick(50) == 0 ? pick(4) : -1;
    note(std::string(depth > 0 ? "  in the event: " : "") + describe(o.runData) + " " +
         (kind == 0   ? "action "
          : kind == 1 ? "condition "
                      : "expression ") +
         std::to_string(row.number) + " \"" + row.text + "\" (" + shown + ")" +
         (failing >= 0 ? " with allocation " + std::to_string(failing) + " failing" : ""));
    if (failing >= 0) failPluginAllocation(failing);
    host::Call call = kind == 0   ? host.action(o.runData, row.number, std::move(p), words)
                      : kind == 1 ? host.condition(o.runData, row.number, std::move(p), words)
                                  : host.expression(o.runData, row.number, std::move(p));
    if (failing >= 0) failPluginAllocation(-1);
    for (const std::string& e : call.errors) ADD_FAILURE() << e << " (" << replayLine << ")";
  }

  std::mt19937 random_;
  std::vector<Type> types_;
  std::vector<Object> objects_;
  std::vector<std::unique_ptr<engine::RecordingEngine>> engines_;
  std::vector<int32_t> destroyed_;
  HostHeader* plain_ = nullptr;
  HostHeader* small_ = nullptr;
  HostHeader* surface_ = nullptr;
  std::string imageFile_, garbageFile_;
  float matrix_[16];
};

TEST(Fuzz, RandomUseOfEveryPluginBreaksNothing) {
  std::signal(SIGSEGV, onFatalSignal);
  std::signal(SIGBUS, onFatalSignal);
  std::signal(SIGFPE, onFatalSignal);
  std::signal(SIGILL, onFatalSignal);
  std::signal(SIGABRT, onFatalSignal);
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(printJournal);
  for (int i = 0; i < fuzzOptions.seeds; ++i) {
    const uint32_t seed = fuzzOptions.firstSeed + uint32_t(i);
    SCOPED_TRACE("seed " + std::to_string(seed));
    journal.clear();
    replayLine = "seed " + std::to_string(seed) +
                 ": robustness_fuzz_tests --fuzz-calls=" + std::to_string(fuzzOptions.callsPerPlugin) +
                 " --fuzz-seed=" + std::to_string(seed) + " --fuzz-seeds=1";
    {
      Fuzzer fuzzer(seed);
      fuzzer.run(fuzzOptions.callsPerPlugin);
      if (!::testing::Test::HasFailure()) fuzzer.finish();
    }
    if (::testing::Test::HasFailure()) {
      printJournal();
      return;
    }
  }
}

}  // namespace
}  // namespace ombrix::robustness

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto& o = ombrix::robustness::fuzzOptions;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) { return a.rfind(name, 0) == 0 ? a.substr(std::strlen(name)) : std::string(); };
    if (!value("--fuzz-calls=").empty()) o.callsPerPlugin = std::stol(value("--fuzz-calls="));
    else if (!value("--fuzz-seed=").empty()) o.firstSeed = uint32_t(std::stoul(value("--fuzz-seed=")));
    else if (!value("--fuzz-seeds=").empty()) o.seeds = std::stoi(value("--fuzz-seeds="));
    else {
      std::fprintf(stderr, "unknown option %s (--fuzz-calls=N --fuzz-seed=S --fuzz-seeds=K)\n", argv[i]);
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
