// Records read in the author's terms (addresses as the objects they are, colours, texts)
// and the changes a step made to the objects it watches.
#include <algorithm>
#include <cstring>

#include "tools/player/play.h"

namespace ombrix::player {
namespace {

// A field of the host's header under the name a scene shows it by. Its offset and type
// are the header's own, pinned in framework/host_abi.h.
// clang-format off
#define OMBRIX_HEADER_ROW(name, field)                                                        \
  detail::fieldRow<decltype(HostHeader::field), decltype(HostHeader::field)>(name, offsetof(HostHeader, field), \
                                                                             offsetof(HostHeader, field))
// clang-format on

// The fields of the host's header a scene sees: the object's place and size in the
// frame. The plug-ins' tables name their own fields; these are named from here.
constexpr FieldInfo kHostHeaderFields[] = {
    OMBRIX_HEADER_ROW("2D x", x),
    OMBRIX_HEADER_ROW("2D y", y),
    OMBRIX_HEADER_ROW("width", width),
    OMBRIX_HEADER_ROW("height", height),
};
#undef OMBRIX_HEADER_ROW

// Fields the trace shows in the author's terms rather than as numbers: colours as
// #RRGGBB, fixed values as the object's name, material handles as the material, text
// addresses as their text.
enum class Shown : uint8_t { Colour, FixedValue, Material, Text };
struct ShownField {
  std::string_view field;
  Shown shown;
};
// clang-format off
constexpr ShownField kShownFields[] = {
  {"ambientColour", Shown::Colour},     {"diffuseColour", Shown::Colour}, {"emissiveColour", Shown::Colour},
  {"specularColour", Shown::Colour},    {"parent", Shown::FixedValue},    {"loadedMaterial", Shown::Material},
  {"vertexShaderText", Shown::Text},    {"pixelShaderText", Shown::Text},
};
// clang-format on
constexpr size_t kShownTextLength = 40;  // longer texts are cut, with "..."

}  // namespace

std::string hex(uint32_t v) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
  return out;
}
// ---- records in the author's terms ------------------------------------------------------
// The rows a trace shows of a type: the host header's, then the plug-in's own.
std::span<const FieldInfo> Player::shownRows(const ObjectType& type) {
  auto it = shownRows_.find(&type);
  if (it == shownRows_.end()) {
    std::vector<FieldInfo> rows(std::begin(kHostHeaderFields), std::end(kHostHeaderFields));
    for (const FieldInfo& f : ownRows(type)) rows.push_back(f);
    it = shownRows_.emplace(&type, std::move(rows)).first;
  }
  return it->second;
}

// The plug-in's own rows: those past the host's header.
std::span<const FieldInfo> Player::ownRows(const ObjectType& type) {
  auto it = ownRows_.find(&type);
  if (it == ownRows_.end()) {
    std::vector<FieldInfo> rows;
    for (const FieldInfo& f : type.runFields)
      if (f.offset >= kHostHeaderSize) rows.push_back(f);
    it = ownRows_.emplace(&type, std::move(rows)).first;
  }
  return it->second;
}

std::vector<OwnedSnapshot> Player::ownedSnapshot(const Live& l) {
  std::vector<OwnedSnapshot> out;
  if (l.destroyed || l.decl->type->ownedRecords == nullptr || !host_.isLive(l.runData)) return out;
  for (const OwnedRecord& r : l.decl->type->ownedRecords(l.runData)) {
    keepTexts(r.fields, r.data, r.size);
    out.push_back({r.label, r.fields, std::vector<uint8_t>(r.data, r.data + r.size)});
  }
  return out;
}

// The owned records that changed, position by position: their fields, and the
// records that came or went.
std::vector<FieldChange> Player::ownedChanges(const std::vector<OwnedSnapshot>& before,
                                              const std::vector<OwnedSnapshot>& after) const {
  std::vector<FieldChange> out;
  for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    if (i >= before.size()) {
      out.push_back({after[i].label, "none", "added"});
      continue;
    }
    if (i >= after.size()) {
      out.push_back({before[i].label, "held", "gone"});
      continue;
    }
    for (FieldChange& c : diffFields(after[i].fields, before[i].bytes.data(), after[i].bytes.data(),
                                     after[i].bytes.size(), 0, namer())) {
      c.name = after[i].label + ": " + c.name;
      out.push_back(std::move(c));
    }
  }
  return out;
}

const ObjectType* Player::typeOfRunData(const void* runData) const {
  const Live* l = liveAt(uint32_t(reinterpret_cast<uintptr_t>(runData)));
  return l != nullptr ? l->decl->type : nullptr;
}

const Live* Player::liveAt(uint32_t address) const {
  const auto it = liveByAddress_.find(address);
  return it == liveByAddress_.end() || live_[it->second].destroyed ? nullptr : &live_[it->second];
}

// An object ("cube#1"), or a record an object keeps for the engine ("cache#1 material 0").
std::string Player::nameOfAddress(uint32_t address) const {
  if (const Live* l = liveAt(address)) return l->label;
  // The engine's record of a node, which collision records point at.
  for (const auto& e : engines_)
    if (const engine::SceneState::Node* n = e->scene().findByRecord(reinterpret_cast<const void*>(uintptr_t(address))))
      return "the node of " + labelOf(n->runData);
  for (size_t owner : owners_) {
    const Live& l = live_[owner];
    if (l.destroyed) continue;
    for (const OwnedRecord& r : l.decl->type->ownedRecords(l.runData))
      if (uint32_t(reinterpret_cast<uintptr_t>(r.data)) == address)
        return r.label + (r.name.empty() ? "" : " " + sceneQuoted(r.name)) + " of " + l.decl->name;
  }
  return {};
}

