#include "camera/routines.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace ombrix::camera {

int32_t pickFixedValue(CameraRunData& c) {
  Link::updateIfAttached(c);
  return c.pickFixedValue;
}

float pickCoordinate(CameraRunData& c, int axis) {
  Link::updateIfAttached(c);
  return node::component(c.pickPoint, axis);
}

// The engine may fill all 130 bytes without a terminating zero: the text ends at the
// field's end.
TextResult pickName(CameraRunData& c) {
  Link::updateIfAttached(c);
  return TextResult(std::string_view(c.pickName, strnlen(c.pickName, sizeof c.pickName)));
}

namespace {

// The matrix commands name the camera by its handle at 84, where other commands carry
// the engine.
// The engine answers with the matrix address at 56.
int32_t askMatrix(CameraRunData& c, EngineCommand code) {
  EngineMessage m{};
  m.ref84 = c.nodeHandle;
  EngineReply reply{};
  sendCommand(c.engine, code, m, &reply);
  return reply.argument56;
}

constexpr int kMatrixNumbers = 16;
// Each number is printed into a field of its own; the text never holds more.
constexpr size_t kNumberField = 20;
using NumberField = std::array<char, kNumberField>;

// Trailing zeros go, but one digit always stays after the decimal point: 1.000000
// becomes 1.0, 12.345600 becomes 12.3456. The first byte is never cleared.
void trimZeros(NumberField& field) {
  for (size_t i = kNumberField - 1; i >= 1; --i) {
    const auto byte = static_cast<unsigned char>(field[i]);
    if (byte != 0 && !std::iscntrl(byte) && byte != '0') break;
    if (field[i - 1] != '.') field[i] = '\0';
  }
}

// One number in fixed notation with six decimals, trimmed. A magnitude whose fixed
// text would not fit the field (from about 1e11 on) is written in exponent notation
// instead, untrimmed, so that the number keeps its value instead of losing digits;
// NaN and infinities get the platform's short texts.
void formatNumber(float value, NumberField& field) {
  field.fill('\0');
  const int needed = std::snprintf(field.data(), field.size(), "%f", static_cast<double>(value));
  if (needed >= 0 && static_cast<size_t>(needed) < kNumberField) {
    trimZeros(field);
    return;
  }
  field.fill('\0');
  std::snprintf(field.data(), field.size(), "%e", static_cast<double>(value));
}

// Sixteen numbers of at most 19 characters, fifteen commas and the terminating zero.
using MatrixText = std::array<char, kMatrixNumbers * kNumberField>;

size_t formatMatrix(const float* matrix, MatrixText& text) {
  size_t length = 0;
  for (int i = 0; i < kMatrixNumbers; ++i) {
    float value;
    std::memcpy(&value, matrix + i, sizeof value);  // the engine's address need not be aligned
    NumberField field;
    formatNumber(value, field);
    const size_t n = strnlen(field.data(), field.size());
    std::memcpy(text.data() + length, field.data(), n);
    length += n;
    if (i + 1 < kMatrixNumbers) text[length++] = ',';
  }
  text[length] = '\0';
  return length;
}

}  // namespace

int32_t matrixAddress(CameraRunData& c, EngineCommand code) {
  if (!Link::attached(c)) return 0;
  return askMatrix(c, code);
}

// Without a live engine, or when the engine answers without a matrix, the text is
// the constant empty one.
int32_t matrixText(CameraRunData& c, EngineCommand code) {
  if (!Link::attached(c)) return resultWord(c.host, TextResult::none());
  const float* matrix = fromRef<const float>(askMatrix(c, code));
  if (matrix == nullptr) return resultWord(c.host, TextResult::none());
  MatrixText text;
  const size_t length = formatMatrix(matrix, text);
  // Copied into the host's buffer here, while the local text still lives.
  return resultWord(c.host, TextResult(std::string_view(text.data(), length)));
}

}  // namespace ombrix::camera
