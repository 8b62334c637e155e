/*
 * Generates the vertices and indices of solid shapes, water, sky and line drawings. The generators
 * feed a Builder, which grows the bounds with each vertex and turns each triangle to face its
 * corners' normals, so a vertex needs a usable normal before triangle() reads it; take() then
 * hands the mesh over. Primitives, water and domes first test their sizes, and a refused size
 * leaves a note and no geometry for that part. animateWater() works differently: it rewrites the
 * heights and normals of an existing mesh in place.
 */
#include "engine/geometry/meshes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace ombrix::geometry {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct V3 {
  float x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 normalised(V3 v) {
  float length = std::sqrt(dot(v, v));
  // A vector of length 0, or one holding NaN, becomes straight up, so callers get a unit normal
  // without dividing by 0.
  return length > 0 ? V3{v.x / length, v.y / length, v.z / length} : V3{0, 1, 0};
}

// The common test for a usable size: zero, negative, infinite and NaN values all fail.
bool positive(float value) { return std::isfinite(value) && value > 0; }

// Builds a mesh; every triangle is wound so that it faces the side its normals point
// to (clockwise on screen seen from there, as the draw layer expects).
class Builder {
 public:
  explicit Builder(Topology topology = Topology::Triangles) { mesh_.topology = topology; }

  // Returns the new vertex's index, which triangle(), quad() and line() take. Vertices are not
  // merged: equal positions with different normals or texture coordinates stay separate.
  uint32_t vertex(V3 p, V3 n, float u, float v, const uint8_t (&colour)[4] = kWhite) {
    Vertex out{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {u, v}, {colour[0], colour[1], colour[2], colour[3]}};
    mesh_.vertices.push_back(out);
    Bounds& b = mesh_.bounds;
    const float c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      // The first vertex sets both ends; comparing with the initial values could stretch the
      // bounds to a point the mesh does not have.
      b.min[i] = b.empty ? c[i] : std::min(b.min[i], c[i]);
      b.max[i] = b.empty ? c[i] : std::max(b.max[i], c[i]);
    }
    b.empty = false;
    return uint32_t(mesh_.vertices.size() - 1);
  }
  // Callers may pass the corners in either direction. For (0,0,0), (1,0,0), (0,0,1) with normals
  // up, the cross product is (0,-1,0); its dot product with the normals is negative, so b and c
  // are swapped and the triangle faces up.
  void triangle(uint32_t a, uint32_t b, uint32_t c) {
    V3 pa = at(a), pb = at(b), pc = at(c);
    V3 facing = cross(pb - pa, pc - pa);
    const Vertex& va = mesh_.vertices[a];
    const Vertex& vb = mesh_.vertices[b];
    const Vertex& vc = mesh_.vertices[c];
    V3 normal = {va.normal[0] + vb.normal[0] + vc.normal[0], va.normal[1] + vb.normal[1] + vc.normal[1],
                 va.normal[2] + vb.normal[2] + vc.normal[2]};
    // The three normals are summed so that corners of a curved surface vote together; only the
    // sign matters, so the sum is not normalised.
    if (dot(facing, normal) < 0) std::swap(b, c);
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }
  // The corners must follow the outline, in either direction, because the quad is split along a-c.
  // A crossing order would make the two triangles overlap.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {  // a b c d around the quad
    triangle(a, b, c);
    triangle(a, c, d);
  }
  // For a Builder made with Topology::Lines, where each pair of indices is one segment.
  void line(uint32_t a, uint32_t b) { mesh_.indices.insert(mesh_.indices.end(), {a, b}); }
  // Moves the mesh out, so it has to be the last call on a Builder.
  Mesh take() { return std::move(mesh_); }

  static constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

 private:
  V3 at(uint32_t i) const {
    const float* p = mesh_.vertices[i].position;
    return {p[0], p[1], p[2]};
  }
  Mesh mesh_;
};

