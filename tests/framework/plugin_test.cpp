// The framework as the host sees it, through a small sample plug-in: the exports,
// parameter fetching, results, the engine link and the instance life cycle.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "framework/engine_link.h"
#include "framework/params.h"
#include "host/host.h"

namespace {
using namespace ombrix;
using ombrix::host::Host;
using ombrix::host::Param;

// The sample plug-in's record, as its tests read it.
struct Sample {
  HostHeader host;
  // Pads the header out to 360 bytes, so the cursor that follows sits at the offset where the
  // plug-in keeps it. The fields after it must keep the plug-in's order as well.
  uint8_t hostArea[360 - sizeof(HostHeader)];
  ParamCursor* cursor;
  int32_t value;
  float decimal;
  void* engine;
  char text[32];
};

// These are the numbers the host calls the actions by, so their order must follow the plug-in's
// own table. SetValueAgain is 6 and shares its routine with SetValue, 0.
enum Action { SetValue, SetDecimal, Attach, AttachByFixedValue, KeepText, Nothing, SetValueAgain };
enum Expression { Sum, Half, Echo, StoredText, Value };

// A minimal engine for the link tests: the tag, and a command entry that counts.
struct CountingEngine {
  // Static because the entry is a plain function called without an object of this struct, so the
  // counts have nowhere else to live.
  static inline int commands = 0;
  static inline int32_t lastCode = 0;
  static int32_t OMBRIX_CDECL entry(void*, int32_t code, void*, void*) {
    ++commands;
    lastCode = code;
    return 0;
  }
  static void* create(Host& host) {
    auto* e = reinterpret_cast<EngineObject*>(host.createBlank(sizeof(EngineObject)));
    e->tag = kEngineTag;
    e->command = entry;
    // Each new engine starts the count at zero, so a test can expect exact numbers; lastCode keeps
    // its value until the next command arrives.
    commands = 0;
    return e;
  }
};

class SamplePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the library is loaded, so that anything the host complains about while loading
    // fails the test too.
    host.setErrorHandler([](const std::string& e) { ADD_FAILURE() << "host: " << e; });
    lib = &host.load(SAMPLE_PLUGIN);
  }
  Sample& create(host::Placement at = {}) {
    // A zeroed EditData of 64 bytes, the size the plug-in reports in its RunInfos. The cast holds
    // only while Sample mirrors the plug-in's record.
    uint8_t edit[64] = {};
    return *reinterpret_cast<Sample*>(host.create(*lib, edit, at));
  }
  template <class F>
  F exported(const char* name) {
    auto* f = reinterpret_cast<F>(lib->symbol(name));
    // EXPECT, not ASSERT, because GoogleTest's ASSERT macros return without a value and this
    // function has to return one.
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  Host host;
  host::Plugin* lib = nullptr;
};

TEST_F(SamplePlugin, GetInfosAnswersTheHostsSelectors) {
  auto getInfos = exported<GetInfosEntry*>("GetInfos");
  const struct {
    int32_t selector, expected;
  } cases[] = {{0, 0x300}, {2, 0x100}, {6, 2}, {7, 0x11F}, {1, 0}, {3, 0}, {8, 0}, {100, 0}, {-1, 0}};
  // Selectors the plug-in does not know, negative ones included, answer 0 and are no error.
  for (const auto& c : cases) EXPECT_EQ(getInfos(c.selector), c.expected) << "selector " << c.selector;
}

