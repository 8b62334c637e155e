// Joining and leaving camera stacks: the commands, their fields and order, and what
// the camera keeps of its engine; the first frame's auto-add; leaving on destroy.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support.h"

namespace camera_test {
namespace {

using Stack = CameraTest;
using engine::CommandRecord;

TEST_F(Stack, AddSendsUpdateThenAppendsAndKeepsTheEngine) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = create();
  for (int i = 0; i < 2; ++i) host.action(&c, act::AddToStack, {Param::object(e.runData())});

  const std::vector<int32_t> expected = {code(EngineCommand::UpdateCamera), code(EngineCommand::InsertInCameraStack),
                                         code(EngineCommand::UpdateCamera), code(EngineCommand::InsertInCameraStack)};
  EXPECT_EQ(codes(e), expected);
  for (const CommandRecord& r : e.commands(EngineCommand::InsertInCameraStack)) {
    EXPECT_EQ(r.message.argument56, -1);
    EXPECT_EQ(r.message.ref84, ref(e.runData()));
    EXPECT_EQ(r.message.ref88, ref(&c));
    EXPECT_EQ(r.replyAddress, nullptr);
  }
  const CommandRecord* update = e.last(EngineCommand::UpdateCamera);
  EXPECT_EQ(update->message.ref84, ref(e.runData()));
  EXPECT_NE(update->message.ref88, 0);  // the UpdateCallback
  EXPECT_EQ(update->message.ref92, ref(&c));
  EXPECT_EQ(c.engine, e.runData());
  EXPECT_NE(c.nodeHandle, 0);  // written by the engine
}

// The index goes to the engine unchecked, and the engine is recorded only after both
// commands were sent.
TEST_F(Stack, InsertPassesTheIndexAndRecordsTheEngineLast) {
  const int32_t cases[] = {0, 3, -1, -7, 100000};
  for (int32_t index : cases) {
    SCOPED_TRACE(index);
    RecordingEngine& e = addEngine();
    CameraRunData& c = create();
    std::vector<const void*> engineDuring;
    auto seeEngine = [&](const EngineMessage&, EngineReply*) { engineDuring.push_back(c.engine); };
    e.onCommand(EngineCommand::UpdateCamera, seeEngine);
    e.onCommand(EngineCommand::InsertInCameraStack, seeEngine);

    host.action(&c, act::InsertInStack, {Param::object(e.runData()), index});

    const std::vector<int32_t> expected = {code(EngineCommand::UpdateCamera), code(EngineCommand::InsertInCameraStack)};
    EXPECT_EQ(codes(e), expected);
    EXPECT_EQ(e.last(EngineCommand::InsertInCameraStack)->message.argument56, index);
    EXPECT_EQ(e.last(EngineCommand::InsertInCameraStack)->message.ref88, ref(&c));
    EXPECT_EQ(engineDuring, (std::vector<const void*>{nullptr, nullptr}));
    EXPECT_EQ(c.engine, e.runData());
  }
}

// The node leaves the scene but the engine stays recorded: later setters still update it.
TEST_F(Stack, RemoveAtReleasesTheNodeAndKeepsTheEngine) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  const int32_t handle = c.nodeHandle;
  ASSERT_NE(handle, 0);

  host.action(&c, act::RemoveFromStackAt, {Param::object(e.runData()), 2});

  const std::vector<int32_t> expected = {code(EngineCommand::RemoveNode), code(EngineCommand::RemoveFromCameraStackAt)};
  EXPECT_EQ(codes(e), expected);
  EXPECT_EQ(e.last(EngineCommand::RemoveNode)->message.ref84, ref(e.runData()));
  EXPECT_EQ(e.last(EngineCommand::RemoveNode)->message.ref88, handle);
  const CommandRecord* removeAt = e.last(EngineCommand::RemoveFromCameraStackAt);
  EXPECT_EQ(removeAt->message.argument56, 2);
  EXPECT_EQ(removeAt->message.ref88, ref(&c));
  EXPECT_EQ(c.nodeHandle, 0);
  EXPECT_EQ(c.engine, e.runData());

  e.clearRecords();
  host.action(&c, act::SetFieldOfView, {60});
  EXPECT_EQ(e.count(EngineCommand::UpdateCamera), 1u);
}

