// The rows of the engine commands: for each its name, the message slots it carries and
// what its reply answers. The names are spelled from the enumerators themselves and the
// offsets are the message's own, so neither can drift from the protocol.
#include "engine/commands.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace ombrix::engine {
namespace {

using S = Slot;
using R = ReplyShape;

// A command's code and its name; a slot of the message by its field.
#define C(code) EngineCommand::code, #code
// The cast keeps the low eight bits, matching SlotUse::offset, so it serves fields that start
// below byte 256 of the message.
#define M(field) uint8_t(offsetof(EngineMessage, field))
// clang-format off
//   code                        slots                                                                                       count  reply       update
constexpr CommandLayout kLayouts[] = {
  {C(ReleaseImage),             {{M(imageHandle), S::Image, "image"}, {M(ref84), S::Engine, ""}},                           2, R::None,   false},
  {C(UpdateCamera),             {{M(ref84), S::Engine, ""}, {M(ref88), S::Callback, "callback"}, {M(ref92), S::Node, ""}},  3, R::None,   true},
  {C(UpdateSky),                {{M(ref84), S::Engine, ""}, {M(ref88), S::Node, ""}},                                       2, R::None,   true},
  {C(UpdateWater),              {{M(ref84), S::Engine, ""}, {M(ref88), S::Callback, "callback"}, {M(ref92), S::Node, ""}},  3, R::None,   true},
  {C(UpdatePrimitive),          {{M(ref84), S::Engine, ""}, {M(ref88), S::Callback, "callback"}, {M(ref92), S::Node, ""}},  3, R::None,   true},
  {C(RemoveNode),               {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},                                     2, R::None,   false},
  {C(GetRequiredMaterialCount), {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},                                     2, R::Count,  false},
  {C(SetParentNode),            {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}, {M(ref92), S::Object, "parent"}},    3, R::YesNo,  false},
  {C(HasParentNode),            {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},                                     2, R::YesNo,  false},
  {C(GetPosition),              {{M(argument56), S::Axis, "axis"}, {M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},   3, R::Float,  false},
  {C(GetRotation),              {{M(argument56), S::Axis, "axis"}, {M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},   3, R::Float,  false},
  {C(GetScale),                 {{M(argument56), S::Axis, "axis"}, {M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},   3, R::Float,  false},
  {C(SetNodeMaterial),          {{M(argument56), S::Number, "slot"}, {M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}, {M(ref92), S::Material, "material"}}, 4, R::None,   false},
  {C(GetCameraTarget),          {{M(ref84), S::Engine, ""}, {M(ref88), S::Node, ""}},                                       2, R::Floats, false},
  {C(CheckCollisions),          {{M(x), S::Centre, "centre"}, {M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}, {M(ref96), S::RadiusBlock, "radii"}}, 4, R::Count,  false},
  {C(GetAbsolutePosition),      {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},                                     2, R::Floats, false},
  {C(GetAbsoluteRotation),      {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},                                     2, R::Floats, false},
  {C(GetAbsoluteScale),         {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},                                     2, R::Floats, false},
  {C(IsTrulyVisible),           {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}},                                     2, R::YesNo,  false},
  {C(SetVertexShaderConstant),  {{M(argument56), S::Number, "floats"}, {M(ref84), S::Context, "context"}, {M(ref88), S::Address, "name"}, {M(ref92), S::Address, "values"}}, 4, R::None,   false},
  {C(SetPixelShaderConstant),   {{M(argument56), S::Number, "floats"}, {M(ref84), S::Context, "context"}, {M(ref88), S::Address, "name"}, {M(ref92), S::Address, "values"}}, 4, R::None,   false},
  {C(GetViewMatrix),            {{M(ref84), S::Handle, ""}},                                                                1, R::Address, false},
  {C(GetProjectionMatrix),      {{M(ref84), S::Handle, ""}},                                                                1, R::Address, false},
  {C(IsInCameraStack),          {{M(ref84), S::Engine, ""}, {M(ref88), S::Node, ""}},                                       2, R::YesNo,  false},
  {C(InsertInCameraStack),      {{M(argument56), S::Number, "index"}, {M(ref84), S::Engine, ""}, {M(ref88), S::Node, ""}},  3, R::None,   false},
  {C(RemoveFromCameraStackAt),  {{M(argument56), S::Number, "index"}, {M(ref84), S::Engine, ""}, {M(ref88), S::Node, ""}},  3, R::None,   false},
  {C(RemoveFromCameraStack),    {{M(ref84), S::Engine, ""}, {M(ref88), S::Node, ""}},                                       2, R::None,   false},
  {C(GetCameraStackIndices),    {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}, {M(ref92), S::Address, "record"}},   3, R::None,   false},
  {C(RotateXToTarget),          {{M(ref84), S::Engine, ""}, {M(ref88), S::Handle, ""}, {M(ref92), S::Object, "target"}},    3, R::Unread, false},
};
// clang-format on
#undef M
#undef C

// Being consteval, it runs while compiling and costs nothing at run time. A broken row stops the
// build at the assertion below.
consteval bool wellFormed() {
  // Starts at 1 so that each row has one before it. Testing with >= also rejects two rows with the
  // same code.
  for (size_t i = 1; i < std::size(kLayouts); ++i)
    if (kLayouts[i - 1].code >= kLayouts[i].code) return false;
  // The count is written by hand beside the slot list, and slots has room for five. Entries past
  // the count are zero-filled, which reads as an Engine slot at offset 0 with a null name, so a
  // reader has to stop at slotCount.
  for (const CommandLayout& l : kLayouts)
    if (l.slotCount < 1 || l.slotCount > 5) return false;
  return true;
}
static_assert(wellFormed(), "one row per command, in code order");
// Order alone would not notice a row left out, since the remaining codes still ascend; the count
// does.
static_assert(std::size(kLayouts) == 29, "the engine protocol has 29 commands");

}  // namespace

// A view of the constant table. It stays valid for the whole run and the caller owns nothing.
std::span<const CommandLayout> commandLayouts() { return kLayouts; }

// Takes the raw integer, so a code read from a message can be looked up before it is known to be
// valid. The pointer leads into the constant table and must not be freed.
const CommandLayout* layoutOf(int32_t code) {
  // A search from the front over 29 rows, which needs no unbroken sequence of codes. The row's
  // code is turned into an integer, so an unknown value never has to become an EngineCommand.
  auto it = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                         [&](const CommandLayout& row) { return static_cast<int32_t>(row.code) == code; });
  return it == std::end(kLayouts) ? nullptr : it;
}

// The name is a view of a string literal made by the C macro, so it may be kept after the call.
std::string_view commandName(int32_t code) {
  const CommandLayout* row = layoutOf(code);
  // The empty view has a null data pointer, so test empty() before passing data() to anything that
  // expects a C string.
  return row == nullptr ? std::string_view() : row->name;
}

}  // namespace ombrix::engine
