// Running ACE routines and serving their parameters through the host's routines.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/host_impl.h"

namespace ombrix::host {

namespace {

// Merges several lambdas into one visitor, so that std::visit picks the branch by the type the
// variant holds. The guide below deduces the bases from the lambdas.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

const char* routineName(FetchRoutine routine) {
  switch (routine) {
    case FetchRoutine::Action: return "FetchActionParam";
    case FetchRoutine::FirstExpression: return "FetchFirstExpressionParam";
    case FetchRoutine::NextExpression: return "FetchNextExpressionParam";
  }
  return "?";
}

const char* callName(CallKind kind) {
  switch (kind) {
    case CallKind::Action: return "action";
    case CallKind::Condition: return "condition";
    case CallKind::Expression: return "expression";
  }
  return "?";
}

// Converting a double outside the int32_t range is undefined behaviour, so the limits are handled
// before the cast: NaN gives 0, 3e9 gives 2147483647, and -2.7 gives -2.
int32_t truncated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::trunc(value));
}

// A number as the routine asked for it: kind 2 as a float's bit pattern, any other
// kind as an integer (a real number truncated toward zero).
int32_t numberAs(std::variant<int32_t, double> number, int32_t kind) {
  // The integer 1 asked for as a float is served as 1065353216, the bits of 1.0f. Integers beyond
  // 2^24 may lose their low digits in the float.
  if (kind == static_cast<int32_t>(ParamKind::Float))
    return std::visit([](auto v) { return std::bit_cast<int32_t>(static_cast<float>(v)); }, number);
  return std::visit(Overloaded{[](int32_t v) { return v; }, [](double v) { return truncated(v); }}, number);
}

bool asksText(int32_t kind) {
  return kind == static_cast<int32_t>(ParamKind::Raw) || kind == static_cast<int32_t>(ParamKind::Text);
}

int32_t addressWord(const void* address) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(address)); }

// Buffers asked for by an object no host knows: kept to the end of the process so
// that the plug-in writes into memory of its own.
char* strayBuffer(int32_t size) {
  // A size below 1 still gets one byte, and growing the deque moves only the owning pointers, so
  // addresses already handed out stay valid.
  static std::deque<std::unique_ptr<char[]>> buffers;
  buffers.push_back(std::make_unique<char[]>(static_cast<size_t>(std::max(size, 1))));
  return buffers.back().get();
}

}  // namespace

Call Host::Impl::run(CallKind kind, const void* object, int number, const std::vector<Param>& params, Words words,
                     int32_t word, bool nested) {
  Call call;
  const size_t firstError = errors.size();
  const size_t firstFetch = fetchLog.size();
  const int baseDepth = static_cast<int>(stack.size());
  auto finish = [&]() -> Call {
    if (errors.size() > firstError)
      call.errors.assign(errors.begin() + static_cast<ptrdiff_t>(firstError), errors.end());
    for (size_t i = firstFetch; i < fetchLog.size(); ++i) {
      call.fetches.push_back(fetchLog[i]);
      call.fetches.back().depth -= baseDepth;
    }
    if (stack.empty()) fetchLog.clear();
    return call;
  };

  const std::string name = std::string(callName(kind)) + " " + std::to_string(number) + " of " + describe(object);
  ObjectRecord* rec = record(object);
  if (rec == nullptr) {
    error(name + ": the object is not live");
    return finish();
  }
  const RoutineTables tables = rec->kind->routines();
  int count = 0;
  const void* routine = nullptr;
  switch (kind) {
    case CallKind::Action:
      count = tables.actions == nullptr ? 0 : tables.actionCount;
      if (number >= 0 && number < count) routine = reinterpret_cast<const void*>(tables.actions[number]);
      break;
    case CallKind::Condition:
      count = tables.conditions == nullptr ? 0 : tables.conditionCount;
      if (number >= 0 && number < count) routine = reinterpret_cast<const void*>(tables.conditions[number]);
      break;
    case CallKind::Expression:
      count = tables.expressions == nullptr ? 0 : tables.expressionCount;
      if (number >= 0 && number < count) routine = reinterpret_cast<const void*>(tables.expressions[number]);
      break;
  }
  if (number < 0 || number >= count) {
    error(name + ": the type has " + std::to_string(count) + " " + callName(kind) + "s");
    return finish();
  }
  if (routine == nullptr) {
    error(name + ": the routine table holds 0 there");
    return finish();
  }

  auto* runData = static_cast<HostHeader*>(const_cast<void*>(object));
  constexpr uint16_t kResultBits = kResultIsFloat | kResultIsString;
  const uint16_t savedResultBits = runData->flags & kResultBits;
  ParamContext context{kind, runData, number, &params, 0, 0, false, {}};
  stack.push_back(&context);
  ++rec->busy;
  entering(object);
  switch (kind) {
    case CallKind::Action: call.result = tables.actions[number](runData, words.param1, words.param2); break;
    case CallKind::Condition: call.result = tables.conditions[number](runData, words.param1, words.param2); break;
    case CallKind::Expression:
      // The result's kind is what this call sets: earlier results do not count.
      runData->flags &= static_cast<uint16_t>(~kResultBits);
      call.result = tables.expressions[number](runData, word);
      break;
  }
  stack.pop_back();
  leaving();
  --rec->busy;
  call.fetched = static_cast<int>(context.next);
  call.isTrue = call.result != 0;

  if (kind == CallKind::Expression) {
    call.resultFlags = runData->flags & kResultBits;
    if (call.resultFlags == kResultBits) error(name + " set both ResultIsFloat and ResultIsString");
    if (call.isText()) {
      const char* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint32_t>(call.result)));
      if (text == nullptr) error(name + " returned a null text");
      else call.text = std::string(text);
    }
    // A nested evaluation leaves the flags of an expression of the same object that
    // is waiting for this parameter as they were.
    if (nested) runData->flags = static_cast<uint16_t>((runData->flags & ~kResultBits) | savedResultBits);
    // The host's evaluator hands an expression its parameters only on request: one
    // that is not asked for would be left in the middle of the expression.
    if (context.next < params.size())
      error(name + " fetched " + std::to_string(context.next) + " of its " + std::to_string(params.size()) +
            " parameters");
  }
  return finish();
}

