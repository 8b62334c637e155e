// Shaders: the sources, entry points and targets of a material, the engine's
// shader-constants callback and the constant actions that answer it.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "materials/routines.h"

namespace ombrix::materials {

// ---- The callback -----------------------------------------------------------------

// The engine finds this at RunData offset 364 through a record's owner field and calls
// it in the middle of drawing. The block carries 56 the material index, 60 the node's
// FixedValue, 84 the cache, 88 the engine, 92 the context to hand back with commands
// 40 and 41. The values stay until the next call: constant actions outside the event
// address the last caller.
int32_t OMBRIX_CDECL shaderConstantsCallback(void* block) {
  const auto& message = *static_cast<const EngineMessage*>(block);
  Cache& c = *fromRef<Cache>(message.ref84);
  c.callbackEngine = fromRef<void>(message.ref88);
  c.constantContext = message.ref92;
  c.callbackMaterialIndex = message.argument56;
  c.callbackNodeFixedValue = message.value60;
  // A boundary like every routine another module calls (framework/boundary.h).
  return atBoundary([&] { return c.host.runHeader->raiseEvent(&c, 0, 0); }, [] { return int32_t{0}; });
}

bool onSetShaderConstants(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  return (c.host.flags & kRaisingEvent) != 0 && index == c.callbackMaterialIndex;
}

int32_t callbackMaterialIndex(Cache& c) { return c.callbackMaterialIndex; }
int32_t callbackNodeFixedValue(Cache& c) { return c.callbackNodeFixedValue; }

// ---- Sources, entry points --------------------------------------------------------

namespace {

void releaseShaderTexts(MaterialRecord& m) {
  releaseText(m.vertexShaderText);
  releaseText(m.pixelShaderText);
}

// A path that does not fit its field is refused: the action then changes nothing, the
// loaded texts included.
template <auto File>
void loadShaderFile(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  const std::string_view path = textOf(in.text());
  MaterialRecord* m = materialAt(c, index);
  if (m == nullptr || path.size() >= kPathSize) return;
  releaseShaderTexts(*m);
  copyIfFits(m->*File, path);
}

// An entry point longer than 127 characters is refused and the field keeps its
// function: a cut name would name another one.
template <auto EntryPoint>
void setEntryPoint(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  const std::string_view text = textOf(in.text());
  if (MaterialRecord* m = materialAt(c, index)) copyIfFits(m->*EntryPoint, text);
}

TextResult ownedText(const char* text) { return text != nullptr ? TextResult(text) : TextResult::none(); }

}  // namespace

void loadShaderStrings(Cache& c, ActionParams& in) {
  const int32_t index = in.integer();
  const std::string_view vertex = textOf(in.text());
  const std::string_view pixel = textOf(in.text());
  MaterialRecord* m = materialAt(c, index);
  if (m == nullptr) return;
  // An empty text leaves its field null; the file paths stay as they are.
  TextCopy vertexCopy = !vertex.empty() ? heapCopy(vertex) : nullptr;
  TextCopy pixelCopy = !pixel.empty() ? heapCopy(pixel) : nullptr;
  releaseShaderTexts(*m);
  m->vertexShaderText = vertexCopy.release();
  m->pixelShaderText = pixelCopy.release();
}

void loadVertexShaderFile(Cache& c, ActionParams& in) { loadShaderFile<&MaterialRecord::vertexShaderFile>(c, in); }
void loadPixelShaderFile(Cache& c, ActionParams& in) { loadShaderFile<&MaterialRecord::pixelShaderFile>(c, in); }
void setVertexEntryPoint(Cache& c, ActionParams& in) { setEntryPoint<&MaterialRecord::vertexShaderEntryPoint>(c, in); }
void setPixelEntryPoint(Cache& c, ActionParams& in) { setEntryPoint<&MaterialRecord::pixelShaderEntryPoint>(c, in); }

TextResult loadedVertexShader(Cache& c, ExpressionParams& in) {
  const MaterialRecord* m = materialAt(c, in.integer());
  return m != nullptr ? ownedText(m->vertexShaderText) : TextResult::none();
}
TextResult loadedPixelShader(Cache& c, ExpressionParams& in) {
  const MaterialRecord* m = materialAt(c, in.integer());
  return m != nullptr ? ownedText(m->pixelShaderText) : TextResult::none();
}
TextResult vertexEntryPoint(Cache& c, ExpressionParams& in) {
  const MaterialRecord* m = materialAt(c, in.integer());
  return m != nullptr ? TextResult(fieldText(m->vertexShaderEntryPoint)) : TextResult::none();
}
TextResult pixelEntryPoint(Cache& c, ExpressionParams& in) {
  const MaterialRecord* m = materialAt(c, in.integer());
  return m != nullptr ? TextResult(fieldText(m->pixelShaderEntryPoint)) : TextResult::none();
}

// ---- Constant texts ----------------------------------------------------------------

namespace {
// The double narrowed to the nearest float. Values from half a step above the largest
// float on become infinities; those below it round to the largest float, which is how
// "3.4028235e38", the largest float as commonly written, stays finite.
constexpr double kFloatOverflow = 0x1.ffffffp+127;  // FLT_MAX + half its last step
static_assert(kFloatOverflow > double(FLT_MAX));
float narrowed(double value) {
  if (value >= kFloatOverflow) return HUGE_VALF;
  if (value <= -kFloatOverflow) return -HUGE_VALF;
  return static_cast<float>(value);
}
}  // namespace

size_t readConstantValues(const char* text, float* out, size_t limit) {
  if (text == nullptr) return 0;
  size_t count = 0;
  const char* p = text;
  while (*p != '\0' && count < limit) {
    // The conversion stops at the comma at the latest: a comma is never part of a number.
    const char* comma = std::strchr(p, ',');
    const char* end = comma != nullptr ? comma : p + std::strlen(p);
    out[count++] = narrowed(std::strtod(p, nullptr));
    p = comma != nullptr ? comma + 1 : end;
  }
  return count;
}

size_t countConstantValues(const char* text) {
  if (text == nullptr) return 0;
  size_t count = 0;
  const char* p = text;
  for (const char* comma; (comma = std::strchr(p, ',')) != nullptr; p = comma + 1) ++count;
  return count + (*p != '\0' ? 1 : 0);
}

CustomValues readCustomValues(const char* text) {
  const size_t count = countConstantValues(text);
  CustomValues out{std::unique_ptr<float[]>(new float[count > 0 ? count : 1]), 0};
  out.count = readConstantValues(text, out.values.get(), count);
  return out;
}

// ---- Constant actions ---------------------------------------------------------------

namespace {

// Constants go to the engine of the last callback, with its context, and only when that
// engine is still there and still an engine.
bool canSendConstants(Cache& c) {
  return c.callbackEngine != nullptr && c.constantContext != 0 && IsEngineAlive(c.callbackEngine, c.host) &&
         carriesEngineTag(c.callbackEngine);
}

// The engine copies the floats during the call: the array need live only until it returns.
void sendConstant(Cache& c, EngineCommand code, const char* name, const float* values, size_t count) {
  EngineMessage message{};
  message.argument56 = static_cast<int32_t>(count);
  message.ref84 = c.constantContext;
  message.ref88 = ref(name);
  message.ref92 = ref(values);
  sendCommand(c.callbackEngine, code, message);
}

}  // namespace

void sendConstantFloats(Cache& c, ActionParams& in, EngineCommand code, int count) {
  const char* name = in.text();
  float values[4] = {};
  for (int i = 0; i < count; ++i) values[i] = in.decimal();
  if (canSendConstants(c)) sendConstant(c, code, name, values, size_t(count));
}

void sendConstantMatrixText(Cache& c, ActionParams& in, EngineCommand code) {
  const char* name = in.text();
  const char* text = in.text();
  if (!canSendConstants(c)) return;
  float values[kMatrixFloats];
  // Fewer than sixteen values send nothing; values after the sixteenth are ignored.
  if (readConstantValues(text, values, kMatrixFloats) == kMatrixFloats)
    sendConstant(c, code, name, values, kMatrixFloats);
}

void sendConstantMatrixAddress(Cache& c, ActionParams& in, EngineCommand code) {
  const char* name = in.text();
  const int32_t address = in.integer();
  // The game hands over the address of sixteen floats of its own; nothing is copied.
  if (canSendConstants(c)) sendConstant(c, code, name, fromRef<const float>(address), kMatrixFloats);
}

void sendConstantCustom(Cache& c, ActionParams& in, EngineCommand code) {
  const char* name = in.text();
  const char* text = in.text();
  if (!canSendConstants(c)) return;
  // As many values as the text holds, possibly none: an empty text still sends, count 0.
  // The array is freed when the engine has taken the values.
  const CustomValues custom = readCustomValues(text);
  sendConstant(c, code, name, custom.values.get(), custom.count);
}

}  // namespace ombrix::materials
