// Fetching parameters from the host and returning expression results.
//
// Actions and conditions ask FetchActionParam once per parameter, in order.
// Expressions must ask for their first parameter with FetchFirstExpressionParam and
// for the others with FetchNextExpressionParam, and another expression of the same
// object may run between two fetches (a parameter that is itself an expression of
// this object). The object's ParamCursor keeps track of which one comes next.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "framework/host_abi.h"

namespace ombrix {

using FetchParamRoutine = int32_t (*)(void* runData, int32_t word, int32_t kind);

// One per object, allocated by CreateRunObject, its address kept in the RunData.
struct ParamCursor {
  void* object;             // 0, the owning object's RunData
  FetchParamRoutine fetch;  // 4, FetchFirstParam or FetchNextParam
};
OMBRIX_RECORD(ParamCursor);
OMBRIX_FIELD(ParamCursor, object, 0, void*);
OMBRIX_FIELD(ParamCursor, fetch, 4, FetchParamRoutine);
OMBRIX_SIZE(ParamCursor, 8);

// Where our five object types keep their cursor's address in their RunData: the material
// cache, the water and the sky at 360, the camera and the primitive at 636. A cursor whose
// object field names the very RunData that holds it is what marks one of our objects
// among the host's (the Surface-object check relies on it).
inline constexpr uint32_t kCursorOffsetOfCacheWaterSky = 360;
inline constexpr uint32_t kCursorOffsetOfCameraPrimitive = 636;

// Asks the host for the next expression parameter.
int32_t FetchNextParam(void* runData, int32_t word, int32_t kind);

// Switches the object's cursor to FetchNextParam, then asks the host for the first
// parameter. The switch comes first: while serving this parameter the host may run
// another expression of the same object, which installs and restores its own frame
// around our FetchNextParam. Rec is the plug-in's RunData record, which keeps the
// cursor's address in its `cursor` field.
template <class Rec>
int32_t FetchFirstParam(void* runData, int32_t word, int32_t kind) {
  Rec& rec = *static_cast<Rec*>(runData);
  rec.cursor->fetch = FetchNextParam;
  // The word is the expression routine's own, passed on as a signed 16-bit value.
  return rec.host.runHeader->fetchFirstExpressionParam(runData, kind, static_cast<int16_t>(word));
}

// Walks the object list for the first live object with that FixedValue; null if none.
HostHeader* FindByFixedValue(int32_t fixedValue, const HostHeader& self);

// Calls f(HostHeader&) for each live object of the host's list, in list order, and
// stops early when f returns true. Free slots are skipped; the walk ends after
// ObjectCount live entries.
template <class F>
void forEachLiveObject(const HostHeader& self, F&& f) {
  const RunHeader& rh = *self.runHeader;
  int32_t seen = 0;
  for (const ObjectSlot* slot = rh.objectList; seen < rh.objectCount; ++slot) {
    if (slot->object == nullptr) continue;
    ++seen;
    if (f(*slot->object)) return;
  }
}

// The parameters of one action or condition call, fetched in order.
class ActionParams {
 public:
  ActionParams(HostHeader& self, int32_t word1, int32_t word2) : self_(self), word2_(word2) {
    static_cast<void>(word1);
  }
  ActionParams(const ActionParams&) = delete;
  ActionParams& operator=(const ActionParams&) = delete;

  int32_t integer() { return fetch(ParamKind::Integer); }
  // "decimal accepted" numbers come as a float's bit pattern, reinterpreted.
  float decimal() { return std::bit_cast<float>(fetch(ParamKind::Float)); }
  // Host-owned text, valid during this routine call only.
  const char* text() { return reinterpret_cast<const char*>(fetch(ParamKind::Raw)); }
  // The selected object's RunData, or null.
  HostHeader* object() { return reinterpret_cast<HostHeader*>(fetch(ParamKind::Raw)); }
  // A colour is not fetched: the host passes it as the routine's second parameter word.
  int32_t colour() const { return word2_; }

 private:
  int32_t fetch(ParamKind kind) { return self_.runHeader->fetchActionParam(&self_, static_cast<int32_t>(kind), 0); }
  HostHeader& self_;
  int32_t word2_;
};

// The frame of one expression call: saves the cursor, installs FetchFirstParam, and
// restores what was installed when the frame ends, parameters or not.
class ExpressionParams {
 public:
  ExpressionParams(ParamCursor& cursor, FetchParamRoutine fetchFirst, int32_t word)
      : cursor_(cursor), saved_(cursor.fetch), word_(word) {
    cursor_.fetch = fetchFirst;
  }
  ~ExpressionParams() { cursor_.fetch = saved_; }
  ExpressionParams(const ExpressionParams&) = delete;
  ExpressionParams& operator=(const ExpressionParams&) = delete;

  int32_t integer() { return fetch(ParamKind::Integer); }
  const char* text() { return reinterpret_cast<const char*>(fetch(ParamKind::Text)); }

 private:
  int32_t fetch(ParamKind kind) { return cursor_.fetch(cursor_.object, word_, static_cast<int32_t>(kind)); }
  ParamCursor& cursor_;
  FetchParamRoutine saved_;
  int32_t word_;
};

// What a text expression gives back: a text to copy into a host buffer, or nothing
// (the constant empty text, with ResultIsString set all the same).
class TextResult {
 public:
  TextResult(std::string_view text) : text_(text), none_(false) {}  // NOLINT: implicit on purpose
  static TextResult none() { return TextResult(); }
  bool isNone() const { return none_; }
  std::string_view text() const { return text_; }

 private:
  TextResult() : none_(true) {}
  std::string_view text_;
  bool none_;
};

// Result words. The flags are ORed into the RunData flags word and never cleared.
inline int32_t resultWord(HostHeader&, int32_t value) { return value; }
int32_t resultWord(HostHeader& self, float value);
int32_t resultWord(HostHeader& self, const TextResult& value);

}  // namespace ombrix
