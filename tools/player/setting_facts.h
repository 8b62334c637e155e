// What the player tells an author of one editor setting, read from the type's tables:
// its kind, unit, choices or range, the value a new object starts with, what it means
// and the editor's note. The authors' reference and `--list TYPE` both show these, and
// warnings quote a setting's value with its unit through quantity().
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/properties.h"
#include "tools/player/object_type.h"

namespace ombrix::player {

// The units the setting tables name.
namespace units {
inline constexpr Unit kWorldUnits{"world units", "world unit", "world units"};
inline constexpr Unit kDegrees{"degrees", "degree", "degrees"};
inline constexpr Unit kRadians{"radians", "radian", "radians"};
inline constexpr Unit kPixels{"pixels", "pixel", "pixels"};
inline constexpr Unit kSeconds{"seconds", "second", "seconds"};
inline constexpr Unit kAspect{"width / height"};
inline constexpr Unit kFraction{"fraction, 0 to 1"};
inline constexpr Unit kFactor{"factor: 1 is its own size"};
inline constexpr Unit kDirection{"direction: its length does not count"};
// Colours are whole numbers as the host stores them, red in the low byte.
inline constexpr Unit kColour{"colour as the host stores it, 0x00BBGGRR; #RRGGBB in the trace"};
inline constexpr Unit kTimes{"times", "time", "times"};
inline constexpr Unit kSegments{"segments", "segment", "segments"};
inline constexpr Unit kTiles{"tiles", "tile", "tiles"};
inline constexpr Unit kHills{"hills", "hill", "hills"};
inline constexpr Unit kVertices{"vertices", "vertex", "vertices"};
inline constexpr Unit kExponent{"exponent"};
inline constexpr Unit kLevel{"level"};
inline constexpr Unit kEighths{"eighths of a mipmap level"};
inline constexpr Unit kTransposed{"pixels, one to one as world units"};
}  // namespace units

struct SettingFacts {
  std::string kind;         // "decimal", "check box", "button"
  std::string unit;         // empty: none
  std::string choices;      // a list's choices, or a spin edit's range
  std::string range;        // the values that work and what is done with the others
  std::string start;        // "72 degrees, stored as 1.2566371 radians (the editor's)"
  std::string meaning;      // empty for a heading
  std::string information;  // the editor's information text, empty for none

  // The choices, then the range in brackets.
  std::string values() const;
};

// The facts of a row of the type's sheet.
SettingFacts settingFacts(const ObjectType& type, const PropertyRow& row);

// What the type's tables say of the setting with that label, or null.
const SettingAbout* aboutOf(std::span<const SettingAbout> table, std::string_view label);

// A value of a setting as a warning quotes it: "0 world units", "1 radian", the number
// alone for a setting without a unit or one the tables do not know.
std::string quantity(const ObjectType& type, std::string_view label, double value);
std::string quantity(std::span<const SettingAbout> table, std::string_view label, double value);
std::string quantity(const Unit* unit, double value);

// The stored number of a list's first choice (the material cache's texture sizes store
// their exponent, from 1).
int listBaseOf(const ObjectType& type, const PropertyRow& row);

// The settings of the plug-in types that have no meaning in their type's tables, and
// the entries of those tables that name no setting, one line each ("camera setting
// 'Field of View' has no meaning"): a reference with a blank is not written.
std::vector<std::string> settingsWithoutMeaning(std::span<const ObjectType* const> types);

}  // namespace ombrix::player