void box(Builder& b, float half) {
  // One face per axis direction, four vertices each so the edges stay sharp.
  struct Face {
    V3 normal, u, v;
  };
  const Face faces[] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Face& f : faces) {
    uint32_t corner[4];
    const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      // A corner is the face's centre plus or minus u and v. With half = 1 the first face starts
      // at (-1,-1,-1), with texture coordinates (0, 1): v grows downwards, so the image stands
      // upright on the side faces.
      V3 p = {half * (f.normal.x + s[i][0] * f.u.x + s[i][1] * f.v.x),
              half * (f.normal.y + s[i][0] * f.u.y + s[i][1] * f.v.y),
              half * (f.normal.z + s[i][0] * f.u.z + s[i][1] * f.v.z)};
      corner[i] = b.vertex(p, f.normal, (s[i][0] + 1) / 2, (1 - s[i][1]) / 2);
    }
    b.quad(corner[0], corner[1], corner[2], corner[3]);
  }
}

// A disc at height y facing `up` (+1) or down (-1): a fan of one triangle a segment,
// or, for a ring (`annulus`), two a segment from radius `inner` to `outer`.
void ring(Builder& b, float y, float inner, float outer, int segments, float up, bool annulus = false) {
  const V3 n = {0, up, 0};
  for (int i = 0; i < segments; ++i) {
    // Neighbouring segments share no vertices: a disc of 8 segments has 24 and a ring 32.
    float a0 = 2 * kPi * float(i) / float(segments), a1 = 2 * kPi * float(i + 1) / float(segments);
    auto at = [&](float r, float a) {
      V3 p = {r * std::cos(a), y, r * std::sin(a)};
      // Maps the circle of radius outer onto the texture square: its middle is (0.5, 0.5), the rim
      // towards +X has u = 1 and the rim towards +Z has v = 0. outer must not be 0.
      return b.vertex(p, n, 0.5f + p.x / (2 * outer), 0.5f - p.z / (2 * outer));
    };
    if (annulus) {
      // at() adds a vertex while the arguments are evaluated, in an order C++ leaves open. The
      // vertices' numbering may therefore vary, but each argument still names its own corner.
      b.quad(at(inner, a0), at(outer, a0), at(outer, a1), at(inner, a1));
    } else {
      // A disc starts at the axis, so inner plays no part.
      b.triangle(at(0, a0), at(outer, a0), at(outer, a1));
    }
  }
}

// The side of a frustum from radius r0 at y0 to r1 at y1; `outward` -1 turns the
// normals inwards (the inside of a tube). A cone's side (`toPoint`) closes at its top
// in one triangle a segment.
void side(Builder& b, float y0, float y1, float r0, float r1, int segments, float outward = 1, bool toPoint = false) {
  // Tilts the normal so that it is perpendicular to the wall. For r0 = 1, r1 = 0 and a height of 2
  // the slope is 0.5: the normal (1, 0.5, 0) against the wall's direction (-1, 2, 0) gives 0. y1
  // must differ from y0.
  const float slope = (r0 - r1) / (y1 - y0);
  uint32_t previous[2] = {0, 0};
  // Runs to segments inclusive: the last column lies where the first does but has u = 1, not 0.
  // Sharing the first column would squeeze the whole texture backwards into the last segment.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * float(i) / float(segments);
    float c = std::cos(a), s = std::sin(a);
    V3 n = normalised({outward * c, outward * slope, outward * s});
    uint32_t bottom = b.vertex({r0 * c, y0, r0 * s}, n, float(i) / float(segments), 1);
    uint32_t top = b.vertex({r1 * c, y1, r1 * s}, n, float(i) / float(segments), 0);
    // At a point both top corners coincide, so a quad's second triangle would have no area. Each
    // column still has its own tip vertex, with the normal of its direction.
    if (i > 0 && toPoint) b.triangle(previous[0], bottom, previous[1]);
    else if (i > 0) b.quad(previous[0], bottom, top, previous[1]);
    previous[0] = bottom;
    previous[1] = top;
  }
}

// `segments` around, `rings` bands from pole to pole; the two pole bands are fans.
void sphere(Builder& b, float radius, int segments, int rings) {
  // Holds the indices of the current ring, and last those of the ring above. The extra entry is
  // the texture seam, as in side().
  std::vector<uint32_t> row(size_t(segments) + 1), last;
  for (int r = 0; r <= rings; ++r) {
    // theta runs from 0 at the top pole to pi at the bottom one.
    float theta = kPi * float(r) / float(rings);
    for (int s = 0; s <= segments; ++s) {
      float phi = 2 * kPi * float(s) / float(segments);
      V3 n = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      row[size_t(s)] =
          b.vertex({radius * n.x, radius * n.y, radius * n.z}, n, float(s) / float(segments), float(r) / float(rings));
    }
    if (r > 0)
      for (size_t s = 0; s < size_t(segments); ++s) {
        // In the first band the ring above is a single point, and in the last band the lower one
        // is, so one triangle a segment fills them. With 8 segments and 4 rings that makes 8 + 16
        // + 16 + 8 = 48 triangles.
        if (r == 1) b.triangle(last[s], row[s], row[s + 1]);
        else if (r == rings) b.triangle(last[s], row[s], last[s + 1]);
        else b.quad(last[s], row[s], row[s + 1], last[s + 1]);
      }
    // Copied, not moved: row is written by index in the next round and must keep its size.
    last = row;
  }
}

