// The probe plug-in. Every routine talks to the host through the run header's routines
// and to the engine through its CommandEntry, exactly as a plug-in does.
#include <bit>
#include <cstring>
#include <string>

#include "framework/exports.h"
#include "tests/host/probe/probe_layout.h"

// Implements a test plug-in whose state lives in a RunData block passed to its routines as an
// untyped pointer. The host finds the conditions, actions and expressions through tables that are
// filled at library attach and handed out afterwards. Routines pull their parameters from the host
// on demand, while engine queries go out as message blocks and come back in a reply block.
// attachToEngine gives the engine a callback, which later queries position and collisions and
// raises one host event per reported collision. Conditions and expressions run inside those events
// read the collision chain from the same RunData.
#define PROBE_EXPORT OMBRIX_EXPORT

namespace {

using ombrix::EngineCommand;
using ombrix::EngineMessage;
using ombrix::EngineObject;
using ombrix::HostHeader;
using ombrix::ParamKind;
using ombrix::RunHeader;
using probe::RunData;

// Shared by all probe objects of the loaded library, so its counts are totals and not per object.
probe::Log theLog;

RunData& self(void* runData) { return *static_cast<RunData*>(runData); }
RunHeader& host(void* runData) { return *self(runData).header.runHeader; }

// Message fields and parameters carry pointers as 32-bit words, so the round trip through word and
// address holds only for addresses that fit in 32 bits.
int32_t word(const void* address) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(address)); }
template <class T>
T* address(int32_t value) {
  // The step through uint32_t prevents sign extension where pointers are wider: the word for
  // 0x80000000 comes back as that address, not as 0xFFFFFFFF80000000.
  return reinterpret_cast<T*>(static_cast<uintptr_t>(static_cast<uint32_t>(value)));
}

int32_t fetchAction(void* runData, ParamKind kind) {
  return host(runData).fetchActionParam(runData, static_cast<int32_t>(kind), 0);
}

// An expression's parameters: the first through FetchFirstExpressionParam, the rest
// through FetchNextExpressionParam. A nested expression of the same object has its own
// frame and restores ours when it returns.
class Frame {
 public:
  // Saves the outer expression's fetchNext and starts at 0, so this expression's first fetch goes
  // to the right host routine. If echo runs while sum fetches its second parameter, echo sees 0,
  // and its destructor puts back the 1 that sum needs.
  Frame(void* runData, int32_t paramWord)
      : self_(self(runData)), saved_(self_.fetchNext), word_(static_cast<int16_t>(paramWord)) {
    self_.fetchNext = 0;
  }
  ~Frame() { self_.fetchNext = saved_; }
  int32_t fetch(ParamKind kind) {
    RunHeader& h = *self_.header.runHeader;
    if (self_.fetchNext == 0) {
      // Set before the host call, because fetching may evaluate a nested expression of this
      // object, whose Frame saves and restores this very field.
      self_.fetchNext = 1;
      return h.fetchFirstExpressionParam(&self_, static_cast<int32_t>(kind), word_);
    }
    return h.fetchNextExpressionParam(&self_, static_cast<int32_t>(kind), word_);
  }

 private:
  RunData& self_;
  int32_t saved_;
  // For example, a parameter word of 0xFFFF becomes -1.
  int32_t word_;  // the parameter word as a signed 16-bit value, widened
};

// The bits of the float travel in the integer return value, and the flag tells the host to read
// them that way. The other flag bits are kept.
int32_t floatResult(void* runData, float value) {
  self(runData).header.flags |= ombrix::kResultIsFloat;
  return std::bit_cast<int32_t>(value);
}

// Looks for the engine's address in the host's object list without dereferencing it, so a pointer
// to a destroyed engine can still be tested. Empty slots are skipped and not counted: with slots
// A, null, B and an objectCount of 2, three slots are visited. The loop therefore relies on
// objectCount matching the number of filled slots.
bool engineAlive(RunData& node) {
  if (node.engine == nullptr) return false;
  const RunHeader& h = *node.header.runHeader;
  int32_t seen = 0;
  for (const ombrix::ObjectSlot* slot = h.objectList; seen < h.objectCount; ++slot) {
    if (slot->object == nullptr) continue;
    ++seen;
    if (static_cast<void*>(slot->object) == static_cast<void*>(node.engine)) return true;
  }
  return false;
}

void send(EngineObject* engine, EngineCommand code, EngineMessage& message, EngineMessage* reply) {
  engine->command(engine, static_cast<int32_t>(code), &message, reply);
}

// Declared early because attachToEngine passes its address to the engine.
int32_t OMBRIX_CDECL updateCallback(int32_t flag, void* block);

// ---- conditions ---------------------------------------------------------------

