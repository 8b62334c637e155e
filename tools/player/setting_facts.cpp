/*
 * Turns a type's tables into display text for one setting. settingFacts looks the row up among the
 * notes, the abouts and the initial values; with no initial value listed, it builds a new object's
 * bytes and reads the row's value out of them. quantity joins numbers to unit words for those
 * start values and for callers. settingsWithoutMeaning checks labels and meanings against each
 * other in both directions. The lookups take the first match and return pointers into the tables,
 * so the tables must outlive those pointers.
 */
#include "tools/player/setting_facts.h"

#include <cmath>
#include <cstring>

#include "tools/player/text.h"

namespace ombrix::player {
namespace {

// The settings' kinds in the editor's terms.
const char* settingKind(PropertyKind kind) {
  switch (kind) {
    case PropertyKind::Group: return "heading";
    case PropertyKind::CheckBox: return "check box";
    case PropertyKind::List: return "list";
    case PropertyKind::Decimal: return "decimal";
    case PropertyKind::Whole: return "whole number";
    case PropertyKind::Text: return "text";
    case PropertyKind::Image: return "image";
  }
  return "";
}

// A heading or a row of size 0 holds no value, so settingFacts gives it no start, unit or meaning
// and settingsWithoutMeaning does not ask for one.
bool namesField(const PropertyRow& row) { return row.kind != PropertyKind::Group && row.size > 0; }

const SettingNote* noteOf(const ObjectType& t, const PropertyRow& row) {
  for (const SettingNote& n : t.notes)
    if (n.id == row.id) return &n;
  return nullptr;
}

// Offset and label must both match; an entry whose label differs from the row's is passed over,
// and settingFacts then reads the value from a new object's bytes.
const InitialValue* initialOf(const ObjectType& t, const PropertyRow& row) {
  for (const InitialValue& v : t.initial)
    if (v.offset == row.offset && std::string_view(v.setting) == row.label) return &v;
  return nullptr;
}

// Copies with memcpy because p may not be aligned for the type. The argument of load just picks
// that type: four bytes of 0xFF give 4294967295 as U32 and -1 as I32. The type sets how many bytes
// are read, so the row's size must cover it.
int64_t integerAt(const uint8_t* p, FieldType type) {
  auto load = [p](auto v) {
    std::memcpy(&v, p, sizeof v);
    return int64_t(v);
  };
  switch (type) {
    case FieldType::U8: return load(uint8_t{});
    case FieldType::I8: return load(int8_t{});
    case FieldType::U16: return load(uint16_t{});
    case FieldType::I16: return load(int16_t{});
    case FieldType::U32: return load(uint32_t{});
    case FieldType::I32: return load(int32_t{});
    default: return 0;
  }
}

std::string hexColour(uint32_t v) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
  return out;
}

// The bytes a new object of the type holds: a new stored record for a type of stored
// records (its rows name the record's fields), else a new EditData.
std::vector<uint8_t> newSettings(const ObjectType& t) {
  if (t.stored != nullptr) {
    std::vector<uint8_t> record(t.stored->size, 0);
    t.stored->initialise(record.data(), 0);
    return record;
  }
  std::vector<uint8_t> edit(t.editDataSize, 0);
  writeInitialValues(t, edit);
  return edit;
}

// The row's value in a new object, as an author writes it in a scene.
std::string startValue(const ObjectType& t, const PropertyRow& row, const Unit* unit) {
  const std::vector<uint8_t> bytes = newSettings(t);
  if (size_t(row.offset) + row.size > bytes.size()) return "";
  const uint8_t* p = bytes.data() + row.offset;
  switch (row.kind) {
    case PropertyKind::Group: return "";
    case PropertyKind::CheckBox: return p[0] != 0 ? "on" : "off";
    case PropertyKind::List: {
      // With a base of 1, a stored 3 gives index 2, the third choice; a stored 0 gives -1, which
      // must not index choices.
      const int64_t i = integerAt(p, row.type) - listBaseOf(t, row);
      return i >= 0 && size_t(i) < row.choices.size() ? std::string(row.choices[size_t(i)]) : std::to_string(i);
    }
    case PropertyKind::Decimal: {
      float v;
      std::memcpy(&v, p, sizeof v);
      return quantity(unit, v);
    }
    case PropertyKind::Whole: {
      const int64_t v = integerAt(p, row.type);
      // Compares addresses, so the setting must name kColour itself, not a copy. A stored 255
      // reads "0x000000FF, shown as #FF0000".
      if (unit == &units::kColour) return hexColour(uint32_t(v)) + ", shown as " + colourText(uint32_t(v));
      return quantity(unit, double(v));
    }
    case PropertyKind::Text: {
      // Text that fills its field has no terminator, so the search for one stops at row.size.
      const std::string text(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), row.size));
      return text.empty() ? "empty" : "\"" + text + "\"";
    }
    case PropertyKind::Image: {
      const int64_t id = integerAt(p, row.type);
      return id == 0 ? "none" : "image " + std::to_string(id);
    }
  }
  return "";
}

}  // namespace