// A grid in the XZ plane, centred; height(x, z) and its slope give the surface.
template <class Height>
Mesh grid(float sizeX, float sizeZ, int countX, int countZ, float repeatX, float repeatZ, Height height) {
  Builder b;
  const float width = sizeX * float(countX), depth = sizeZ * float(countZ);
  for (int j = 0; j <= countZ; ++j)
    for (int i = 0; i <= countX; ++i) {
      // Three tiles of size 2 give a width of 6 and columns at -3, -1, 1 and 3.
      float x = -width / 2 + sizeX * float(i), z = -depth / 2 + sizeZ * float(j);
      // height() receives shares of the side from 0 to 1, not positions. The normal is up for now,
      // which makes quad() wind the triangles to be seen from above.
      b.vertex({x, height(float(i) / float(countX), float(j) / float(countZ)), z}, {0, 1, 0},
               repeatX * float(i) / float(countX), repeatZ * float(countZ - j) / float(countZ));
    }
  const uint32_t stride = uint32_t(countX) + 1;
  for (int j = 0; j < countZ; ++j)
    for (int i = 0; i < countX; ++i) {
      // Vertices lie row by row along X. With countX = 3 the stride is 4, so cell i = 1, j = 2 has
      // a = 9 and the corners 9, 10, 14 and 13.
      uint32_t a = uint32_t(j) * stride + uint32_t(i);
      b.quad(a, a + 1, a + 1 + stride, a + stride);
    }
  Mesh mesh = b.take();
  return mesh;
}

// Normals of a grid made by grid(), from its neighbours' heights.
void gridNormals(Mesh& mesh, int countX, int countZ) {
  const int stride = countX + 1;
  auto p = [&](int i, int j) {
    // Past the border the vertex itself stands in for its missing neighbour, so the slope there is
    // taken from one side only.
    i = std::clamp(i, 0, countX);
    j = std::clamp(j, 0, countZ);
    const float* q = mesh.vertices[size_t(j * stride + i)].position;
    return V3{q[0], q[1], q[2]};
  };
  for (int j = 0; j <= countZ; ++j)
    for (int i = 0; i <= countX; ++i) {
      // The step along Z crossed with the step along X points up: on flat ground (0,0,1) x (1,0,0)
      // is (0,1,0). Only positions are read, so writing normals during the loop disturbs nothing.
      // The counts must be those the mesh was made with.
      V3 n = normalised(cross(p(i, j + 1) - p(i, j - 1), p(i + 1, j) - p(i - 1, j)));
      if (n.y < 0) n = {-n.x, -n.y, -n.z};
      float* out = mesh.vertices[size_t(j * stride + i)].normal;
      out[0] = n.x, out[1] = n.y, out[2] = n.z;
    }
}

// Hands ok back, so that a caller tests the size and reports it in one condition.
bool noteUnless(bool ok, const std::string& what, Notes& notes) {
  if (!ok) notes.push_back(what + ": nothing to draw");
  return ok;
}

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(value));
  return text;
}

}  // namespace

uint64_t newMeshId() {
  // Atomic, so threads asking at once get different ids; counting starts at 1.
  static std::atomic<uint64_t> next{1};
  return next++;
}

MeshPart Mesh::part(int32_t slot) const {
  // A mesh without a parts list counts as one part in slot 0 covering all its indices.
  if (parts.empty()) return slot == 0 ? MeshPart{0, uint32_t(indices.size())} : MeshPart{};
  return slot >= 0 && size_t(slot) < parts.size() ? parts[size_t(slot)] : MeshPart{};
}

