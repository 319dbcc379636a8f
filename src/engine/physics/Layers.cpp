/*
 * Keeps one name per layer and turns names into layer numbers and masks by a linear search.
 */
#include "engine/physics/Layers.h"

namespace Engine {

namespace {
// LayerToName returns a reference, so a layer out of range needs a string that outlives the call.
const std::string kNoName;
bool IsFixed(int layer) { return layer == Layers::kDefault || layer == Layers::kIgnoreRaycast; }
}  // namespace

Layers::Layers() {
  names_[kDefault] = "Default";
  names_[kIgnoreRaycast] = "Ignore Raycast";
}

int Layers::NameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  for (int layer = 0; layer < LayerMask::kLayerCount; ++layer) {
    if (names_[static_cast<size_t>(layer)] == name) return layer;
  }
  return -1;
}

const std::string& Layers::LayerToName(int layer) const {
  if (layer < 0 || layer >= LayerMask::kLayerCount) return kNoName;
  return names_[static_cast<size_t>(layer)];
}

bool Layers::SetName(int layer, std::string name) {
  if (layer < 0 || layer >= LayerMask::kLayerCount || IsFixed(layer)) return false;
  // An empty name finds no holder, so several layers can be unnamed; a layer may also be given the
  // name it already has.
  const int holder = NameToLayer(name);
  if (holder >= 0 && holder != layer) return false;
  names_[static_cast<size_t>(layer)] = std::move(name);
  return true;
}

LayerMask Layers::GetMask(std::initializer_list<std::string_view> names) const {
  LayerMask mask;
  // An unknown name gives -1, for which LayerMask::Of returns the empty mask.
  for (std::string_view name : names) mask = mask | LayerMask::Of(NameToLayer(name));
  return mask;
}

}  // namespace Engine
