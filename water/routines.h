// The water's own routines: the grid and wave setters and their expressions, and its
// life cycle.
#pragma once

#include <type_traits>

#include "framework/host_abi.h"
#include "framework/params.h"
#include "node/link.h"
#include "node/routines.h"
#include "water/layout.h"

namespace ombrix::water {

using WaterLink = node::NodeLink<WaterNode>;

// A grid setting: stored as given; while attached the grid is marked for rebuilding
// (meshValid 0) before the update, even when the value did not change.
template <auto WaterSettings::*Field>
void setGrid(WaterRunData& rec, ActionParams& in) {
  rec.water.*Field = node::fetchAs<std::remove_cvref_t<decltype(rec.water.*Field)>>(in);
  if (!WaterLink::attached(rec)) return;
  rec.meshValid = 0;
  WaterLink::sendUpdate(rec);
}

// A wave setting: stored as given; the engine takes the waves from every update.
template <auto WaterSettings::*Field>
void setWave(WaterRunData& rec, ActionParams& in) {
  rec.water.*Field = in.decimal();
  WaterLink::updateIfAttached(rec);
}

// The field as it is: a float comes back marked as a float whatever the row registers.
template <auto WaterSettings::*Field>
auto waterValue(WaterRunData& rec) {
  return rec.water.*Field;
}

// ---- Life cycle (lifecycle.cpp) -----------------------------------------------------

void create(void* runData, void* editData, CreateInfo& info);
void handle(void* runData);
void destroy(void* runData);

}  // namespace ombrix::water
