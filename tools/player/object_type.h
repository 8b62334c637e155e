// What the scene player knows of one object type: its name in a scene file, where its
// objects come from, and the tables it carries as data (editor rows, RunData fields,
// numbered actions, conditions and expressions). Adding a type is one entry of this
// shape (object_types.cpp); nothing else in the player names a type.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "framework/ace.h"
#include "framework/layout.h"
#include "framework/properties.h"

namespace ombrix::player {

enum class TypeOrigin : uint8_t {
  Plugin,  // a deliverable loaded from the plug-ins folder
  Engine,  // the recording engine, made by the player
  Plain,   // one of the host's own objects with nothing special
};

struct ObjectType {
  std::string_view name;        // the word that declares such an object in a scene
  TypeOrigin origin = TypeOrigin::Plugin;
  std::string_view pluginFile;  // file name in the plug-ins folder (Plugin only)
  uint32_t editDataSize = 0;
  std::span<const PropertyRow> properties;  // every row the editor may show
  std::span<const FieldInfo> runFields;     // the RunData's field table
  const AceRegistry* aces = nullptr;        // the numbered ACEs with texts and parameters
  int32_t handleOffset = -1;                // RunData offset of the NodeHandle, -1: not a node
  int32_t nodeOffset = -1;                  // RunData offset of the NodeState block, -1: none
};

// The types this build of the player knows, in the order they are listed to authors.
std::span<const ObjectType* const> knownTypes();

}  // namespace ombrix::player