int32_t Host::Impl::fetch(FetchRoutine routine, void* runData, int32_t kind, int32_t word) {
  const std::string what = std::string(routineName(routine)) + "(kind " + std::to_string(kind) + ")";
  fetchLog.push_back({routine, kind, word, runData, static_cast<int>(stack.size()) - 1, -1, 0});
  const size_t logIndex = fetchLog.size() - 1;
  if (stack.empty()) {
    error(what + " by " + describe(runData) + " while none of its actions, conditions or expressions runs");
    return 0;
  }
  ParamContext& context = *stack.back();
  const std::string running =
      std::string(callName(context.kind)) + " " + std::to_string(context.number) + " of " + describe(context.object);
  if (context.object != runData) {
    error(what + " with the RunData of " + describe(runData) + " while " + running + " runs");
    return 0;
  }
  ++context.asked;
  const bool expression = context.kind == CallKind::Expression;
  if (expression != (routine != FetchRoutine::Action)) {
    error(what + " by " + running + ": " +
          (expression ? "expressions fetch through FetchFirst/NextExpressionParam"
                      : "actions and conditions fetch "
                        "through FetchActionParam"));
    return 0;
  }
  if (routine == FetchRoutine::FirstExpression) {
    if (context.firstFetched) {
      error(what + " called twice by " + running);
      return 0;
    }
    context.firstFetched = true;
  } else if (routine == FetchRoutine::NextExpression && !context.firstFetched) {
    error(what + " before FetchFirstExpressionParam by " + running);
    return 0;
  }
  if (context.next >= context.params->size()) {
    error(what + " by " + running + " asks for parameter " + std::to_string(context.asked) + "; " +
          std::to_string(context.params->size()) + " supplied");
    return 0;
  }
  const bool accepted = expression ? (kind == int32_t(ParamKind::Integer) || kind == int32_t(ParamKind::Text))
                                   : (kind == int32_t(ParamKind::Raw) || kind == int32_t(ParamKind::Integer) ||
                                      kind == int32_t(ParamKind::Float));
  const size_t index = context.next++;
  const std::string param = what + " by " + running + ", parameter " + std::to_string(index + 1);
  if (!accepted) error(param + ": a kind " + (expression ? "expressions" : "actions and conditions") + " do not use");
  const int32_t served = serve(context, (*context.params)[index], kind, param);
  fetchLog[logIndex].index = static_cast<int>(index);
  fetchLog[logIndex].served = served;
  return served;
}

