// A small deliverable built only for the framework's tests: one record, a few rows of
// each kind, exercising every parameter reader and result kind.
#include <iterator>

#include "framework/ace.h"
#include "framework/engine_link.h"
#include "framework/plugin.h"

namespace sample {
using namespace ombrix;

// The record, routines and tables of a small plug-in, joined into one definition that the host
// drives. Each table row pairs a number, a display text and its parameters with a wrapped routine,
// which works on a Sample and reads its parameters from the object passed in. Instance state lives
// in the Sample: actions write it, conditions and expressions read it back. create has to run
// before the other routines use the record, and destroy gives up the attached engine before ending
// the instance.
struct Sample {
  HostHeader host;
  // Filler that shrinks as HostHeader grows, so cursor stays at byte 360. The header has to remain
  // smaller than 360 bytes. The offsets below also count on four-byte pointers: cursor at 360 puts
  // value at 364.
  uint8_t hostArea[360 - sizeof(HostHeader)];
  // clang-format off
  ParamCursor* cursor;   // 360
  int32_t value;         // 364
  float decimal;         // 368
  void* engine;          // 372
  // Holds at most 31 characters, because keepText reserves the last byte for the terminator.
  char text[32];         // 376
  // clang-format on
};
OMBRIX_RECORD(Sample);
OMBRIX_FIELD(Sample, cursor, 360, ParamCursor*);
OMBRIX_FIELD(Sample, value, 364, int32_t);

void setValue(Sample& s, ActionParams& in) { s.value = in.integer(); }
void setDecimal(Sample& s, ActionParams& in) { s.decimal = in.decimal(); }
void attach(Sample& s, ActionParams& in) {
  // The lookup result is stored even when it is null, so a failed attach drops the previous engine
  // instead of keeping it.
  s.engine = engineFromObject(in.object());
  if (s.engine != nullptr) SendUpdate(s.engine, EngineCommand::UpdateWater, nullptr, &s);
}
void attachByFixedValue(Sample& s, ActionParams& in) { s.engine = engineFromFixedValue(in.integer(), s.host); }
void keepText(Sample& s, ActionParams& in) {
  const char* t = in.text();
  size_t i = 0;
  // Testing i + 1 stops the copy at index 31 at the latest. A 40-character text keeps its first 31
  // characters, and the terminator goes to text[31].
  for (; t[i] != '\0' && i + 1 < sizeof s.text; ++i) s.text[i] = t[i];
  s.text[i] = '\0';
}
bool valueIsSet(Sample& s) { return s.value != 0; }
int32_t currentValue(Sample& s) { return s.value; }
// The pointer is not cleared when an engine goes away, hence the liveness check on each use. The
// null test comes first so that IsEngineAlive is not asked about an empty slot.
bool engineAlive(Sample& s) { return s.engine != nullptr && IsEngineAlive(s.engine, s.host); }

int32_t sum(Sample&, ExpressionParams& in) {
  // Each read takes the next parameter, so separate statements fix the order. Two reads inside one
  // addition would run in an unspecified order.
  const int32_t a = in.integer();
  const int32_t b = in.integer();
  return a + b;
}
// Converts before dividing, so 5 gives 2.5 rather than 2.
float half(Sample&, ExpressionParams& in) { return float(in.integer()) / 2.0f; }
TextResult echo(Sample&, ExpressionParams& in) { return TextResult(in.text()); }
TextResult storedText(Sample& s) { return s.text[0] ? TextResult(s.text) : TextResult::none(); }
int32_t valueNoParams(Sample& s) { return s.value; }

// clang-format off
constexpr ConditionRow kConditions[] = {
  //  no  flags                      text                    parameters                      routine
  {   0, ConditionFlags::Evaluated, "%o : Value is set",    {},                             condition<valueIsSet>},
  {   1, ConditionFlags::Evaluated, "Value of %o %0",       {Compare("Compare value")},     condition<currentValue>},
  {   2, ConditionFlags::Triggered, "%o : On event",        {},                             condition<valueIsSet>},
  {   3, ConditionFlags::Evaluated, "%o : Engine alive",    {},                             condition<engineAlive>},
};
// The readers a routine calls must match its row's parameters in kind and order. Rows 0 and 6
// share setValue, so one routine may serve several numbers.
constexpr ActionRow kActions[] = {
  //  no  text                        parameters                              routine
  {   0, "Set value to %0",          {Int("Enter value")},                   action<setValue>},
  {   1, "Set decimal to %0",        {Float("Enter decimal (decimal accepted)")}, action<setDecimal>},
  {   2, "Attach to %0",             {Object("Select engine")},              action<attach>},
  {   3, "Attach to fixed value %0", {Int("Enter fixed value")},             action<attachByFixedValue>},
  {   4, "Keep text %0",             {Text("Enter text")},                   action<keepText>},
  {   5, "Nothing",                  {},                                     doNothing},
  {   6, "Set value again to %0",    {Int("Enter value")},                   action<setValue>},
};
// The kind has to agree with the routine's return type: int32_t for Integer, float for Float,
// TextResult for String.
constexpr ExpressionRow kExpressions[] = {
  //  no  kind                 text        parameters                          routine
  {   0, ResultKind::Integer, "Sum(",     {ExpInt("First"), ExpInt("Second")}, expression<sum>},
  {   1, ResultKind::Float,   "Half(",    {ExpInt("Number")},                  expression<half>},
  {   2, ResultKind::String,  "Echo$(",   {ExpText("Text")},                   expression<echo>},
  {   3, ResultKind::String,  "Text$(",   {},                                  expression<storedText>},
  {   4, ResultKind::Integer, "Value(",   {},                                  expression<valueNoParams>},
};
// clang-format on
static_assert(numberedInOrder(kConditions) && numberedInOrder(kActions) && numberedInOrder(kExpressions));

AceRegistry registry(kConditions, kActions, kExpressions);

void create(void* runData, void*, CreateInfo& info) { beginInstance(*static_cast<Sample*>(runData), info); }
void handle(void*) {}
void destroy(void* runData) {
  auto& s = *static_cast<Sample*>(runData);
  // The engine may have ended before this object, so the removal message goes only to one that is
  // still alive. This must precede endInstance, while the record is still in use.
  if (s.engine != nullptr && IsEngineAlive(s.engine, s.host)) {
    EngineMessage m{};
    m.ref84 = ref(s.engine);
    sendCommand(s.engine, EngineCommand::RemoveNode, m);
  }
  endInstance(s);
}
// The offset counts 16-bit elements, not bytes: index 0 is at byte 20 of the edit data, index 1 at
// byte 22, index 2 at byte 24.
uint16_t* handlesOf(void* editData, int i) { return static_cast<uint16_t*>(editData) + 10 + i; }
int32_t enumElts(void* editData, EnumRoutine enumerate, EnumRoutine undo, int32_t pass1, int32_t pass2) {
  // Passes addresses inside the edit data, not copies of the handles. The count given to
  // enumerateImages must equal the length of this array.
  uint16_t* handles[] = {handlesOf(editData, 0), handlesOf(editData, 1), handlesOf(editData, 2)};
  return enumerateImages(handles, 3, enumerate, undo, pass1, pass2);
}
}  // namespace sample

// constinit makes the compiler reject an initializer that needs run-time code, so the definition
// is complete before any dynamic initializer runs.
constinit const ombrix::PluginDefinition ombrix::kPlugin{0x53414D50,
                                                         64,
                                                         0x901,
                                                         sizeof(sample::Sample),
                                                         1,
                                                         sample::registry,
                                                         sample::create,
                                                         sample::handle,
                                                         sample::destroy,
                                                         sample::enumElts};
