// The engine commands, one row each: the code and its name, the message slots the
// command carries and what each holds, what the reply answers and whether the engine
// re-reads the node's RunData after it. The engine names its trace by these rows; the
// player lays out, shows and scripts each command by them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/engine_link.h"

namespace ombrix::engine {

// What a message slot holds.
enum class Slot : uint8_t {
  // clang-format off
  Engine,        // the engine's RunData address
  Node,          // a node's RunData address (update commands, camera-stack commands)
  Handle,        // a NodeHandle
  Callback,      // the node's UpdateCallback, 0 for none
  Object,        // another object's RunData address or 0 (parent, target)
  Axis,          // 0 X, 1 Y, 2 Z
  Number,        // index, count or slot
  Image,         // a 16-bit host image handle
  Material,      // a MaterialHandle, 0 for none
  Centre,        // three floats at 4, 8, 12
  RadiusBlock,   // address of a block holding three floats at 4, 8, 12
  Context,       // the shader-constants context value
  Address,       // an address the trace does not follow
  // clang-format on
};

// What the reply holds.
enum class ReplyShape : uint8_t { None, YesNo, Float, Floats, Count, Address, Unread };

struct SlotUse {
  uint8_t offset;  // in the EngineMessage
  Slot slot;
  const char* name;  // as the trace shows it, empty for the command's main node or engine
};

struct CommandLayout {
  EngineCommand code;
  std::string_view name;  // the enumerator's own spelling ("GetPosition")
  SlotUse slots[5];
  int slotCount;
  ReplyShape reply;
  bool update;  // the engine re-reads the node's RunData after it
};

// Every command, in code order.
std::span<const CommandLayout> commandLayouts();
// The row of a code; null for a code the engine does not know.
const CommandLayout* layoutOf(int32_t code);
// The readable name of a command code, for traces ("UpdatePrimitive"); empty for a
// code the engine does not know.
std::string_view commandName(int32_t code);
inline std::string_view commandName(EngineCommand code) { return commandName(static_cast<int32_t>(code)); }

}  // namespace ombrix::engine
