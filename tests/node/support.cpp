/*
 * Turns row texts into row numbers and drives a whole registry through the host simulator. A row's
 * number is its index in the registry's list, so the lookups and the sweep address rows the same
 * way. The sweep builds arguments from each row's declared parameter types, makes the call and
 * turns the errors the host recorded into test failures. All rows run on one object, so what an
 * action changes is still there for later actions and for the expressions.
 */
#include "tests/node/support.h"

#include <gtest/gtest.h>

namespace ombrix::testing {
namespace {

// The scan goes on after a match so that a duplicate is noticed: with the same text at rows 2 and
// 5 the result is -1, not 2. The whole text must match, placeholders included.
int numberOf(const std::vector<AceDescriptor>& list, std::string_view text, const char* kind) {
  int found = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (text != list[i].text) continue;
    if (found != -1) {
      ADD_FAILURE() << "several " << kind << " rows read \"" << text << "\"";
      return -1;
    }
    found = int(i);
  }
  if (found == -1) ADD_FAILURE() << "no " << kind << " row reads \"" << text << "\"";
  return found;
}

// GCC 12 takes the move of a Param holding an object for a read of the unused
// expression alternative (a false maybe-uninitialized under the sanitizers).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::vector<host::Param> harmless(const AceDescriptor& d, const void* selected, bool expression) {
  std::vector<host::Param> params;
  for (int16_t type : d.paramTypes) {
    // Expressions number their parameter types by an enumeration of their own, so these values
    // must not reach the ParamType switch below.
    if (expression) {
      if (type == int16_t(ExpressionParamType::Text)) params.emplace_back("");
      else params.emplace_back(1);
      continue;
    }
    switch (ParamType(type)) {
      case ParamType::Object: params.emplace_back(host::Param::object(selected)); break;
      case ParamType::Text:
      case ParamType::File: params.emplace_back(""); break;
      case ParamType::Comparison: break;  // the host compares; the routine fetches nothing
      default: params.emplace_back(1); break;
    }
  }
  return params;
}
#pragma GCC diagnostic pop

// Tells sweep which conditions have to go through host.compare instead of host.condition.
bool isComparison(const AceDescriptor& d) {
  for (int16_t type : d.paramTypes) {
    if (type == int16_t(ParamType::Comparison)) return true;
  }
  return false;
}

// ADD_FAILURE does not stop the test, so one bad row still lets the rest of the sweep run.
void expectOk(const host::Call& call, const char* kind, size_t number) {
  for (const std::string& e : call.errors) ADD_FAILURE() << kind << " " << number << ": " << e;
}

}  // namespace

int actionNumber(const AceRegistry& r, std::string_view text) { return numberOf(r.actions(), text, "action"); }
int conditionNumber(const AceRegistry& r, std::string_view text) { return numberOf(r.conditions(), text, "condition"); }
int expressionNumber(const AceRegistry& r, std::string_view text) {
  return numberOf(r.expressions(), text, "expression");
}

void sweep(host::Host& host, const AceRegistry& registry, const void* object, const void* selected) {
  for (size_t i = 0; i < registry.conditions().size(); ++i) {
    const AceDescriptor& d = registry.conditions()[i];
    const auto params = harmless(d, selected, false);
    // Only the recorded errors count here; whether the condition came out true is not checked.
    expectOk(isComparison(d) ? host.compare(object, int(i), host::Comparison::Equal, host::Param(0), params)
                             : host.condition(object, int(i), params),
             "condition", i);
  }
  for (size_t i = 0; i < registry.actions().size(); ++i) {
    expectOk(host.action(object, int(i), harmless(registry.actions()[i], selected, false)), "action", i);
  }
  for (size_t i = 0; i < registry.expressions().size(); ++i) {
    const auto params = harmless(registry.expressions()[i], selected, true);
    const host::Call call = host.expression(object, int(i), params);
    expectOk(call, "expression", i);
    // The registered kind says text exactly when the routine hands back a marked text.
    const bool text = registry.expressions()[i].flags == uint16_t(ResultKind::String);
    EXPECT_EQ(call.isText(), text) << "expression " << i;
    if (!text) continue;
    // A host out of memory gets the empty text, never a null one.
    host.failNextResultText();
    const host::Call failed = host.expression(object, int(i), params);
    // Switched off before the next row, so that a failure left pending cannot hit a later
    // expression's ordinary call.
    host.failNextResultText(false);
    expectOk(failed, "expression", i);
    EXPECT_EQ(failed.text, std::optional<std::string>("")) << "expression " << i;
  }
}

}  // namespace ombrix::testing
