// The node plug-ins' descriptors for the node fixture (tests/node/node_fixture.h): the
// primitive and the water, whose tests use the fixture through this header.
#pragma once

#include "primitive/layout.h"
#include "primitive/tables.h"
#include "tests/node/node_fixture.h"
#include "water/layout.h"
#include "water/tables.h"

namespace ombrix::testing {

struct PrimitivePlugin {
  using Record = primitive::PrimitiveRunData;
  using Edit = primitive::PrimitiveEditData;
  using Traits = primitive::PrimitiveNode;
  static constexpr uint32_t kIdentifier = 0x49525052;
  static constexpr const char* kLibrary = OMBRIX_PRIMITIVE_LIBRARY;
  static constexpr const char* kName = "primitive";
  static constexpr const char* kAttachAction = "Add to Ombrix Engine (%0)";
  static const AceRegistry& registry() { return primitive::registry; }
};

struct WaterPlugin {
  using Record = water::WaterRunData;
  using Edit = water::WaterEditData;
  using Traits = water::WaterNode;
  static constexpr uint32_t kIdentifier = 0x49525741;
  static constexpr const char* kLibrary = OMBRIX_WATER_LIBRARY;
  static constexpr const char* kName = "water";
  static constexpr const char* kAttachAction = "Add to Ombrix Engine (%0)";
  static const AceRegistry& registry() { return water::registry; }
};

}  // namespace ombrix::testing
