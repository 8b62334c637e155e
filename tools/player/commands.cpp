// A command found by its name, among the engine's command rows.
#include "tools/player/commands.h"

#include "tools/player/text.h"

namespace ombrix::player {

std::optional<EngineCommand> commandByName(std::string_view name) {
  for (const CommandLayout& l : engine::commandLayouts())
    if (equalsIgnoreCase(l.name, trim(name))) return l.code;
  return std::nullopt;
}

}  // namespace ombrix::player