TEST_F(SamplePlugin, RunInfosAreWrittenFieldByFieldAndTheSameEveryTime) {
  const RunInfos& info = lib->runInfos();
  EXPECT_EQ(lib->runInfosResult(), 1);
  EXPECT_EQ(lib->dllMainResult(), 1);
  EXPECT_EQ(info.conditionCount, 4);
  EXPECT_EQ(info.actionCount, 7);
  EXPECT_EQ(info.expressionCount, 5);
  EXPECT_EQ(info.editDataSize, 64);
  EXPECT_EQ(info.objectFlags, 0x901u);
  EXPECT_EQ(info.version, 100);
  EXPECT_EQ(lib->runInfosBytes()[25], host::Plugin::kRunInfosPoison) << "byte 25 is the host's";
  EXPECT_EQ(info.zero26, 0);
  EXPECT_EQ(info.identifier, 0x53414D50u);
  EXPECT_EQ(info.one32, 1);
  EXPECT_EQ(info.actions[7], nullptr) << "the table ends with a 0 entry";
  EXPECT_EQ(info.actions[0], info.actions[6]) << "one routine registered under two numbers";

  auto again = exported<GetRunObjectInfosEntry*>("GetRunObjectInfos");
  uint8_t bytes[34];
  // A known pattern in the record beforehand shows which bytes the call leaves alone: byte 25 must
  // still be 0x5A at the end.
  std::memset(bytes, 0x5A, sizeof bytes);
  EXPECT_EQ(again(nullptr, bytes), 1);
  RunInfos second;
  std::memcpy(&second, bytes, sizeof second);
  // The pointers are compared, not the contents: a second call must hand out the same tables
  // instead of building new ones.
  EXPECT_EQ(second.conditions, info.conditions);
  EXPECT_EQ(second.actions, info.actions);
  EXPECT_EQ(second.expressions, info.expressions);
  EXPECT_EQ(second.actionCount, info.actionCount);
  EXPECT_EQ(bytes[25], 0x5A);
}

// Calls an export that takes `argc` 32-bit arguments with zeros, the host's way.
int32_t callWithZeros(void* f, int argc) {
  using A = int32_t;
  // The argument count is part of a function's type, so every count needs a cast of its own. A
  // count without a case, such as 6, ends in the failure below and the function is not called.
  switch (argc) {
    case 0: return reinterpret_cast<A(OMBRIX_STDCALL*)()>(f)();
    case 1: return reinterpret_cast<A(OMBRIX_STDCALL*)(A)>(f)(0);
    case 2: return reinterpret_cast<A(OMBRIX_STDCALL*)(A, A)>(f)(0, 0);
    case 3: return reinterpret_cast<A(OMBRIX_STDCALL*)(A, A, A)>(f)(0, 0, 0);
    case 4: return reinterpret_cast<A(OMBRIX_STDCALL*)(A, A, A, A)>(f)(0, 0, 0, 0);
    case 5: return reinterpret_cast<A(OMBRIX_STDCALL*)(A, A, A, A, A)>(f)(0, 0, 0, 0, 0);
    case 7: return reinterpret_cast<A(OMBRIX_STDCALL*)(A, A, A, A, A, A, A)>(f)(0, 0, 0, 0, 0, 0, 0);
  }
  ADD_FAILURE() << "no stub takes " << argc << " arguments";
  return 0;
}

// Every stub export, with the result the host expects of it.
TEST_F(SamplePlugin, StubExportsGiveTheHostsResults) {
  struct Stub {
    const char* name;
    int result;  // 99: returns nothing
    int argc;
  };
  // Each row of stubs.def becomes one entry: the result word is pasted onto OMBRIX_EXPECT_ to pick
  // the number, and the name is turned into a string. A row (MINUS_ONE, Foo, 2) would give {"Foo",
  // -1, 2}. The last two entries are written by hand.
  const Stub stubs[] = {
#define OMBRIX_STUB(result, name, argc) {#name, OMBRIX_EXPECT_##result, argc},
#define OMBRIX_EXPECT_ZERO 0
#define OMBRIX_EXPECT_ONE 1
#define OMBRIX_EXPECT_MINUS_ONE -1
#define OMBRIX_EXPECT_MINUS_TWO -2
#define OMBRIX_EXPECT_VOID 99
#include "framework/stubs.def"
#undef OMBRIX_STUB
      {"SetEditSize", 1, 4},
      {"EditorDisplay", 99, 5},
  };
  for (const Stub& s : stubs) {
    SCOPED_TRACE(s.name);
    void* f = lib->symbol(s.name);
    ASSERT_NE(f, nullptr);
    // Each with its own argument count: where the callee removes the arguments, a
    // wrong count would leave the stack off by the difference.
    const int32_t result = callWithZeros(f, s.argc);
    // A routine that returns nothing leaves no meaningful value behind, so its result is not
    // looked at.
    if (s.result != 99) {
      EXPECT_EQ(result, s.result);
    }
  }
}

