// Reading the texts of the shader-constant actions: comma-separated decimal values.
#pragma once

#include <cstddef>
#include <memory>

namespace ombrix::materials {

// The matrix forms send exactly this many floats.
inline constexpr size_t kMatrixFloats = 16;

// Reads values front to back into out, at most `limit` of them, and returns how many.
// A value is the text up to the next comma (which is consumed) or to the end; an
// empty field between two commas is 0, an empty remainder after the last comma is no
// value. Each value is the standard decimal text-to-double conversion of its field
// (leading blanks skipped, the longest numeric prefix, 0 when there is none), narrowed
// to a float. A null text holds no value.
size_t readConstantValues(const char* text, float* out, size_t limit);

// How many values readConstantValues finds in the whole text: every comma-terminated
// field, and the remainder after the last comma when it is not empty.
size_t countConstantValues(const char* text);

// Every value of a Custom constant text, in a heap array of its own that lives as long
// as the result: as many values as the text holds, possibly none (values then points at
// storage for one float that holds nothing).
struct CustomValues {
  std::unique_ptr<float[]> values;
  size_t count = 0;
};
CustomValues readCustomValues(const char* text);

}  // namespace ombrix::materials
