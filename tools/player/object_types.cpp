// The object types this build of the player knows: one entry per type, for each
// deliverable whose core library is part of the build.
#include <array>
#include <cstddef>
#include <cstring>
#include <span>

#include "node/layout.h"
#include "tools/player/object_type.h"

#ifdef OMBRIX_PLAYER_PRIMITIVE
#include "primitive/layout.h"
#include "primitive/tables.h"
#endif
#ifdef OMBRIX_PLAYER_WATER
#include "water/layout.h"
#include "water/tables.h"
#endif
#ifdef OMBRIX_PLAYER_CAMERA
#include "camera/camera.h"
#include "camera/layout.h"
#endif
#ifdef OMBRIX_PLAYER_SKY
#include "sky/layout.h"
#include "sky/tables.h"
#endif
#ifdef OMBRIX_PLAYER_MATERIALS
#include "materials/layout.h"
#include "materials/properties.h"
#include "materials/routines.h"
#include "materials/tables.h"
#endif

namespace ombrix::player {
namespace {

// A node's transform, as the engine last read it from the node's NodeState block.
constexpr EngineView nodeView(size_t nodeOffset, size_t engineOffset, int32_t target = -1) {
  return EngineView{int32_t(nodeOffset + offsetof(node::NodeState, position)),
                    int32_t(nodeOffset + offsetof(node::NodeState, rotation)),
                    int32_t(nodeOffset + offsetof(node::NodeState, scale)), target, int32_t(engineOffset)};
}

// The recording engine, made by the player; it has no settings and no ACEs.
const ObjectType kEngine{"engine", TypeOrigin::Engine, "", 0, {}, {}, nullptr, -1, -1};
// One of the host's own objects with nothing special: what "Add to Ombrix Engine (%0)"
// refuses when it is not given an engine.
const ObjectType kPlain{"object", TypeOrigin::Plain, "", 0, {}, {}, nullptr, -1, -1};
// The host's Surface object: its images are read from files ("image" lines).
const ObjectType kSurface{"surface", TypeOrigin::Surface, "", 0, {}, {}, nullptr, -1, -1};

#ifdef OMBRIX_PLAYER_PRIMITIVE
const ObjectType kPrimitive{"primitive", TypeOrigin::Plugin, "ombrix_primitive.so", sizeof(primitive::PrimitiveEditData),
                            primitive::kProperties, primitive::kRunDataFields, &primitive::registry,
                            int32_t(offsetof(primitive::PrimitiveRunData, nodeHandle)),
                            int32_t(offsetof(primitive::PrimitiveRunData, node)),
                            nodeView(offsetof(primitive::PrimitiveRunData, node), offsetof(primitive::PrimitiveRunData, engine))};
#endif
#ifdef OMBRIX_PLAYER_WATER
const ObjectType kWater{"water", TypeOrigin::Plugin, "ombrix_water.so", sizeof(water::WaterEditData),
                        water::kProperties, water::kRunDataFields, &water::registry,
                        int32_t(offsetof(water::WaterRunData, nodeHandle)), int32_t(offsetof(water::WaterRunData, node)),
                        nodeView(offsetof(water::WaterRunData, node), offsetof(water::WaterRunData, engine))};
#endif
#ifdef OMBRIX_PLAYER_CAMERA
const ObjectType kCamera{"camera", TypeOrigin::Plugin, "ombrix_camera.so", sizeof(camera::CameraEditData),
                         camera::kProperties, camera::kCameraRunDataFields, &camera::registry(),
                         int32_t(offsetof(camera::CameraRunData, nodeHandle)),
                         int32_t(offsetof(camera::CameraRunData, node)),
                         nodeView(offsetof(camera::CameraRunData, node), offsetof(camera::CameraRunData, engine),
                                  int32_t(offsetof(camera::CameraRunData, target))),
                         int32_t(offsetof(camera::CameraEditData, width)),
                         int32_t(offsetof(camera::CameraEditData, height))};
#endif
#ifdef OMBRIX_PLAYER_SKY
// The information texts of the sky's three tables.
consteval std::array<SettingNote, sky::kProperties.size()> skyNotes() {
  std::array<SettingNote, sky::kProperties.size()> notes{};
  size_t next = 0;
  for (std::span<const sky::SkyProperty> table : {std::span<const sky::SkyProperty>(sky::kGeneralProperties),
                                                  std::span<const sky::SkyProperty>(sky::kSkyBoxProperties),
                                                  std::span<const sky::SkyProperty>(sky::kSkyDomeProperties)})
    for (const sky::SkyProperty& p : table) notes[next++] = SettingNote{p.property.id, p.information};
  return notes;
}
constexpr auto kSkyNotes = skyNotes();

// The sky is no node of the node core: the engine holds it by its handle, and keeps
// only its rotation and scale.
const ObjectType kSky{"sky", TypeOrigin::Plugin, "ombrix_sky.so", sizeof(sky::SkyEditData), sky::kProperties,
                      sky::kSkyRunDataFields, &sky::registry, int32_t(offsetof(sky::SkyRunData, nodeHandle)), -1,
                      EngineView{-1, int32_t(offsetof(sky::SkyRunData, rotation)), int32_t(offsetof(sky::SkyRunData, scale)), -1,
                                 int32_t(offsetof(sky::SkyRunData, engine))},
                      -1, -1, {}, nullptr, nullptr, kSkyNotes};
#endif
#ifdef OMBRIX_PLAYER_MATERIALS
// The editor's "New Material" gives a material the defaults a material added at run
// time has.
void newStoredMaterial(uint8_t* record, int32_t index) {
  materials::MaterialRecord m;
  materials::setDefaults(m, index, nullptr);
  std::memcpy(record, &m, sizeof m);
}

const StoredRecords kStoredMaterials{"material", offsetof(materials::MaterialsEditData, count),
                                     materials::kStoredRecordsOffset, sizeof(materials::MaterialRecord),
                                     newStoredMaterial, offsetof(materials::MaterialRecord, name)};

// The information texts and spin ranges of the cache's sheet.
consteval std::array<SettingNote, std::size(materials::kSheet)> materialNotes() {
  std::array<SettingNote, std::size(materials::kSheet)> notes{};
  size_t next = 0;
  for (const materials::SheetRow& row : materials::kSheet) {
    const bool spin = row.kind == materials::SheetKind::SpinEdit;
    notes[next++] = SettingNote{row.property.id, row.information, spin ? row.extras.spinLow : 0, spin ? row.extras.spinHigh : 0};
  }
  return notes;
}
constexpr auto kMaterialNotes = materialNotes();

constexpr ListBase kMaterialListBases[] = {{materials::kTextureSizeLabels, materials::kTextureSizeListBase}};

// The materials of the cache's list, which the engine reads through their handles.
std::vector<OwnedRecord> cacheMaterials(const void* runData) {
  const auto& cache = *static_cast<const materials::MaterialsRunData*>(runData);
  std::vector<OwnedRecord> out;
  if (cache.materials == nullptr) return out;
  for (int32_t i = 0; i < cache.materials->count(); ++i)
    out.push_back({"material " + std::to_string(i), materials::kMaterialRecordFields,
                   reinterpret_cast<const uint8_t*>(cache.materials->at(i)), sizeof(materials::MaterialRecord)});
  return out;
}

const ObjectType kMaterials{"materials", TypeOrigin::Plugin, "ombrix_materials.so", sizeof(materials::MaterialsEditData),
                            materials::kProperties, materials::kRunDataFields, &materials::registry, -1, -1, {}, -1, -1,
                            kMaterialListBases, &kStoredMaterials, cacheMaterials, kMaterialNotes};
#endif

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
  &kSurface,
  &kPlain,
};

}  // namespace

std::span<const ObjectType* const> knownTypes() { return kTypes; }

}  // namespace ombrix::player
