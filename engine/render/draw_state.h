// How the engine draws with one material: the MaterialRecord's settings turned into
// plain values the draw layer applies as they are. A node without a material draws
// with the record a new material has (white, lit, Gouraud, depth-tested).
#pragma once

#include <array>
#include <cstdint>

#include "engine/geometry/meshes.h"
#include "materials/layout.h"

namespace ombrix::render {

// The renderer draws the meshes of the engine's geometry as they are.
using geometry::Bounds;
using geometry::Mesh;
using geometry::MeshPart;
using geometry::Notes;
using geometry::Topology;
using geometry::Vertex;

struct Colour {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Colour&) const = default;
};
// A colour as the host encodes it: 0x00BBGGRR, fully opaque.
Colour hostColour(uint32_t encoded);

enum class DepthTest : uint8_t { Off, LessEqual, Equal, Less, NotEqual, GreaterEqual, Greater, Always };
// How the fragment reaches the picture.
enum class Blend : uint8_t { Opaque, Add, Alpha, AlphaTest, VertexAlpha };
// How the texture slots combine into the surface colour.
enum class Combine : uint8_t { Modulate, TwoLayers, LightMap, LightMapAdd, Detail, SphereMap, Reflection };
enum class Wrap : uint8_t { Repeat, ClampToEdge, ClampToBorder, Mirror };
enum class Filter : uint8_t { Bilinear, Trilinear, Nearest };
// Which material colour the vertex colours stand in for.
enum class VertexColour : uint8_t { None, Diffuse, Ambient, DiffuseAndAmbient, Emissive, Specular };

struct Sampling {
  Wrap wrap = Wrap::Repeat;
  Filter filter = Filter::Bilinear;
  int anisotropy = 1;  // 1: off
  float lodBias = 0;   // in mipmap levels
  bool operator==(const Sampling&) const = default;
};

struct TextureSlot {
  // clang-format off
  uint16_t image = 0;           // host image id, 0 = none
  // clang-format on
  bool renderTarget = false;
  int32_t renderTargetSize = 0;  // pixels a side, for a render target
  Sampling sampling;
  bool operator==(const TextureSlot&) const = default;
};

struct DrawState {
  Colour ambient, diffuse, specular, emissive{0, 0, 0, 1};
  float shininess = 0;  // 0: no highlight
  bool lighting = true;
  bool gouraud = true;            // false: one colour per face (flat)
  bool normalizeNormals = false;  // false: normals grow and shrink with the node's scale
  bool wireframe = false;
  bool pointCloud = false;
  float thickness = 1;  // lines and points, pixels
  bool cullBack = true;
  bool cullFront = false;
  DepthTest depth = DepthTest::LessEqual;
  bool depthWrite = true;
  std::array<bool, 4> colourMask = {true, true, true, true};
  bool fog = false;
  bool multisample = true;
  bool lineSmooth = true;  // a new material smooths its lines
  bool pointSmooth = false;
  bool alphaToCoverage = false;
  VertexColour vertexColour = VertexColour::Diffuse;
  Blend blend = Blend::Opaque;
  Combine combine = Combine::Modulate;
  float combineScale = 1;  // light maps: 1, 2 or 4
  std::array<TextureSlot, materials::kSlotCount> slots{};
  bool usesShader = false;
  bool operator==(const DrawState&) const = default;
};

// The state a MaterialRecord asks for; null gives the default. Values outside their
// enumeration, which the cache never writes but a stored game may hold, fall back to
// the default of that setting and leave a note.
DrawState drawState(const materials::MaterialRecord* record, Notes& notes);

// The state of debug lines: unlit vertex colours, depth-tested, no texture.
DrawState debugLineState();

}  // namespace ombrix::render
