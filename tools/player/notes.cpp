// Explaining a step: a value changed on its way into the routine, a file a load cannot
// read, and why an action changed nothing or sent nothing to an engine.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <span>

#include "engine/node_kinds.h"
#include "node/layout.h"
#include "node/materials.h"
#include "platform/hsvc2/hsvc2_control.h"
#include "tools/player/play.h"

namespace ombrix::player {
namespace {

std::string plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// The notes of an action that ran: the files it could not load, and why it changed
// nothing or sent nothing, where anything tells.
void Player::explainAction(const Call& call, const Live& l, const Fetched& fetched, Step& step) {
  const bool sent =
      std::any_of(step.items.begin(), step.items.end(), [](const Item& i) { return i.command != nullptr; });
  for (std::string& n : fileNotes(call, fetched.loadsBefore)) step.notes.push_back(std::move(n));
  for (std::string& n : effectNotes(call, l, fetched, step)) step.notes.push_back(std::move(n));
  if (!step.changes.empty() && !sent && l.decl->type->handleOffset >= 0) step.notes.push_back(whyNothingSent(l));
  if (!step.changes.empty()) return;
  std::vector<std::string> why = whyUnchanged(call, l, fetched.integers);
  const bool rereads = sent && onlyUpdates(step);
  if (why.empty() && !rereads && sent) return;
  if (why.empty() && !(step.notes.size() > 0 && !fetched.changedOnTheWay)) {
    // Nothing else explains it: the setting already held what the action stores.
    const std::string what = fetched.changedOnTheWay ? "no setting changed"
                             // clang-format off
                             : call.args.empty()     ? "no setting changed: " + l.decl->name + " is already so"
                                                     : "no setting changed: " + l.decl->name + " already holds the value given";
    // clang-format on
    why.push_back(what + (rereads ? "; the engine re-reads the same values" : ""));
  } else if (!why.empty() && rereads) {
    why.back() += "; the engine only re-reads the same values";
  }
  for (std::string& n : why) step.notes.push_back(std::move(n));
}

// An action stored a setting and told no engine: the engine the node was added to,
// as its RunData keeps it, says why.
std::string Player::whyNothingSent(const Live& l) const {
  const std::string nothing = "nothing sent to an engine";
  const int32_t offset = l.decl->type->view.engine;
  if (offset < 0 || size_t(offset) + 4 > size_t(host_.runDataSize(l.runData))) return nothing;
  uint32_t engine = 0;
  std::memcpy(&engine, reinterpret_cast<const uint8_t*>(l.runData) + offset, sizeof engine);
  if (engine == 0) {
    const int32_t node = l.decl->type->nodeOffset;
    const auto* state =
        node >= 0 ? reinterpret_cast<const node::NodeState*>(reinterpret_cast<const uint8_t*>(l.runData) + node)
                  : nullptr;
    if (state != nullptr && state->autoAdd != 0)
      return nothing + ": " + l.decl->name + " is in no engine yet (Auto Add to Engine adds it on the first frame)";
    return nothing + ": " + l.decl->name + " is in no engine";
  }
  for (const Live& e : live_)
    if (e.engine != nullptr && uint32_t(reinterpret_cast<uintptr_t>(e.runData)) == engine)
      return e.destroyed ? nothing + ": its engine " + e.label + " was destroyed" : nothing;
  return nothing;
}

// A value that changed on its way into the routine: a number past a 32-bit integer
// saturates, one past the largest float becomes an infinity, and a choice outside a
// row's listed choices is clamped (a switch takes any value but 0 as on).
std::optional<std::string> Player::valueNote(const char* title, const host::Fetch& fetch,
                                             const std::optional<double>& given,
                                             const std::vector<FieldChange>& changes) {
  if (!given || !std::isfinite(*given)) return std::nullopt;
  const std::string v = formatNumber(*given);
  if (fetch.kind == int32_t(ParamKind::Integer)) {
    if (std::trunc(*given) != double(fetch.served) && std::fabs(*given) >= 2147483648.0)
      return v + " does not fit in a 32-bit integer: the routine gets " + std::to_string(fetch.served);
    // A value past the choices the row's prompt lists: what the routine made of it is
    // the field it changed. Kept as given, or nothing changed: no note.
    int32_t first = 0, last = 0;
    if (!titleChoices(title, first, last) || (fetch.served >= first && fetch.served <= last)) return std::nullopt;
    const std::string served = std::to_string(fetch.served);
    for (const FieldChange& c : changes) {
      if (c.after == served) return std::nullopt;
      char* end = nullptr;
      const double stored = std::strtod(c.after.c_str(), &end);
      if (end != c.after.c_str() && *end == 0 && std::isfinite(stored))
        return served + ": the routine stored " + c.after;
    }
    return std::nullopt;
  }
  if (fetch.kind == int32_t(ParamKind::Float) && std::isinf(std::bit_cast<float>(fetch.served)))
    return v + " is past the largest float: the routine gets " + formatNumber(std::bit_cast<float>(fetch.served));
  return std::nullopt;
}

// Files given to an action that a load cannot read, whatever the action stored: why
// the file could not be opened, or why the load the action made failed (the image
// files of a call are loaded in their order, from load number `loadsBefore` on).
std::vector<std::string> Player::fileNotes(const Call& call, int32_t loadsBefore) {
  std::vector<std::string> out;
  int32_t load = loadsBefore;
  for (const Arg& a : call.args) {
    if ((a.role != ParamRole::ImageFile && a.role != ParamRole::ShaderFile) || a.value->op != Expr::Op::Text) continue;
    Result<> loadable = readable(a.value->text);
    const std::string name = a.source + lookedFor(a);
    if (loadable && a.role == ParamRole::ImageFile && load < ombrix_hsvc2_load_count())
      loadable = loadOutcome(a.value->text, load++);
    if (!loadable) out.push_back("cannot load " + name + ": " + loadable.error().reason());
  }
  return out;
}

namespace {

// The texture slots as the rows' texts and the notes name them.
constexpr std::pair<const char*, const char*> kSlots[] = {{"'s First Texture", "first"},
                                                          {"'s Second Texture", "second"},
                                                          {"'s Third Texture", "third"},
                                                          {"'s Fourth Texture", "fourth"}};

// The record's field of that name, or null.
const FieldInfo* fieldNamed(std::span<const FieldInfo> fields, std::string_view name) {
  for (const FieldInfo& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace

// What an action did that its changes do not tell: a parent the engine cannot take, a
// field of view the engine does not draw with, a texture load into a render target.
std::vector<std::string> Player::effectNotes(const Call& call, const Live& l, const Fetched& fetched,
                                             const Step& step) const {
  std::vector<std::string> out;
  const auto sent = [&](EngineCommand code) {
    return std::any_of(step.items.begin(), step.items.end(),
                       [&](const Item& i) { return i.command != nullptr && i.command->code == int32_t(code); });
  };
  for (size_t i = 0; i < call.args.size(); ++i) {
    const std::optional<int32_t>& n = fetched.integers[i];
    if (call.args[i].role != ParamRole::NodeFixedValue || !n || *n == 0 || !sent(EngineCommand::SetParentNode))
      continue;
    const Live* o = byFixedValue(*n);
    const std::string none = ": the engine takes no parent";
    if (o == nullptr) out.push_back(std::to_string(*n) + " is the fixed value of no node" + none);
    else if (o->decl->type->engineKind != nullptr && o->decl->type->nodeOffset < 0)
      out.push_back(o->decl->name + " is a " + o->decl->type->engineKind->name +
                    ", no node: it has no position to hang a node under, and the engine takes no parent");
    else if (o->decl->type->nodeOffset < 0)
      out.push_back(o->decl->name + " is not a node (a camera, a primitive or a water)" + none);
  }
  // The engine draws a field of view outside (0, 180) degrees as its default.
  for (const FieldChange& c : step.changes) {
    if (c.name != "fieldOfView") continue;
    const float radians = std::strtof(c.after.c_str(), nullptr);
    if (radians > 0 && radians < std::numbers::pi_v<float>) continue;
    const std::optional<double> degrees = fetched.given.empty() ? std::nullopt : fetched.given[0];
    out.push_back(
        "a field of view of " + (degrees ? formatNumber(*degrees) + " degrees" : c.after + " radians") +
        " is no view the engine draws (it takes more than 0 and less than 180 degrees): it draws with 72 degrees");
  }
  // A texture load stops at a slot that is a render target: nothing is loaded into it.
  const std::string text = textOf(*l.decl->type, call.kind, call.number);
  if (l.decl->type->ownedRecords != nullptr && text.rfind("Load Material", 0) == 0 &&
      text.find(" Texture from ") != std::string::npos)
    for (size_t i = 0; i < call.args.size(); ++i) {
      if (call.args[i].role != ParamRole::MaterialIndex || !fetched.integers[i]) continue;
      const std::vector<OwnedRecord> records = l.decl->type->ownedRecords(l.runData);
      const int32_t index = *fetched.integers[i];
      if (index < 0 || size_t(index) >= records.size()) continue;
      const OwnedRecord& r = records[size_t(index)];
      const FieldInfo* target = fieldNamed(r.fields, "renderTarget");
      for (size_t slot = 0; target != nullptr && slot < std::size(kSlots); ++slot)
        if (text.find(kSlots[slot].first) != std::string::npos && target->offset + slot < r.size &&
            r.data[target->offset + slot] != 0)
          out.push_back(r.label + "'s " + kSlots[slot].second +
                        " texture is a render target: nothing was loaded (a render target takes no image)");
    }
  return out;
}

// The live object with that fixed value, or null.
const Live* Player::byFixedValue(int32_t fixed) const {
  for (const Live& o : live_)
    if (!o.destroyed && o.fixed == fixed) return &o;
  return nullptr;
}

// Why an action changed nothing, where its parameters tell: an index past its list, a
// handle that is no material, an object that is not what the row looks for, a file
// that cannot be loaded, a node that is in no engine.
std::vector<std::string> Player::whyUnchanged(const Call& call, const Live& l,
                                              const std::vector<std::optional<int32_t>>& integers) {
  std::vector<std::string> why;
  const Live* surface = nullptr;
  for (size_t i = 0; i < call.args.size(); ++i) {
    const Arg& a = call.args[i];
    const std::optional<int32_t>& n = integers[i];
    switch (a.role) {
      case ParamRole::Value:
      case ParamRole::ImageFile:  // fileNotes
      case ParamRole::ShaderFile:
      case ParamRole::NodeFixedValue: break;  // effectNotes
      case ParamRole::MaterialIndex: {
        if (!n || l.decl->type->ownedRecords == nullptr) break;
        const size_t count = l.decl->type->ownedRecords(l.runData).size();
        if (*n < 0 || size_t(*n) >= count)
          why.push_back("material index " + std::to_string(*n) + ": " + l.decl->name + " holds " +
                        plural(count, "material", "materials"));
        break;
      }
      case ParamRole::SlotIndex:
        if (n && (*n < 0 || *n >= node::MaterialSlots::kMaxSlots))
          why.push_back("slot index " + std::to_string(*n) + ": a node's material slots are numbered 0 to " +
                        std::to_string(node::MaterialSlots::kMaxSlots - 1));
        break;
      case ParamRole::MaterialHandle:
        if (n && *n < 0 && nameOfAddress(uint32_t(*n)).empty())
          why.push_back(std::to_string(*n) +
                        " is no material (a cache gives -1 for a material index it does not hold)");
        break;
      case ParamRole::EngineObject:
        if (a.value->op == Expr::Op::Object && live_[size_t(a.value->object)].decl->type->origin != TypeOrigin::Engine)
          why.push_back(scene_.objects[size_t(a.value->object)].name + " is not an engine");
        break;
      case ParamRole::EngineFixedValue:
      case ParamRole::SurfaceObject: {
        if (!n) break;
        const Live* o = byFixedValue(*n);
        const bool engine = a.role == ParamRole::EngineFixedValue;
        const TypeOrigin wanted = engine ? TypeOrigin::Engine : TypeOrigin::Surface;
        const char* what = engine ? "an engine" : "a Surface object";
        if (o == nullptr) why.push_back(std::to_string(*n) + " is the fixed value of no live object, not of " + what);
        else if (o->decl->type->origin != wanted)
          why.push_back(std::to_string(*n) + " is the fixed value of " + o->decl->name + ", not of " + what);
        else if (!engine) surface = o;
        break;
      }
      case ParamRole::SurfaceImage:
        if (n && surface != nullptr && (*n < 0 || size_t(*n) >= surface->decl->images.size()))
          why.push_back("image " + std::to_string(*n) + " of " + surface->decl->name + ": it holds " +
                        plural(surface->decl->images.size(), "image", "images") + ", numbered from 0");
        break;
    }
  }
  // A node that is in no engine drops a material load whole: nothing is kept to send later.
  const std::string text = textOf(*l.decl->type, call.kind, call.number);
  if (why.empty() && l.decl->type->handleOffset >= 0 && text.find("Load Material") != std::string::npos &&
      whyNothingSent(l) != "nothing sent to an engine")
    why.push_back(whyNothingSent(l) +
                  ": the material load is lost (a node keeps a material only while it is in an engine)");
  return why;
}

// The scene's name of an object ("a"), or its label when it is no object of the scene.
std::string Player::nameOf(const void* runData) const {
  const Live* l = liveAt(uint32_t(reinterpret_cast<uintptr_t>(runData)));
  return l != nullptr ? l->decl->name : labelOf(runData);
}

// "Remove from ... stack at N" takes the node out of the engine's scene and the stack's
// entry at N out of the stack, whoever's it is: say whose place went, and which places
// of the camera stay in the stack with no node to draw.
void Player::stackNotes(const EngineSide& side, engine::RecordingEngine& e, const EngineMessage& m) {
  const void* camera = fromRef<void>(m.ref88);
  const std::string name = nameOf(camera);
  const std::vector<const void*>& before = side.stack;
  const int32_t index = m.argument56;
  auto places = [](const std::vector<const void*>& stack, const void* camera) {
    std::vector<size_t> at;
    for (size_t i = 0; i < stack.size(); ++i)
      if (stack[i] == camera) at.push_back(i);
    std::string text = at.size() == 1 ? "place at " : "places at ";
    for (size_t i = 0; i < at.size(); ++i)
      text += (i == 0 ? "" : i + 1 == at.size() ? " and " : ", ") + std::to_string(at[i]);
    return at.empty() ? std::string() : text;
  };
  const std::vector<const void*>& after = e.scene().cameraStack();
  if (index < 0 || size_t(index) >= before.size()) {
    note("index " + std::to_string(index) + " is past the stack (" + plural(before.size(), "place", "places") +
         "): no place leaves it");
  } else if (const void* owner = before[size_t(index)]; owner != camera) {
    const std::string kept = places(after, owner);
    note("index " + std::to_string(index) + " is " + nameOf(owner) + "'s place, not " + name + "'s: " + nameOf(owner) +
         (kept.empty() ? " leaves the stack" : " leaves that place and keeps its " + kept));
  }
  if (const std::string kept = places(after, camera); !kept.empty() && e.scene().find(camera) == nullptr)
    note(name + "'s " + kept + (kept.rfind("places", 0) == 0 ? " are" : " is") + " not drawn: " + name +
         " has no node since it was removed (any setter brings it back)");
}

// A node that two engines hold draws in both, but only the engine it last joined reads
// its changes: said once, at the update that puts it into the second.
void Player::enginesNote(const EngineSide& side, const void* nodeRunData) {
  const Live* l = liveAt(uint32_t(reinterpret_cast<uintptr_t>(nodeRunData)));
  if (l == nullptr) return;
  const size_t index = indexOf(*l);
  if (inTwoEngines_.size() <= index) inTwoEngines_.resize(live_.size(), false);
  if (inTwoEngines_[index]) return;
  std::vector<std::string> holders;
  for (const EngineSide& other : sides_) {
    const Live& engine = live_[size_t(other.object)];
    if (&other == &side ||
        (!engine.destroyed && engine.engine->alive() && engine.engine->scene().find(nodeRunData) != nullptr))
      holders.push_back(engine.decl->name);
  }
  if (holders.size() < 2) return;
  inTwoEngines_[index] = true;
  std::string list;
  for (size_t i = 0; i < holders.size(); ++i)
    list += (i == 0 ? "" : i + 1 == holders.size() ? " and " : ", ") + holders[i];
  note(l->decl->name + " is in " + list + "; only " + live_[size_t(side.object)].decl->name + " follows its changes");
}

// Every command the step sent asks the engine to re-read a node.
bool Player::onlyUpdates(const Step& step) {
  for (const Item& i : step.items)
    if (i.raised || (i.command && (layoutOf(i.command->code) == nullptr || !layoutOf(i.command->code)->update)))
      return false;
  return true;
}

}  // namespace ombrix::player
