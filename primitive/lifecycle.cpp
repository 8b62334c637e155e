#include <memory>

#include "framework/plugin.h"
#include "primitive/routines.h"

namespace ombrix::primitive {

void create(void* runData, void* editData, CreateInfo& info) {
  auto& rec = *static_cast<PrimitiveRunData*>(runData);
  const auto& ed = *static_cast<const PrimitiveEditData*>(editData);
  // What the object owns is allocated first and the cursor last, so that a failure
  // leaves the record untouched and frees what was taken.
  auto slots = std::make_unique<node::MaterialSlots>();
  beginInstance(rec, info);
  rec.host.width = kSize2D;
  rec.host.height = kSize2D;

  // Shape, type and mode bit for bit, without checks; shapeChanged is the engine's.
  rec.shape = ed.shape;
  rec.primitiveType = ed.primitiveType;
  rec.transposeMode = ed.transposeMode;

  node::copySettings(rec.node, ed.node);
  rec.node.autoAdd = ed.autoAdd;
  // The 2D start position drives the axes the mode names; the others keep the EditData
  // position. A mode outside 0..7 sets no coordinate: the position stays as the host's
  // zero fill gave it.
  if (!transpose(rec.transposeMode, rec.node.position, info.x, info.y)) rec.node.position = Vec3{};

  rec.materialSlots = slots.release();
}

void handle(void* runData) {
  auto& rec = *static_cast<PrimitiveRunData*>(runData);
  if (!instanceCreated(rec)) return;
  PrimitiveLink::autoAdd(rec);
  if (rec.transposeMode == int16_t(TransposeMode::None)) return;
  transpose(rec.transposeMode, rec.node.position, rec.host.x, rec.host.y);
  rec.frameWord = 1;
  // The per-frame update carries no UpdateCallback.
  if (PrimitiveLink::attached(rec)) SendUpdate(rec.engine, EngineCommand::UpdatePrimitive, nullptr, &rec);
}

void destroy(void* runData) {
  auto& rec = *static_cast<PrimitiveRunData*>(runData);
  if (!instanceCreated(rec)) return;
  PrimitiveLink::leaveOnDestroy(rec);
  delete rec.materialSlots;
  rec.materialSlots = nullptr;
  endInstance(rec);
}

void keepEditorPosition(const int32_t* objectRect, void* editData) {
  if (objectRect == nullptr || editData == nullptr) return;
  auto& ed = *static_cast<PrimitiveEditData*>(editData);
  ed.editorX = static_cast<float>(objectRect[1]);
  ed.editorY = static_cast<float>(objectRect[2]);
}

}  // namespace ombrix::primitive
