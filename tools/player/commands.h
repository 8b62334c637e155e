// How the trace reads each engine command: which message slots carry what, and what
// the reply answers. Names come from the engine's own table (engine::commandName).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "framework/engine_link.h"

namespace ombrix::player {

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
  uint8_t offset;
  Slot slot;
  const char* name;  // as the trace shows it, empty for the command's main node or engine
};

struct CommandLayout {
  EngineCommand code;
  SlotUse slots[5];
  int slotCount;
  ReplyShape reply;
  bool update;  // the engine re-reads the node's RunData after it
};

const CommandLayout* layoutOf(int32_t code);
// A command by its name as the engine spells it ("GetPosition"), case-insensitive.
std::optional<EngineCommand> commandByName(std::string_view name);
std::string_view commandNameOf(int32_t code);

}  // namespace ombrix::player
