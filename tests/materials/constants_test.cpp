// Reading the constant texts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "materials/routines.h"

namespace {
using ombrix::materials::countConstantValues;
using ombrix::materials::readConstantValues;

std::vector<float> read(const char* text, size_t limit) {
  std::vector<float> out(limit + 1, -999.0f);  // poisoned past what may be written
  out.resize(readConstantValues(text, out.data(), limit));
  return out;
}

TEST(ConstantTexts, ReadValuesFieldByField) {
  // clang-format off
  struct Case { const char* text; size_t limit; std::vector<float> values; } cases[] = {
    {"1.5,2,,3", 100, {1.5f, 2, 0, 3}},
    {"4,", 100, {4}},
    {"", 100, {}},
    {",", 100, {0}},
    {",,", 100, {0, 0}},
    {"  7.25 ,x,-3e2", 100, {7.25f, 0, -300}},
    {"1abc,2", 100, {1, 2}},
    {"1,2,3,4", 2, {1, 2}},
    {"1e39,-1e39", 100, {HUGE_VALF, -HUGE_VALF}},
    // Narrowed to the nearest float: the largest float as it is usually written lies
    // just above it and stays finite; half a step further up is the infinity.
    {"3.4028235e38,-3.4028235e38", 100, {FLT_MAX, -FLT_MAX}},
    {"3.40282357e38,-3.40282357e38", 100, {HUGE_VALF, -HUGE_VALF}},
    {nullptr, 100, {}},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    EXPECT_EQ(read(c.text, c.limit), c.values);
    if (c.limit == 100) {
      EXPECT_EQ(countConstantValues(c.text), c.values.size());
      const ombrix::materials::CustomValues custom = ombrix::materials::readCustomValues(c.text);
      EXPECT_EQ(std::vector<float>(custom.values.get(), custom.values.get() + custom.count), c.values);
    }
  }
}

}  // namespace