TEST_F(SamplePlugin, ExportsNothingButTheHostsEntryPoints) {
  // clang-format off
  std::set<std::string> expected = {"DllMain", "GetInfos", "GetRunObjectInfos", "GetRunObjectDataSize",
                                    "CreateRunObject", "HandleRunObject", "DestroyRunObject", "EnumElts",
                                    "SetEditSize", "EditorDisplay"};
  // clang-format on
#define OMBRIX_STUB(result, name, argc) expected.insert(#name);
#include "framework/stubs.def"
#undef OMBRIX_STUB
  // The dynamic symbol table is what a loader sees; --defined-only drops the symbols the library
  // merely imports.
  const std::string command = std::string("nm -D --defined-only ") + SAMPLE_PLUGIN;
  // pclose is the deleter, so the pipe is closed on every way out of the test, a failed ASSERT
  // included.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    char type = 0;
    char name[400];
    // A line such as "0000000000001139 T GetInfos" holds address, type and name. The address is
    // skipped and not counted, so a full match returns 2. Absolute symbols, type A, are left out,
    // and 399 leaves room for the closing zero.
    if (std::sscanf(line, "%*s %c %399s", &type, name) == 2 && type != 'A') exported.insert(name);
  }
  // Comparing whole sets catches an export too many as well as one missing.
  EXPECT_EQ(exported, expected);
}

TEST_F(SamplePlugin, CreationCopiesTheStartPositionAndGivesEveryObjectItsCursor) {
  Sample& s = create({.x = 120, .y = -40});
  EXPECT_EQ(s.host.x, 120);
  EXPECT_EQ(s.host.y, -40);
  ASSERT_NE(s.cursor, nullptr);
  EXPECT_EQ(s.cursor->object, &s);
  EXPECT_EQ(host.runDataSize(&s), int32_t(sizeof(Sample)));
}

TEST_F(SamplePlugin, ActionParametersArriveInOrderWithTheirKinds) {
  Sample& s = create();
  // The returned call lists the fetches made while it ran, which is how the tests see the routine
  // and kind used for each parameter.
  host::Call set = host.action(&s, SetDecimal, {2.5});
  EXPECT_EQ(s.decimal, 2.5f) << "a float parameter is the float's bit pattern, not an integer";
  ASSERT_EQ(set.fetches.size(), 1u);
  EXPECT_EQ(set.fetches[0].routine, host::FetchRoutine::Action);
  EXPECT_EQ(set.fetches[0].kind, int32_t(ParamKind::Float));

  host.action(&s, SetValue, {-7});
  EXPECT_EQ(s.value, -7);
  host.action(&s, KeepText, {"seven"});
  EXPECT_STREQ(s.text, "seven");
  EXPECT_EQ(host.action(&s, Nothing).fetched, 0);
}

