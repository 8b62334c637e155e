// The numbered actions, conditions and expressions (ACEs) of a plug-in.
//
// A game file stores only the kind and the number of each ACE it uses, so a number
// must never change. Each plug-in writes its three tables as constexpr arrays of rows,
// one row per ACE in number order, each row the whole definition:
//
//   //  no  text                        parameters                                    routine
//   {   3, "Set X Coordinate to %0",   {Float("Enter X Coordinate (decimal accepted)")}, action<setX>},
//
// The compiler refuses a table whose numbers do not run 0..N-1 (see numberedInOrder).
// At static initialisation the plug-in's AceRegistry turns the rows into descriptors;
// on library load the registry builds the three routine tables the host indexes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <type_traits>
#include <vector>

#include "framework/boundary.h"
#include "framework/host_abi.h"
#include "framework/params.h"

namespace ombrix {

// Parameter type codes. Actions and conditions use the first six, expressions the last two.
enum class ParamType : int16_t {
  Object = 1,       // object selector, fetched raw: the selected object's RunData
  Number = 22,      // numeric expression, fetched as integer or float as the routine says
  Comparison = 23,  // the condition returns the current value and the host compares
  Colour = 24,      // not fetched: the routine's second parameter word
  Text = 45,        // text expression, fetched raw: a text address
  File = 63,        // file name, fetched raw: a text address
};
enum class ExpressionParamType : int16_t {
  Number = 1,  // fetched as integer
  Text = 3,    // fetched as text
};

struct ParamSpec {
  int16_t type;
  const char* title;
};

// Spelling of parameters in the tables. Number parameters are fetched as integers or
// floats by the routine; the two spellings say which, for the reader and for tools.
constexpr ParamSpec Object(const char* title) { return {int16_t(ParamType::Object), title}; }
constexpr ParamSpec Int(const char* title) { return {int16_t(ParamType::Number), title}; }
constexpr ParamSpec Float(const char* title) { return {int16_t(ParamType::Number), title}; }
constexpr ParamSpec Compare(const char* title) { return {int16_t(ParamType::Comparison), title}; }
constexpr ParamSpec Colour(const char* title) { return {int16_t(ParamType::Colour), title}; }
constexpr ParamSpec Text(const char* title) { return {int16_t(ParamType::Text), title}; }
constexpr ParamSpec File(const char* title) { return {int16_t(ParamType::File), title}; }
constexpr ParamSpec ExpInt(const char* title) { return {int16_t(ExpressionParamType::Number), title}; }
constexpr ParamSpec ExpText(const char* title) { return {int16_t(ExpressionParamType::Text), title}; }

inline constexpr int kMaxParams = 5;

// The parameter list of one row: types and titles, in parameter order.
struct ParamList {
  ParamSpec items[kMaxParams] = {};
  int count = 0;
  constexpr ParamList() = default;
  constexpr ParamList(std::initializer_list<ParamSpec> list) {
    if (list.size() > kMaxParams) throw "too many parameters";  // refused at compile time
    for (const ParamSpec& p : list) items[count++] = p;
  }
  constexpr std::span<const ParamSpec> specs() const { return {items, size_t(count)}; }
};

// Condition flags: evaluated when the host tests an event, or triggered by the object.
enum class ConditionFlags : uint16_t { Triggered = 0, Evaluated = 544 };
// Expression result kinds.
enum class ResultKind : uint16_t { Integer = 0, String = 1, Float = 2 };

// `about` is the row's one sentence for the authors' reference: what the ACE does and
// what it leaves alone (a bad index, no engine).
struct ConditionRow {
  int number;
  ConditionFlags flags;
  const char* text;
  ParamList params;
  ConditionRoutine routine;
  const char* about = nullptr;
};
struct ActionRow {
  int number;
  const char* text;
  ParamList params;
  ActionRoutine routine;
  const char* about = nullptr;
};
struct ExpressionRow {
  int number;
  ResultKind kind;
  const char* text;
  ParamList params;
  ExpressionRoutine routine;
  const char* about = nullptr;
};

// The compiler's check of a table: numbers 0..N-1 in order, every row with a text and
// a routine. Use as static_assert(numberedInOrder(kActions)).
// The sanitizer build keeps every null check on addresses (GCC's -fsanitize=null), so
// there a function's address never compares with null at compile time: that build
// leaves the routine check to the ordinary one.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kRoutinesCheckedAtCompileTime = false;
#else
inline constexpr bool kRoutinesCheckedAtCompileTime = true;
#endif
template <class Row, size_t N>
consteval bool numberedInOrder(const Row (&rows)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].number != int(i) || rows[i].text == nullptr) return false;
    if (kRoutinesCheckedAtCompileTime && rows[i].routine == nullptr) return false;
  }
  return true;
}

// ---- Routine entries ------------------------------------------------------------
// Routines are written against the plug-in's typed RunData record (which starts with
// `HostHeader host` and holds `ParamCursor* cursor`):
//   action:     void f(Rec&, ActionParams&)       or void f(Rec&)
//   condition:  R f(Rec&, ActionParams&)          or R f(Rec&)        (R: bool or int32_t)
//   expression: R f(Rec&, ExpressionParams&)      or R f(Rec&)        (R: int32_t, float, TextResult)
// action<f>, condition<f> and expression<f> are the host-facing routines for them.