const SettingAbout* aboutOf(std::span<const SettingAbout> table, std::string_view label) {
  for (const SettingAbout& a : table)
    if (label == a.label) return &a;
  return nullptr;
}

// The singular is for exactly 1: 1 gives "1 radian", 0.5 gives "0.5 radians". A null unit, or one
// whose many is null, adds no word.
std::string quantity(const Unit* unit, double value) {
  std::string out = formatNumber(value);
  if (unit != nullptr && unit->many != nullptr) out += std::string(" ") + (value == 1 ? unit->one : unit->many);
  return out;
}

std::string quantity(std::span<const SettingAbout> table, std::string_view label, double value) {
  const SettingAbout* a = aboutOf(table, label);
  return quantity(a != nullptr ? a->unit : nullptr, value);
}

std::string quantity(const ObjectType& type, std::string_view label, double value) {
  return quantity(type.about, label, value);
}

// Lists are told apart by the address of their choices, not by wording, so an entry must point at
// the same array as the row. A list without an entry starts at 0.
int listBaseOf(const ObjectType& type, const PropertyRow& row) {
  for (const ListBase& b : type.listBases)
    if (b.choices == row.choices.data()) return b.base;
  return 0;
}

std::string SettingFacts::values() const {
  if (range.empty()) return choices;
  return choices.empty() ? range : choices + " (" + range + ")";
}

SettingFacts settingFacts(const ObjectType& type, const PropertyRow& row) {
  SettingFacts f;
  const SettingNote* note = noteOf(type, row);
  const SettingAbout* about = namesField(row) ? aboutOf(type.about, row.label) : nullptr;
  const Unit* unit = about != nullptr ? about->unit : nullptr;
  f.kind = note != nullptr && note->kind != nullptr ? note->kind : settingKind(row.kind);
  if (unit != nullptr) f.unit = unit->name;
  // Choices of a list (some hold commas of their own), or the range of a spin edit,
  // then what the tables say of the values past them.
  for (size_t i = 0; i < row.choices.size(); ++i) f.choices += (i ? "; " : "") + std::string(row.choices[i]);
  // Equal bounds mean the note gives no range; a real range replaces the choices gathered above.
  if (note != nullptr && note->low != note->high)
    f.choices = "from " + std::to_string(note->low) + " to " + std::to_string(note->high);
  if (about != nullptr && about->range != nullptr) f.range = about->range;
  if (namesField(row)) {
    const InitialValue* initial = initialOf(type, row);
    const bool editors = initial != nullptr && initial->by == StartedBy::Editor;
    // The shown text is used as it stands, so it must carry its own unit, while startValue adds
    // one. A row without an entry counts as the player's.
    f.start = (initial != nullptr ? std::string(initial->shown) : startValue(type, row, unit)) +
              (editors ? " (the editor's)" : " (the player's)");
  }
  if (about != nullptr) f.meaning = about->meaning;
  if (note != nullptr && note->information != nullptr) f.information = note->information;
  return f;
}

std::vector<std::string> settingsWithoutMeaning(std::span<const ObjectType* const> types) {
  std::vector<std::string> out;
  for (const ObjectType* t : types) {
    if (t->origin != TypeOrigin::Plugin) continue;
    for (const PropertyRow& row : t->properties) {
      if (!namesField(row)) continue;
      const SettingAbout* a = aboutOf(t->about, row.label);
      if (a == nullptr || a->meaning == nullptr || *a->meaning == '\0')
        out.push_back(std::string(t->name) + " setting '" + row.label + "' has no meaning");
    }
    // A setting renamed in the rows alone is reported twice: above for its new label, here for the
    // old entry. An entry that matches just a heading is reported too.
    for (const SettingAbout& a : t->about) {
      bool named = false;
      for (const PropertyRow& row : t->properties)
        named = named || (namesField(row) && a.label == std::string_view(row.label));
      if (!named) out.push_back(std::string(t->name) + ": the meaning of '" + a.label + "' names no setting");
    }
  }
  return out;
}

}  // namespace ombrix::player
