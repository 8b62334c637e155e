// The object types this build of the player knows: one entry per type, for each
// deliverable whose core library is part of the build.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>

#include "engine/node_kinds.h"
#include "node/layout.h"
#include "tools/player/object_type.h"
#include "tools/player/setting_about.h"
#include "tools/player/setting_facts.h"
#include "tools/player/text.h"

#ifdef OMBRIX_PLAYER_PRIMITIVE
#include "primitive/layout.h"
#include "primitive/tables.h"
#endif
#ifdef OMBRIX_PLAYER_WATER
#include "water/layout.h"
#include "water/tables.h"
#endif
#ifdef OMBRIX_PLAYER_CAMERA
#include "camera/layout.h"
#include "camera/tables.h"
#endif
#ifdef OMBRIX_PLAYER_SKY
#include "sky/layout.h"
#include "sky/tables.h"
#endif
#ifdef OMBRIX_PLAYER_MATERIALS
#include "materials/layout.h"
#include "materials/routines.h"
#include "materials/tables.h"
#endif

namespace ombrix::player {
namespace {

// A type whose objects are nodes of the engine's kind `kind`: where their handle and
// NodeState block sit is the kind's.
ObjectType engineNode(ObjectType type, engine::NodeKind kind) {
  // kindInfo hands back a reference, and the type keeps a pointer to that same record, so the
  // record must live as long as the type. The two offsets are copied beside it; a type that
  // doesn't go through here keeps a null engineKind and -1 for both, which marks it as no node.
  const engine::NodeKindInfo& k = engine::kindInfo(kind);
  type.engineKind = &k;
  type.handleOffset = k.handleOffset;
  type.nodeOffset = k.stateOffset;
  return type;
}

// One initial value of an EditData field, typed from the field itself: the player's
// choice, or (OMBRIX_EDITOR_INITIAL) the editor's documented one.
// clang-format off
#define OMBRIX_INITIAL_BY(by, T, field, value, setting, shown)                                                  \
  InitialValue {                                                                                                \
    uint32_t(offsetof(T, field)), detail::fieldTypeOf<std::remove_cvref_t<decltype(std::declval<T&>().field)>>(), \
        double(value), setting, shown, StartedBy::by                                                            \
  }
// clang-format on
#define OMBRIX_INITIAL(...) OMBRIX_INITIAL_BY(Player, __VA_ARGS__)
// Builds the same entry as OMBRIX_INITIAL but marks the value as the editor's, for values an
// editor prompt documents. The arguments are the EditData type, the field (nested ones such as
// node.scale.x work), the value, the label and the text shown; offset and type come from the
// field, so a moved or retyped field needs no edit here.
#define OMBRIX_EDITOR_INITIAL(...) OMBRIX_INITIAL_BY(Editor, __VA_ARGS__)
// A node starts visible at scale 1.
// clang-format off
#define OMBRIX_NODE_INITIAL(T, visibleLabel)                  \
  OMBRIX_INITIAL(T, node.scale.x, 1, "Scale X", "1"),         \
      OMBRIX_INITIAL(T, node.scale.y, 1, "Scale Y", "1"),     \
      OMBRIX_INITIAL(T, node.scale.z, 1, "Scale Z", "1"),     \
      OMBRIX_INITIAL(T, node.visible, 1, visibleLabel, "on")
// clang-format on

// writeInitialValues writes these field types.
consteval bool writable(std::span<const InitialValue> values) {
  // This runs only while compiling, through the static_assert after each table. An entry of any
  // other field type, say an unsigned 16-bit field, stops the build there instead of reaching
  // writeInitialValues.
  for (const InitialValue& v : values)
    if (v.type != FieldType::U8 && v.type != FieldType::I16 && v.type != FieldType::I32 && v.type != FieldType::F32)
      return false;
  return true;
}

// Reads the front of an EditData as a typed struct. The bytes are copied because the span promises
// neither the alignment nor the size of Edit: a shorter span leaves the remaining fields at zero,
// and a longer one, such as a material cache followed by its records, is cut to the struct. Edit
// must be a plain struct that memcpy may fill.
template <class Edit>
Edit editOf(std::span<const uint8_t> editData) {
  Edit e{};
  std::memcpy(&e, editData.data(), std::min(sizeof e, editData.size()));
  return e;
}

// A node the engine draws nothing of: hidden, or of scale 0 on an axis.
void nodeUndrawable(const node::NodeSettings& n, const char* visibleLabel, std::vector<Undrawable>& out) {
  // The label is passed in because types name this row differently ("Visible", or "Visible/Render"
  // for a camera), and the warning finds its scene line by that label. A hidden node goes on to
  // the scale checks, so one object can collect several warnings.
  if (n.visible == 0)
    out.push_back(
        {"visible", visibleLabel, std::string("is not visible (") + visibleLabel + " = off): nothing of it is drawn"});
  static constexpr const char* kScales[] = {"Scale X", "Scale Y", "Scale Z"};
  const float scale[] = {n.scale.x, n.scale.y, n.scale.z};
  // Each axis is judged alone, so a scale of 0, 1, 0 gives two warnings, for Scale X and Scale Z.
  // Only exact zero counts; a negative scale passes.
  for (size_t i = 0; i < 3; ++i)
    if (scale[i] == 0)
      out.push_back({"scale", kScales[i], std::string("has scale 0 (") + kScales[i] + " = 0): it has no size to draw"});
}

// A grid whose texture repeats 0 times along an axis (a new water's and plane's start at
// 0): every vertex takes the texture's first texel, so a texture shows as one flat colour.
void textureUnrepeated(std::span<const SettingAbout> about, float repeatX, float repeatY,
                       std::vector<Undrawable>& out) {
  // One axis at 0 is enough to warn, and both together still give a single warning. With X = 0 and
  // Y = 2 the message names only Texture Repeat Count X and proposes X = 1; with both at 0 it
  // names "X and Y" and proposes 1 for each.
  if (repeatX != 0 && repeatY != 0) return;
  const std::string x = "Texture Repeat Count X", y = "Texture Repeat Count Y";
  // The zero is worded once, with the unit of the X row, and used for either axis, so the X and Y
  // rows are expected to count in the same unit.
  const std::string zero = " = " + quantity(about, x, 0);
  const std::string settings = repeatX != 0 ? y + zero : repeatY != 0 ? x + zero : x + " and Y" + zero;
  const std::string meant = repeatX != 0 ? y + " = 1" : repeatY != 0 ? x + " = 1" : x + " = 1 and Y = 1";
  // With both axes at 0 the setting ends in "*", so that the warning points at the last line of
  // either label. The empty scope says the setting is the object's own, and the final true holds
  // the warning back unless the scene gives the object a material that may have a texture.
  out.push_back({"repeat",
                 repeatX != 0   ? "Texture Repeat Count Y"
                 : repeatY != 0 ? "Texture Repeat Count X"
                                : "Texture Repeat Count *",
                 "has " + settings +
                     " and the scene gives it a material that may have a texture: a texture repeated 0 "
                     "times shows one texel's colour all over; did you mean " +
                     meant + "?",
                 {},
                 true});
}

// The recording engine, made by the player; it has no settings and no ACEs.
const ObjectType kEngine{.name = "engine", .origin = TypeOrigin::Engine};
// One of the host's own objects with nothing special: what "Add to Ombrix Engine (%0)"
// refuses when it is not given an engine.
const ObjectType kPlain{.name = "object", .origin = TypeOrigin::Plain};
// The host's Surface object: its images are read from files ("image" lines).
const ObjectType kSurface{.name = "surface", .origin = TypeOrigin::Surface};

#ifdef OMBRIX_PLAYER_PRIMITIVE
// Only the scale and visibility are listed. All other fields of a new primitive start at 0, the
// sphere radius and the texture repeats among them, which is why primitiveUndrawable looks for
// those zeros.
constexpr InitialValue kPrimitiveInitial[] = {OMBRIX_NODE_INITIAL(primitive::PrimitiveEditData, "Visible")};
static_assert(writable(kPrimitiveInitial));

// The shape settings are judged only for the primitive type that uses them: radius 0 matters for a
// sphere and the texture repeats for a plane. Any other type may leave these fields at 0 without a
// warning. The stored type is an int16_t, so the enum values are cast to match it.
std::vector<Undrawable> primitiveUndrawable(std::span<const uint8_t> editData) {
  const auto e = editOf<primitive::PrimitiveEditData>(editData);
  std::vector<Undrawable> out;
  nodeUndrawable(e.node, "Visible", out);
  if (e.primitiveType == int16_t(primitive::PrimitiveType::Sphere) && e.shape.sphereRadius == 0)
    out.push_back({"radius", "Radius",
                   "is a sphere of radius 0 (Radius = " + quantity(about::kPrimitive, "Radius", 0) +
                       "): it has no size to draw"});
  if (e.primitiveType == int16_t(primitive::PrimitiveType::Plane))
    textureUnrepeated(about::kPrimitive, e.shape.textureRepeatX, e.shape.textureRepeatY, out);
  return out;
}

// The origin is left at its default, Plugin, which is why a file name is given. The engine kind
// and the two node offsets are absent from the list because engineNode fills them in; the view
// offset is this type's own and has to be set here.
const ObjectType kPrimitive = engineNode({.name = "primitive",
                                          .pluginFile = "ombrix_primitive.so",
                                          .editDataSize = sizeof(primitive::PrimitiveEditData),
                                          .properties = primitive::kProperties,
                                          .runFields = primitive::kRunDataFields,
                                          .aces = &primitive::registry,
                                          .view = {int32_t(offsetof(primitive::PrimitiveRunData, engine))},
                                          .initial = kPrimitiveInitial,
                                          .undrawable = primitiveUndrawable,
                                          .about = about::kPrimitive},
                                         engine::NodeKind::Primitive);
#endif
#ifdef OMBRIX_PLAYER_WATER
// The tile counts have no entry, so a new water starts with 0 by 0 tiles and draws the "tiles"
// warning for both axes until the scene sets them.
constexpr InitialValue kWaterInitial[] = {OMBRIX_NODE_INITIAL(water::WaterEditData, "Visible")};
static_assert(writable(kWaterInitial));

std::vector<Undrawable> waterUndrawable(std::span<const uint8_t> editData) {
  std::vector<Undrawable> out;
  const auto e = editOf<water::WaterEditData>(editData);
  nodeUndrawable(e.node, "Visible", out);
  // Zero and negative counts are both refused, each axis with its own warning. Tile counts of 0
  // and 5 warn of Tile Count X alone.
  for (const auto& [label, count] :
       {std::pair{"Tile Count X", e.water.tileCountX}, std::pair{"Tile Count Y", e.water.tileCountY}})
    if (count <= 0)
      out.push_back({"tiles", label,
                     std::string("has ") + label + " = " + quantity(about::kWater, label, count) +
                         ": a water surface of no tiles has nothing to draw; did you mean " + label + " = 1 or more?"});
  // A water is always a grid, so the repeats are checked without the type test that a primitive
  // needs.
  textureUnrepeated(about::kWater, e.water.textureRepeatX, e.water.textureRepeatY, out);
  return out;
}

// The editor's one explanation on the water's sheet.
constexpr SettingNote kWaterNotes[] = {{0x80009, water::kWaveSpacingExplanation}};
// The note is tied to its row by a bare identifier. This check pins that identifier to row 8 and
// to the wave spacing field, so reordering or renumbering the rows fails the build instead of
// showing the explanation beside another setting.
static_assert(water::kProperties[8].id == 0x80009 &&
              water::kProperties[8].offset == offsetof(water::WaterEditData, water.waveSpacing));

const ObjectType kWater = engineNode({.name = "water",
                                      .pluginFile = "ombrix_water.so",
                                      .editDataSize = sizeof(water::WaterEditData),
                                      .properties = water::kProperties,
                                      .runFields = water::kRunDataFields,
                                      .aces = &water::registry,
                                      .view = {int32_t(offsetof(water::WaterRunData, engine))},
                                      .notes = kWaterNotes,
                                      .initial = kWaterInitial,
                                      .undrawable = waterUndrawable,
                                      .about = about::kWater},
                                     engine::NodeKind::Water);
#endif
#ifdef OMBRIX_PLAYER_CAMERA
// The editor's documented initial values of a new camera; it stores the field of view in
// radians.
constexpr InitialValue kCameraInitial[] = {
    OMBRIX_EDITOR_INITIAL(camera::CameraEditData, fieldOfView, 72.0 * 3.14159265358979323846 / 180.0, "Field of View",
                          "72 degrees, stored as 1.2566371 radians"),
    OMBRIX_EDITOR_INITIAL(camera::CameraEditData, aspectRatio, 4.0 / 3.0, "Aspect Ratio", "4 / 3"),
    OMBRIX_EDITOR_INITIAL(camera::CameraEditData, nearPlane, 1, "Near Clipping Plane", "1 world unit"),
    OMBRIX_EDITOR_INITIAL(camera::CameraEditData, farPlane, 2000, "Far Clipping Plane", "2000 world units"),
    OMBRIX_NODE_INITIAL(camera::CameraEditData, "Visible/Render"),
};
// The table mixes the editor's values with the player's: the four lens settings come from the
// editor, while scale and visibility are the player's choice.
static_assert(writable(kCameraInitial));

// Camera settings that are almost surely not what the author meant: degrees typed into
// the radians field, an up vector the camera cannot use, an aspect ratio that stretches
// the picture, a near plane behind the camera.
void cameraMistakes(const camera::CameraEditData& e, std::vector<Undrawable>& out) {
  constexpr double kPi = 3.14159265358979323846;
  // Both field of view warnings share this phrase. It gives the value twice, once worded with its
  // unit and once as the plain number that stands in the scene.
  const std::string fov = "a Field of View of " + quantity(about::kCamera, "Field of View", e.fieldOfView) +
                          " (Field of View = " + formatNumber(e.fieldOfView) + ")";
  // A large value is taken for degrees typed into a radians field, and the message converts it: 72
  // is above pi, so the suggestion is 72 * pi / 180 = 1.2566371. The comparison is made in double,
  // and since the float nearest to pi lies just above it, a view of pi itself is warned of too.
  if (e.fieldOfView >= kPi)
    out.push_back({"fov", "Field of View",
                   "has " + fov + ", half a turn or more, which no camera sees: did you mean " +
                       formatNumber(e.fieldOfView) + " degrees = " + formatNumber(float(e.fieldOfView * kPi / 180.0)) +
                       "?"});
  else if (e.fieldOfView <= 0)
    out.push_back({"fov", "Field of View",
                   "has " + fov +
                       ": a camera sees nothing through a view of 0 or less; did you mean "
                       "72 degrees = 1.2566371, the editor's?"});
  const ombrix::Vec3 up = e.upVector;
  // The view is the unscaled line from the camera's position to its target. When the two coincide
  // it is 0, 0, 0 and has no direction to compare, so the parallel test below is skipped.
  const ombrix::Vec3 view{e.target.x - e.node.position.x, e.target.y - e.node.position.y,
                          e.target.z - e.node.position.z};
  auto text = [](const ombrix::Vec3& v) {
    return formatNumber(v.x) + ", " + formatNumber(v.y) + ", " + formatNumber(v.z);
  };
  // The sums are taken in double because squares of large float coordinates could overflow a
  // float.
  const double upLength = std::sqrt(double(up.x) * up.x + double(up.y) * up.y + double(up.z) * up.z);
  const double viewLength = std::sqrt(double(view.x) * view.x + double(view.y) * view.y + double(view.z) * view.z);
  // The cross product of up and view has the length |up| * |view| * sin(angle), so it shrinks to 0
  // when the two are parallel or opposed.
  const double cx = double(up.y) * view.z - double(up.z) * view.y, cy = double(up.z) * view.x - double(up.x) * view.z,
               cz = double(up.x) * view.y - double(up.y) * view.x;
  // The zero vector is tested first, since it would also pass the parallel test and get the wrong
  // message. Scaling the 1e-6 limit by both lengths makes it a limit on the sine of the angle,
  // whatever the distance to the target. With up 0, 1, 0 and a view of 0, -5, 0 the cross product
  // is 0, so it warns; as the view is mainly vertical, it proposes 0, 0, 1 instead of 0, 1, 0.
  if (upLength == 0)
    out.push_back({"up", "Up Vector Position *",
                   "has the up vector 0, 0, 0 (Up Vector Position X, Y, Z): a camera needs a "
                   "direction that is up in its picture; did you mean 0, 1, 0?"});
  else if (viewLength > 0 && std::sqrt(cx * cx + cy * cy + cz * cz) <= 1e-6 * upLength * viewLength)
    out.push_back({"up", "Up Vector Position *",
                   "has the up vector " + text(up) + ", which lies along its view (from " + text(e.node.position) +
                       " to its target " + text(e.target) + "): its picture has no up; did you mean " +
                       (std::fabs(view.y) > std::fabs(view.x) + std::fabs(view.z) ? "0, 0, 1" : "0, 1, 0") + "?"});
  // A camera without a size in the frame editor has no rectangle to compare with, and the test
  // also keeps the division away from a height of 0.
  if (e.width > 0 && e.height > 0) {
    const double rectangle = double(e.width) / double(e.height);
    // The tolerance is 1% of the rectangle's own ratio. For 640 x 480 the ratio is 1.3333 and the
    // tolerance 0.0133, so 4 / 3 passes while 16 / 9 = 1.7778 is warned of.
    if (std::fabs(e.aspectRatio - rectangle) > 0.01 * rectangle)
      out.push_back({"aspect", "Aspect Ratio",
                     "has Aspect Ratio = " + formatNumber(e.aspectRatio) + ", which differs from its " +
                         std::to_string(e.width) + " x " + std::to_string(e.height) + " rectangle's " +
                         formatNumber(float(rectangle)) + ": its picture is stretched; did you mean " +
                         formatNumber(float(rectangle)) + "?"});
  }
  // This is separate from the clipping warning: near 0 with far 2000 is a valid order and is
  // caught only here, while near 0 with far 0 gives both warnings.
  if (e.nearPlane <= 0)
    out.push_back({"near", "Near Clipping Plane",
                   "has Near Clipping Plane = " + quantity(about::kCamera, "Near Clipping Plane", e.nearPlane) +
                       ": the near plane must lie before the camera; did you mean 1 world unit, the editor's?"});
}

std::vector<Undrawable> cameraUndrawable(std::span<const uint8_t> editData) {
  const auto e = editOf<camera::CameraEditData>(editData);
  std::vector<Undrawable> out;
  nodeUndrawable(e.node, "Visible/Render", out);
  // Written as a negation so that equal planes, and a value that is not a number, count as nothing
  // to draw as well. A near plane of 1 and a far plane of 2000 pass; 2000 and 2000 do not.
  if (!(e.nearPlane < e.farPlane))
    out.push_back({"clipping", "Near Clipping Plane",
                   "has Near Clipping Plane " + quantity(about::kCamera, "Near Clipping Plane", e.nearPlane) +
                       " and Far Clipping Plane " + quantity(about::kCamera, "Far Clipping Plane", e.farPlane) +
                       ": nothing lies between them to draw"});
  cameraMistakes(e, out);
  return out;
}

// The camera is the one type here that gives its frame editor size, which cameraMistakes compares
// with the aspect ratio. Its registry is reached through a function, and the address of what that
// returns is kept, so it must outlive this entry.
const ObjectType kCamera = engineNode({.name = "camera",
                                       .pluginFile = "ombrix_camera.so",
                                       .editDataSize = sizeof(camera::CameraEditData),
                                       .properties = camera::kProperties,
                                       .runFields = camera::kCameraRunDataFields,
                                       .aces = &camera::registry(),
                                       .view = {int32_t(offsetof(camera::CameraRunData, engine))},
                                       .editWidthOffset = int32_t(offsetof(camera::CameraEditData, width)),
                                       .editHeightOffset = int32_t(offsetof(camera::CameraEditData, height)),
                                       .initial = kCameraInitial,
                                       .undrawable = cameraUndrawable,
                                       .about = about::kCamera},
                                      engine::NodeKind::Camera);
#endif
#ifdef OMBRIX_PLAYER_SKY
// The information texts of the sky's three tables.
consteval std::array<SettingNote, sky::kProperties.size()> skyNotes() {
  // The array is sized by the full property list but filled from the three separate tables, so
  // together they must hold exactly as many rows. One row too many fails to compile, because the
  // write past the end is no constant expression; one too few would leave a note with identifier 0
  // at the end.
  std::array<SettingNote, sky::kProperties.size()> notes{};
  size_t next = 0;
  for (std::span<const sky::SkyProperty> table : {std::span<const sky::SkyProperty>(sky::kGeneralProperties),
                                                  std::span<const sky::SkyProperty>(sky::kSkyBoxProperties),
                                                  std::span<const sky::SkyProperty>(sky::kSkyDomeProperties)})
    for (const sky::SkyProperty& p : table) notes[next++] = SettingNote{p.property.id, p.information};
  return notes;
}
constexpr auto kSkyNotes = skyNotes();

// The editor's documented initial values of a new sky dome; the sky starts visible at
// scale 1 as a node does (its scale has no row in the editor).
constexpr InitialValue kSkyInitial[] = {
    OMBRIX_EDITOR_INITIAL(sky::SkyEditData, horizontalResolution, 16, "Horizontal Res", "16 vertices"),
    OMBRIX_EDITOR_INITIAL(sky::SkyEditData, verticalResolution, 8, "Vertical Res", "8 vertices"),
    OMBRIX_EDITOR_INITIAL(sky::SkyEditData, textureHeight, 0.9, "Texture Height %", "0.9"),
    OMBRIX_EDITOR_INITIAL(sky::SkyEditData, spherePart, 1, "Sphere %", "1"),
    OMBRIX_INITIAL(sky::SkyEditData, visible, 1, "Visible", "on"),
    OMBRIX_INITIAL(sky::SkyEditData, scale.x, 1, "scale", "1, 1, 1"),
    OMBRIX_INITIAL(sky::SkyEditData, scale.y, 1, "scale", "1, 1, 1"),
    OMBRIX_INITIAL(sky::SkyEditData, scale.z, 1, "scale", "1, 1, 1"),
};
static_assert(writable(kSkyInitial));

// The sky has its own visible field instead of a node block, so nodeUndrawable cannot be used and
// visibility is tested here. The radius counts only for the dome type, and the test is a negated
// "greater than 0" so that negative radii and values that are not numbers are warned of too.
std::vector<Undrawable> skyUndrawable(std::span<const uint8_t> editData) {
  std::vector<Undrawable> out;
  const auto e = editOf<sky::SkyEditData>(editData);
  if (e.visible == 0) out.push_back({"visible", "Visible", "is not visible (Visible = off): nothing of it is drawn"});
  // Only the editor sets the radius, and a new sky's starts at 0.
  if (e.type == uint16_t(sky::SkyType::Dome) && !(e.radius > 0))
    out.push_back({"radius", "Radius",
                   "is a sky dome of radius " + formatNumber(e.radius) +
                       " (Radius = " + quantity(about::kSky, "Radius", e.radius) +
                       "): the engine draws no dome of no size; did you mean Radius = 1000? (the "
                       "engine draws the dome around the camera whatever its radius)"});
  return out;
}

// The sky is no node of the node core: the engine holds it by its handle, and keeps
// only its rotation and scale.
const ObjectType kSky = engineNode({.name = "sky",
                                    .pluginFile = "ombrix_sky.so",
                                    .editDataSize = sizeof(sky::SkyEditData),
                                    .properties = sky::kProperties,
                                    .runFields = sky::kSkyRunDataFields,
                                    .aces = &sky::registry,
                                    .view = {int32_t(offsetof(sky::SkyRunData, engine))},
                                    .notes = kSkyNotes,
                                    .initial = kSkyInitial,
                                    .undrawable = skyUndrawable,
                                    .about = about::kSky},
                                   engine::NodeKind::Sky);
#endif
#ifdef OMBRIX_PLAYER_MATERIALS
// The editor's "New Material" gives a material the defaults a material added at run
// time has.
void newStoredMaterial(uint8_t* record, int32_t index) {
  // The record is built in a local and then copied whole, because the target is a bare byte
  // position inside the EditData that need not be aligned for a MaterialRecord. The caller must
  // provide room for the full record.
  materials::MaterialRecord m;
  materials::setDefaults(m, index, nullptr);
  std::memcpy(record, &m, sizeof m);
}

// The values follow the order of the StoredRecords fields, and several neighbours are plain
// numbers, so a swap would still compile. Record i lies at the first offset plus i times the
// record size, the same sum materialsUndrawable uses.
const StoredRecords kStoredMaterials{"material",
                                     offsetof(materials::MaterialsEditData, count),
                                     materials::kStoredRecordsOffset,
                                     sizeof(materials::MaterialRecord),
                                     newStoredMaterial,
                                     offsetof(materials::MaterialRecord, name)};

// The information texts and spin ranges of the cache's sheet.
consteval std::array<SettingNote, std::size(materials::kSheet)> materialNotes() {
  std::array<SettingNote, std::size(materials::kSheet)> notes{};
  size_t next = 0;
  for (const materials::SheetRow& row : materials::kSheet) {
    // Only spin edits carry a range. Other rows get 0 and 0, which readers take as no range,
    // whatever their extras hold.
    const bool spin = row.kind == materials::SheetKind::SpinEdit;
    // A null kind means the property row's own kind already says enough; only buttons, pickers and
    // folders need the editor's word.
    const char* kind = row.kind == materials::SheetKind::Button   ? "button"
                       : row.kind == materials::SheetKind::Picker ? "stored material picker"
                       : row.kind == materials::SheetKind::Folder ? "folder"
                                                                  : nullptr;
    notes[next++] = SettingNote{row.property.id, row.information, spin ? row.extras.spinLow : 0,
                                spin ? row.extras.spinHigh : 0, kind};
  }
  return notes;
}
constexpr auto kMaterialNotes = materialNotes();

// With a base of 1 the first choice is stored as 1 and the fourth as 4, so a reader subtracts the
// base to get back to the position in the list.
constexpr ListBase kMaterialListBases[] = {{materials::kTextureSizeLabels, materials::kTextureSizeListBase}};

// The materials of the cache's list, which the engine reads through their handles.
std::vector<OwnedRecord> cacheMaterials(const void* runData) {
  // The cast is unchecked: runData must be the RunData of a materials object. The returned records
  // copy the label and name but point straight at the live material for their data, so they must
  // not be used after the cache drops that material.
  const auto& cache = *static_cast<const materials::MaterialsRunData*>(runData);
  std::vector<OwnedRecord> out;
  // A cache without a list yields no records, the same as an empty list.
  if (cache.materials == nullptr) return out;
  // The name field may fill all of its kNameSize bytes with no terminating zero, so its length is
  // bounded with strnlen.
  for (int32_t i = 0; i < cache.materials->count(); ++i)
    out.push_back(
        {"material " + std::to_string(i),
         std::string(cache.materials->at(i)->name, strnlen(cache.materials->at(i)->name, materials::kNameSize)),
         materials::kMaterialRecordFields, reinterpret_cast<const uint8_t*>(cache.materials->at(i)),
         sizeof(materials::MaterialRecord)});
  return out;
}

// A stored material whose diffuse colour was changed while the vertex colours replace
// it (a new material's "Vertex Colour Material" is Diffuse): the colour never shows.
std::vector<Undrawable> materialsUndrawable(std::span<const uint8_t> editData) {
  std::vector<Undrawable> out;
  // Only the count is needed from the struct; the records themselves are read one by one from the
  // bytes further on.
  const auto e = editOf<materials::MaterialsEditData>(editData);
  materials::MaterialRecord fresh;
  // A fresh material supplies the default diffuse colour to compare with, so a change of the
  // defaults carries over to this check by itself.
  materials::setDefaults(fresh, 0, nullptr);
  for (int32_t i = 0; i < e.count; ++i) {
    const size_t at = materials::kStoredRecordsOffset + size_t(i) * sizeof(materials::MaterialRecord);
    // The count is not relied on alone: the loop stops at the first record that would run past the
    // end of the bytes. A count of 3 with room for two records checks records 0 and 1.
    if (at + sizeof(materials::MaterialRecord) > editData.size()) break;
    materials::MaterialRecord m;
    std::memcpy(&m, editData.data() + at, sizeof m);
    const auto mode = materials::VertexColourMode(m.vertexColourMaterial);
    // A colour equal to the default is taken as never set, so an author who writes the default
    // value gets no warning. The other modes keep the diffuse colour in use, so there is nothing
    // to say about them.
    if (m.diffuseColour == fresh.diffuseColour ||
        (mode != materials::VertexColourMode::Diffuse && mode != materials::VertexColourMode::DiffuseAndAmbient))
      continue;
    // The last value is the scope: it names the stored record, so that the warning points at the
    // Diffuse Colour line of that material and not at another material's. Positions count from 0.
    out.push_back({"colour", "Diffuse Colour",
                   "material " + std::to_string(i) +
                       " has a Diffuse Colour, but its vertex colours replace the diffuse colour "
                       "(Vertex Colour Material = " +
                       std::string(mode == materials::VertexColourMode::Diffuse ? "Diffuse" : "Diffuse & Ambient") +
                       "), so the colour never shows; did you mean Vertex Colour Material = None?",
                   "material " + std::to_string(i)});
  }
  return out;
}

// The cache is no node, so it skips engineNode and keeps a null engine kind and offsets of -1. It
// also has no initial values: its own fields start at 0, and each stored material gets its
// defaults from newStoredMaterial when it is added.
const ObjectType kMaterials{.name = "materials",
                            .pluginFile = "ombrix_materials.so",
                            .editDataSize = sizeof(materials::MaterialsEditData),
                            .properties = materials::kProperties,
                            .runFields = materials::kRunDataFields,
                            .aces = &materials::registry,
                            .listBases = kMaterialListBases,
                            .stored = &kStoredMaterials,
                            .ownedRecords = cacheMaterials,
                            .notes = kMaterialNotes,
                            .undrawable = materialsUndrawable,
                            .about = about::kMaterials};
#endif

// This order is the one authors see: the engine first, the deliverables in the build next, the
// host's own objects last. A new type needs its entry here as well as its definition above, inside
// the same #ifdef, or the name would not exist in builds without it.
const ObjectType* const kTypes[] = {
    &kEngine,
#ifdef OMBRIX_PLAYER_PRIMITIVE
    &kPrimitive,
#endif
#ifdef OMBRIX_PLAYER_WATER
    &kWater,
#endif
#ifdef OMBRIX_PLAYER_CAMERA
    &kCamera,
#endif
#ifdef OMBRIX_PLAYER_SKY
    &kSky,
#endif
#ifdef OMBRIX_PLAYER_MATERIALS
    &kMaterials,
#endif
    &kSurface,   &kPlain,
};

}  // namespace

// The span looks into a static array, so callers may keep it for the whole run. The entries made
// by engineNode may be filled during start-up, so don't read them from another file's static
// initialiser.
std::span<const ObjectType* const> knownTypes() { return kTypes; }

}  // namespace ombrix::player
