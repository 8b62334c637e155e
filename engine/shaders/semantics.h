// Where the platform's shader semantics meet in this engine: the vertex attribute a
// vertex input semantic reads, and the interface slot through which a vertex output
// feeds the pixel input of the same semantic, whatever the order of the shaders'
// members. The engine's own stages use the same slots.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombrix::shaders {

// A semantic as written ("texcoord1", "COLOR", "SV_Position"): its usage in capitals
// without the "SV_" prefix, and its index (0 when none is written).
struct Semantic {
  std::string usage;
  int index = 0;
  std::string text() const { return usage + std::to_string(index); }
};
Semantic parseSemantic(std::string_view written);

// The vertex attributes the engine feeds from every mesh; other inputs read (0, 0, 0, 1).
enum Attribute : int { kAttrPosition = 0, kAttrNormal = 1, kAttrTexcoord0 = 2, kAttrColour0 = 3 };
// The attribute a vertex input semantic reads; none for a semantic the engine cannot feed.
std::optional<int> attributeOf(const Semantic& s);

// The interface slots between the stages: TEXCOORD0 to 9, COLOR0 and 1, NORMAL0 and 1,
// TANGENT0, BINORMAL0 and FOG0 (the vertex stage's outputs, the pixel stage's inputs),
// then the engine's fixed stages' own values. Every vertex stage writes every slot as a
// float4 (what it does not write reads (0, 0, 0, 1), COLOR0 (1, 1, 1, 1)); a pixel
// stage reads those it declares.
std::optional<int> slotOf(const Semantic& s);
enum Slot : int {
  kSlotTexcoord0 = 0,
  kSlotColour0 = 10,
  kSlotColour1 = 11,
  kSlotNormal0 = 12,
  kSlotFog = 16,
  kSlotLitFlat = 20,  // the fixed stages': the lit colour and highlight of the face's first vertex
  kSlotSpecularFlat = 21,
  kSlotVertexColour = 22,
  kSlotSphereUv = 23,
  kSlots = 24,
};

}  // namespace ombrix::shaders
