#include "framework/plugin.h"
#include "water/routines.h"

namespace ombrix::water {

void create(void* runData, void* editData, CreateInfo& info) {
  auto& rec = *static_cast<WaterRunData*>(runData);
  const auto& ed = *static_cast<const WaterEditData*>(editData);
  beginInstance(rec, info);  // the only allocation, first: a failure leaves the record untouched
  // The nine water words bit for bit; meshValid is left to the host's zero fill.
  rec.water = ed.water;
  rec.loadedMaterial = 0;
  node::copySettings(rec.node, ed.node);
  rec.node.autoAdd = ed.autoAdd;
}

// The water's handler only attaches on the first frame.
void handle(void* runData) {
  auto& rec = *static_cast<WaterRunData*>(runData);
  if (instanceCreated(rec)) WaterLink::autoAdd(rec);
}

void destroy(void* runData) {
  auto& rec = *static_cast<WaterRunData*>(runData);
  if (!instanceCreated(rec)) return;
  WaterLink::leaveOnDestroy(rec);
  endInstance(rec);
}

}  // namespace ombrix::water
