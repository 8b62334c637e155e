// Serving parameters, nested expressions, results, comparisons and misuse.
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

#include "tests/host/probe_test.h"

namespace probe {
namespace {

using ombrix::host::Call;
using ombrix::host::Comparison;
using ombrix::host::Fetch;
using ombrix::host::FetchRoutine;
using ombrix::host::Param;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drives the probe plug-in through the host's action, expression and compare calls, then checks
// both sides: the returned Call, with its result, fetches and errors, and the fields the routine
// left in its RunData. Parameters may themselves be expressions, which the host evaluates while
// the outer routine waits for its value. Errors also collect in the host, so tests that provoke
// them must clear or expect them before going on. poison overwrites the received fields, so that
// values from an earlier case cannot satisfy the next one.
void poison(RunData& p) {
  p.gotInt = 0x5A5A5A5A;
  p.gotFloat = -999.0f;
  std::strcpy(p.gotText, "poison");
  p.gotObject = &p.header;
}

TEST_F(ProbeTest, ActionParametersAreServedInOrderByKind) {
  RunData* p = make();
  RunData* other = make();
  // One row gives the four supplied parameters, then what the probe must have received for each.
  struct Case {
    const char* label;
    std::vector<Param> params;
    int32_t gotInt;
    // A float has 24 significant bits, so 16777217, which is 2^24 + 1, cannot be held and arrives
    // as 16777216.
    float gotFloat;
    const char* gotText;
    const void* gotObject;
  } cases[] = {
      {"plain values", {7, 2.5, "hello", Param::object(other)}, 7, 2.5f, "hello", other},
      {"real truncated for an integer", {2.9, 1, "", Param::object(nullptr)}, 2, 1.0f, "", nullptr},
      {"negative real truncated toward zero", {-2.9, -0.5f, "x", Param::object(p)}, -2, -0.5f, "x", p},
      {"large integer for a float", {0, 16777217, "y", Param::object(other)}, 0, 16777216.0f, "y", other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The same object serves all rows, so its fields are reset before each call.
    poison(*p);
    const Call call = host.action(p, n(Action::TakeParams), c.params);
    EXPECT_TRUE(call.ok());
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(p->gotInt, c.gotInt);
    EXPECT_EQ(p->gotFloat, c.gotFloat);
    EXPECT_STREQ(p->gotText, c.gotText);
    EXPECT_EQ(p->gotObject, c.gotObject);
    EXPECT_EQ(call.fetched, 4);
    // Stops the test here if the count is wrong, since the loop below indexes four entries.
    ASSERT_EQ(call.fetches.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      const Fetch& f = call.fetches[static_cast<size_t>(i)];
      EXPECT_EQ(f.routine, FetchRoutine::Action);
      EXPECT_EQ(f.index, i);
      // Depth 0 marks a fetch made by the called routine itself; fetches made by a nested
      // expression are deeper.
      EXPECT_EQ(f.depth, 0);
      EXPECT_EQ(f.word, 0);
      EXPECT_EQ(f.object, p);
    }
    EXPECT_EQ(call.fetches[0].kind, 0);
    EXPECT_EQ(call.fetches[1].kind, 2);
    // Text and object parameters are both requested with kind -1, so the kind alone does not tell
    // them apart.
    EXPECT_EQ(call.fetches[2].kind, -1);
    EXPECT_EQ(call.fetches[3].kind, -1);
    // A fetch returns a 32-bit integer, so a float travels as its bit pattern: 2.5f is served as
    // 0x40200000, not as 2.
    EXPECT_EQ(call.fetches[1].served, std::bit_cast<int32_t>(c.gotFloat));
  }
}

TEST_F(ProbeTest, ExpressionParameterOfTheSameObjectKeepsTheOuterOrder) {
  RunData* p = make();
  RunData* other = make();
  // Evaluates to 3 wherever it is used below.
  const Param inner = Param::expression(p, n(Expression::Sum), {1, 2});

  // Sum(Sum(1, 2), 10): the inner Sum fetches its own first and next parameter while
  // the outer one waits between its two fetches.
  Call call = host.expression(p, n(Expression::Sum), {inner, 10});
  ASSERT_TRUE(call.ok()) << ::testing::PrintToString(call.errors);
  EXPECT_EQ(call.asInt(), 13);
  // Reduces each fetch to routine, depth and index, so the whole sequence can be compared at once.
  auto shape = [](const Call& c) {
    std::vector<std::tuple<FetchRoutine, int, int>> s;
    for (const Fetch& f : c.fetches) s.emplace_back(f.routine, f.depth, f.index);
    return s;
  };
  using R = FetchRoutine;
  // The outer first fetch is listed before the two inner ones it sets off. The outer next fetch
  // must still ask for index 1, which would go wrong if the inner call moved a position shared by
  // both.
  EXPECT_THAT(shape(call), ElementsAre(std::tuple(R::FirstExpression, 0, 0), std::tuple(R::FirstExpression, 1, 0),
                                       std::tuple(R::NextExpression, 1, 1), std::tuple(R::NextExpression, 0, 1)));
  // The entry was listed before the inner Sum ran, yet it holds that Sum's result, 1 + 2.
  EXPECT_EQ(call.fetches[0].served, 3);

  // For "nested twice" the inner Sum adds 3 and 3, and the outer adds 1 to make 7. In the last row
  // Half(5) is 2.5, cut to 2 for the integer parameter, and 2 + 1 is 3.
  struct Case {
    const char* label;
    Expression expression;
    std::vector<Param> params;
    int32_t result;
  } cases[] = {
      {"nested second", Expression::Sum, {10, inner}, 13},
      {"nested twice", Expression::Sum, {Param::expression(p, n(Expression::Sum), {inner, inner}), 1}, 7},
      {"another object's expression", Expression::Sum, {Param::expression(other, n(Expression::Sum), {4, 5}), 1}, 10},
      // clang-format off
      {"float result truncated for an integer", Expression::Sum, {Param::expression(p, n(Expression::Half), {5}), 1}, 3},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    call = host.expression(p, n(c.expression), c.params);
    EXPECT_TRUE(call.ok()) << ::testing::PrintToString(call.errors);
    EXPECT_EQ(call.asInt(), c.result);
  }

  // A nested text, and a nested float reaching an action's float parameter.
  call = host.expression(p, n(Expression::Bracket), {Param::expression(p, n(Expression::Bracket), {"x"})});
  // The inner call yields "<x>", which the outer one brackets again.
  EXPECT_EQ(call.asText(), "<<x>>");
  poison(*p);
  host.action(p, n(Action::TakeParams), {1, Param::expression(p, n(Expression::Half), {5}), "t", Param::object(other)});
  // The same Half(5) that was cut to 2 for an integer parameter keeps its fraction here, because
  // the action asks for a float.
  EXPECT_EQ(p->gotFloat, 2.5f);
}

TEST_F(ProbeTest, ExpressionResultsAndTheParameterWord) {
  RunData* p = make();
  Call half = host.expression(p, n(Expression::Half), {3});
  EXPECT_TRUE(half.isFloat());
  EXPECT_FALSE(half.isText());
  EXPECT_EQ(half.asFloat(), 1.5f);
  // Reading a result as the wrong type throws instead of reinterpreting its bits.
  EXPECT_THROW(half.asInt(), std::logic_error);
  EXPECT_EQ(p->header.flags & ombrix::kResultIsFloat, ombrix::kResultIsFloat);

  // The probe never clears the bit: the host does before each expression.
  const Call sum = host.expression(p, n(Expression::Sum), {1, 2});
  // Half left the float bit set on this same object. Were it still set, the integer 3 would be
  // taken for a float's bit pattern.
  EXPECT_FALSE(sum.isFloat());
  EXPECT_EQ(sum.asInt(), 3);
  EXPECT_EQ(p->header.flags & ombrix::kResultIsFloat, 0);

  const Call text = host.expression(p, n(Expression::Bracket), {"ab"});
  EXPECT_TRUE(text.isText());
  EXPECT_EQ(text.asText(), "<ab>");
  EXPECT_THROW(text.asFloat(), std::logic_error);

  // The routine passes its parameter word on as a signed 16-bit value.
  struct Case {
    // Only the low 16 bits survive, and bit 15 becomes the sign: 0x8000 arrives as -32768, while
    // 0x12345 loses its top digit and arrives as 0x2345.
    int32_t word;
    int32_t atHost;
  } cases[] = {{0, 0}, {0x1234, 0x1234}, {0xFFFF, -1}, {0x8000, -32768}, {0x12345, 0x2345}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const Call echo = host.expression(p, n(Expression::Echo), {42}, c.word);
    ASSERT_EQ(echo.fetches.size(), 1u);
    EXPECT_EQ(echo.fetches[0].word, c.atHost);
    EXPECT_EQ(echo.fetches[0].routine, FetchRoutine::FirstExpression);
    EXPECT_EQ(echo.fetches[0].kind, 0);
    // The word does not affect the parameter's value, which is 42 in each case.
    EXPECT_EQ(echo.asInt(), 42);
  }
}

TEST_F(ProbeTest, ComparisonConditionsCompareTheRoutinesValue) {
  RunData* p = make();
  // Each row below compares against this 5, which stands on the left: Lower with 6 holds because 5
  // < 6.
  host.action(p, n(Action::SetValue), {5});
  struct Case {
    Comparison comparison;
    // The operand keeps its fraction. Lower with 5.5 holds, though it would fail if 5.5 were cut
    // to 5; Half(11) checks the same through an expression.
    Param operand;
    bool holds;
  } cases[] = {
      // clang-format off
      {Comparison::Equal, 5, true},          {Comparison::Equal, 4, false},
      {Comparison::Different, 5, false},     {Comparison::Different, 4.5, true},
      {Comparison::Lower, 6, true},          {Comparison::Lower, 5, false},
      {Comparison::Lower, 5.5, true},        {Comparison::LowerOrEqual, 5, true},
      {Comparison::LowerOrEqual, 4, false},  {Comparison::Greater, 4, true},
      {Comparison::Greater, 5, false},       {Comparison::GreaterOrEqual, 5, true},
      // clang-format on
      {Comparison::GreaterOrEqual, 5.5, false},
      {Comparison::Equal, Param::expression(p, n(Expression::Sum), {2, 3}), true},
      {Comparison::Lower, Param::expression(p, n(Expression::Half), {11}), true},
  };
  // The rows have no label, so their index identifies a failing one.
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    const Call call = host.compare(p, n(Condition::CompareValue), c.comparison, c.operand);
    EXPECT_TRUE(call.ok());
    // The routine's own value is reported whichever way the comparison turns out; the verdict is
    // kept apart in isTrue.
    EXPECT_EQ(call.result, 5);
    EXPECT_EQ(call.isTrue, c.holds);
  }
}

TEST_F(ProbeTest, MisuseIsReportedNotCrashed) {
  RunData* p = make();
  // Destroyed at once, so that later calls can pass an address the host no longer lists as live.
  RunData* gone = make();
  host.destroy(gone);
  struct Case {
    const char* label;
    // Stored as a function so the misuse happens inside the loop. Calls made while the table was
    // being built would mix their errors together.
    std::function<Call()> run;
    // Expected fragments, in the order reported. Two for one call show that it goes on after the
    // first error: with two of four parameters supplied, both the third and the fourth are
    // reported.
    std::vector<const char*> errors;
  } cases[] = {
      // clang-format off
      {"more parameters than supplied", [&] { return host.action(p, n(Action::TakeParams), {1, 2.0}); },
       {"asks for parameter 3; 2 supplied", "asks for parameter 4; 2 supplied"}},
      {"next before first", [&] { return host.expression(p, n(Expression::NextBeforeFirst)); },
       {"before FetchFirstExpressionParam"}},
      {"action fetch in an expression", [&] { return host.expression(p, n(Expression::ActionFetch), {1}); },
       {"expressions fetch through", "fetched 0 of its 1 parameters"}},
      {"expression parameter left unfetched", [&] { return host.expression(p, n(Expression::Sum), {1, 2, 3}); },
       {"fetched 2 of its 3 parameters"}},
      {"text for a number", [&] { return host.action(p, n(Action::SetValue), {"x"}); },
       {"asked as a number, supplied a text"}},
      {"number for an object", [&] { return host.action(p, n(Action::TakeParams), {1, 2.0, "t", 5}); },
       // clang-format on
       {"asked as a text or object, supplied a number"}},
      {"text expression for a number",
       [&] { return host.action(p, n(Action::SetValue), {Param::expression(p, n(Expression::Bracket), {"a"})}); },
       {"the expression gives a text"}},
      {"number out of range", [&] { return host.action(p, kActionCount); }, {"has 6 actions"}},
      {"destroyed object", [&] { return host.action(gone, n(Action::SetValue), {1}); }, {"not live"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Call call = c.run();
    EXPECT_FALSE(call.ok());
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(call.errors.size(), c.errors.size()) << ::testing::PrintToString(call.errors);
    for (size_t i = 0; i < c.errors.size(); ++i) EXPECT_THAT(call.errors[i], HasSubstr(c.errors[i]));
    // Equality holds only because the host's list is emptied after each case; otherwise it would
    // still contain the errors of earlier ones.
    EXPECT_EQ(host.errors(), call.errors);
    host.clearErrors();
  }

  // The host's routines called outside any ACE call.
  ombrix::RunHeader& rh = host.runHeader();
  // A refused fetch still returns, giving 0 to the caller, and the error is recorded on the side.
  EXPECT_EQ(rh.fetchActionParam(p, 0, 0), 0);
  EXPECT_EQ(rh.fetchFirstExpressionParam(gone, 0, 0), 0);
  // Unlike the fetches, an allocation outside an expression is reported but still granted.
  EXPECT_NE(rh.allocResultText(p, 0, 4), nullptr);
  rh.raiseEvent(gone, 0, 0);
  expectErrors({"while none of its actions", "unknown object", "while none of its expressions",
                "RaiseEvent(0) by an unknown object"});
  // A host out of memory fails one allocation, not the ones after it.
  host.failNextResultText();
  // This call uses up the requested failure, so the next allocation succeeds.
  EXPECT_EQ(rh.allocResultText(p, 0, 4), nullptr);
  EXPECT_NE(rh.allocResultText(p, 0, 4), nullptr);
  host.failNextResultText();
  // Withdraws a failure that was requested but not yet used.
  host.failNextResultText(false);
  EXPECT_NE(rh.allocResultText(p, 0, 4), nullptr);
  // One error for each of the three allocations, including the one that returned null.
  expectErrors({"while none of its expressions", "while none of its expressions", "while none of its expressions"});

  // Destroying an object from inside one of its own routines waits for nothing: it is refused.
  host.onEvent(p, n(Condition::OnEvent), [&] { host.destroy(p); });
  // The handler runs while p's own RaiseEvent action is still under way, so destroying p there
  // would pull the record from under a routine that has yet to return.
  host.action(p, n(Action::RaiseEvent), {n(Condition::OnEvent)});
  EXPECT_TRUE(host.isLive(p));
  expectErrors({"is running"});
}

}  // namespace
}  // namespace probe
