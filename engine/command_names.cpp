// The names of the command codes, for traces: one row per EngineCommand value, the
// name spelled from the enumerator itself so the two cannot drift apart.
#include <algorithm>
#include <iterator>

#include "engine/recording_engine.h"

namespace ombrix::engine {

namespace {

// The name views a string literal, which lives as long as the program, so a view handed out by
// commandName never dangles.
struct CommandName {
  EngineCommand code;
  std::string_view name;
};

// One token is used twice: ReleaseImage gives EngineCommand::ReleaseImage and "ReleaseImage". A
// name that is no enumerator does not compile.
#define OMBRIX_COMMAND(name) CommandName{EngineCommand::name, #name}
constexpr CommandName kCommandNames[] = {
    OMBRIX_COMMAND(ReleaseImage),
    OMBRIX_COMMAND(UpdateCamera),
    OMBRIX_COMMAND(UpdateSky),
    OMBRIX_COMMAND(UpdateWater),
    OMBRIX_COMMAND(UpdatePrimitive),
    OMBRIX_COMMAND(RemoveNode),
    OMBRIX_COMMAND(GetRequiredMaterialCount),
    OMBRIX_COMMAND(SetParentNode),
    OMBRIX_COMMAND(HasParentNode),
    OMBRIX_COMMAND(GetPosition),
    OMBRIX_COMMAND(GetRotation),
    OMBRIX_COMMAND(GetScale),
    OMBRIX_COMMAND(SetNodeMaterial),
    OMBRIX_COMMAND(GetCameraTarget),
    OMBRIX_COMMAND(CheckCollisions),
    OMBRIX_COMMAND(GetAbsolutePosition),
    OMBRIX_COMMAND(GetAbsoluteRotation),
    OMBRIX_COMMAND(GetAbsoluteScale),
    OMBRIX_COMMAND(IsTrulyVisible),
    OMBRIX_COMMAND(SetVertexShaderConstant),
    OMBRIX_COMMAND(SetPixelShaderConstant),
    OMBRIX_COMMAND(GetViewMatrix),
    OMBRIX_COMMAND(GetProjectionMatrix),
    OMBRIX_COMMAND(IsInCameraStack),
    OMBRIX_COMMAND(InsertInCameraStack),
    OMBRIX_COMMAND(RemoveFromCameraStackAt),
    OMBRIX_COMMAND(RemoveFromCameraStack),
    OMBRIX_COMMAND(GetCameraStackIndices),
    OMBRIX_COMMAND(RotateXToTarget),
};
#undef OMBRIX_COMMAND

// Neighbours must rise strictly, so a code listed twice fails as well as one out of place.
consteval bool ascendingCodes() {
  for (size_t i = 1; i < std::size(kCommandNames); ++i)
    if (kCommandNames[i - 1].code >= kCommandNames[i].code) return false;
  return true;
}
static_assert(ascendingCodes(), "one row per command, in code order");
// Order alone would not notice a row left out; the count does.
static_assert(std::size(kCommandNames) == 29, "the engine protocol has 29 commands");

}  // namespace

// Takes a plain integer, so a number that matches no enumerator can be asked about too; it gets an
// empty view.
std::string_view commandName(int32_t code) {
  // A linear search, which does not depend on the order. Since codes are unique, at most one row
  // matches.
  auto it = std::find_if(std::begin(kCommandNames), std::end(kCommandNames),
                         [&](const CommandName& row) { return static_cast<int32_t>(row.code) == code; });
  return it == std::end(kCommandNames) ? std::string_view() : it->name;
}

}  // namespace ombrix::engine
