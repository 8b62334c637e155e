// The engine's meshes: the seven primitive shapes, the water grid and its waves, the
// sky box and dome, and the debug lines, generated from the settings the nodes keep.
// Plain data, no drawing API: the draw layer uploads a Mesh as it is.
//
// Space is left-handed with Y up: +X right, +Y up, +Z into the picture for a camera
// that looks along +Z. Shapes stand on their own origin: the arrow, the cylinder, the
// tube and the cone rise from y = 0 along +Y; cube, sphere and plane are centred.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene_state.h"
#include "primitive/layout.h"
#include "water/layout.h"

namespace ombrix::geometry {

struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t colour[4];  // RGBA; the shapes are white, debug lines carry their colour
};
static_assert(sizeof(Vertex) == 36);

enum class Topology : uint8_t { Triangles, Lines };

struct Bounds {
  float min[3] = {0, 0, 0};
  float max[3] = {0, 0, 0};
  bool empty = true;
};

// A run of indices drawn with one material slot (the arrow's shaft and head).
struct MeshPart {
  uint32_t first = 0, count = 0;
};

struct Mesh {
  Topology topology = Topology::Triangles;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<MeshPart> parts;  // one per material slot; none: the whole mesh is one
  Bounds bounds;
  // The indices of material slot `slot`.
  MeshPart part(int32_t slot) const;
  size_t triangles() const { return topology == Topology::Triangles ? indices.size() / 3 : 0; }
  bool empty() const { return indices.empty(); }
};

// A number for a mesh's build, unique in the process: a draw layer keys what it uploaded
// on it, whichever cache the mesh came from.
uint64_t newMeshId();

// What a generator had to change or leave out, for the trace ("sphere radius 0:
// nothing to draw", "tesselation -3 raised to 3").
using Notes = std::vector<std::string>;

// The tessellation the engine bounds every count to (segments, rings, head segments);
// a mesh has exactly the triangles the engine counts for those.
using engine::MeshCounts;

// Whether the settings leave a mesh (or part) any size: a shape, a water or a dome
// (domeHasSize) of zero, negative or non-finite size is built empty, with a note, and
// the engine counts no triangles for it ("GetTri("), as none are drawn.
bool primitivePartHasSize(int16_t primitiveType, const primitive::ShapeParameters& shape, int32_t slot);
bool waterHasSize(const water::WaterSettings& water);

// The primitive's mesh for its type and shape parameters, in the engine's counts. A
// shape of zero, negative or non-finite size gives an empty mesh (or part) and a
// note; an unknown type likewise. The arrow has two parts: its shaft, then its head.
Mesh primitiveMesh(int16_t primitiveType, const primitive::ShapeParameters& shape, const MeshCounts& counts,
                   Notes& notes);

// The water: a flat grid of counts.segments x counts.rings tiles in the XZ plane,
// centred, the texture repeated textureRepeat times over it. The waves move its heights.
struct Waves {
  float height;   // crest above the rest level
  float spacing;  // seconds between two crests passing a point; 0 or less: the waves stand still
  float length;   // distance between two crests; 0 or less: flat water
};
Mesh waterGrid(const water::WaterSettings& water, const MeshCounts& counts, Notes& notes);
// Moves the grid's vertices (made by waterGrid) to the wave heights at `seconds` and
// recomputes their normals: y = height * sin(2 pi (x / length - t / spacing)) *
// cos(2 pi z / length), crests running along +X.
void animateWater(Mesh& mesh, const Waves& waves, double seconds);
// Whether the waves move the surface at all (a crest, and a length between crests).
bool waterMoves(const Waves& waves);
// The height of the surface at x, z of the water's own space at `seconds`, as
// animateWater moves a vertex there.
float waveHeight(const Waves& waves, float x, float z, double seconds);

// The sky box: six faces of a cube of side 2 around the origin, seen from inside, each
// its own mesh so it takes its own image: top +Y, bottom -Y, left -X, right +X, front
// +Z, back -Z. Each image reads upright and unmirrored from inside.
enum class SkyFace : uint8_t { Top, Bottom, Left, Right, Front, Back };
inline constexpr int kSkyFaces = 6;
Mesh skyBoxFace(SkyFace face);

// The sky dome: a cap of a sphere of `radius` seen from inside, from the zenith down
// to spherePart x 180 degrees, counts.segments around and counts.rings bands down;
// the image's top textureHeight part is spread from the zenith to the rim.
struct Dome {
  float textureHeight, spherePart, radius;
};
bool domeHasSize(const Dome& dome);  // as primitivePartHasSize
Mesh skyDome(const Dome& dome, const MeshCounts& counts, Notes& notes);

// Debug lines in the node's own space: the mesh's bounding box (white) and its axes,
// X red, Y green, Z blue, as long as the box's largest half-extent (at least 1).
Mesh boundsAndAxes(const Bounds& bounds);
// The collision ellipsoid: three rings of 32 segments (yellow) around `centre`.
Mesh ellipsoidRings(const float centre[3], const float radius[3]);

}  // namespace ombrix::geometry