int32_t OMBRIX_STDCALL onEvent(void* runData, int32_t, int32_t) {
  self(runData).flagsInEvent = self(runData).header.flags;
  return 1;
}

int32_t OMBRIX_STDCALL compareValue(void* runData, int32_t, int32_t) { return self(runData).value; }

// Searches the whole chain from the embedded head, not just the record the current event is about,
// so one matching partner makes it true in each event of a report. Records without a partner are
// skipped.
int32_t OMBRIX_STDCALL collidedWith(void* runData, int32_t, int32_t) {
  const int32_t fixedValue = fetchAction(runData, ParamKind::Integer);
  for (const probe::CollisionRecord* r = &self(runData).head; r != nullptr; r = r->next)
    if (r->other != nullptr && r->other->fixedValue == fixedValue) return 1;
  return 0;
}

// ---- actions ------------------------------------------------------------------

int32_t OMBRIX_STDCALL takeParams(void* runData, int32_t, int32_t) {
  RunData& p = self(runData);
  // Each fetch takes the next parameter of the action, so the order of these statements is the
  // parameter order.
  p.gotInt = fetchAction(runData, ParamKind::Integer);
  p.gotFloat = std::bit_cast<float>(fetchAction(runData, ParamKind::Float));
  const char* text = address<const char>(fetchAction(runData, ParamKind::Raw));
  std::strncpy(p.gotText, text == nullptr ? "" : text, sizeof p.gotText - 1);
  p.gotObject = address<HostHeader>(fetchAction(runData, ParamKind::Raw));
  return 0;
}

int32_t OMBRIX_STDCALL raiseEvent(void* runData, int32_t, int32_t) {
  const int32_t condition = fetchAction(runData, ParamKind::Integer);
  host(runData).raiseEvent(runData, condition, 0);
  return 0;
}

int32_t OMBRIX_STDCALL setValue(void* runData, int32_t, int32_t) {
  self(runData).value = fetchAction(runData, ParamKind::Integer);
  return 0;
}

int32_t OMBRIX_STDCALL attachToEngine(void* runData, int32_t, int32_t) {
  auto* engine = address<EngineObject>(fetchAction(runData, ParamKind::Raw));
  // The tag check keeps other kinds of object from being stored and called as an engine.
  if (engine == nullptr || engine->tag != ombrix::kEngineTag) return 0;
  RunData& p = self(runData);
  // Stored before the command is sent, because the engine may call updateCallback from inside it,
  // and engineAlive needs this pointer there.
  p.engine = engine;
  EngineMessage message{};
  message.ref84 = word(engine);
  message.ref88 = word(reinterpret_cast<void*>(&updateCallback));
  message.ref92 = word(runData);
  send(engine, EngineCommand::UpdatePrimitive, message, nullptr);
  return 0;
}

// Without a live engine nothing is sent and value stays as it was. With one, an engine that writes
// no answer yields 0, since the reply starts zeroed.
int32_t OMBRIX_STDCALL pingEngine(void* runData, int32_t, int32_t) {
  RunData& p = self(runData);
  if (!engineAlive(p)) return 0;
  EngineMessage message{};
  EngineMessage reply{};
  message.ref84 = word(p.engine);
  message.ref88 = p.nodeHandle;
  send(p.engine, EngineCommand::IsTrulyVisible, message, &reply);
  p.value = reply.answer;
  return 0;
}

int32_t OMBRIX_STDCALL sendShaderConstant(void* runData, int32_t, int32_t) {
  RunData& p = self(runData);
  if (p.shaderEngine == nullptr || p.shaderContext == 0) return 0;
  static const char kName[] = "tint";
  // The message carries only the address of this local array, so a receiver must read the floats
  // before the command returns. The name is static and stays readable afterwards.
  const float values[1] = {p.gotFloat};
  EngineMessage message{};
  message.argument56 = 1;
  message.ref84 = p.shaderContext;
  message.ref88 = word(kName);
  message.ref92 = word(values);
  send(p.shaderEngine, EngineCommand::SetVertexShaderConstant, message, nullptr);
  return 0;
}

// ---- expressions --------------------------------------------------------------

int32_t OMBRIX_STDCALL sum(void* runData, int32_t paramWord) {
  Frame in(runData, paramWord);
  // Fetched in separate statements because C++ does not fix the order in which the operands of a +
  // b are evaluated.
  const int32_t a = in.fetch(ParamKind::Integer);
  const int32_t b = in.fetch(ParamKind::Integer);
  return a + b;
}

int32_t OMBRIX_STDCALL half(void* runData, int32_t paramWord) {
  Frame in(runData, paramWord);
  return floatResult(runData, static_cast<float>(in.fetch(ParamKind::Integer)) * 0.5f);
}

