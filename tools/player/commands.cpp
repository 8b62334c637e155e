/*
 * Describes the engine's commands in one constant table: which message offsets carry which kind of
 * value, and what shape the reply has. Compile-time checks keep the rows in strict code order and
 * their slot counts in range, so a bad edit stops the build. The lookups by code and by name scan
 * that table and share no mutable state, so they can be called in any order. Names are not stored
 * here but asked of the engine by code, which keeps the spelling in one place.
 */
#include "tools/player/commands.h"

#include <iterator>

#include "engine/recording_engine.h"
#include "tools/player/text.h"

namespace ombrix::player {
namespace {

using C = EngineCommand;
using S = Slot;
using R = ReplyShape;

// clang-format off
//   code                          slots                                                                                  count  reply         update
constexpr CommandLayout kLayouts[] = {
  {C::ReleaseImage,             {{50, S::Image, "image"}, {84, S::Engine, ""}},                                            2, R::None,    false},
  {C::UpdateCamera,             {{84, S::Engine, ""}, {88, S::Callback, "callback"}, {92, S::Node, ""}},                  3, R::None,    true},
  {C::UpdateSky,                {{84, S::Engine, ""}, {88, S::Node, ""}},                                                  2, R::None,    true},
  {C::UpdateWater,              {{84, S::Engine, ""}, {88, S::Callback, "callback"}, {92, S::Node, ""}},                  3, R::None,    true},
  {C::UpdatePrimitive,          {{84, S::Engine, ""}, {88, S::Callback, "callback"}, {92, S::Node, ""}},                  3, R::None,    true},
  {C::RemoveNode,               {{84, S::Engine, ""}, {88, S::Handle, ""}},                                                2, R::None,    false},
  {C::GetRequiredMaterialCount, {{84, S::Engine, ""}, {88, S::Handle, ""}},                                                2, R::Count,   false},
  {C::SetParentNode,            {{84, S::Engine, ""}, {88, S::Handle, ""}, {92, S::Object, "parent"}},                    3, R::YesNo,   false},
  {C::HasParentNode,            {{84, S::Engine, ""}, {88, S::Handle, ""}},                                                2, R::YesNo,   false},
  {C::GetPosition,              {{56, S::Axis, "axis"}, {84, S::Engine, ""}, {88, S::Handle, ""}},                        3, R::Float,   false},
  {C::GetRotation,              {{56, S::Axis, "axis"}, {84, S::Engine, ""}, {88, S::Handle, ""}},                        3, R::Float,   false},
  {C::GetScale,                 {{56, S::Axis, "axis"}, {84, S::Engine, ""}, {88, S::Handle, ""}},                        3, R::Float,   false},
  {C::SetNodeMaterial,          {{56, S::Number, "slot"}, {84, S::Engine, ""}, {88, S::Handle, ""}, {92, S::Material, "material"}}, 4, R::None, false},
  {C::GetCameraTarget,          {{84, S::Engine, ""}, {88, S::Node, ""}},                                                  2, R::Floats,  false},
  {C::CheckCollisions,          {{4, S::Centre, "centre"}, {84, S::Engine, ""}, {88, S::Handle, ""}, {96, S::RadiusBlock, "radii"}}, 4, R::Count, false},
  {C::GetAbsolutePosition,      {{84, S::Engine, ""}, {88, S::Handle, ""}},                                                2, R::Floats,  false},
  {C::GetAbsoluteRotation,      {{84, S::Engine, ""}, {88, S::Handle, ""}},                                                2, R::Floats,  false},
  {C::GetAbsoluteScale,         {{84, S::Engine, ""}, {88, S::Handle, ""}},                                                2, R::Floats,  false},
  {C::IsTrulyVisible,           {{84, S::Engine, ""}, {88, S::Handle, ""}},                                                2, R::YesNo,   false},
  {C::SetVertexShaderConstant,  {{56, S::Number, "floats"}, {84, S::Context, "context"}, {88, S::Address, "name"}, {92, S::Address, "values"}}, 4, R::None, false},
  {C::SetPixelShaderConstant,   {{56, S::Number, "floats"}, {84, S::Context, "context"}, {88, S::Address, "name"}, {92, S::Address, "values"}}, 4, R::None, false},
  {C::GetViewMatrix,            {{84, S::Handle, ""}},                                                                     1, R::Address, false},
  {C::GetProjectionMatrix,      {{84, S::Handle, ""}},                                                                     1, R::Address, false},
  {C::IsInCameraStack,          {{84, S::Engine, ""}, {88, S::Node, ""}},                                                  2, R::YesNo,   false},
  {C::InsertInCameraStack,      {{56, S::Number, "index"}, {84, S::Engine, ""}, {88, S::Node, ""}},                       3, R::None,    false},
  {C::RemoveFromCameraStackAt,  {{56, S::Number, "index"}, {84, S::Engine, ""}, {88, S::Node, ""}},                       3, R::None,    false},
  {C::RemoveFromCameraStack,    {{84, S::Engine, ""}, {88, S::Node, ""}},                                                  2, R::None,    false},
  {C::GetCameraStackIndices,    {{84, S::Engine, ""}, {88, S::Handle, ""}, {92, S::Address, "record"}},                   3, R::None,    false},
  {C::RotateXToTarget,          {{84, S::Engine, ""}, {88, S::Handle, ""}, {92, S::Object, "target"}},                    3, R::Unread,  false},
};
// clang-format on

consteval bool ascending() {
  // Comparing neighbours is enough to prove the whole order. Because the test is >=, two rows with
  // the same code fail as well as two rows out of order.
  for (size_t i = 1; i < std::size(kLayouts); ++i)
    if (kLayouts[i - 1].code >= kLayouts[i].code) return false;
  // The count is written by hand beside the slots, and 5 is the size of the slots array. Entries
  // past the count are zero-filled, which reads as an Engine slot at offset 0 with a null name, so
  // a reader has to stop at slotCount.
  for (const CommandLayout& l : kLayouts)
    if (l.slotCount < 1 || l.slotCount > 5) return false;
  return true;
}
// This also fails when a row's slotCount is outside 1 to 5, although the message speaks only of
// order.
static_assert(ascending(), "one layout per command, in code order");
// Strict order already rules out duplicates, so 29 rows are 29 different commands. Adding or
// removing a row means changing this number too.
static_assert(std::size(kLayouts) == 29, "every command of the engine protocol");

}  // namespace

// Gives a pointer into the constant table, valid for the whole run and not to be freed, or null
// when no row has the code. Callers have to test for null.
const CommandLayout* layoutOf(int32_t code) {
  // Each row's code is widened to an integer, rather than the argument cast to the enum, so any
  // number can be asked about and an unknown one simply matches nothing.
  for (const CommandLayout& l : kLayouts)
    if (int32_t(l.code) == code) return &l;
  return nullptr;
}

// Goes straight to the engine's names without looking in the table, so an answer here does not
// mean layoutOf has a row.
std::string_view commandNameOf(int32_t code) { return engine::commandName(code); }

std::optional<EngineCommand> commandByName(std::string_view name) {
  // Spaces around the given name are trimmed before comparing, so " getposition " finds
  // GetPosition. Only commands with a row can be found; any other name gives nullopt.
  for (const CommandLayout& l : kLayouts)
    if (equalsIgnoreCase(engine::commandName(l.code), trim(name))) return l.code;
  return std::nullopt;
}

}  // namespace ombrix::player
