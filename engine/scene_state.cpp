#include "engine/scene_state.h"

#include <algorithm>
#include <cstring>

namespace ombrix::engine {

void SceneState::locateHandles(uint32_t pluginIdentifier, HandleLocator locator) {
  byIdentifier_[pluginIdentifier] = std::move(locator);
}

void SceneState::locateHandle(const void* nodeRunData, HandleLocator locator) {
  byObject_[nodeRunData] = std::move(locator);
}

void* SceneState::handleAddress(const Node& node) const {
  if (auto it = byObject_.find(node.runData); it != byObject_.end()) return it->second(node.runData);
  if (auto it = byIdentifier_.find(node.identifier); it != byIdentifier_.end()) return it->second(node.runData);
  return nullptr;
}

SceneState::Node& SceneState::admit(void* runData, uint32_t identifier, int32_t fixedValue, EngineCommand code,
                                    UpdateCallback callback) {
  auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->runData == runData; });
  Node* node;
  if (it == nodes_.end()) {
    const int32_t handle = assignHandles_ ? nextHandle_++ : 0;
    nodes_.push_back(std::make_unique<Node>(Node{runData, identifier, handle, code, nullptr, 0, recordFor(fixedValue)}));
    node = nodes_.back().get();
    node->record->runData = runData;
    node->record->handle = handle;
  } else {
    node = it->get();
  }
  ++node->updates;
  node->updateCommand = code;
  // The primitive's per-frame update carries no callback; the one it registered stays.
  if (callback != nullptr) node->callback = callback;
  if (assignHandles_) {
    if (node->handle == 0) node->record->handle = node->handle = nextHandle_++;
    if (void* field = handleAddress(*node)) std::memcpy(field, &node->handle, sizeof node->handle);
  }
  return *node;
}

bool SceneState::remove(int32_t handle) {
  if (handle == 0) return false;
  auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->handle == handle; });
  if (it == nodes_.end()) return false;
  (*it)->record->runData = nullptr;
  nodes_.erase(it);
  return true;
}

const SceneState::Node* SceneState::find(const void* runData) const {
  auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->runData == runData; });
  return it == nodes_.end() ? nullptr : it->get();
}

const SceneState::Node* SceneState::findByHandle(int32_t handle) const {
  if (handle == 0) return nullptr;
  auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const auto& n) { return n->handle == handle; });
  return it == nodes_.end() ? nullptr : it->get();
}

std::vector<const SceneState::Node*> SceneState::nodes() const {
  std::vector<const Node*> all;
  for (const auto& n : nodes_) all.push_back(n.get());
  return all;
}

EngineNodeRecord* SceneState::recordFor(int32_t fixedValue) {
  auto& slot = records_[fixedValue];
  if (!slot) slot = std::make_unique<EngineNodeRecord>(EngineNodeRecord{nullptr, 0, fixedValue});
  return slot.get();
}

}  // namespace ombrix::engine