// Remove all is sent to the named engine and clears the engine pointer, whichever
// engine the camera held.
TEST_F(Stack, RemoveAllGoesToTheNamedEngineAndForgetsTheEngine) {
  RecordingEngine& a = addEngine();
  RecordingEngine& b = addEngine();
  CameraRunData& c = attachedCamera(a);
  host.action(&c, act::AddToStack, {Param::object(b.runData())});
  host.action(&c, act::AddToStack, {Param::object(a.runData())});  // updates go to A again
  a.clearRecords();
  b.clearRecords();
  const int32_t handle = c.nodeHandle;

  host.action(&c, act::RemoveAllFromStack, {Param::object(b.runData())});

  EXPECT_TRUE(a.commands().empty());
  const std::vector<int32_t> expected = {code(EngineCommand::RemoveNode), code(EngineCommand::RemoveFromCameraStack)};
  EXPECT_EQ(codes(b), expected);
  EXPECT_EQ(b.last(EngineCommand::RemoveNode)->message.ref88, handle);
  EXPECT_EQ(b.last(EngineCommand::RemoveFromCameraStack)->message.ref84, ref(b.runData()));
  EXPECT_EQ(b.last(EngineCommand::RemoveFromCameraStack)->message.ref88, ref(&c));
  EXPECT_EQ(c.engine, nullptr);
  EXPECT_EQ(c.nodeHandle, 0);

  host.action(&c, act::SetFieldOfView, {60});  // no engine any more: nothing is sent
  EXPECT_TRUE(a.commands().empty() && b.commands().size() == 2u);
}

// A selected object that is not an engine, or none, leaves everything as it was.
TEST_F(Stack, ActionsIgnoreObjectsThatAreNotEngines) {
  RecordingEngine& e = addEngine();
  HostHeader* plain = host.createBlank(sizeof(EngineObject));
  struct Case {
    const char* name;
    int action;
    bool withIndex;
  };
  const Case cases[] = {{"add", act::AddToStack, false},
                        {"insert", act::InsertInStack, true},
                        {"remove at", act::RemoveFromStackAt, true},
                        {"remove all", act::RemoveAllFromStack, false}};
  for (const Case& k : cases) {
    for (const void* target : {static_cast<const void*>(plain), static_cast<const void*>(nullptr)}) {
      SCOPED_TRACE(std::string(k.name) + (target ? " plain object" : " no object"));
      CameraRunData& c = attachedCamera(e);
      const int32_t handle = c.nodeHandle;
      host.action(
          &c, k.action,
          k.withIndex ? std::vector<Param>{Param::object(target), 1} : std::vector<Param>{Param::object(target)});
      EXPECT_TRUE(e.commands().empty());
      EXPECT_EQ(c.engine, e.runData());
      EXPECT_EQ(c.nodeHandle, handle);
      host.destroy(&c);
      e.clearRecords();
    }
  }
}

// The named engine answers, whatever engine the camera holds.
TEST_F(Stack, AddedToStackAsksTheNamedEngine) {
  RecordingEngine& e = addEngine();
  HostHeader* plain = host.createBlank(sizeof(EngineObject));
  CameraRunData& c = create();  // joined no engine itself
  struct Case {
    const char* name;
    int32_t fixedValue;
    uint8_t answer;
    bool expected;
    size_t asked;
  };
  const Case cases[] = {{"engine says yes", e.fixedValue(), 1, true, 1},
                        {"engine says no", e.fixedValue(), 0, false, 1},
                        {"plain object", host.fixedValue(plain), 1, false, 0},
                        {"no object", 0x7777, 1, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    e.clearRecords();
    e.answer(EngineCommand::IsInCameraStack, {.answer = k.answer});
    EXPECT_EQ(host.condition(&c, cnd::AddedToStack, {k.fixedValue}).isTrue, k.expected);
    ASSERT_EQ(e.count(EngineCommand::IsInCameraStack), k.asked);
    if (k.asked == 0) continue;
    const CommandRecord* r = e.last(EngineCommand::IsInCameraStack);
    EXPECT_EQ(r->message.ref84, ref(e.runData()));
    EXPECT_EQ(r->message.ref88, ref(&c));
    EXPECT_NE(r->replyAddress, nullptr);
  }
}

// The engine writes into the camera's empty string record: inline below capacity 16,
// else a heap buffer of its own that the camera frees (the sanitizer build sees a
// leak or a mismatched release).
TEST_F(Stack, StackIndicesCopyTheEnginesTextAndReleaseItsBuffer) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  struct Case {
    const char* name;
    std::string text;
    uint32_t capacity;          // 0: keep the record inline
    uint32_t statedLength = 0;  // the length the engine states, 0: the text's own
    std::string expected = {};  // the camera's text, empty: the engine's
  };
  // clang-format off
  const Case cases[] = {{"empty", "", 0},
                        {"inline", "0,2", 0},
                        {"inline, 15 bytes", "0,1,2,3,4,5,6,7", 0},
                        {"heap, 16 bytes", "0,1,2,3,4,5,6,78", 31},
                        {"heap, long", std::string(200, '7'), 255},
                        // A faulty engine: no zero in its buffer and a length past it.
                        {"heap, unterminated, length past the buffer", std::string(32, '7'), 31, 100000,
                         std::string(31, '7')}};
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    camera::StackIndexText onArrival;
    std::memset(&onArrival, 0xCC, sizeof onArrival);
    e.onCommand(EngineCommand::GetCameraStackIndices, [&](const EngineMessage& m, EngineReply*) {
      auto* s = fromRef<camera::StackIndexText>(m.ref92);
      onArrival = *s;
      if (k.capacity == 0) {
        std::memcpy(s->inlineText, k.text.c_str(), k.text.size() + 1);
      } else {
        s->heapText = static_cast<char*>(std::malloc(k.capacity + 1));
        std::memcpy(s->heapText, k.text.c_str(), std::min<size_t>(k.text.size() + 1, k.capacity + 1));
        s->capacity = k.capacity;
      }
      s->length = k.statedLength != 0 ? k.statedLength : static_cast<uint32_t>(k.text.size());
    });
    e.clearRecords();
    const host::Call call = host.expression(&c, expr::StackIndices, {e.fixedValue()});
    EXPECT_EQ(call.asText(), k.expected.empty() ? k.text : k.expected);
    ASSERT_EQ(e.count(EngineCommand::GetCameraStackIndices), 1u);
    const CommandRecord* r = e.last(EngineCommand::GetCameraStackIndices);
    EXPECT_EQ(r->message.ref84, ref(e.runData()));
    EXPECT_EQ(r->message.ref88, c.nodeHandle);
    EXPECT_EQ(r->replyAddress, nullptr);
    EXPECT_EQ(onArrival.inlineText[0], '\0');
    EXPECT_EQ(onArrival.length, 0u);
    EXPECT_EQ(onArrival.capacity, 15u);
  }
}