// primitiveMesh() asks this same function before building, so the answer here and the geometry
// there agree. The slot matters for the arrow only, where any slot but 0 means the head.
bool primitivePartHasSize(int16_t primitiveType, const primitive::ShapeParameters& s, int32_t slot) {
  using primitive::PrimitiveType;
  switch (PrimitiveType(primitiveType)) {
    case PrimitiveType::Cube: return positive(s.cubeSize);
    case PrimitiveType::Sphere: return positive(s.sphereRadius);
    case PrimitiveType::Arrow:  // the shaft, then the head above it
      return slot == 0 ? positive(s.cylinderDiameter / 2) && positive(s.cylinderHeight)
                       : positive(s.coneDiameter / 2) && positive(s.totalHeight - s.cylinderHeight);
    case PrimitiveType::Plane: return positive(s.tileSizeX) && positive(s.tileSizeY);
    // coneDiameter is the tube's outer diameter here. cylinderDiameter is its wall thickness,
    // which is not tested because primitiveMesh() copes with any value of it.
    case PrimitiveType::Tube: return positive(s.coneDiameter / 2) && positive(s.cylinderHeight);
    case PrimitiveType::Cylinder: return positive(s.cylinderDiameter / 2) && positive(s.cylinderHeight);
    case PrimitiveType::Cone: return positive(s.coneDiameter / 2) && positive(s.totalHeight);
  }
  // Reached by a type outside the cases above, since the type is an unchecked number.
  return false;
}

bool waterHasSize(const water::WaterSettings& w) { return positive(w.tileSizeX) && positive(w.tileSizeY); }

bool domeHasSize(const Dome& d) { return positive(d.radius) && positive(d.spherePart); }