int32_t OMBRIX_STDCALL bracket(void* runData, int32_t paramWord) {
  Frame in(runData, paramWord);
  const char* text = address<const char>(in.fetch(ParamKind::Text));
  const std::string result = "<" + std::string(text == nullptr ? "" : text) + ">";
  // The extra byte holds the terminator: "ab" becomes "<ab>" and needs 5 bytes. The text goes into
  // a host buffer because the local string dies on return.
  char* buffer = host(runData).allocResultText(runData, 0, static_cast<int32_t>(result.size() + 1));
  std::memcpy(buffer, result.c_str(), result.size() + 1);
  self(runData).header.flags |= ombrix::kResultIsString;
  return word(buffer);
}

int32_t OMBRIX_STDCALL echo(void* runData, int32_t paramWord) {
  Frame in(runData, paramWord);
  return in.fetch(ParamKind::Integer);
}

int32_t OMBRIX_STDCALL positionX(void* runData, int32_t paramWord) {
  Frame in(runData, paramWord);
  // Fetched even when the engine turns out to be gone, so the parameter is consumed either way.
  const int32_t axis = in.fetch(ParamKind::Integer);
  RunData& p = self(runData);
  if (!engineAlive(p)) return floatResult(runData, 0.0f);
  EngineMessage message{};
  EngineMessage reply{};
  message.argument56 = axis;
  message.ref84 = word(p.engine);
  message.ref88 = p.nodeHandle;
  send(p.engine, EngineCommand::GetPosition, message, &reply);
  return floatResult(runData, reply.x);
}

int32_t OMBRIX_STDCALL collisionFixedValue(void* runData, int32_t paramWord) {
  Frame in(runData, paramWord);
  // Zero or a negative index selects the head, and an index past the end gives 0, as does a record
  // without a partner. In a chain of three, index 2 follows next twice.
  int32_t index = in.fetch(ParamKind::Integer);
  const probe::CollisionRecord* r = &self(runData).head;
  while (r != nullptr && index-- > 0) r = r->next;
  return r != nullptr && r->other != nullptr ? r->other->fixedValue : 0;
}

// Bypasses Frame on purpose, since Frame would turn the opening fetch into a first-parameter
// fetch.
int32_t OMBRIX_STDCALL nextBeforeFirst(void* runData, int32_t) {
  return host(runData).fetchNextExpressionParam(runData, static_cast<int32_t>(ParamKind::Integer), 0);
}

int32_t OMBRIX_STDCALL actionFetch(void* runData, int32_t) {
  return host(runData).fetchActionParam(runData, static_cast<int32_t>(ParamKind::Integer), 0);
}

// ---- callbacks ----------------------------------------------------------------

// Flag 0: the collision report, re-entering the engine and the host.
int32_t OMBRIX_CDECL updateCallback(int32_t flag, void* block) {
  RunData& p = *address<RunData>(static_cast<EngineMessage*>(block)->ref84);
  // Noted before the early return, so flags other than 0 are visible too.
  p.callbackFlag = flag;
  if (flag != 0 || !engineAlive(p)) return 0;
  EngineMessage message{};
  EngineMessage reply{};
  message.ref84 = word(p.engine);
  message.ref88 = p.nodeHandle;
  send(p.engine, EngineCommand::GetAbsolutePosition, message, &reply);

  // Passed by address in ref96, so it has to stay in scope until CheckCollisions returns.
  EngineMessage radius{};
  radius.x = radius.y = radius.z = 1.0f;
  message = EngineMessage{};
  // The position must be copied out before reply is cleared for the next command.
  message.x = reply.x;
  message.y = reply.y;
  message.z = reply.z;
  message.ref84 = word(p.engine);
  message.ref88 = p.nodeHandle;
  message.ref96 = word(&radius);
  reply = EngineMessage{};
  // Tells the engine where to write the first collision record.
  reply.ref84 = word(&p.head);
  // Cleared beforehand so that a report with no collisions leaves no partner or chain from the
  // previous one.
  p.head.other = nullptr;
  p.head.next = nullptr;
  send(p.engine, EngineCommand::CheckCollisions, message, &reply);
  p.collisionCount = reply.argument56;
  for (int32_t i = 0; i < p.collisionCount; ++i) {
    // Set before raising, because handlers run inside raiseEvent and use the index to pick their
    // record. Three collisions raise three events, with indexes 0, 1 and 2.
    p.head.collisionIndex = i;
    host(&p).raiseEvent(&p, static_cast<int32_t>(probe::Condition::CollidedWith), 0);
  }
  return 0;
}