TEST_F(SamplePlugin, ExpressionsFetchFirstThenNextAndNestedOnesKeepTheOrder) {
  Sample& s = create();
  host::Call plain = host.expression(&s, Sum, {3, 4});
  EXPECT_EQ(plain.asInt(), 7);
  ASSERT_EQ(plain.fetches.size(), 2u);
  EXPECT_EQ(plain.fetches[0].routine, host::FetchRoutine::FirstExpression);
  EXPECT_EQ(plain.fetches[1].routine, host::FetchRoutine::NextExpression);

  // Sum(Sum(1, 2), 10): the inner Sum runs between the outer's two fetches.
  const FetchParamRoutine before = s.cursor->fetch;
  // To answer the outer Sum's first fetch the host runs the inner Sum on the same object, and so
  // on the same cursor. The inner one must put the cursor back, or the outer's second fetch would
  // go through the wrong routine.
  host::Call nested = host.expression(&s, Sum, {Param::expression(&s, Sum, {1, 2}), 10});
  EXPECT_EQ(nested.asInt(), 13);
  EXPECT_EQ(s.cursor->fetch, before) << "the cursor holds what it held before the call";
  // Fetches are listed as they begin: the outer's first, the inner's first for 1, the inner's next
  // for 2, then the outer's next for 10.
  const host::FetchRoutine expected[] = {host::FetchRoutine::FirstExpression, host::FetchRoutine::FirstExpression,
                                         host::FetchRoutine::NextExpression, host::FetchRoutine::NextExpression};
  ASSERT_EQ(nested.fetches.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(nested.fetches[i].routine, expected[i]) << "fetch " << i;

  // An expression without parameters runs inside the frame all the same.
  host.action(&s, SetValue, {5});
  // Value fetches nothing and gives the 5 just stored, so the sum is 6; the cursor must still come
  // back unchanged.
  EXPECT_EQ(host.expression(&s, Sum, {Param::expression(&s, Value), 1}).asInt(), 6);
  EXPECT_EQ(s.cursor->fetch, before);
}

TEST_F(SamplePlugin, TheParameterWordReachesTheHostAsASigned16BitValue) {
  Sample& s = create();
  // Only the low 16 bits count, and they are sign-extended: 0x18000 loses its top bit, leaving
  // 0x8000, which reads as -0x8000.
  const struct { int32_t word, expected; } cases[] = {{0xFFFF, -1}, {0x7FFF, 0x7FFF}, {0x18000, -0x8000}, {3, 3}};
  for (const auto& c : cases) {
    host::Call call = host.expression(&s, Half, {9}, c.word);
    ASSERT_EQ(call.fetches.size(), 1u);
    EXPECT_EQ(call.fetches[0].word, c.expected) << "word " << c.word;
  }
}

TEST_F(SamplePlugin, ResultsCarryTheirFlags) {
  Sample& s = create();
  host::Call half = host.expression(&s, Half, {5});
  EXPECT_TRUE(half.isFloat());
  EXPECT_EQ(half.asFloat(), 2.5f);

  host::Call echo = host.expression(&s, Echo, {"hello"});
  EXPECT_TRUE(echo.isText());
  EXPECT_EQ(echo.asText(), "hello");

  // No KeepText has run on this object, so there is no stored text to return.
  host::Call none = host.expression(&s, StoredText);
  EXPECT_TRUE(none.isText()) << "the constant empty text is marked as a text too";
  EXPECT_EQ(none.asText(), "");

  // A host out of memory gets the empty text back, never a null text it would read.
  host.failNextResultText();
  host::Call failed = host.expression(&s, Echo, {"hello"});
  EXPECT_TRUE(failed.isText());
  EXPECT_EQ(failed.asText(), "");
  // The failure set up above applies to one result only; the next text must arrive whole.
  EXPECT_EQ(host.expression(&s, Echo, {"again"}).asText(), "again");

  host::Call integer = host.expression(&s, Value);
  EXPECT_FALSE(integer.isFloat());
  EXPECT_FALSE(integer.isText());
}

TEST_F(SamplePlugin, EnginesAreTakenOnlyWhenTheyCarryTheTag) {
  Sample& s = create();
  HostHeader* plain = host.createBlank(700);
  host.action(&s, Attach, {Param::object(plain)});
  EXPECT_EQ(s.engine, nullptr) << "a plain object is not an engine";
  host.action(&s, Attach, {Param::object(nullptr)});
  EXPECT_EQ(s.engine, nullptr);

  void* engine = CountingEngine::create(host);
  host.action(&s, Attach, {Param::object(engine)});
  EXPECT_EQ(s.engine, engine);
  // Creating the engine reset the count, so attaching to it sends exactly one command.
  EXPECT_EQ(CountingEngine::commands, 1);

  // An engine is attached at this point, so the null expected next shows that a failed lookup
  // clears the old link and does not keep it.
  host.action(&s, AttachByFixedValue, {0x7FFF0000});
  EXPECT_EQ(s.engine, nullptr) << "a fixed value that matches no live object finds nothing";
  // This object is found by its fixed value, but it carries no engine tag and is refused just as
  // it is when passed directly.
  host.action(&s, AttachByFixedValue, {host.fixedValue(plain)});
  EXPECT_EQ(s.engine, nullptr);
  host.action(&s, AttachByFixedValue, {host.fixedValue(engine)});
  EXPECT_EQ(s.engine, engine);
}

TEST_F(SamplePlugin, DestroyingAfterTheEngineDiedSendsNothing) {
  Sample& s = create();
  void* engine = CountingEngine::create(host);
  host.action(&s, Attach, {Param::object(engine)});
  host.destroy(engine);
  // The count is taken after the engine has gone, so only a command sent during the object's own
  // destruction could change it.
  const int before = CountingEngine::commands;
  host.destroy(&s);
  EXPECT_EQ(CountingEngine::commands, before);
  // The cursor was freed: the sanitizer build reports a leak otherwise.
}

TEST_F(SamplePlugin, DestroyingWithALiveEngineTellsIt) {
  Sample& s = create();
  void* engine = CountingEngine::create(host);
  host.action(&s, Attach, {Param::object(engine)});
  host.destroy(&s);
  // lastCode holds the latest command only, so the removal has to be the last thing the engine
  // hears.
  EXPECT_EQ(CountingEngine::lastCode, int32_t(EngineCommand::RemoveNode));
}

// EnumElts over the sample's three handles (EditData words 10, 11, 12).
struct EnumLog {
  // The callbacks are plain functions and share this log, so a test must clear it and set failOn
  // before each run.
  static inline std::vector<std::string> calls;
  static inline uint16_t failOn = 0;
  static int32_t OMBRIX_STDCALL enumerate(uint16_t* id, int32_t zero, int32_t p1, int32_t p2) {
    // Logged before the outcome is decided, so the handle that fails appears in the list too.
    calls.push_back("enum " + std::to_string(*id) + " " + std::to_string(zero) + " " + std::to_string(p1) + " " +
                    std::to_string(p2));
    return *id == failOn ? 77 : 0;
  }
  static int32_t OMBRIX_STDCALL undo(uint16_t* id, int32_t, int32_t, int32_t) {
    calls.push_back("undo " + std::to_string(*id));
    return 0;
  }
};

TEST_F(SamplePlugin, EnumEltsUndoesLatestFirstWhenTheHostFails) {
  auto enumElts = exported<EnumEltsEntry*>("EnumElts");
  uint16_t edit[32] = {};
  edit[10] = 1;
  edit[11] = 2;
  edit[12] = 3;

  EnumLog::calls.clear();
  EnumLog::failOn = 3;
  EXPECT_EQ(enumElts(nullptr, edit, EnumLog::enumerate, EnumLog::undo, 5, 6), 77);
  // Handle 3 fails and its 77 is passed back to the caller. Undoing starts with the failed handle
  // itself and goes back to 1; the 5 and 6 reach every enum call unchanged.
  EXPECT_EQ(EnumLog::calls,
            (std::vector<std::string>{"enum 1 0 5 6", "enum 2 0 5 6", "enum 3 0 5 6", "undo 3", "undo 2", "undo 1"}));

  EnumLog::calls.clear();
  // No handle has this value, so nothing fails: three log entries are the three enum calls and no
  // undo.
  EnumLog::failOn = 0xFFFF;
  EXPECT_EQ(enumElts(nullptr, edit, EnumLog::enumerate, EnumLog::undo, 0, 0), 0);
  EXPECT_EQ(EnumLog::calls.size(), 3u);
}

}  // namespace