// A field's value in the author's terms, or an empty text to show it plain.
std::string Player::shownValue(const FieldInfo& f, const uint8_t* p) const {
  const std::string_view name = f.name;
  const auto shown = std::find_if(std::begin(kShownFields), std::end(kShownFields),
                                  [&](const ShownField& s) { return s.field == name; });
  if (shown == std::end(kShownFields) || f.size != 4) return {};
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  switch (shown->shown) {
    case Shown::Colour: return colourText(v);
    case Shown::FixedValue: {
      if (v == 0) return "none";
      for (const Live& o : live_)
        if (o.fixed == int32_t(v)) return o.decl->name + (o.destroyed ? " (destroyed)" : "");
      return {};
    }
    case Shown::Material: {
      if (v == 0) return "none";
      return nameOfAddress(v);
    }
    case Shown::Text: {
      if (v == 0) return "none";
      auto it = texts_.find(v);
      return it != texts_.end() ? sceneQuoted(it->second) : std::string();
    }
  }
  return {};
}

AddressNamer Player::namer() const {
  return {[this](uint32_t a) { return nameOfAddress(a); },
          [this](const FieldInfo& f, const uint8_t* p) { return shownValue(f, p); },
          [](const FieldInfo& f) { return std::string_view(f.name) == "nodeHandle"; }};
}

// The texts a record's text fields point at while they point there: a later diff
// shows them by their text, also once the plug-in has freed them.
void Player::keepTexts(std::span<const FieldInfo> fields, const uint8_t* data, size_t size) {
  for (const FieldInfo& f : fields) {
    if (f.type != FieldType::Address || f.offset + 4 > size) continue;
    const std::string_view name = f.name;
    const auto shown = std::find_if(std::begin(kShownFields), std::end(kShownFields),
                                    [&](const ShownField& s) { return s.field == name && s.shown == Shown::Text; });
    if (shown == std::end(kShownFields)) continue;
    uint32_t v;
    std::memcpy(&v, data + f.offset, sizeof v);
    if (v == 0) continue;
    const char* text = reinterpret_cast<const char*>(uintptr_t(v));
    const size_t length = strnlen(text, kShownTextLength + 1);
    texts_[v] = std::string(text, std::min(length, kShownTextLength)) + (length > kShownTextLength ? "..." : "");
  }
}

std::string Player::labelOf(const void* runData) const {
  if (runData == nullptr) return "0";
  const std::string name = nameOfAddress(uint32_t(reinterpret_cast<uintptr_t>(runData)));
  return name.empty() ? hex(uint32_t(reinterpret_cast<uintptr_t>(runData))) : name;
}

std::vector<uint8_t> Player::snapshot(const void* runData) const {
  const int32_t size = host_.runDataSize(runData);  // 0: no live object
  const auto* p = static_cast<const uint8_t*>(runData);
  return size > 0 ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>();
}

std::vector<FieldChange> Player::changesSince(const Live& l, const std::vector<uint8_t>& before) {
  if (l.destroyed || before.empty()) return {};
  const std::vector<uint8_t> after = snapshot(l.runData);
  if (after.size() != before.size()) return {};
  return diffFields(shownRows(*l.decl->type), before.data(), after.data(), after.size(), kHostHeaderSize, namer());
}

// ---- changes, step by step --------------------------------------------------------------
void Player::touch(const void* runData) {
  if (watches_.empty()) return;
  const auto it = liveByAddress_.find(uint32_t(reinterpret_cast<uintptr_t>(runData)));
  if (it == liveByAddress_.end() || (touched_.size() > fence_ && touched_.back() == it->second)) return;
  touched_.push_back(it->second);
}

std::vector<size_t> Player::touchedSince(const Watch& w) const {
  std::vector<size_t> positions;
  for (size_t i = w.mark; i < touched_.size(); ++i) {
    const auto at = std::lower_bound(w.objects.begin(), w.objects.end(), touched_[i]);
    if (at != w.objects.end() && *at == touched_[i]) positions.push_back(size_t(at - w.objects.begin()));
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

// The watch's snapshots as of now: every object at its start, then those touched since.
void Player::restart(Watch& w) {
  auto take = [&](size_t k) {
    const Live& l = live_[w.objects[k]];
    w.start[k] = l.destroyed ? std::vector<uint8_t>() : snapshot(l.runData);
    w.ownedStart[k] = ownedSnapshot(l);
  };
  if (w.start.size() != w.objects.size()) {
    w.start.resize(w.objects.size());
    w.ownedStart.resize(w.objects.size());
    for (size_t k = 0; k < w.objects.size(); ++k) take(k);
  } else {
    for (size_t k : touchedSince(w)) take(k);
  }
  w.mark = fence_ = touched_.size();
  // A routine or callback under way goes on after the events: what it writes then is
  // the next stretch's.
  for (const void* object : host_.runningObjects()) touch(object);
  for (const auto& e : engines_)
    for (const void* object : e->callingBack()) touch(object);
}

// What the objects touched since the snapshots changed, in the watch's order.
void Player::cut(Watch& w) {
  for (size_t k : touchedSince(w)) {
    const Live& l = live_[w.objects[k]];
    std::vector<FieldChange> changes = changesSince(l, w.start[k]);
    for (FieldChange& c : ownedChanges(w.ownedStart[k], ownedSnapshot(l))) changes.push_back(std::move(c));
    for (FieldChange& c : changes) {
      if (w.named) c.name = l.label + ": " + c.name;
      w.changes.push_back(std::move(c));
    }
  }
}

}  // namespace ombrix::player
