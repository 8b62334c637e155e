// The engine's command rows as the player takes them (engine/commands.h: each command's
// name, message slots and reply), and a command found by its name as a scene writes it.
// How the trace shows a slot or a reply is the player's own (answers.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/commands.h"
#include "framework/engine_link.h"

namespace ombrix::player {

using engine::CommandLayout;
using engine::layoutOf;
using engine::ReplyShape;
using engine::Slot;
using engine::SlotUse;

// A command by its name as the engine spells it ("GetPosition"), case-insensitive.
std::optional<EngineCommand> commandByName(std::string_view name);
inline std::string_view commandNameOf(int32_t code) { return engine::commandName(code); }

}  // namespace ombrix::player