int32_t Host::Impl::serve(ParamContext& context, const Param& param, int32_t kind, const std::string& what) {
  auto copyText = [&](const std::string& text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    context.texts.push_back(std::move(copy));
    return addressWord(context.texts.back().get());
  };
  return std::visit(Overloaded{
                        [&](const Param::Number& n) {
                          if (asksText(kind)) error(what + ": asked as a text or object, supplied a number");
                          return numberAs(n.value, kind);
                        },
                        [&](const Param::Text& t) {
                          if (!asksText(kind)) {
                            error(what + ": asked as a number, supplied a text");
                            return 0;
                          }
                          return copyText(t.text);
                        },
                        [&](const Param::Object& o) {
                          if (kind != int32_t(ParamKind::Raw) || context.kind == CallKind::Expression) {
                            error(what + ": an object is fetched by actions and conditions with kind -1");
                            if (kind != int32_t(ParamKind::Raw)) return 0;
                          }
                          return addressWord(o.runData);
                        },
                        [&](const Param::Expression& e) {
                          const Call value = run(CallKind::Expression, e.object, e.number, *e.params, {}, e.word, true);
                          if (value.isText()) {
                            if (!asksText(kind)) {
                              error(what + ": asked as a number, the expression gives a text");
                              return 0;
                            }
                            return copyText(value.text.value_or(std::string()));
                          }
                          if (asksText(kind)) error(what + ": asked as a text, the expression gives a number");
                          if (value.isFloat())
                            return numberAs(static_cast<double>(std::bit_cast<float>(value.result)), kind);
                          return numberAs(value.result, kind);
                        },
                    },
                    param.value());
}

char* Host::Impl::allocResultText(void* runData, int32_t zero, int32_t size) {
  static_cast<void>(zero);
  if (stack.empty() || stack.back()->kind != CallKind::Expression || stack.back()->object != runData)
    error("AllocResultText by " + describe(runData) + " while none of its expressions runs");
  if (size <= 0) {
    error("AllocResultText by " + describe(runData) + " for " + std::to_string(size) + " bytes");
    size = 1;
  }
  if (failResultText) {
    failResultText = false;
    return nullptr;
  }
  // Exactly the size asked for, so that a text written past it shows.
  resultTexts.push_back(std::make_unique<char[]>(static_cast<size_t>(size)));
  std::memset(resultTexts.back().get(), 0, static_cast<size_t>(size));
  return resultTexts.back().get();
}

// ---- the routines at their run-header offsets ---------------------------------

int32_t OMBRIX_STDCALL raiseEventRoutine(void* runData, int32_t condition, int32_t zero) {
  // The plug-in passes nothing but its RunData, so the host is looked up from that address. With
  // no owner there is no single host to blame, and the error goes to all of them.
  Host::Impl* host = Host::Impl::owning(runData);
  if (host == nullptr) {
    Host::Impl::reportToAll("RaiseEvent(" + std::to_string(condition) + ") by an unknown object");
    return 0;
  }
  return host->raiseEvent(runData, condition, zero);
}

char* OMBRIX_STDCALL allocResultTextRoutine(void* runData, int32_t zero, int32_t size) {
  Host::Impl* host = Host::Impl::owning(runData);
  if (host == nullptr) {
    Host::Impl::reportToAll("AllocResultText by an unknown object");
    return strayBuffer(size);
  }
  return host->allocResultText(runData, zero, size);
}

namespace {
// Shared by the three fetch entry points below, which differ only in the tag they pass; fetch uses
// that tag to check the kind of call and the order.
int32_t fetchFrom(FetchRoutine routine, void* runData, int32_t kind, int32_t word) {
  Host::Impl* host = Host::Impl::owning(runData);
  if (host == nullptr) {
    Host::Impl::reportToAll(std::string(routineName(routine)) + " by an unknown object");
    return 0;
  }
  return host->fetch(routine, runData, kind, word);
}
}  // namespace

int32_t OMBRIX_STDCALL fetchFirstExpressionParamRoutine(void* runData, int32_t kind, int32_t word) {
  return fetchFrom(FetchRoutine::FirstExpression, runData, kind, word);
}
int32_t OMBRIX_STDCALL fetchNextExpressionParamRoutine(void* runData, int32_t kind, int32_t word) {
  return fetchFrom(FetchRoutine::NextExpression, runData, kind, word);
}
// The last argument is passed on as the word and recorded in the fetch log without being checked.
int32_t OMBRIX_STDCALL fetchActionParamRoutine(void* runData, int32_t kind, int32_t zero) {
  return fetchFrom(FetchRoutine::Action, runData, kind, zero);
}

}  // namespace ombrix::host