TEST_F(Stack, StackIndicesOfAnObjectThatIsNoEngineAreEmpty) {
  RecordingEngine& e = addEngine();
  HostHeader* plain = host.createBlank(sizeof(EngineObject));
  CameraRunData& c = attachedCamera(e);
  for (int32_t fixedValue : {host.fixedValue(plain), 0x7777}) {
    const host::Call call = host.expression(&c, expr::StackIndices, {fixedValue});
    EXPECT_EQ(call.asText(), "");
  }
  EXPECT_TRUE(e.commands().empty());
}

// The first frame joins the first engine only, appends to its stack and ends the frame
// there (no window scaling until the next frame).
TEST_F(Stack, AutoAddJoinsTheFirstEngineOnlyAndEndsTheFrame) {
  host.setWindowStretch(true);
  host.setClientSize(1280, 960);
  RecordingEngine& first = addEngine();
  RecordingEngine& second = addEngine();
  CameraEditData ed = defaultEditData();
  ed.autoAdd = 1;
  CameraRunData& c = create(ed, {.x = 100, .y = 50});

  host.frame();

  const std::vector<int32_t> expected = {code(EngineCommand::UpdateCamera), code(EngineCommand::InsertInCameraStack)};
  EXPECT_EQ(codes(first), expected);
  EXPECT_EQ(first.last(EngineCommand::InsertInCameraStack)->message.argument56, -1);
  EXPECT_EQ(first.last(EngineCommand::InsertInCameraStack)->message.ref88, ref(&c));
  EXPECT_TRUE(second.commands().empty());
  EXPECT_EQ(c.engine, first.runData());
  EXPECT_EQ(c.node.autoAdd, 0);
  EXPECT_EQ(c.host.x, 100);  // not scaled in the frame that joined

  host.frame();
  EXPECT_EQ(c.host.x, 200);
  EXPECT_EQ(codes(first), expected);  // no second join
}

// Without an engine at the first frame the byte is cleared for good and the frame
// goes on with window scaling.
TEST_F(Stack, AutoAddWithoutEngineNeverRetries) {
  host.setWindowStretch(true);
  host.setClientSize(1280, 960);
  CameraEditData ed = defaultEditData();
  ed.autoAdd = 1;
  CameraRunData& c = create(ed, {.x = 100, .y = 50});

  host.frame();
  EXPECT_EQ(c.node.autoAdd, 0);
  EXPECT_EQ(c.host.x, 200);

  RecordingEngine& late = addEngine();
  host.frame(3);
  EXPECT_TRUE(late.commands().empty());
  EXPECT_EQ(c.engine, nullptr);
}

TEST_F(Stack, DestroyLeavesALiveEngine) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  const int32_t handle = c.nodeHandle;
  const int32_t camera = ref(&c);
  host.destroy(&c);
  const std::vector<int32_t> expected = {code(EngineCommand::RemoveNode), code(EngineCommand::RemoveFromCameraStack)};
  ASSERT_EQ(codes(e), expected);
  EXPECT_EQ(e.commands()[0].message.ref84, ref(e.runData()));
  EXPECT_EQ(e.commands()[0].message.ref88, handle);
  EXPECT_EQ(e.commands()[1].message.ref84, ref(e.runData()));
  EXPECT_EQ(e.commands()[1].message.ref88, camera);
}

TEST_F(Stack, DestroyAfterTheEngineWentSendsNothing) {
  RecordingEngine& e = addEngine();
  CameraRunData& c = attachedCamera(e);
  e.destroy();
  host.destroy(&c);
  EXPECT_TRUE(e.commands().empty());
  EXPECT_EQ(RecordingEngine::strayCommands(), 0);
}

}  // namespace
}  // namespace camera_test
