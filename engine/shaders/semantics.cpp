/*
 * Parses HLSL semantics and maps them to the engine's vertex attributes and to the slots between
 * the stages. parseSemantic brings different spellings to one form, which attributeOf and slotOf
 * rely on, as they compare usages exactly and in upper case. A semantic with no place gives
 * nullopt, and refusing it is left to the caller.
 */
#include "engine/shaders/semantics.h"

#include <cctype>

namespace ombrix::shaders {

// sv_target1 becomes SV_TARGET1, then TARGET1, splits into TARGET and 1, and ends as COLOR with
// index 1.
Semantic parseSemantic(std::string_view written) {
  std::string upper;
  for (char c : written) upper += char(std::toupper(static_cast<unsigned char>(c)));
  if (upper.rfind("SV_", 0) == 0) upper.erase(0, 3);
  size_t digits = upper.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1]))) --digits;
  Semantic s;
  s.usage = upper.substr(0, digits);
  // At most three digits are converted, so stoi cannot overflow; with no digits or more than
  // three, the index keeps its default.
  if (digits < upper.size() && upper.size() - digits <= 3) s.index = std::stoi(upper.substr(digits));
  if (s.usage == "TARGET") s.usage = "COLOR";
  return s;
}

std::optional<int> attributeOf(const Semantic& s) {
  struct Row {
    const char* usage;
    int index, attribute;
  };
  // The mesh's four, then the inputs a mesh of the engine has no data for.
  static constexpr Row kRows[] = {
      {"POSITION", 0, kAttrPosition},
      {"NORMAL", 0, kAttrNormal},
      {"TEXCOORD", 0, kAttrTexcoord0},
      {"COLOR", 0, kAttrColour0},
      {"COLOR", 1, 4},
      {"TANGENT", 0, 5},
      {"BINORMAL", 0, 6},
      {"BLENDWEIGHT", 0, 7},
      {"BLENDINDICES", 0, 8},
      {"PSIZE", 0, 9},
  };
  for (const Row& r : kRows)
    if (s.usage == r.usage && s.index == r.index) return r.attribute;
  // TEXCOORD1 to TEXCOORD5 get attributes 10 to 14, following PSIZE at 9.
  if (s.usage == "TEXCOORD" && s.index >= 1 && s.index <= 5) return 9 + s.index;
  return std::nullopt;
}

std::optional<int> slotOf(const Semantic& s) {
  if (s.usage == "TEXCOORD" && s.index >= 0 && s.index <= 9) return kSlotTexcoord0 + s.index;
  if (s.usage == "COLOR" && s.index >= 0 && s.index <= 1) return kSlotColour0 + s.index;
  if (s.usage == "NORMAL" && s.index >= 0 && s.index <= 1) return kSlotNormal0 + s.index;
  if (s.usage == "TANGENT" && s.index == 0) return 14;
  if (s.usage == "BINORMAL" && s.index == 0) return 15;
  if (s.usage == "FOG" && s.index == 0) return kSlotFog;
  return std::nullopt;
}

}  // namespace ombrix::shaders