Mesh primitiveMesh(int16_t primitiveType, const primitive::ShapeParameters& s, const MeshCounts& counts, Notes& notes) {
  using primitive::PrimitiveType;
  Builder b;
  const int segments = counts.segments;
  switch (PrimitiveType(primitiveType)) {
    case PrimitiveType::Cube:
      if (noteUnless(primitivePartHasSize(primitiveType, s, 0), "cube size " + number(s.cubeSize), notes))
        box(b, s.cubeSize / 2);
      break;
    case PrimitiveType::Sphere:
      if (noteUnless(primitivePartHasSize(primitiveType, s, 0), "sphere radius " + number(s.sphereRadius), notes))
        sphere(b, s.sphereRadius, segments, counts.rings);
      break;
    case PrimitiveType::Arrow: {
      // The shaft, closed at both ends, then the head on top of it.
      const float r = s.cylinderDiameter / 2, cone = s.coneDiameter / 2, tip = s.totalHeight - s.cylinderHeight;
      if (noteUnless(primitivePartHasSize(primitiveType, s, 0),
                     "arrow shaft " + number(s.cylinderDiameter) + " x " + number(s.cylinderHeight), notes)) {
        side(b, 0, s.cylinderHeight, r, r, segments);
        ring(b, 0, 0, r, segments, -1);
        ring(b, s.cylinderHeight, 0, r, segments, 1);
      }
      // The head is built in a second Builder that first receives the shaft's vertices. They keep
      // their numbers, so the shaft's indices stay valid, and the bounds come to cover both.
      Mesh shaft = b.take();
      const uint32_t shaftIndices = uint32_t(shaft.indices.size());
      Builder head;
      for (const Vertex& v : shaft.vertices)
        head.vertex({v.position[0], v.position[1], v.position[2]}, {v.normal[0], v.normal[1], v.normal[2]}, v.uv[0],
                    v.uv[1]);
      // With a shaft height of 0 the shaft is refused, and the head stands on the ground.
      const float base = positive(s.cylinderHeight) ? s.cylinderHeight : 0;
      if (noteUnless(primitivePartHasSize(primitiveType, s, 1),
                     "arrow head " + number(s.coneDiameter) + " x " + number(tip), notes)) {
        side(head, base, base + tip, cone, 0, counts.headSegments, 1, true);
        ring(head, base, 0, cone, counts.headSegments, -1);
      }
      Mesh whole = head.take();
      // The shaft's indices go in front of the head's. With 8 segments for both, the shaft has 32
      // triangles and the head 16, so the parts are {0, 96} and {96, 48}.
      whole.indices.insert(whole.indices.begin(), shaft.indices.begin(), shaft.indices.end());
      // Both parts are listed even when one is empty, so slot 1 means the head whatever was
      // refused.
      whole.parts = {{0, shaftIndices}, {shaftIndices, uint32_t(whole.indices.size()) - shaftIndices}};
      return whole;
    }
    case PrimitiveType::Plane: {
      if (!noteUnless(primitivePartHasSize(primitiveType, s, 0),
                      "plane tiles " + number(s.tileSizeX) + " x " + number(s.tileSizeY), notes))
        break;
      const int countX = segments, countZ = counts.rings;
      // Hills and repeats that are not finite fall back to no hills and one repeat, rather than
      // refusing the plane.
      const float hills = std::isfinite(s.hillHeight) ? s.hillHeight : 0;
      const float hx = std::isfinite(s.hillCountX) ? s.hillCountX : 0,
                  hz = std::isfinite(s.hillCountY) ? s.hillCountY : 0;
      const float rx = std::isfinite(s.textureRepeatX) ? s.textureRepeatX : 1;
      const float rz = std::isfinite(s.textureRepeatY) ? s.textureRepeatY : 1;
      // Hills: hillCount bumps across each side, none where the count is 0.
      Mesh mesh = grid(s.tileSizeX, s.tileSizeY, countX, countZ, rx, rz, [&](float u, float v) {
        if (hx <= 0 || hz <= 0 || hills == 0) return 0.0f;
        // Squared below, so that bumps where the sine is negative rise as well. With hx = 2, hz =
        // 1 and v = 0.5, u = 0.25 and u = 0.75 give 1 and -1, and both reach the full hill height.
        float h = std::sin(kPi * hx * u) * std::sin(kPi * hz * v);
        return hills * h * h;
      });
      // Has to follow grid(), which leaves every normal pointing straight up.
      gridNormals(mesh, countX, countZ);
      return mesh;
    }
    case PrimitiveType::Tube: {
      // Outer and inner walls and the two rings between them; a thickness past the
      // radius closes the tube (its inner wall shrinks to the axis).
      const float outer = s.coneDiameter / 2, thickness = s.cylinderDiameter;
      if (!noteUnless(primitivePartHasSize(primitiveType, s, 0),
                      "tube " + number(s.coneDiameter) + " x " + number(s.cylinderHeight), notes))
        break;
      // For an outer radius of 5, thickness 2 gives an inner radius of 3, thickness 8 gives 0, and
      // a negative one gives 5. A thickness that is not finite also gives 0.
      const float inner = std::isfinite(thickness) ? std::clamp(outer - thickness, 0.0f, outer) : 0;
      side(b, 0, s.cylinderHeight, outer, outer, segments);
      side(b, 0, s.cylinderHeight, inner, inner, segments, -1);
      ring(b, 0, inner, outer, segments, -1, true);
      ring(b, s.cylinderHeight, inner, outer, segments, 1, true);
      break;
    }
    case PrimitiveType::Cylinder: {
      const float r = s.cylinderDiameter / 2;
      if (noteUnless(primitivePartHasSize(primitiveType, s, 0),
                     "cylinder " + number(s.cylinderDiameter) + " x " + number(s.cylinderHeight), notes)) {
        side(b, 0, s.cylinderHeight, r, r, segments);
        ring(b, 0, 0, r, segments, -1);
        ring(b, s.cylinderHeight, 0, r, segments, 1);
      }
      break;
    }
    case PrimitiveType::Cone: {
      const float r = s.coneDiameter / 2;
      if (noteUnless(primitivePartHasSize(primitiveType, s, 0),
                     "cone " + number(s.coneDiameter) + " x " + number(s.totalHeight), notes)) {
        side(b, 0, s.totalHeight, r, 0, segments, 1, true);
        ring(b, 0, 0, r, segments, -1);
      }
      break;
    }
    default: notes.push_back("primitive type " + std::to_string(primitiveType) + ": nothing to draw"); break;
  }
  return b.take();
}

Mesh waterGrid(const water::WaterSettings& w, const MeshCounts& counts, Notes& notes) {
  if (!noteUnless(waterHasSize(w), "water tiles " + number(w.tileSizeX) + " x " + number(w.tileSizeY), notes))
    return {};
  const float rx = std::isfinite(w.textureRepeatX) ? w.textureRepeatX : 1;
  const float rz = std::isfinite(w.textureRepeatY) ? w.textureRepeatY : 1;
  // Laid out flat, so the upward normals from grid() are already right; animateWater() gives it
  // waves later.
  return grid(w.tileSizeX, w.tileSizeY, counts.segments, counts.rings, rx, rz, [](float, float) { return 0.0f; });
}