// Copies the block into the run data before raising the event, because an action run in that
// event, such as sendShaderConstant, reads the engine and context from there. The event's result
// goes back to the caller.
int32_t OMBRIX_CDECL shaderConstants(void* block) {
  const auto& b = *static_cast<EngineMessage*>(block);
  RunData& cache = *address<RunData>(b.ref84);
  cache.shaderMaterial = b.argument56;
  cache.shaderNodeFixedValue = b.value60;
  cache.shaderEngine = address<EngineObject>(b.ref88);
  cache.shaderContext = b.ref92;
  return host(&cache).raiseEvent(&cache, static_cast<int32_t>(probe::Condition::OnEvent), 0);
}

// ---- tables, built when the library is attached -------------------------------

ombrix::ConditionRoutine conditions[probe::kConditionCount + 1];
ombrix::ActionRoutine actions[probe::kActionCount + 1];
ombrix::ExpressionRoutine expressions[probe::kExpressionCount + 1];

// A routine's position is its number, so the order here must follow the enums in probe_layout.h.
// The size assertion includes the closing null (three conditions make four entries) and catches a
// missing entry, but not two swapped ones.
void buildTables() {
  const ombrix::ConditionRoutine c[] = {onEvent, compareValue, collidedWith, nullptr};
  const ombrix::ActionRoutine a[] = {takeParams, raiseEvent,         setValue, attachToEngine,
                                     pingEngine, sendShaderConstant, nullptr};
  const ombrix::ExpressionRoutine e[] = {
      sum, half, bracket, echo, positionX, collisionFixedValue, nextBeforeFirst, actionFetch, nullptr};
  static_assert(sizeof c == sizeof conditions && sizeof a == sizeof actions && sizeof e == sizeof expressions);
  std::memcpy(conditions, c, sizeof c);
  std::memcpy(actions, a, sizeof a);
  std::memcpy(expressions, e, sizeof e);
}

}  // namespace

PROBE_EXPORT int32_t OMBRIX_STDCALL DllMain(void* module, uint32_t reason, void* reserved) {
  static_cast<void>(module);
  static_cast<void>(reserved);
  if (reason == 1) {
    // Until this has run the tables hold only nulls, so it must come before GetRunObjectInfos
    // hands them out.
    buildTables();
    ++theLog.attached;
  } else if (reason == 0) {
    ++theLog.detached;
  }
  return 1;
}

PROBE_EXPORT int32_t OMBRIX_STDCALL GetInfos(int32_t selector) { return selector == 0 ? 0x300 : 0; }

PROBE_EXPORT int32_t OMBRIX_STDCALL GetRunObjectInfos(void* hostContext, void* runInfos) {
  static_cast<void>(hostContext);
  auto& info = *static_cast<ombrix::RunInfos*>(runInfos);
  info.conditions = conditions;
  info.actions = actions;
  info.expressions = expressions;
  // The counts leave out the closing null entry.
  info.conditionCount = probe::kConditionCount;
  info.actionCount = probe::kActionCount;
  info.expressionCount = probe::kExpressionCount;
  info.editDataSize = sizeof(probe::EditData);
  info.objectFlags = 0;
  info.version = 100;
  info.zero26 = 0;
  info.identifier = probe::kIdentifier;
  info.one32 = 1;
  return 1;
}

PROBE_EXPORT int32_t OMBRIX_STDCALL GetRunObjectDataSize(void* hostContext, const void* editData) {
  static_cast<void>(hostContext);
  static_cast<void>(editData);
  return sizeof(RunData);
}

// Sets only these fields. The others, among them engine and fetchNext, keep what the memory held
// on arrival.
PROBE_EXPORT int32_t OMBRIX_STDCALL CreateRunObject(void* runData, void* editData, void* createInfo) {
  RunData& p = self(runData);
  const auto& e = *static_cast<const probe::EditData*>(editData);
  const auto& info = *static_cast<const ombrix::CreateInfo*>(createInfo);
  p.handleResult = e.handleResult;
  p.value = e.value;
  p.createX = info.x;
  p.createY = info.y;
  p.shaderCallback = shaderConstants;
  ++theLog.created;
  return 0;
}

PROBE_EXPORT int32_t OMBRIX_STDCALL HandleRunObject(void* runData) {
  ++self(runData).handleCalls;
  return self(runData).handleResult;
}

// The run data owns no separate allocation, so there is nothing to release and only the log
// changes.
PROBE_EXPORT int32_t OMBRIX_STDCALL DestroyRunObject(void* runData, int32_t fast) {
  static_cast<void>(runData);
  ++theLog.destroyed;
  theLog.lastFast = fast;
  return 0;
}

// Points into the library's own static storage, so the pointer is valid only while the library
// stays loaded.
PROBE_EXPORT probe::Log* ProbeLog() { return &theLog; }
