#include "camera/routines.h"

#include <cstdlib>

namespace ombrix::camera {
namespace {

// Every stack command names the camera by its RunData address at 88, not by its handle.
void sendStackCommand(CameraRunData& c, void* engine, EngineCommand code, int32_t index = 0,
                      EngineReply* reply = nullptr) {
  EngineMessage m{};
  m.argument56 = index;
  m.ref84 = ref(engine);
  m.ref88 = ref(&c);
  sendCommand(engine, code, m, reply);
}

constexpr int32_t kAppend = -1;

}  // namespace

void StackIndexText::release() {
  if (!isInline()) std::free(heapText);
  *this = empty();
}

void addToStack(CameraRunData& c, ActionParams& in) {
  void* engine = engineFromObject(in.object());
  if (engine == nullptr) return;
  Link::attachTo(c, engine);
  sendStackCommand(c, engine, EngineCommand::InsertInCameraStack, kAppend);
}

// The engine is recorded only after it has the camera in its stack; the index goes
// to the engine unchecked, the engine decides what an out-of-range one means.
void insertInStack(CameraRunData& c, ActionParams& in) {
  void* engine = engineFromObject(in.object());
  const int32_t index = in.integer();
  if (engine == nullptr) return;
  SendUpdate(engine, CameraNode::kUpdateCommand, &Link::updateCallback, &c);
  sendStackCommand(c, engine, EngineCommand::InsertInCameraStack, index);
  c.engine = engine;
}

// The node leaves that engine's scene, but the engine stays recorded: later setters
// keep updating it.
void removeFromStackAt(CameraRunData& c, ActionParams& in) {
  void* engine = engineFromObject(in.object());
  const int32_t index = in.integer();
  if (engine == nullptr) return;
  Link::removeFrom(c, engine);
  sendStackCommand(c, engine, EngineCommand::RemoveFromCameraStackAt, index);
}

// The camera forgets its engine whichever engine it held.
void removeAllFromStack(CameraRunData& c, ActionParams& in) {
  void* engine = engineFromObject(in.object());
  if (engine == nullptr) return;
  Link::removeFrom(c, engine);
  sendStackCommand(c, engine, EngineCommand::RemoveFromCameraStack);
  c.engine = nullptr;
}

// Asks the named engine, whatever engine the camera itself holds.
bool addedToStack(CameraRunData& c, ActionParams& in) {
  void* engine = engineFromFixedValue(in.integer(), c.host);
  if (engine == nullptr) return false;
  EngineReply reply{};
  sendStackCommand(c, engine, EngineCommand::IsInCameraStack, 0, &reply);
  return reply.answer != 0;
}

int32_t stackIndices(CameraRunData& c, ExpressionParams& in) {
  void* engine = engineFromFixedValue(in.integer(), c.host);
  StackIndexText text = StackIndexText::empty();
  if (engine != nullptr) {
    EngineMessage m{};
    m.ref84 = ref(engine);
    m.ref88 = c.nodeHandle;
    m.ref92 = ref(&text);
    sendCommand(engine, EngineCommand::GetCameraStackIndices, m);
  }
  const int32_t result = resultWord(c.host, TextResult(text.text()));
  text.release();
  return result;
}

bool joinFirstEngine(CameraRunData& c) {
  void* engine = Link::autoAdd(c);
  if (engine == nullptr) return false;
  sendStackCommand(c, engine, EngineCommand::InsertInCameraStack, kAppend);
  return true;
}

void leaveOnDestroy(CameraRunData& c) {
  if (Link::leaveOnDestroy(c)) sendStackCommand(c, c.engine, EngineCommand::RemoveFromCameraStack);
}

}  // namespace ombrix::camera