// Also guards the divisions by length in waveHeight() and animateWater().
bool waterMoves(const Waves& w) { return positive(w.length) && std::isfinite(w.height) && w.height != 0; }

float waveHeight(const Waves& w, float x, float z, double seconds) {
  if (!waterMoves(w)) return 0;
  // travel counts the wavelengths covered so far, one each spacing seconds; without a usable
  // spacing the waves stand still.
  const double travel = positive(w.spacing) ? seconds / double(w.spacing) : 0;
  const double k = 2 * std::numbers::pi / double(w.length);
  // The crests move towards +X. With length 4 and spacing 2, the crest at x = 1, z = 0 at time 0
  // is at x = 3 after 1 second, half a wavelength on.
  const double phase = k * double(x) - 2 * std::numbers::pi * travel, across = k * double(z);
  return float(double(w.height) * std::sin(phase) * std::cos(across));
}

void animateWater(Mesh& mesh, const Waves& w, double seconds) {
  const bool flat = !waterMoves(w);
  const double travel = positive(w.spacing) ? seconds / double(w.spacing) : 0;
  // X and Z stay as they are and each height follows from them and the time alone, so calls do not
  // add up and the times may come in any order.
  for (Vertex& v : mesh.vertices) {
    // Flattening writes the vertices too, because an earlier call may have left waves in them.
    if (flat) {
      v.position[1] = 0;
      v.normal[0] = 0, v.normal[1] = 1, v.normal[2] = 0;
      continue;
    }
    const double k = 2 * std::numbers::pi / double(w.length);
    const double phase = k * double(v.position[0]) - 2 * std::numbers::pi * travel, across = k * double(v.position[2]);
    const double h = double(w.height);
    // Shares waveHeight() with whoever asks for the height at one point, so the two agree; the
    // slopes below are its derivatives and must change with it.
    v.position[1] = waveHeight(w, v.position[0], v.position[2], seconds);
    // The surface's slopes along X and Z give its normal.
    V3 n = normalised(
        {float(-h * k * std::cos(phase) * std::cos(across)), 1, float(h * k * std::sin(phase) * std::sin(across))});
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
  }
  Bounds& b = mesh.bounds;
  if (!b.empty) {
    // Uses the largest height the waves can have, not the present one, so the bounds hold at any
    // time. The absolute value keeps min below max for a negative height.
    const float h = flat ? 0 : std::fabs(w.height);
    b.min[1] = -h;
    b.max[1] = h;
  }
}

Mesh skyBoxFace(SkyFace face) {
  // Each face: its centre (= the inward normal's opposite), and the directions of the
  // image's right and down edges as seen from the inside.
  struct Frame {
    V3 centre, right, down;
  };
  // clang-format off
  const Frame frames[kSkyFaces] = {
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},    // top: its bottom edge meets the front
      {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // bottom: its top edge meets the front
      {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // left
      {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},  // right
      {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},   // front
      {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}, // back
  };
  // clang-format on
  const Frame& f = frames[int(face)];
  Builder b;
  // Normals towards the middle make quad() wind the face to be seen from inside the box.
  const V3 inward = {-f.centre.x, -f.centre.y, -f.centre.z};
  uint32_t corner[4];
  const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};  // (right, down) steps
  for (int i = 0; i < 4; ++i) {
    // The cube runs from -1 to 1. The front face's first corner is (-1, 1, 1), its upper left,
    // with texture coordinates (0, 0).
    V3 p = {f.centre.x + s[i][0] * f.right.x + s[i][1] * f.down.x,
            f.centre.y + s[i][0] * f.right.y + s[i][1] * f.down.y,
            f.centre.z + s[i][0] * f.right.z + s[i][1] * f.down.z};
    corner[i] = b.vertex(p, inward, (s[i][0] + 1) / 2, (s[i][1] + 1) / 2);
  }
  b.quad(corner[0], corner[1], corner[2], corner[3]);
  return b.take();
}