namespace detail {
template <class F>
struct RoutineTraits;
template <class R, class Rec, class... A>
struct RoutineTraits<R (*)(Rec&, A...)> {
  using Record = Rec;
};

// The neutral result of an expression routine of result type R: 0, 0.0 or the empty text.
template <class R>
R neutralResult() {
  if constexpr (std::is_same_v<R, TextResult>) return TextResult::none();
  else return R{};
}

// Each entry is a boundary (framework/boundary.h) and leaves an object whose creation
// failed alone.
template <auto Fn>
int32_t OMBRIX_STDCALL actionEntry(void* runData, int32_t word1, int32_t word2) {
  using Rec = typename RoutineTraits<decltype(Fn)>::Record;
  Rec& rec = *static_cast<Rec*>(runData);
  if (!instanceCreated(rec)) return 0;
  return atBoundary(
      [&] {
        if constexpr (std::is_invocable_v<decltype(Fn), Rec&, ActionParams&>) {
          ActionParams in(rec.host, word1, word2);
          Fn(rec, in);
        } else {
          Fn(rec);
        }
        return int32_t{0};
      },
      [] { return int32_t{0}; });
}

template <auto Fn>
int32_t OMBRIX_STDCALL conditionEntry(void* runData, int32_t word1, int32_t word2) {
  using Rec = typename RoutineTraits<decltype(Fn)>::Record;
  Rec& rec = *static_cast<Rec*>(runData);
  if (!instanceCreated(rec)) return 0;
  return atBoundary(
      [&] {
        if constexpr (std::is_invocable_v<decltype(Fn), Rec&, ActionParams&>) {
          ActionParams in(rec.host, word1, word2);
          return static_cast<int32_t>(Fn(rec, in));
        } else {
          return static_cast<int32_t>(Fn(rec));
        }
      },
      [] { return int32_t{0}; });
}

template <auto Fn>
int32_t OMBRIX_STDCALL expressionEntry(void* runData, int32_t word) {
  using Rec = typename RoutineTraits<decltype(Fn)>::Record;
  Rec& rec = *static_cast<Rec*>(runData);
  if constexpr (std::is_invocable_v<decltype(Fn), Rec&, ExpressionParams&>) {
    using R = std::invoke_result_t<decltype(Fn), Rec&, ExpressionParams&>;
    if (!instanceCreated(rec)) return resultWord(rec.host, neutralResult<R>());
    // The frame is set up for every expression, with parameters or without, and the
    // cursor is restored before the result is handed back (also when the routine throws).
    return atBoundary(
        [&] {
          ExpressionParams in(*rec.cursor, &FetchFirstParam<Rec>, word);
          return resultWord(rec.host, Fn(rec, in));
        },
        [&] { return resultWord(rec.host, neutralResult<R>()); });
  } else {
    using R = std::invoke_result_t<decltype(Fn), Rec&>;
    if (!instanceCreated(rec)) return resultWord(rec.host, neutralResult<R>());
    return atBoundary(
        [&] {
          ExpressionParams in(*rec.cursor, &FetchFirstParam<Rec>, word);
          return resultWord(rec.host, Fn(rec));
        },
        [&] { return resultWord(rec.host, neutralResult<R>()); });
  }
}

// A row that keeps its number and does nothing.
inline int32_t OMBRIX_STDCALL nothingEntry(void*, int32_t, int32_t) { return 0; }
}  // namespace detail

template <auto Fn>
inline constexpr ActionRoutine action = &detail::actionEntry<Fn>;
template <auto Fn>
inline constexpr ConditionRoutine condition = &detail::conditionEntry<Fn>;
template <auto Fn>
inline constexpr ExpressionRoutine expression = &detail::expressionEntry<Fn>;
// The one routine shared by every action row that does nothing (fetches nothing).
inline constexpr ActionRoutine doNothing = &detail::nothingEntry;

// ---- Registry ---------------------------------------------------------------------

// One registered ACE: its parameter lists, the routine in the slot of its kind, its
// display text and flags.
struct AceDescriptor {
  std::vector<int16_t> paramTypes;
  std::vector<const char*> paramTitles;
  ConditionRoutine conditionRoutine = nullptr;
  ActionRoutine actionRoutine = nullptr;
  ExpressionRoutine expressionRoutine = nullptr;
  const char* text = nullptr;
  uint16_t flags = 0;
  const char* about = nullptr;  // the reference's sentence
};

// The three routine tables handed to the host, each ended by a 0 entry.
struct LibraryTables {
  ConditionRoutine* conditions = nullptr;
  ActionRoutine* actions = nullptr;
  ExpressionRoutine* expressions = nullptr;
};

// The plug-in's numbered ACEs. Constructed during static initialisation from the
// plug-in's three tables, in number order; its descriptors are released at library
// exit. The routine tables are built once, on library load, and never freed: the host
// may hold them until the process ends.
class AceRegistry {
 public:
  AceRegistry(std::span<const ConditionRow> conditions, std::span<const ActionRow> actions,
              std::span<const ExpressionRow> expressions);
  AceRegistry(const AceRegistry&) = delete;
  AceRegistry& operator=(const AceRegistry&) = delete;

  const std::vector<AceDescriptor>& conditions() const { return conditions_; }
  const std::vector<AceDescriptor>& actions() const { return actions_; }
  const std::vector<AceDescriptor>& expressions() const { return expressions_; }

  // Builds the routine tables on the first call; later calls keep them.
  const LibraryTables& buildTables();
  const LibraryTables& tables() const { return tables_; }

 private:
  std::vector<AceDescriptor> conditions_;
  std::vector<AceDescriptor> actions_;
  std::vector<AceDescriptor> expressions_;
  LibraryTables tables_;
};

}  // namespace ombrix
