// What the engine keeps of its scene: the nodes it holds and their NodeHandles.
//
// A node joins with its first update command and leaves with RemoveNode. The engine
// gives each node a distinct non-zero handle and writes it into the node's RunData
// after every update command, through the handle field's locator registered for the
// node's plug-in (by identifier) or for that one object.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/engine_records.h"
#include "framework/engine_link.h"

namespace ombrix::engine {

class SceneState {
 public:
  // The address of a node's 32-bit NodeHandle field in its RunData.
  using HandleLocator = std::function<void*(void* nodeRunData)>;
  // The locator of a field of the plug-in's typed RunData record:
  //   scene.locateHandles(kPrimitiveIdentifier, SceneState::handleField(&PrimitiveRunData::handle));
  template <class Record, class Field>
  static HandleLocator handleField(Field Record::*field) {
    static_assert(sizeof(Field) == 4, "a NodeHandle is 32 bits");
    return [field](void* runData) -> void* { return &(static_cast<Record*>(runData)->*field); };
  }

  static constexpr int32_t kFirstHandle = 0x6E000001;

  struct Node {
    void* runData;
    uint32_t identifier;        // the node's plug-in
    int32_t handle;
    EngineCommand updateCommand;
    UpdateCallback callback;    // the last non-null one its update commands carried
    int updates;                // update commands received
    EngineNodeRecord* record;   // what collision records point at
  };

  void locateHandles(uint32_t pluginIdentifier, HandleLocator locator);
  void locateHandle(const void* nodeRunData, HandleLocator locator);
  // Off: nodes are held but no handle is assigned or written (tests that script it).
  void setAssignHandles(bool on) { assignHandles_ = on; }

  // An update command: adds the node on its first one, then writes its handle.
  Node& admit(void* runData, uint32_t identifier, int32_t fixedValue, EngineCommand code, UpdateCallback callback);
  // RemoveNode: false when no node has that handle.
  bool remove(int32_t handle);

  const Node* find(const void* runData) const;
  const Node* findByHandle(int32_t handle) const;
  std::vector<const Node*> nodes() const;  // in the order they joined
  size_t size() const { return nodes_.size(); }

  // The engine's record of the node owned by the object with that FixedValue; it
  // stays valid as long as the scene, also after the node left.
  EngineNodeRecord* recordFor(int32_t fixedValue);

 private:
  void* handleAddress(const Node& node) const;

  std::vector<std::unique_ptr<Node>> nodes_;
  std::map<uint32_t, HandleLocator> byIdentifier_;
  std::map<const void*, HandleLocator> byObject_;
  std::map<int32_t, std::unique_ptr<EngineNodeRecord>> records_;
  int32_t nextHandle_ = kFirstHandle;
  bool assignHandles_ = true;
};

}  // namespace ombrix::engine