Mesh skyDome(const Dome& d, const MeshCounts& counts, Notes& notes) {
  if (!noteUnless(domeHasSize(d), "sky dome radius " + number(d.radius) + ", sphere part " + number(d.spherePart),
                  notes))
    return {};
  const int around = counts.segments, bands = counts.rings;
  // The share of the way from the top pole to the bottom: 0.5 ends at the horizon, and anything
  // above 1 counts as a full sphere.
  const float part = std::min(d.spherePart, 1.0f);
  const float textureHeight = std::isfinite(d.textureHeight) ? d.textureHeight : 1;
  Builder b;
  std::vector<uint32_t> row(size_t(around) + 1), last;
  for (int r = 0; r <= bands; ++r) {
    const float t = float(r) / float(bands), theta = part * kPi * t;
    for (int s = 0; s <= around; ++s) {
      const float phi = 2 * kPi * float(s) / float(around);
      V3 out = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      // The normals point inwards, so the dome is wound to be seen from inside. v runs from 0 at
      // the top to textureHeight at the lower edge.
      row[size_t(s)] = b.vertex({d.radius * out.x, d.radius * out.y, d.radius * out.z}, {-out.x, -out.y, -out.z},
                                float(s) / float(around), textureHeight * t);
    }
    // The band at the pole uses quads as well; one triangle of each has no area there and covers
    // nothing.
    if (r > 0)
      for (size_t s = 0; s < size_t(around); ++s) b.quad(last[s], row[s], row[s + 1], last[s + 1]);
    last = row;
  }
  return b.take();
}

Mesh boundsAndAxes(const Bounds& bounds) {
  Builder b(Topology::Lines);
  static constexpr uint8_t kBox[4] = {255, 255, 255, 255};
  static constexpr uint8_t kAxis[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  const float* lo = bounds.min;
  const float* hi = bounds.max;
  if (!bounds.empty) {
    uint32_t c[8];
    // The bits of i choose the corner: bit 0 takes the high X, bit 1 the high Y, bit 2 the high Z.
    for (int i = 0; i < 8; ++i)
      c[i] =
          b.vertex({(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]}, {0, 1, 0}, 0, 0, kBox);
    // An edge joins two corners whose numbers differ in one bit, and is drawn from the one where
    // that bit is clear. Corner 5 thus draws only the edge to 7, and the 12 edges come out once
    // each.
    for (int i = 0; i < 8; ++i)
      for (int bit = 1; bit < 8; bit <<= 1)
        if (!(i & bit)) b.line(c[i], c[i | bit]);
  }
  float length = 1;
  // The axes reach as far as the farthest bound on any axis, but at least 1: bounds from -3 to 2
  // give a length of 3.
  if (!bounds.empty)
    for (int i = 0; i < 3; ++i) length = std::max({length, std::fabs(lo[i]), std::fabs(hi[i])});
  for (int axis = 0; axis < 3; ++axis) {
    V3 end = {axis == 0 ? length : 0, axis == 1 ? length : 0, axis == 2 ? length : 0};
    // Each axis has its own vertex at the origin, because colour belongs to the vertex and the
    // three differ.
    b.line(b.vertex({0, 0, 0}, {0, 1, 0}, 0, 0, kAxis[axis]), b.vertex(end, {0, 1, 0}, 0, 0, kAxis[axis]));
  }
  return b.take();
}

Mesh ellipsoidRings(const float centre[3], const float radius[3]) {
  Builder b(Topology::Lines);
  static constexpr uint8_t kYellow[4] = {255, 255, 0, 255};
  constexpr int kSegments = 32;
  for (int plane = 0; plane < 3; ++plane) {
    // The ring leaves the coordinate numbered plane at the centre's value: plane 1 varies Z and X
    // and keeps Y.
    const int u = (plane + 1) % 3, v = (plane + 2) % 3;  // the two axes the ring spans
    uint32_t first = 0, previous = 0;
    for (int i = 0; i < kSegments; ++i) {
      const float a = 2 * kPi * float(i) / kSegments;
      float p[3] = {centre[0], centre[1], centre[2]};
      p[u] += radius[u] * std::cos(a);
      p[v] += radius[v] * std::sin(a);
      uint32_t here = b.vertex({p[0], p[1], p[2]}, {0, 1, 0}, 0, 0, kYellow);
      if (i == 0) first = here;
      else b.line(previous, here);
      previous = here;
    }
    // Closes the ring by going back to its first vertex; with no texture there is no seam to
    // duplicate.
    b.line(previous, first);
  }
  return b.take();
}

}  // namespace ombrix::geometry
