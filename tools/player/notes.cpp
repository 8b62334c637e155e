// Explaining a step: a value changed on its way into the routine, a file a load cannot
// read, and why an action changed nothing or sent nothing to an engine.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "node/layout.h"
#include "node/materials.h"
#include "platform/hsvc2/hsvc2_control.h"
#include "tools/player/play.h"

namespace ombrix::player {
namespace {

std::string plural(size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

}  // namespace

// The notes of an action that ran: the files it could not load, and why it changed
// nothing or sent nothing, where anything tells.
void Player::explainAction(const Call& call, const Live& l, const Fetched& fetched, Step& step) {
  const bool sent = std::any_of(step.items.begin(), step.items.end(), [](const Item& i) { return i.command != nullptr; });
  for (std::string& n : fileNotes(call, fetched.loadsBefore)) step.notes.push_back(std::move(n));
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
    const auto* state = node >= 0 ? reinterpret_cast<const node::NodeState*>(reinterpret_cast<const uint8_t*>(l.runData) + node)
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
std::optional<std::string> Player::valueNote(const char* title, const host::Fetch& fetch, const std::optional<double>& given,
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
      if (end != c.after.c_str() && *end == 0 && std::isfinite(stored)) return served + ": the routine stored " + c.after;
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
    if (loadable && a.role == ParamRole::ImageFile && load < ombrix_hsvc2_load_count()) loadable = loadOutcome(a.value->text, load++);
    if (!loadable) out.push_back("cannot load " + name + ": " + loadable.error().reason());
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
std::vector<std::string> Player::whyUnchanged(const Call& call, const Live& l, const std::vector<std::optional<int32_t>>& integers) {
  std::vector<std::string> why;
  const Live* surface = nullptr;
  for (size_t i = 0; i < call.args.size(); ++i) {
    const Arg& a = call.args[i];
    const std::optional<int32_t>& n = integers[i];
    switch (a.role) {
      case ParamRole::Value:
      case ParamRole::ImageFile:  // fileNotes
      case ParamRole::ShaderFile: break;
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
          why.push_back(std::to_string(*n) + " is no material (a cache gives -1 for a material index it does not hold)");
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
        else if (o->decl->type->origin != wanted) why.push_back(std::to_string(*n) + " is the fixed value of " + o->decl->name + ", not of " + what);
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
    why.push_back(whyNothingSent(l) + ": the material load is lost (a node keeps a material only while it is in an engine)");
  return why;
}

// Every command the step sent asks the engine to re-read a node.
bool Player::onlyUpdates(const Step& step) {
  for (const Item& i : step.items)
    if (i.raised || (i.command && (layoutOf(i.command->code) == nullptr || !layoutOf(i.command->code)->update))) return false;
  return true;
}

}  // namespace ombrix::player
