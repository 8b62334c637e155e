#include "framework/params.h"

#include <cstring>

namespace ombrix {
namespace {
// As in FetchFirstParam: the word goes on as a signed 16-bit value.
int32_t asWord(int32_t word) { return static_cast<int16_t>(word); }

// The constant empty text handed out when a text expression has nothing to give.
const char kEmptyText[] = "";
}  // namespace

int32_t FetchNextParam(void* runData, int32_t word, int32_t kind) {
  auto& self = *static_cast<HostHeader*>(runData);
  return self.runHeader->fetchNextExpressionParam(runData, kind, asWord(word));
}

HostHeader* FindByFixedValue(int32_t fixedValue, const HostHeader& self) {
  HostHeader* found = nullptr;
  forEachLiveObject(self, [&](HostHeader& object) {
    if (fixedValueOf(object) != fixedValue) return false;
    found = &object;
    return true;
  });
  return found;
}

int32_t resultWord(HostHeader& self, float value) {
  self.flags |= kResultIsFloat;
  return std::bit_cast<int32_t>(value);
}

int32_t resultWord(HostHeader& self, const TextResult& value) {
  self.flags |= kResultIsString;
  if (value.isNone()) return static_cast<int32_t>(reinterpret_cast<uintptr_t>(kEmptyText));
  const std::string_view text = value.text();
  const auto size = static_cast<int32_t>(text.size() + 1);
  char* buffer = self.runHeader->allocResultText(&self, 0, size);
  if (buffer == nullptr) return static_cast<int32_t>(reinterpret_cast<uintptr_t>(kEmptyText));
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(buffer));
}

}  // namespace ombrix
